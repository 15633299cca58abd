// The in-memory core of the conversion, without the file system: the line
// reader over a list held in memory (a memfd, read in the reader's own
// 64 KiB blocks), parsing, formatting and appending each member line and its
// CR LF to an output buffer. Throughput is given in input bytes per second.
//
//   rostrix_core_bench --input=LIST [benchmark flags]
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "convert/list_writer.h"
#include "convert/parse.h"
#include "textio/text_input.h"
#include "textio/text_output.h"

namespace {

std::string input_text;  // the whole list
int input_fd = -1;       // a memfd holding the list

bool LoadInput(const char* path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return false;
  }
  input_text.assign(std::istreambuf_iterator<char>(file),
                    std::istreambuf_iterator<char>());
  input_fd = memfd_create("rostrix-bench-input", MFD_CLOEXEC);
  if (input_fd < 0) {
    return false;
  }
  std::size_t done = 0;
  while (done < input_text.size()) {
    ssize_t n =
        write(input_fd, input_text.data() + done, input_text.size() - done);
    if (n <= 0) {
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void RewindInput(TextInput* in) {
  lseek(input_fd, 0, SEEK_SET);
  OpenTextInput(in, input_fd);
}

std::vector<std::string_view> InputLines() {
  std::vector<std::string_view> lines;
  std::string_view rest = input_text;
  while (!rest.empty()) {
    std::size_t lf = rest.find('\n');
    std::string_view line = rest.substr(0, lf);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    lines.push_back(line);
    rest.remove_prefix(lf == std::string_view::npos ? rest.size() : lf + 1);
  }
  return lines;
}

// The output side: member lines are appended to a buffer of 64 KiB that
// is handed on (here: dropped) when the next line would not fit, as a
// file's buffer would be, so the figure does not hinge on memory bandwidth.
struct OutputBuffer {
  static constexpr std::size_t kSize = 64 * 1024;
  char bytes[kSize];
  std::size_t used = 0;
};

void Append(OutputBuffer* out, std::string_view text) {
  if (out->used + text.size() > OutputBuffer::kSize) {
    benchmark::DoNotOptimize(out->bytes);
    out->used = 0;
  }
  std::memcpy(out->bytes + out->used, text.data(), text.size());
  out->used += text.size();
}

void SetThroughput(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(input_text.size()));
}

// The loop of ConvertRecords, with the file's buffer replaced by an
// in-memory one.
void BM_Core(benchmark::State& state) {
  TextInput in;
  static OutputBuffer output;
  std::string member_line;
  for (auto _ : state) {
    RewindInput(&in);
    SkipByteOrderMark(&in);
    while (!InputAtEnd(&in)) {
      MemberRecord record = ParseMemberLine(ReadInputLine(&in));
      if (record.Member.empty()) {
        continue;
      }
      Append(&output, FormatMemberLine(record, &member_line));
      Append(&output, kLineEnd);
    }
    benchmark::DoNotOptimize(output.bytes);
  }
  SetThroughput(state);
}
BENCHMARK(BM_Core);

// The stages one at a time, for the breakdown in bench/README.md.
void BM_ReaderOnly(benchmark::State& state) {
  TextInput in;
  for (auto _ : state) {
    RewindInput(&in);
    while (!InputAtEnd(&in)) {
      std::string_view line = ReadInputLine(&in);
      benchmark::DoNotOptimize(line.data());
    }
  }
  SetThroughput(state);
}
BENCHMARK(BM_ReaderOnly);

void BM_ParseOnly(benchmark::State& state) {
  std::vector<std::string_view> lines = InputLines();
  for (auto _ : state) {
    for (std::string_view line : lines) {
      MemberRecord record = ParseMemberLine(line);
      benchmark::DoNotOptimize(&record);
    }
  }
  SetThroughput(state);
}
BENCHMARK(BM_ParseOnly);

void BM_ParseFormat(benchmark::State& state) {
  std::vector<std::string_view> lines = InputLines();
  std::string member_line;
  for (auto _ : state) {
    for (std::string_view line : lines) {
      std::string_view formatted =
          FormatMemberLine(ParseMemberLine(line), &member_line);
      benchmark::DoNotOptimize(formatted.data());
    }
  }
  SetThroughput(state);
}
BENCHMARK(BM_ParseFormat);

}  // namespace

int main(int argc, char** argv) {
  const char* path = nullptr;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--input=", 8) == 0) {
      path = argv[i] + 8;
    } else {
      args.push_back(argv[i]);
    }
  }
  if (path == nullptr || !LoadInput(path)) {
    std::fprintf(stderr,
                 "usage: rostrix_core_bench --input=LIST [benchmark flags]\n"
                 "  LIST: a member list, e.g. from bench/gen_members.py\n");
    return 2;
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
