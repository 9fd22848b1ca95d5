#!/usr/bin/env bash
# The Linux build: the shared library, the demo host and the unit tests.
set -euo pipefail
b=$EBBON_BUILD_ROOT/linux
cmake -S . -B "$b" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$b" -j "$EBBON_JOBS"
ctest --test-dir "$b" --output-on-failure -j "$EBBON_JOBS"
