#!/usr/bin/env bash
# Builds and runs the benchmark (bench/ebbon_bench.cpp): the cosine forms,
# the daily synthesis and one full call, against the plain synthesis with
# the platform's cos, in the same process.  Extra arguments go to Google
# Benchmark (e.g. --benchmark_filter=synthesis).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/deps.sh
b=${EBBON_BUILD_ROOT:-$top/build}/linux
cmake -S . -B "$b" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$b" -j "$(nproc)" --target ebbon_bench >/dev/null
"$b/bench/ebbon_bench" --benchmark_enable_random_interleaving=true --benchmark_min_time=0.2 "$@"
