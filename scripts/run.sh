#!/usr/bin/env bash
# The main job: build the module and predict one day at the built-in example
# station, printing hourly heights and the sun times.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/deps.sh
b=${EBBON_BUILD_ROOT:-$top/build}/linux
cmake -S . -B "$b" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$b" -j "$(nproc)" --target ebbon_demo >/dev/null
"$b/tools/ebbon_demo" "$@"
