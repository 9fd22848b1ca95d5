#!/usr/bin/env bash
# The 32-bit Windows build: ebbon.dll cross-built with mingw-w64, and the
# whole test suite run under wine through ctest.  The host test compares the
# DLL's outputs with those the Linux stage (10) has just written.
set -euo pipefail
# shellcheck source=scripts/lib/env.sh
. "$(dirname "$0")/../lib/env.sh"
need_linux_outputs
. scripts/lib/cross.sh
windows_suite win32 cmake/i686-w64-mingw32.cmake
