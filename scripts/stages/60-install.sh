#!/usr/bin/env bash
# The library as hosts get it.  Installs the Linux build into a fresh
# temporary prefix and, against that copy alone:
#   - checks the installed files, the SONAME links and that the library
#     carries no run path, and that the manual page renders (man -l);
#   - compiles the installed header as C89 and as C++98 (and later
#     standards) with -pedantic -Werror;
#   - checks that the version of the top-level CMakeLists.txt is the one of
#     the library file, the SONAME, the CMake package (and its SameMajorVersion
#     rule), ebbon.pc, `ebbon --version` and the newest entry of CHANGELOG.md;
#   - checks that the installed program `ebbon` holds the module itself
#     (it loads no libebbon.so);
#   - builds and runs the three host examples in examples/.
set -euo pipefail
# shellcheck source=scripts/lib/env.sh
. "$(dirname "$0")/../lib/env.sh"
b=$linux_tree
work=$EBBON_BUILD_ROOT/install-check
prefix=$(mktemp -d "${TMPDIR:-/tmp}/ebbon-prefix.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
rm -rf "$work"
mkdir -p "$work"

stage_name=install
. scripts/lib/checks.sh

version=$(project_version)
[ -n "$version" ] || fail "no project(ebbon VERSION ...) in CMakeLists.txt"
major=${version%%.*}
minor=$(echo "$version" | cut -d. -f2)
echo "version $version (major $major)"

# The Linux stage's tree: after that stage there is nothing left to build.
linux_configure
targets=(ebbon ebbon_cli)
man_page=
if grep -q '^EBBON_HELP2MAN:FILEPATH=/' "$b/CMakeCache.txt"; then
  targets+=(ebbon_man)
  man_page=share/man/man1/ebbon.1   # GNUInstallDirs' MANDIR, share/man
fi
# The server, where the HTTP library let the Linux stage build it.
server=
if grep -q '^HTTPLIB_FOUND:INTERNAL=1' "$b/CMakeCache.txt"; then
  targets+=(ebbon_serve)
  server=bin/ebbon-serve
fi
cmake --build "$b" -j "$EBBON_JOBS" --target "${targets[@]}" >/dev/null
cmake --install "$b" --prefix "$prefix" >"$work/install.log"
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$b/CMakeCache.txt")
lib=$prefix/$libdir
installed_lib=$(realpath "$lib/libebbon.so.$version")

# What the install holds, exactly.
want_files=$({
  common_files "$libdir"
  printf '%s\n' bin/ebbon "$libdir"/libebbon.so{,".$major",".$version"}
  [ -z "$man_page" ] || echo "$man_page"
  [ -z "$server" ] || echo "$server"
} | sort | xargs)
same "installed files" "$(files_under "$prefix")" "$want_files"
cmp include/ebbon.h "$prefix/include/ebbon.h" || fail "installed header differs from include/ebbon.h"
passed "installed header is include/ebbon.h"
same "libebbon.so links to" "$(readlink "$lib/libebbon.so")" "libebbon.so.$major"
same "libebbon.so.$major links to" "$(readlink "$lib/libebbon.so.$major")" "libebbon.so.$version"
same "SONAME" "$(readelf -d "$lib/libebbon.so.$version" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')" "libebbon.so.$major"
same "run path of the installed library" \
  "$(readelf -d "$lib/libebbon.so.$version" | grep -cE '\((RPATH|RUNPATH)\)' || true)" "0"

# The header alone, as strict C and C++ hosts include it.
for std in c89 c99 c11; do
  gcc -std=$std -pedantic -Werror -Wall -Wextra -I"$prefix/include" \
    -c tests/header/header_check.c -o "$work/header_$std.o" || fail "header as $std"
  passed "header as $std -pedantic -Werror"
done
for std in c++98 c++11 c++20; do
  g++ -x c++ -std=$std -pedantic -Werror -Wall -Wextra -I"$prefix/include" \
    -c tests/header/header_check.c -o "$work/header_$std.o" || fail "header as $std"
  passed "header as $std -pedantic -Werror"
done

# The version everywhere it is written.
export PKG_CONFIG_PATH=$lib/pkgconfig
same "pkg-config --modversion ebbon" "$(pkg-config --modversion ebbon)" "$version"
same "newest CHANGELOG.md entry" \
  "$(sed -n 's/^## \[\([0-9][0-9.]*\)\].*/\1/p' CHANGELOG.md | head -n 1)" "$version"
found="found $version in $lib/cmake/ebbon"
same "find_package(ebbon $version)" "$(probe "$prefix" "$version")" "$found"
same "find_package(ebbon $major)" "$(probe "$prefix" "$major")" "$found"
same "find_package(ebbon $major.$minor)" "$(probe "$prefix" "$major.$minor")" "$found"
same "find_package(ebbon $major.$((minor + 1)))" "$(probe "$prefix" "$major.$((minor + 1))")" "not found"
same "find_package(ebbon $((major + 1)))" "$(probe "$prefix" "$((major + 1))")" "not found"
if [ "$major" -gt 0 ]; then
  same "find_package(ebbon $((major - 1)))" "$(probe "$prefix" "$((major - 1))")" "not found"
fi

# The installed command-line host holds the module itself: it loads no
# libebbon.so and needs no run path.
same "library loaded by bin/ebbon" "$(loaded_library "$prefix/bin/ebbon")" "none"
same "run path of bin/ebbon" \
  "$(readelf -d "$prefix/bin/ebbon" | grep -cE '\((RPATH|RUNPATH)\)' || true)" "0"
same "ebbon --version" "$(env -u LD_LIBRARY_PATH "$prefix/bin/ebbon" --version)" "ebbon $version"
"$prefix/bin/ebbon" --help >"$work/help.txt" || fail "ebbon --help"
passed "ebbon --help ($(wc -l <"$work/help.txt") lines)"
if [ -n "$server" ]; then
  # `ebbon serve` finds the installed server beside it.
  "$prefix/bin/ebbon" serve --help | grep -q -- '--bind' || fail "ebbon serve --help from the install"
  passed "ebbon serve runs the installed $server"
fi
if [ -n "$man_page" ]; then
  MANWIDTH=80 man -l "$prefix/$man_page" >"$work/man.txt" 2>"$work/man.log" \
    || { cat "$work/man.log" >&2; fail "man -l $man_page"; }
  for section in NAME SYNOPSIS 'COMMAND DAY' 'COMMAND STATIONS' 'EXIT STATUS'; do
    grep -qx "$section" "$work/man.txt" || fail "no section $section in man -l $man_page"
  done
  passed "man -l $man_page ($(wc -l <"$work/man.txt") lines, each command's options)"
else
  echo "skip  the manual page: help2man is not installed (scripts/packages/cli.txt)"
fi

# Host 1: C, through find_package.
cmake -S examples/cmake_host -B "$work/cmake_host" -DCMAKE_PREFIX_PATH="$prefix" \
  | tee "$work/cmake_host.log" | grep -- '-- ebbon '
grep -qxF -- "-- ebbon $version in $lib/cmake/ebbon" "$work/cmake_host.log" \
  || fail "examples/cmake_host did not find ebbon $version in $prefix"
cmake --build "$work/cmake_host" >/dev/null
same "library loaded by examples/cmake_host" "$(loaded_library "$work/cmake_host/s2_day")" "$installed_lib"
ctest --test-dir "$work/cmake_host" --output-on-failure -V | grep -E '^[0-9]+: |tests passed|tests failed' \
  || fail "examples/cmake_host"
passed "examples/cmake_host"

# Host 2: C, through pkg-config.
sh examples/pkg_config_host/build.sh "$work/pkg_config_host" || fail "examples/pkg_config_host"
same "library loaded by examples/pkg_config_host" "$(loaded_library "$work/pkg_config_host/polar_day")" "$installed_lib"
passed "examples/pkg_config_host"

# Host 3: Python, through ctypes.
python3 examples/python_host/s2_day.py "$lib/libebbon.so.$major" || fail "examples/python_host"
passed "examples/python_host"
finish
