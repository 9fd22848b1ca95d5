#!/usr/bin/env bash
# The 32-bit Windows DLL as hosts get it: the cross build of the Windows
# stage (20) installed and checked, its example host run under wine
# (scripts/lib/install_windows.sh says what is checked).
set -euo pipefail
# shellcheck source=scripts/lib/env.sh
. "$(dirname "$0")/../lib/env.sh"
. scripts/lib/install_windows.sh
install_windows_check 32 install-windows
