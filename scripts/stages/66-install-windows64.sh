#!/usr/bin/env bash
# The 64-bit Windows DLL as hosts get it: the cross build of the 64-bit
# Windows stage (21) installed and checked, its example host run under
# 64-bit wine (scripts/lib/install_windows.sh says what is checked).
set -euo pipefail
# shellcheck source=scripts/lib/env.sh
. "$(dirname "$0")/../lib/env.sh"
if [ ! -f "$EBBON_BUILD_ROOT/win64/CMakeCache.txt" ]; then
  echo "no Windows build in $EBBON_BUILD_ROOT/win64 yet: making it as stage 21 does"
  need_linux_outputs
  . scripts/lib/cross.sh
  cross_build "$EBBON_BUILD_ROOT/win64" cmake/x86_64-w64-mingw32.cmake
fi
. scripts/lib/install_windows.sh
install_windows_check 64 install-windows64
