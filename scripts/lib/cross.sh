# shellcheck shell=bash
# `cross_build DIR TOOLCHAIN`, for the stages that cross-build and compare
# the outputs with the Linux build's: configures DIR with the toolchain file
# and the Linux stage's (10) outputs, and builds it.
cross_build() {
  local linux_outputs=$EBBON_BUILD_ROOT/linux/ebbon_linux_outputs.txt
  if [ ! -s "$linux_outputs" ]; then
    echo "missing $linux_outputs: the Linux stage writes it (its test host.linux_outputs)" >&2
    exit 1
  fi
  cmake -S . -B "$1" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$2" \
    -DEBBON_LINUX_OUTPUTS="$linux_outputs" >/dev/null
  cmake --build "$1" -j "$EBBON_JOBS"
}

# `windows_suite ARCH TOOLCHAIN`, the Windows stages (20, 21): the cross
# build into $EBBON_BUILD_ROOT/ARCH (win32 or win64) and its whole ctest
# suite under wine, in a private prefix of ARCH (scripts/lib/wine.sh).
windows_suite() {
  local b=$EBBON_BUILD_ROOT/$1
  cross_build "$b" "$2"
  . scripts/lib/wine.sh
  start_wine "$1" "$b"
  # The slowest test here takes about a second under wine; one that outlives
  # 60 s has hung, and fails the stage (it is not run again).
  ctest --test-dir "$b" --output-on-failure -j "$EBBON_JOBS" --timeout 60 </dev/null
  wineserver -k
}
