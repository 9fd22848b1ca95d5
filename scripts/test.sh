#!/usr/bin/env bash
# Runs every test: installs what is missing (every list in scripts/packages/),
# then each stage in scripts/stages/ in order, all in the one build root, so
# that the later stages reuse the Linux stage's build.  Stops at the first
# stage that fails.  Each stage's time is printed after it.
set -euo pipefail
# shellcheck source=scripts/lib/env.sh
. "$(dirname "$0")/lib/env.sh"
bash scripts/deps.sh
# The open tide database, pinned, for the tests that read it (they skip,
# saying so, when it is not installed: the install needs npm).
bash scripts/install-tide-database.sh >/dev/null ||
  echo "note: the tide database is not installed; the tests that need it skip" >&2
start=$(date +%s)
for stage in scripts/stages/*.sh; do
  echo "== ${stage##*/}"
  t=$(date +%s)
  bash "$stage"
  echo "== ${stage##*/}: $(( $(date +%s) - t )) s"
done
echo "== all tests passed in $(( $(date +%s) - start )) s"
