#!/usr/bin/env bash
# peer_events.sh: another predictor's high and low waters of the stations
# that `harmonics_agreement stations FILE offsets` lists, on whole UTC
# days, as `harmonics_agreement events` reads them ("record unix_seconds
# high|low height" lines).  By hand only; never in CI.
#
#   TIDE=/path/to/tide HFILE_PATH=FILE.tcd peer_events.sh STATIONS.tsv OUT.txt YYYY-MM-DD...
set -euo pipefail
stations=$1 out=$2
shift 2
: "${TIDE:?set TIDE to the tide program of the other predictor}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
split -l 40 -d -a 4 "$stations" "$work/chunk-"

run_chunk() {
    local chunk=$1 date=$2 next=$3 args=()
    while IFS=$'\t' read -r _ _ name; do args+=(-l "$name"); done <"$chunk"
    TZ=UTC "$TIDE" "${args[@]}" -m p -b "$date 00:00" -e "$next 00:00" -z >"$chunk.$date.raw" 2>/dev/null ||
        echo "peer_events: a station of $chunk was not found; left out on $date" >&2
}

for date in "$@"; do
    next=$(date -u -d "$date + 1 day" +%F)
    for chunk in "$work"/chunk-????; do
        run_chunk "$chunk" "$date" "$next" &
        while [ "$(jobs -rp | wc -l)" -ge 4 ]; do wait -n; done
    done
    wait
done
# Blocks start with a form feed and the station's name; event lines read
# "YYYY-MM-DD HH:MM AM UTC  1.23 feet  High Tide".
/usr/bin/python3 - "$stations" "$work" >"$out" <<'PY'
import calendar, glob, re, sys, time
records = {}
for line in open(sys.argv[1], encoding="latin-1"):
    record, _, name = line.rstrip("\n").split("\t")
    records[name] = record
event = re.compile(r"(\d{4}-\d\d-\d\d) +(\d\d?):(\d\d) ([AP])M UTC +(-?[\d.]+) \w+ +(High|Low) Tide")
for path in sorted(glob.glob(sys.argv[2] + "/chunk-*.raw")):
    for block in open(path, encoding="latin-1").read().split("\f"):
        lines = block.strip("\n").split("\n")
        if lines[0] not in records:
            continue
        for line in lines[1:]:
            m = event.match(line)
            if m:
                hour = int(m[2]) % 12 + (12 if m[4] == "P" else 0)
                t = calendar.timegm(time.strptime(m[1], "%Y-%m-%d")) + hour * 3600 + int(m[3]) * 60
                print(records[lines[0]], t, m[6].lower(), m[5])
PY
