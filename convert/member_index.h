// The members met so far in one list, letter case (a to z) aside, each with
// the line of its first appearance, for the duplicate finding of the check.
// Kept as 96-bit hashes of the upper-cased members, 16 bytes a slot in an
// open-addressing table that is at most half full: no member is copied, so
// a million members take 32 MiB, and two different members share a hash
// with a chance below one in 10^16 on such a list.
#ifndef ROSTRIX_CONVERT_MEMBER_INDEX_H_
#define ROSTRIX_CONVERT_MEMBER_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct SeenMember {
  std::uint64_t hash;
  std::uint32_t check;  // 32 more bits of the hash
  std::uint32_t line;   // 0: a free slot
};

struct MemberIndex {
  std::vector<SeenMember> slots = std::vector<SeenMember>(1024);
  std::size_t count = 0;
};

// A member about to be looked up: its hash. Its slot is asked of the memory
// at once (a prefetch), so that the wait for it overlaps the rest of the
// line's work, in a table too large for the caches.
struct MemberKey {
  std::uint64_t hash;
  std::uint32_t check;
};

MemberKey KeyOf(const MemberIndex& index, std::string_view member);

// The line on which the member of `key` first appeared, letter case aside;
// 0 when it is new, and then it is kept as met on `line` (unless the line is
// past 4294967295, where no more members are kept).
std::uint64_t EarlierLine(MemberIndex* index, const MemberKey& key,
                          std::uint64_t line);

#endif  // ROSTRIX_CONVERT_MEMBER_INDEX_H_
