#!/usr/bin/env bash
# Builds and runs the benchmark of the command-line host's harmonics-file
# work (cli/bench/host_bench.cpp): reading the installed harmonics file,
# finding, listing and converting stations, against a plain read of every
# record with libtcd, in the same process.  Extra arguments go to Google
# Benchmark.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/deps.sh
b=${EBBON_BUILD_ROOT:-$top/build}/linux
cmake -S . -B "$b" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$b" -j "$(nproc)" --target ebbon_host_bench >/dev/null
"$b/cli/ebbon_host_bench" --benchmark_enable_random_interleaving=true --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true "$@"
