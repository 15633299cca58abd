#!/usr/bin/env bash
# One command for the whole benchmark (see bench/README.md): builds a
# Release rostrix with the benchmarks, generates the inputs (once; they are
# kept under the data folder) and prints the table of figures.
#
#   bench/run.sh [--only 1M,100k] [--out DIR]
#
# BUILD (default build-bench) and DATA (default $BUILD/data) name the folders.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build-bench}
DATA=${DATA:-$BUILD/data}

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
command -v python3 >/dev/null || need+=(python3)
command -v strace >/dev/null || need+=(strace)
command -v valgrind >/dev/null || need+=(valgrind)
[ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "bench/run.sh: please install: ${need[*]}" >&2
    exit 1
  fi
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${need[@]}"
fi

cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DROSTRIX_BENCH=ON \
  -DROSTRIX_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j2 --target rostrix rostrix_floor rostrix_measure \
  rostrix_core_bench >/dev/null
python3 bench/bench.py --build "$BUILD" --data "$DATA" "$@"
