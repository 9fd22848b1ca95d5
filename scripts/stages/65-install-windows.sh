#!/usr/bin/env bash
# The 32-bit Windows DLL as hosts get it: the cross build of the Windows
# stage (20) installed and checked, its example host run under wine
# (scripts/lib/install_windows.sh says what is checked).
set -euo pipefail
# shellcheck source=scripts/lib/env.sh
. "$(dirname "$0")/../lib/env.sh"
if [ ! -f "$EBBON_BUILD_ROOT/win32/CMakeCache.txt" ]; then
  echo "no Windows build in $EBBON_BUILD_ROOT/win32 yet: making it as stage 20 does"
  need_linux_outputs
  . scripts/lib/cross.sh
  cross_build "$EBBON_BUILD_ROOT/win32" cmake/i686-w64-mingw32.cmake
fi
. scripts/lib/install_windows.sh
install_windows_check 32 install-windows
