# shellcheck shell=bash
# The Windows DLL as hosts get it, for the install stages 65 (32-bit) and
# 66 (64-bit): `install_windows_check BITS STAGE_NAME`.  Installs the cross build of
# the Windows stage (20 or 21) into a fresh prefix and, against that copy:
#   - checks the installed files: ebbon.dll, libebbon.dll.a, ebbon.lib,
#     ebbon.def, the header and the package descriptions, and that both
#     import libraries bind the symbol a caller of ebbon.h asks for
#     (32-bit: the stdcall _ebbon@20; 64-bit: ebbon);
#   - checks that the DLL's version resource carries the version of the
#     top-level CMakeLists.txt, as numbers and as strings, and that a host
#     build of this machine (x86-64 Linux) does not take the package;
#   - compiles the installed header with the cross compilers as C89 and as
#     C++98 with -pedantic -Werror;
#   - cross-builds the find_package example against the installed package
#     and runs it under wine with the installed DLL.
. scripts/lib/checks.sh
. scripts/lib/wine.sh
install_windows_check() {
  local bits=$1 b work prefix triple arch symbols want_symbols version libdir bindir lib
  stage_name=$2
  if [ "$bits" = 64 ]; then
    b=$EBBON_BUILD_ROOT/win64 triple=x86_64-w64-mingw32 arch=win64
    symbols='$3 ~ /^(__imp_)?ebbon$/' want_symbols="I __imp_ebbon T ebbon"
  else
    b=$EBBON_BUILD_ROOT/win32 triple=i686-w64-mingw32 arch=win32
    symbols='$3 ~ /ebbon@20$/' want_symbols="I __imp__ebbon@20 T _ebbon@20"
  fi
  # Run alone, the stage first makes the cross build its Windows stage makes.
  if [ ! -f "$b/CMakeCache.txt" ]; then
    echo "no Windows build in $b yet: making it as the Windows stage does"
    need_linux_outputs
    . scripts/lib/cross.sh
    cross_build "$b" "cmake/$triple.cmake"
  fi
  # A fresh prefix in the stage's own folder, emptied on every run.
  work=$EBBON_BUILD_ROOT/install-check-$arch
  prefix=$work/prefix
  rm -rf "$work"
  mkdir -p "$prefix"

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
      "$("$triple-nm" "$prefix/$libdir/$lib" | awk "$symbols {print \$2, \$3}" | sort | xargs)" \
      "$want_symbols"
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

  # The package describes a Windows library of its width: a host build of
  # this machine (64-bit Linux) refuses it, by the pointer size (32-bit)
  # or by the system (64-bit).
  same "find_package(ebbon $version) from a 64-bit Linux build" "$(probe "$prefix" "$version")" "not found"

  # The header with the cross compilers (32-bit: EBBON_CALL is __stdcall).
  "$triple-gcc" -std=c89 -pedantic -Werror -Wall -Wextra -I"$prefix/include" \
    -c tests/header/header_check.c -o "$work/header_c89.o" || fail "header as c89 (mingw)"
  passed "header as c89 -pedantic -Werror (mingw)"
  "$triple-g++" -x c++ -std=c++98 -pedantic -Werror -Wall -Wextra -I"$prefix/include" \
    -c tests/header/header_check.c -o "$work/header_cxx98.o" || fail "header as c++98 (mingw)"
  passed "header as c++98 -pedantic -Werror (mingw)"

  # The find_package example, cross-built against the installed package and
  # run under wine beside the installed DLL.
  cmake -S examples/cmake_host -B "$work/cmake_host" \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/$triple.cmake" \
    -Debbon_DIR="$prefix/$libdir/cmake/ebbon" | tee "$work/cmake_host.log" | grep -- '-- ebbon '
  grep -qxF -- "-- ebbon $version in $prefix/$libdir/cmake/ebbon" "$work/cmake_host.log" \
    || fail "examples/cmake_host did not find ebbon $version in $prefix"
  cmake --build "$work/cmake_host" >/dev/null
  cp "$prefix/$bindir/ebbon.dll" "$work/cmake_host/"
  start_wine "$arch" "$work"
  ctest --test-dir "$work/cmake_host" --output-on-failure -V </dev/null \
    | grep -E '^[0-9]+: |tests passed|tests failed' || fail "examples/cmake_host under wine"
  passed "examples/cmake_host ($arch, under wine)"
  finish
}
