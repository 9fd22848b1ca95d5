#!/usr/bin/env bash
# The layout of the C and C++ sources: every file as clang-format lays it
# out with the repository's .clang-format (hand-aligned tables sit between
# "clang-format off" and "on").  A file that differs fails the stage; to
# mend it run `clang-format -i FILE`.
set -euo pipefail
# shellcheck source=scripts/lib/env.sh
. "$(dirname "$0")/../lib/env.sh"
clang-format --version
mapfile -t files < <(git ls-files '*.c' '*.h' '*.cpp' '*.hpp')
clang-format --dry-run -Werror "${files[@]}"
echo "clang-format: ${#files[@]} files laid out as .clang-format has it"
