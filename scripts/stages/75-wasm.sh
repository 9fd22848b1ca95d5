#!/usr/bin/env bash
# The module in WebAssembly and the npm package `ebbon` (js/): the module
# built with clang's wasm32 target and wasm-ld (cmake/wasm32.cmake), the
# package laid out in $EBBON_BUILD_ROOT/wasm/package, then its tests with
# Node's test runner: the golden days bit for bit with every form, the 214
# station-days of the Linux outputs (their SHA-256), the JavaScript layer, the packed tarball installed in a fresh project with its
# README example run and type-checked, and the golden days in headless
# Chromium (its page saved as wasm/browser.png).  First, the station JSON
# those tests read is checked against what the command-line program of the
# Linux tree writes now.
set -euo pipefail
# shellcheck source=scripts/lib/env.sh
. "$(dirname "$0")/../lib/env.sh"
bash scripts/deps.sh wasm
command -v npm >/dev/null || { echo "75-wasm.sh: npm is needed (it comes with Node.js)" >&2; exit 1; }
w=$EBBON_BUILD_ROOT/wasm
cmake -S . -B "$w" -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32.cmake >/dev/null
cmake --build "$w" -j "$EBBON_JOBS" >/dev/null
linux_configure
cmake --build "$linux_tree" --target ebbon_cli -j "$EBBON_JOBS" >/dev/null
if ! "$linux_tree/cli/ebbon" station --format json | diff -u js/test/data/apra-harbor.json -; then
  echo "75-wasm.sh: js/test/data/apra-harbor.json is not what 'ebbon station --format json' writes now;" \
    "if the change is meant: $linux_tree/cli/ebbon station --format json > js/test/data/apra-harbor.json" >&2
  exit 1
fi
rm -f "$w/browser.png"
cd "$w/package"
EBBON_BROWSER_SCREENSHOT=$w/browser.png EBBON_LINUX_OUTPUTS=$linux_outputs node --test test/*.test.js
