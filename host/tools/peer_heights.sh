#!/usr/bin/env bash
# peer_heights.sh: another predictor's minute heights of the stations that
# `harmonics_agreement stations` lists, on whole UTC days, in the form that
# `harmonics_agreement compare` reads (heights-YYYY-MM-DD.txt, "record
# unix_seconds height" lines).  By hand only; never in CI.
#
#   TIDE=/path/to/tide HFILE_PATH=FILE.tcd peer_heights.sh STATIONS.tsv OUT_DIR YYYY-MM-DD...
#
# TIDE is the other predictor's command-line program, which prints raw
# minute heights with `-m r -s 00:01 -z`; stations are named by their
# names, 40 to a run, four runs at a time.
set -euo pipefail
stations=$1 out=$2
shift 2
: "${TIDE:?set TIDE to the tide program of the other predictor}"
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
split -l 40 -d -a 4 "$stations" "$work/chunk-"

# One chunk of stations on one day: each station's block of heights starts
# again at the day's first second.
run_chunk() {
    local chunk=$1 date=$2 next=$3 start=$4 args=() records=()
    while IFS=$'\t' read -r record _ name; do
        args+=(-l "$name")
        records+=("$record")
    done <"$chunk"
    if ! TZ=UTC "$TIDE" "${args[@]}" -m r -s 00:01 -b "$date 00:00" -e "$next 00:00" -z \
        >"$chunk.$date.raw" 2>/dev/null; then
        echo "peer_heights: a station of $chunk was not found; $chunk left out on $date" >&2
        return 0
    fi
    awk -v start="$start" -v list="${records[*]}" '
        BEGIN { n = split(list, rec, " "); k = 0 }
        { sub(/^\f/, "") }
        $1 == start { ++k }
        k >= 1 && k <= n { print rec[k], $1, $2 }' "$chunk.$date.raw" >"$chunk.$date.out"
}

for date in "$@"; do
    next=$(date -u -d "$date + 1 day" +%F)
    start=$(date -u -d "$date 00:00" +%s)
    for chunk in "$work"/chunk-????; do
        run_chunk "$chunk" "$date" "$next" "$start" &
        while [ "$(jobs -rp | wc -l)" -ge 4 ]; do wait -n; done
    done
    wait
    cat "$work"/chunk-????."$date".out >"$out/heights-$date.txt"
done
