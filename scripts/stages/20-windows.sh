#!/usr/bin/env bash
# The 32-bit Windows build: ebbon.dll cross-built with mingw-w64, and the
# whole test suite run under wine through ctest.  The host test compares the
# DLL's outputs with those the Linux stage (10) has just written.
set -euo pipefail
b=$EBBON_BUILD_ROOT/win32
linux_outputs=$EBBON_BUILD_ROOT/linux/ebbon_linux_outputs.txt
if [ ! -s "$linux_outputs" ]; then
  echo "missing $linux_outputs: the Linux stage writes it (its test host.linux_outputs)" >&2
  exit 1
fi

cmake -S . -B "$b" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/i686-w64-mingw32.cmake \
  -DEBBON_LINUX_OUTPUTS="$linux_outputs" >/dev/null
cmake --build "$b" -j "$EBBON_JOBS"

# A private 32-bit wine prefix, made afresh and removed afterwards.  Missing
# DLLs are reported (err+module) instead of showing only as an exit code; the
# .NET and HTML engines are never installed.  The wine server is started
# here, persistent, with stdin from /dev/null and its output in a log: one
# that a test program started would hold ctest's pipes open after the tests.
export WINEPREFIX
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/ebbon-wine.XXXXXX")
export WINEARCH=win32
export WINEDEBUG=-all,err+module
export WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

start=$(date +%s%N)
wineserver -p </dev/null >"$b/wineserver.log" 2>&1
wineboot -i </dev/null >"$b/wineboot.log" 2>&1 || { cat "$b/wineboot.log" >&2; exit 1; }
echo "wine set-up: $(( ($(date +%s%N) - start) / 1000000 )) ms"

ctest --test-dir "$b" --output-on-failure -j "$EBBON_JOBS" </dev/null
wineserver -k
