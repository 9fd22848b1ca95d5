#!/usr/bin/env bash
# One call of the module in one run: the native forms (bench/ebbon_bench.cpp,
# ebbon/<form>: the fastest of 7 repetitions) and then the WebAssembly module
# in Node, each of its forms (js/bench/call.mjs: the fastest of 7 rounds of
# 500 calls), on the same station-day, printed as one table with each time
# against the native scalar form's.  Builds both trees first.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/deps.sh core cli cosine wasm
b=${EBBON_BUILD_ROOT:-$top/build}
jobs=${EBBON_JOBS:-$(nproc)}
cmake -S . -B "$b/linux" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$b/linux" -j "$jobs" --target ebbon_bench >/dev/null
cmake -S . -B "$b/wasm" -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32.cmake >/dev/null
cmake --build "$b/wasm" -j "$jobs" >/dev/null
native=$(mktemp)
trap 'rm -f "$native"' EXIT
"$b/linux/bench/ebbon_bench" --benchmark_filter='^ebbon/' --benchmark_enable_random_interleaving=true \
  --benchmark_min_time=0.2 --benchmark_out="$native" --benchmark_out_format=json >/dev/null
(cd "$b/wasm/package" && node bench/call.mjs "$native")
