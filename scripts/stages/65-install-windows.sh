#!/usr/bin/env bash
# The 32-bit Windows DLL as hosts get it.  Installs the cross build of the
# Windows stage (20) into a fresh temporary prefix and, against that copy:
#   - checks the installed files: ebbon.dll, libebbon.dll.a, ebbon.lib,
#     ebbon.def, the header and the package descriptions;
#   - checks that the DLL's version resource carries the version of the
#     top-level CMakeLists.txt, as numbers and as strings, and that a 64-bit
#     host build does not take the 32-bit package;
#   - compiles the installed header with the cross compilers as C89 and as
#     C++98 with -pedantic -Werror (the stdcall declaration);
#   - cross-builds the find_package example against the installed package
#     and runs it under wine with the installed DLL.
set -euo pipefail
b=$EBBON_BUILD_ROOT/win32
work=$EBBON_BUILD_ROOT/install-check-win32
prefix=$(mktemp -d "${TMPDIR:-/tmp}/ebbon-prefix-win32.XXXXXX")
export WINEPREFIX
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/ebbon-wine.XXXXXX")
export WINEARCH=win32 WINEDEBUG=-all,err+module WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$prefix" "$WINEPREFIX"
}
trap cleanup EXIT
rm -rf "$work"
mkdir -p "$work"

stage_name=install-windows
. scripts/lib/checks.sh

version=$(project_version)
[ -n "$version" ] || fail "no project(ebbon VERSION ...) in CMakeLists.txt"
[ -f "$b/CMakeCache.txt" ] || fail "no Windows build in $b: the Windows stage makes it"
cmake --build "$b" -j "$EBBON_JOBS" --target ebbon >/dev/null
cmake --install "$b" --prefix "$prefix" >"$work/install.log"
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$b/CMakeCache.txt")
bindir=$(sed -n 's/^CMAKE_INSTALL_BINDIR:PATH=//p' "$b/CMakeCache.txt")

want_files=$({
  common_files "$libdir"
  printf '%s\n' "$bindir/ebbon.dll" "$libdir"/{libebbon.dll.a,ebbon.lib,ebbon.def}
} | sort | xargs)
same "installed files" "$(files_under "$prefix")" "$want_files"
for lib in libebbon.dll.a ebbon.lib; do
  same "$lib imports" \
    "$(i686-w64-mingw32-nm "$prefix/$libdir/$lib" | awk '$3 ~ /ebbon@20$/ {print $2, $3}' | sort | xargs)" \
    "I __imp__ebbon@20 T _ebbon@20"
done

# The version resource.
python3 tests/package/dll_version.py "$prefix/$bindir/ebbon.dll" >"$work/dll_version.txt" \
  || { cat "$work/dll_version.txt"; fail "no version resource in ebbon.dll"; }
field() { sed -n "s/^$1 //p" "$work/dll_version.txt"; }
same "ebbon.dll file version (numbers)" "$(field fixed_file_version)" "$version.0"
same "ebbon.dll product version (numbers)" "$(field fixed_product_version)" "$version.0"
same "ebbon.dll FileVersion" "$(field FileVersion)" "$version"
same "ebbon.dll ProductVersion" "$(field ProductVersion)" "$version"
same "ebbon.pc Version" "$(sed -n 's/^Version: //p' "$prefix/$libdir/pkgconfig/ebbon.pc")" "$version"

# The package describes a 32-bit library: a 64-bit host build refuses it.
same "find_package(ebbon $version) from a 64-bit build" "$(probe "$prefix" "$version")" "not found"

# The header with the cross compilers, where EBBON_CALL is __stdcall.
i686-w64-mingw32-gcc -std=c89 -pedantic -Werror -Wall -Wextra -I"$prefix/include" \
  -c tests/header/header_check.c -o "$work/header_c89.o" || fail "header as c89 (mingw)"
passed "header as c89 -pedantic -Werror (mingw)"
i686-w64-mingw32-g++ -x c++ -std=c++98 -pedantic -Werror -Wall -Wextra -I"$prefix/include" \
  -c tests/header/header_check.c -o "$work/header_cxx98.o" || fail "header as c++98 (mingw)"
passed "header as c++98 -pedantic -Werror (mingw)"

# The find_package example, cross-built against the installed package and
# run under wine beside the installed DLL.
cmake -S examples/cmake_host -B "$work/cmake_host" \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/i686-w64-mingw32.cmake" \
  -Debbon_DIR="$prefix/$libdir/cmake/ebbon" | tee "$work/cmake_host.log" | grep -- '-- ebbon '
grep -qxF -- "-- ebbon $version in $prefix/$libdir/cmake/ebbon" "$work/cmake_host.log" \
  || fail "examples/cmake_host did not find ebbon $version in $prefix"
cmake --build "$work/cmake_host" >/dev/null
cp "$prefix/$bindir/ebbon.dll" "$work/cmake_host/"
wineserver -p </dev/null >"$work/wineserver.log" 2>&1
wineboot -i </dev/null >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log" >&2; fail "wineboot"; }
ctest --test-dir "$work/cmake_host" --output-on-failure -V </dev/null \
  | grep -E '^[0-9]+: |tests passed|tests failed' || fail "examples/cmake_host under wine"
passed "examples/cmake_host (win32, under wine)"
finish
