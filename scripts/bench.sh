#!/usr/bin/env bash
# Builds and runs a benchmark, against its plain reference in the same
# process.  By default bench/ebbon_bench.cpp: the cosine forms, the daily
# synthesis and one full call, against the plain synthesis with the
# platform's cos.  With --host first, host/bench/host_bench.cpp: the
# command-line host's harmonics-file work (reading the installed file,
# finding, listing and converting stations) against a plain read of every
# record with libtcd.  Extra arguments go to Google Benchmark (e.g.
# --benchmark_filter=synthesis).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/deps.sh
b=${EBBON_BUILD_ROOT:-$top/build}/linux
target=ebbon_bench program=bench/ebbon_bench
runs=(--benchmark_min_time=0.2)
if [ "${1:-}" = --host ]; then
  shift
  target=ebbon_host_bench program=host/ebbon_host_bench
  runs=(--benchmark_repetitions=5 --benchmark_report_aggregates_only=true)
elif [ "${1:-}" = --moon ]; then
  shift
  target=ebbon_moon_bench program=host/ebbon_moon_bench
  runs=(--benchmark_repetitions=5 --benchmark_report_aggregates_only=true)
fi
cmake -S . -B "$b" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$b" -j "$(nproc)" --target "$target" >/dev/null
"$b/$program" --benchmark_enable_random_interleaving=true "${runs[@]}" "$@"
