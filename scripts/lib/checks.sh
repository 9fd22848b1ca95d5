# shellcheck shell=bash
# Helpers of the install stages, sourced after setting stage_name.  `same WHAT GOT WANT` passes when
# the two strings are equal and prints both in full when they are not;
# `passed` counts a check done some other way; `fail` stops the stage.
checks=0
fail() {
  echo "FAIL: $*" >&2
  echo "${stage_name:?}: $checks passed, 1 failed"
  exit 1
}
passed() {
  checks=$((checks + 1))
  echo "ok    $*"
}
same() {
  [ "$2" = "$3" ] || fail "$1: got '$2' want '$3'"
  passed "$1: $2"
}
finish() {
  echo "$stage_name: $checks passed, 0 failed"
}
# The files and links under a folder, as one sorted line of relative paths.
files_under() {
  (cd "$1" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort | xargs)
}
# What every install holds besides the libraries, one path a line, for the
# install's libdir: the header and the two package descriptions.
common_files() {
  printf '%s\n' include/ebbon.h "$1/pkgconfig/ebbon.pc" \
    "$1"/cmake/ebbon/ebbon-{config,config-version,targets,targets-release}.cmake
}
# The file the loader takes for libebbon.so.N in a program, links resolved;
# "none" for a program that needs no libebbon.so, and "not found: ..." for
# one that needs it but whose loader finds none.
loaded_library() {
  local line path
  line=$(ldd "$1" | awk '$1 ~ /^libebbon\.so/')
  if [ -z "$line" ]; then
    echo "none"
    return
  fi
  path=$(echo "$line" | awk '{print $3}')
  if [ -e "$path" ]; then realpath "$path"; else echo "not found: $line"; fi
}
# What find_package(ebbon WANT CONFIG) decides in a host build of this
# machine, given the prefix: "found VERSION in DIR" or "not found".
probe() {
  local dir
  dir=$(mktemp -d "${TMPDIR:-/tmp}/ebbon-probe.XXXXXX")
  cmake -S tests/package -B "$dir" -DCMAKE_PREFIX_PATH="$1" -DEBBON_WANT="$2" 2>&1 \
    | sed -n 's/^-- probe: //p'
  rm -rf "$dir"
}
# The one version number, from project(ebbon VERSION ...).
project_version() {
  sed -n 's/^project(ebbon VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt
}
