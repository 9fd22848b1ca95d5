#!/usr/bin/env bash
# Speed of the 32-bit Windows DLL under wine: one ebbon() call with the
# module's cosine against the same DLL built with mingw's cos in the
# synthesis (-DEBBON_PLATFORM_COS=ON), each timed by bench/ebbon_call_time.c
# linked to its ebbon.dll.  Prints both times and the ratio.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/deps.sh
root=${EBBON_BUILD_ROOT:-$top/build}
for variant in own libm; do
  platform_cos=OFF
  [ "$variant" = libm ] && platform_cos=ON
  cmake -S . -B "$root/win32-bench-$variant" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE=cmake/i686-w64-mingw32.cmake -DEBBON_BUILD_TESTS=OFF \
    -DEBBON_PLATFORM_COS=$platform_cos >/dev/null
  cmake --build "$root/win32-bench-$variant" -j "$(nproc)" --target ebbon_call_time >/dev/null
done

export WINEPREFIX WINEARCH=win32 WINEDEBUG=-all
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/ebbon-bench-wine.XXXXXX")
trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT
wineserver -p </dev/null >/dev/null 2>&1
wineboot -i </dev/null >/dev/null 2>&1
own=$(wine "$root/win32-bench-own/bin/ebbon_call_time.exe" </dev/null | tr -d '\r')
libm=$(wine "$root/win32-bench-libm/bin/ebbon_call_time.exe" </dev/null | tr -d '\r')
echo "module's cosine: $own"
echo "mingw cos:       $libm"
awk -v a="${own%% *}" -v b="${libm%% *}" 'BEGIN { printf "speed-up: %.2fx\n", b / a }'
