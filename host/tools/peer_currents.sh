#!/usr/bin/env bash
# peer_currents.sh: another predictor's current events (and, for reference
# stations, minute speeds) at the stations that `current_agreement
# stations` lists, on whole UTC days, as `current_agreement compare` reads
# them: "id unix_seconds kind speed" and "id unix_seconds speed" lines.
# By hand only; never in CI.
#
#   TIDE=/path/to/tide HFILE_PATH=FILE.tcd peer_currents.sh STATIONS.tsv EVENTS.txt SPEEDS.txt YYYY-MM-DD...
set -euo pipefail
stations=$1 events=$2 speeds=$3
shift 3
: "${TIDE:?set TIDE to the tide program of the other predictor}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run_station() {
    local id=$1 kind=$2 name=$3 date next
    for date in "${@:4}"; do
        next=$(date -u -d "$date + 1 day" +%F)
        TZ=UTC "$TIDE" -l "$name" -m p -b "$date 00:00" -e "$next 00:00" -z 2>/dev/null |
            sed "s/^/$id|/" >>"$work/$id.events" || echo "peer_currents: $id not found" >&2
        if [ "$kind" = reference ]; then
            TZ=UTC "$TIDE" -l "$name" -m r -s 00:01 -b "$date 00:00" -e "$next 00:00" -z 2>/dev/null |
                sed "s/^/$id /" >>"$work/$id.speeds" || true
        fi
    done
}

while IFS=$'\t' read -r id kind name; do
    run_station "$id" "$kind" "$name" "$@" &
    while [ "$(jobs -rp | wc -l)" -ge 2 ]; do wait -n; done
done <"$stations"
wait
cat "$work"/*.speeds >"$speeds" 2>/dev/null || : >"$speeds"
# Event lines read "ID|YYYY-MM-DD HH:MM AM UTC  -1.23 knots  Max Ebb".
cat "$work"/*.events | /usr/bin/python3 -c '
import calendar, re, sys, time
kinds = {"Slack, Flood Begins": "flood_begins", "Slack, Ebb Begins": "ebb_begins", "Max Flood": "max_flood",
         "Max Ebb": "max_ebb", "Min Flood": "min_flood", "Min Ebb": "min_ebb"}
event = re.compile(r"([^|]+)\|(\d{4}-\d\d-\d\d) +(\d\d?):(\d\d) ([AP])M UTC +(-?[\d.]+) knots +(.+?)\s*$")
for line in sys.stdin:
    m = event.match(line)
    if m and m[7] in kinds:
        hour = int(m[3]) % 12 + (12 if m[5] == "P" else 0)
        t = calendar.timegm(time.strptime(m[2], "%Y-%m-%d")) + hour * 3600 + int(m[4]) * 60
        print(m[1], t, kinds[m[7]], m[6])
' >"$events"
