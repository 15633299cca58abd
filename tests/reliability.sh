#!/usr/bin/env bash
# The reliability runs, after the README's test command has built build/:
#   1. every test against a build under AddressSanitizer and
#      UndefinedBehaviorSanitizer (cmake --preset asan);
#   2. each fuzz target for a fixed number of runs with a fixed seed
#      (cmake --preset fuzz);
#   3. the black-box suites once more, with the program under valgrind
#      memcheck: any memory error or lost block fails the run.
# FUZZ_RUNS changes the number of fuzz runs (default 200000).
set -euo pipefail
cd "$(dirname "$0")/.."

need=()
command -v clang++ >/dev/null || need+=(clang)
ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a \
  >/dev/null 2>&1 || need+=(libclang-rt-14-dev)
command -v valgrind >/dev/null || need+=(valgrind)
command -v prlimit >/dev/null || need+=(util-linux)
if [ ${#need[@]} -gt 0 ]; then
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${need[@]}"
fi

echo "== Sanitizers: every test under AddressSanitizer and UBSan"
cmake --preset asan
cmake --build --preset asan
ctest --preset asan

echo "== Fuzzing: ${FUZZ_RUNS:=200000} runs per target, seed 1"
cmake --preset fuzz
cmake --build --preset fuzz
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for target in line_reader console_name member_line command_line check \
    export_reader; do
  # New inputs and a failing one go to a scratch folder (the log shows a
  # failing input's bytes); the seed corpus stays as it is.
  mkdir "$scratch/$target"
  if ! build-fuzz/fuzz/fuzz_$target -runs="$FUZZ_RUNS" -seed=1 \
      -artifact_prefix="$scratch/" "$scratch/$target" "fuzz/corpus/$target" \
      >"$scratch/$target.log" 2>&1; then
    cat "$scratch/$target.log"
    echo "fuzz_$target FAILED"
    exit 1
  fi
  echo "fuzz_$target: $(grep '^Done' "$scratch/$target.log")"
done

echo "== valgrind memcheck: the black-box suites"
if [ ! -x build/rostrix ]; then
  cmake -S . -B build && cmake --build build -j2
fi
# The program ends with _exit, so its state (names, buffers) is still
# reachable then: only blocks that nothing points to count as leaks.
# Each suite prints how many runs of the program went through the runner:
# a suite where none did fails this step.
log="$scratch/valgrind.log"
ROSTRIX_RUNNER="valgrind -q --error-exitcode=1 --leak-check=full \
--errors-for-leak-kinds=definite,possible" \
  ctest --test-dir build -R '^blackbox_' --output-on-failure -V >"$log" 2>&1 ||
  { cat "$log"; exit 1; }
grep -E '^[0-9]+: harness: ' "$log" | sed 's/^[0-9]*: //' | sort
suites=$(ctest --test-dir build -N -R '^blackbox_' | grep -c 'Test *#')
through=$(grep -cE "harness: .*: [1-9][0-9]* program runs through the runner 'valgrind" "$log" || true)
if [ "$through" != "$suites" ]; then
  echo "valgrind ran in $through of $suites black-box suites"
  exit 1
fi
