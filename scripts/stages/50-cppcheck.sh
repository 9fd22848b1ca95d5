#!/usr/bin/env bash
# Static analysis of the module with cppcheck: every finding fails the stage
# except those listed, each with its reason, in scripts/cppcheck/suppressions.xml.
set -euo pipefail
# shellcheck source=scripts/lib/env.sh
. "$(dirname "$0")/../lib/env.sh"
cppcheck --version
cppcheck --enable=warning,style,performance,portability,unusedFunction --inconclusive \
  --std=c++20 --language=c++ -I include -I src \
  --suppress-xml=scripts/cppcheck/suppressions.xml --error-exitcode=1 --quiet src/
echo "cppcheck: no findings in src/ beyond the explained suppressions"
