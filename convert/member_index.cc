#include "convert/member_index.h"

#include <cstring>

namespace {

// The 64-bit finaliser of MurmurHash3: every input bit moves every output
// bit.
std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDu;
  x ^= x >> 33;
  x *= 0xC4CEB9FE1A85EC53u;
  return x ^ x >> 33;
}

// The eight bytes of `word` with a to z upper-cased, all at once. A byte is
// a lower-case letter when its high bit is clear, adding 0x80 - 'a' to it
// sets that bit, and adding 0x80 - 'z' - 1 does not (no sum carries into
// the next byte); such a byte loses 0x20.
std::uint64_t UpperWord(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  std::uint64_t low = word & (0x7F * kOnes);
  std::uint64_t from_a = low + (0x80 - 'a') * kOnes;
  std::uint64_t past_z = low + (0x80 - 'z' - 1) * kOnes;
  std::uint64_t lower = from_a & ~past_z & ~word & (0x80 * kOnes);
  return word - (lower >> 2);
}

// Two independent 64-bit lanes over the upper-cased text, eight bytes a
// step, each step mixed by a multiplication and a shift, both lanes
// finished by Mix.
void HashOf(std::string_view text, std::uint64_t* hash, std::uint32_t* check) {
  std::uint64_t a = 0x9E3779B97F4A7C15u ^ text.size();
  std::uint64_t b = 0xD6E8FEB86659FD93u + text.size();
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    word = UpperWord(word);
    a = (a ^ word) * 0xBF58476D1CE4E5B9u;
    a ^= a >> 31;
    b = (b + word) * 0x9FB21C651E98DF25u;
    b ^= b >> 29;
  }
  std::uint64_t last = 0;
  std::memcpy(&last, text.data() + i, text.size() - i);
  last = UpperWord(last);
  *hash = Mix(a ^ last);
  *check = static_cast<std::uint32_t>(Mix(b + last) >> 32);
}

void Grow(MemberIndex* index) {
  std::vector<SeenMember> old(index->slots.size() * 2);
  old.swap(index->slots);
  std::size_t mask = index->slots.size() - 1;
  for (const SeenMember& seen : old) {
    if (seen.line != 0) {
      std::size_t at = static_cast<std::size_t>(seen.hash) & mask;
      while (index->slots[at].line != 0) {
        at = (at + 1) & mask;
      }
      index->slots[at] = seen;
    }
  }
}

}  // namespace

MemberKey KeyOf(const MemberIndex& index, std::string_view member) {
  MemberKey key;
  HashOf(member, &key.hash, &key.check);
  std::size_t mask = index.slots.size() - 1;
  __builtin_prefetch(&index.slots[static_cast<std::size_t>(key.hash) & mask]);
  return key;
}

std::uint64_t EarlierLine(MemberIndex* index, const MemberKey& key,
                          std::uint64_t line) {
  std::size_t mask = index->slots.size() - 1;
  std::size_t at = static_cast<std::size_t>(key.hash) & mask;
  for (; index->slots[at].line != 0; at = (at + 1) & mask) {
    const SeenMember& seen = index->slots[at];
    if (seen.hash == key.hash && seen.check == key.check) {
      return seen.line;
    }
  }
  if (line > UINT32_MAX) {
    return 0;
  }
  index->slots[at] = {key.hash, key.check, static_cast<std::uint32_t>(line)};
  if (++index->count * 2 > index->slots.size()) {
    Grow(index);
  }
  return 0;
}
