#!/usr/bin/env bash
# The Linux build: the shared library, the demo host, the host library,
# the command-line host with its manual page, and the whole suite.  Its
# tree ($EBBON_BUILD_ROOT/linux) is the one the install (60) and Python
# (70) stages build on, and its test host.linux_outputs writes the outputs
# the cross builds (20, 21, 25) are compared with.
set -euo pipefail
# shellcheck source=scripts/lib/env.sh
. "$(dirname "$0")/../lib/env.sh"
b=$linux_tree
linux_configure
cmake --build "$b" -j "$EBBON_JOBS"
ctest --test-dir "$b" --output-on-failure -j "$EBBON_JOBS"
