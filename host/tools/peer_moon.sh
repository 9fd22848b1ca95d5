#!/usr/bin/env bash
# peer_moon.sh: the moon's events of `ebbon range --events` against
# another predictor's (moonrise, moonset and the four phases of its -m p
# listing) at harmonics-file stations over whole UTC days: for each station
# and kind the count of both and the median and largest difference of the
# events paired with the other's nearest.  The other prints whole minutes.
# By hand only; never in CI.
#
#   TIDE=/path/to/tide HFILE_PATH=FILE.tcd EBBON=build/linux/cli/ebbon \
#     peer_moon.sh FIRST-DATE LAST-DATE STATION-ID...
set -euo pipefail
: "${TIDE:?set TIDE to the tide program of the other predictor}"
first=$1 last=$2
shift 2
ebbon=${EBBON:-build/linux/cli/ebbon}
end=$(date -u -d "$last + 1 day" +%F)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for id in "$@"; do
    "$ebbon" range --station "$id" --from "$first" --to "$last" --zone UTC --events --format json >"$work/$id.json"
    name=$(/usr/bin/python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["station"]["name"])' "$work/$id.json")
    TZ=UTC "$TIDE" -l "$name" -m p -z -b "$first 00:00" -e "$end 00:00" >"$work/$id.peer" 2>/dev/null
done
/usr/bin/python3 - "$work" "$@" <<'PY'
import calendar, json, re, statistics, sys
from datetime import datetime
work, ids = sys.argv[1], sys.argv[2:]
peer_kinds = {"Moonrise": "moonrise", "Moonset": "moonset", "New Moon": "new", "First Quarter": "first_quarter",
              "Full Moon": "full", "Last Quarter": "last_quarter"}
line = re.compile(r"(\d{4}-\d\d-\d\d) +(\d\d?):(\d\d) ([AP])M UTC +(" + "|".join(peer_kinds) + r")\s*$")
def utc(iso):
    return calendar.timegm(datetime.fromisoformat(iso.replace("Z", "+00:00")).utctimetuple())
print(f"{'station':<44} {'kind':<14} {'ours':>5} {'peer':>5} {'median s':>9} {'max s':>7}")
for id in ids:
    doc = json.load(open(f"{work}/{id}.json"))
    ours = {}
    for e in doc["events"]:
        if e["event"] in peer_kinds.values():
            ours.setdefault(e["event"], []).append(utc(e["at"]))
    peer = {}
    for text in open(f"{work}/{id}.peer", encoding="latin-1"):
        m = line.match(text.strip())
        if not m:
            continue
        day, h, mi, ap, kind = m.groups()
        hour = int(h) % 12 + (12 if ap == "P" else 0)
        peer.setdefault(peer_kinds[kind], []).append(
            calendar.timegm(datetime.fromisoformat(f"{day}T{hour:02}:{mi}:00").utctimetuple()))
    for kind in peer_kinds.values():
        a, b = ours.get(kind, []), peer.get(kind, [])
        # Each of ours against the other's nearest of its kind; the other
        # prints whole minutes, so ours is compared at its minute's middle.
        d = [min((abs(t - (p + 30)) for p in b), default=float("nan")) for t in a]
        med = f"{statistics.median(d):9.0f}" if d else f"{'-':>9}"
        big = f"{max(d):7.0f}" if d else f"{'-':>7}"
        print(f"{doc['station']['name'][:44]:<44} {kind:<14} {len(a):>5} {len(b):>5} {med} {big}")
PY
