#!/usr/bin/env bash
# The 64-bit Windows build: ebbon.dll for x86-64 cross-built with mingw-w64,
# and the whole test suite run under 64-bit wine through ctest.  As in the
# 32-bit stage (20), the host test compares the DLL's outputs with those the
# Linux stage (10) has written.
set -euo pipefail
# shellcheck source=scripts/lib/env.sh
. "$(dirname "$0")/../lib/env.sh"
need_linux_outputs
. scripts/lib/cross.sh
windows_suite win64 cmake/x86_64-w64-mingw32.cmake
