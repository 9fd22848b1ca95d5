#!/usr/bin/env bash
# The main job: build the command-line host and show one day at the built-in
# example station (Apra Harbor, Guam): the tide table on stdout and the tide
# curve as an SVG picture; then find Seattle among the stations of Debian's
# harmonics file and show its high and low waters, each in the station's
# own local time.  `bash scripts/run.sh 2024-03-01` picks the date; without
# one it is today at each station.  It installs only what this needs
# (scripts/packages/core.txt and cli.txt) and ends by saying where the
# program is and how to put it on PATH.  It also installs the open tide
# database (scripts/install-tide-database.sh) when npm is there.
set -euo pipefail
# shellcheck source=scripts/lib/env.sh
. "$(dirname "$0")/lib/env.sh"
bash scripts/deps.sh core cli
# The world's stations: the open tide database, pinned (npm; without it only
# the harmonics file's stations are found).
bash scripts/install-tide-database.sh >/dev/null ||
  echo "note: the tide database is not installed (it needs npm); only the harmonics file's stations are found" >&2
b=$linux_tree
# A new tree is made without the tests and benchmarks, which this does not
# need; a tree the Linux stage (10) made keeps them.
if [ -f "$b/CMakeCache.txt" ]; then
  cmake -S . -B "$b" >/dev/null
else
  cmake -S . -B "$b" -DCMAKE_BUILD_TYPE=Release -DEBBON_BUILD_TESTS=OFF -DEBBON_BUILD_BENCH=OFF >/dev/null
fi
# The program, and the library beside it that `cmake --install` also
# installs (the program itself holds the module and needs no library).
targets=(ebbon_cli ebbon)
# The manual page, where help2man is installed (scripts/packages/cli.txt).
grep -q '^EBBON_HELP2MAN:FILEPATH=/' "$b/CMakeCache.txt" && targets+=(ebbon_man)
cmake --build "$b" -j "$EBBON_JOBS" --target "${targets[@]}" >/dev/null
ebbon=$b/cli/ebbon
date_args=()
[ $# -gt 0 ] && date_args=(--date "$1")
"$ebbon" day "${date_args[@]}"
"$ebbon" plot "${date_args[@]}" --output "$EBBON_BUILD_ROOT/ebbon-day.svg"
echo
echo "tide curve: $EBBON_BUILD_ROOT/ebbon-day.svg"
echo
echo "\$ ebbon stations seattle"
"$ebbon" stations seattle
echo
seattle_day=${1:-$(TZ=America/Los_Angeles date +%F)}
echo "\$ ebbon range --station 9447130 --events --from $seattle_day --to $seattle_day"
"$ebbon" range --station 9447130 --events --from "$seattle_day" --to "$seattle_day"
echo
echo "the program: $ebbon"
if [ -f "$b/cli/ebbon.1" ]; then
  echo "its manual page: $b/cli/ebbon.1 (man -l $b/cli/ebbon.1)"
fi
echo "to have it on PATH as ebbon, with its manual page (man ebbon):"
echo "  cmake --install $b --prefix ~/.local"
