#!/usr/bin/env bash
# The 64-bit Windows build: ebbon.dll for x86-64 cross-built with mingw-w64,
# and the whole test suite run under 64-bit wine through ctest.  As in the
# 32-bit stage (20), the host test compares the DLL's outputs with those the
# Linux stage (10) has written.
set -euo pipefail
b=$EBBON_BUILD_ROOT/win64
linux_outputs=$EBBON_BUILD_ROOT/linux/ebbon_linux_outputs.txt
if [ ! -s "$linux_outputs" ]; then
  echo "missing $linux_outputs: the Linux stage writes it (its test host.linux_outputs)" >&2
  exit 1
fi

cmake -S . -B "$b" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake \
  -DEBBON_LINUX_OUTPUTS="$linux_outputs" >/dev/null
cmake --build "$b" -j "$EBBON_JOBS"

. scripts/lib/wine.sh
start_wine win64 "$b"
ctest --test-dir "$b" --output-on-failure -j "$EBBON_JOBS" </dev/null
wineserver -k
