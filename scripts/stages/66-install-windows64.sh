#!/usr/bin/env bash
# The 64-bit Windows DLL as hosts get it: the cross build of the 64-bit
# Windows stage (21) installed and checked, its example host run under
# 64-bit wine (scripts/lib/install_windows.sh says what is checked).
set -euo pipefail
# shellcheck source=scripts/lib/env.sh
. "$(dirname "$0")/../lib/env.sh"
. scripts/lib/install_windows.sh
install_windows_check 64 install-windows64
