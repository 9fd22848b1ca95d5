#!/usr/bin/env bash
# Runs every test: installs what is missing, then each stage in
# scripts/stages/ in order.  Stops at the first stage that fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/deps.sh
export EBBON_BUILD_ROOT=${EBBON_BUILD_ROOT:-$top/build}
export EBBON_JOBS=${EBBON_JOBS:-$(nproc)}
for stage in scripts/stages/*.sh; do
  echo "== ${stage##*/}"
  bash "$stage"
done
echo "== all tests passed"
