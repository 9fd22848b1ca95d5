# shellcheck shell=bash
# Sourced first by every stage, by scripts/run.sh and by scripts/test.sh:
# moves to the top of the repository and gives the two settings of a run
# their defaults, so that a stage runs alone from a fresh clone
# (`bash scripts/stages/10-linux.sh`):
#   EBBON_BUILD_ROOT  the folder that holds every build tree (default: build/
#                     at the top of the repository)
#   EBBON_JOBS        parallel compile and test jobs (default: the number of
#                     processors this process may use)
# It also defines the helpers of the stages that share the Linux build.
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$top" || exit 1
export EBBON_BUILD_ROOT=${EBBON_BUILD_ROOT:-$top/build}
export EBBON_JOBS=${EBBON_JOBS:-$(nproc)}
linux_tree=$EBBON_BUILD_ROOT/linux
# The harmonics indexes that the programs of a stage write go to the build
# root, not to the user's cache directory.
export XDG_CACHE_HOME=$(realpath -m "$EBBON_BUILD_ROOT")/xdg-cache
linux_outputs=$linux_tree/ebbon_linux_outputs.txt

# linux_configure: configures the Linux build tree, which the Linux stage
# (10), the install stage (60), the Python stage (70) and scripts/run.sh
# share, so that each builds only what the one before has not.  Tests and
# benchmarks are switched on here, whatever an earlier run left in the cache
# (scripts/run.sh makes the tree without them).
linux_configure() {
  cmake -S . -B "$linux_tree" -DCMAKE_BUILD_TYPE=Release \
    -DEBBON_BUILD_TESTS=ON -DEBBON_BUILD_BENCH=ON >/dev/null
}

# need_linux_outputs: the outputs of the 214 station-days that the cross
# builds are compared with, written by the Linux stage's test
# host.linux_outputs.  When a stage runs before the Linux stage, this builds
# the one program that writes them and runs that one test.
need_linux_outputs() {
  [ -s "$linux_outputs" ] && return 0
  echo "no $linux_outputs yet: writing it (the test host.linux_outputs of the Linux stage, 10)"
  linux_configure
  cmake --build "$linux_tree" -j "$EBBON_JOBS" --target ebbon_write_outputs >/dev/null
  ctest --test-dir "$linux_tree" --output-on-failure -R '^host\.linux_outputs$' >/dev/null
  [ -s "$linux_outputs" ] || { echo "the test host.linux_outputs wrote no $linux_outputs" >&2; exit 1; }
}
