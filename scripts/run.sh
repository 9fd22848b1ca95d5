#!/usr/bin/env bash
# The main job: build the command-line host and show one day at the built-in
# example station (Apra Harbor, Guam): the tide table on stdout and the tide
# curve as an SVG picture; then find Seattle among the stations of Debian's
# harmonics file and show its high and low waters, each in the station's
# own local time.  `bash scripts/run.sh 2024-03-01` picks the date; without
# one it is today at each station.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/deps.sh
root=${EBBON_BUILD_ROOT:-$top/build}
b=$root/linux
cmake -S . -B "$b" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$b" -j "$(nproc)" --target ebbon_cli >/dev/null
date_args=()
[ $# -gt 0 ] && date_args=(--date "$1")
"$b/cli/ebbon" day "${date_args[@]}"
"$b/cli/ebbon" plot "${date_args[@]}" --output "$root/ebbon-day.svg"
echo
echo "tide curve: $root/ebbon-day.svg"
echo
echo "\$ ebbon stations seattle"
"$b/cli/ebbon" stations seattle
echo
seattle_day=${1:-$(TZ=America/Los_Angeles date +%F)}
echo "\$ ebbon range --station 9447130 --events --from $seattle_day --to $seattle_day"
"$b/cli/ebbon" range --station 9447130 --events --from "$seattle_day" --to "$seattle_day"
