"""EBBON's tide tables (`ebbon range --events --format text --zone UTC`)
against the other predictor's plain listing (`tide -m p -z`) of the same
span: high and low waters, sunrises and sunsets, each matched with the
nearest event of its kind: how many match within 10 minutes, the largest
time difference (tides, sun) and height difference, and how many matched
high and low waters differ at all in their printed minute or height.  By hand only,
never in CI:
    TIDE=/path/to/tide HFILE_PATH=FILE.tcd python3 scripts/measure/peer-tables.py build/linux/cli/ebbon \
        2025-03-01 2025-03-31 [ID...]"""
import calendar
import json
import os
import re
import subprocess
import sys
import time

ebbon, first, last = sys.argv[1:4]
ids = sys.argv[4:] or ["8443970", "8413320", "8518750", "8724580", "9414290", "9447130", "9447110", "1612340",
                       "9455920", "9494935", "9759394"]
tide = os.environ["TIDE"]
end = time.strftime("%Y-%m-%d", time.gmtime(calendar.timegm(time.strptime(last, "%Y-%m-%d")) + 86400))

peer_line = re.compile(r"(\d{4}-\d\d-\d\d) +(\d\d?):(\d\d) ([AP])M UTC +(?:(-?[\d.]+) \w+ +)?(High Tide|Low Tide|Sunrise|Sunset)$")
our_day = re.compile(r"^(\d{4}-\d\d-\d\d) \w+$")
our_line = re.compile(r"^  (\d\d):(\d\d) (?:UTC)? *(high|low|sunrise|sunset)(?: +(-?[\d.]+) \w+)?$")
KINDS = {"High Tide": "high", "Low Tide": "low", "Sunrise": "sunrise", "Sunset": "sunset"}


def epoch(day, hour, minute):
    return calendar.timegm(time.strptime(day, "%Y-%m-%d")) + hour * 3600 + minute * 60


total = {"ours": 0, "peer": 0, "matched": 0, "dt": 0, "dh": 0.0, "dt_sun": 0, "off": 0}
print(f"{'id':<8} {'events':>6} {'peer':>5} {'matched':>7} {'max dt tide':>11} {'max dt sun':>10} {'max dh':>7} "
      f"{'differ':>6}  name")
for key in ids:
    name = json.loads(subprocess.run([ebbon, "stations", key, "--format", "json"], capture_output=True, text=True,
                                     check=True).stdout)[0]["name"]
    peer = []
    out = subprocess.run([tide, "-l", name.encode("latin-1"), "-m", "p", "-z", "-b", f"{first} 00:00", "-e",
                          f"{end} 00:00"], capture_output=True, check=True).stdout.decode("latin-1")
    for line in out.splitlines():
        m = peer_line.match(line.strip())
        if m:
            hour = int(m[2]) % 12 + (12 if m[4] == "P" else 0)
            peer.append((epoch(m[1], hour, int(m[3])), KINDS[m[6]], float(m[5]) if m[5] else None))
    ours, day = [], None
    text = subprocess.run([ebbon, "range", "--station", key, "--from", first, "--to", last, "--events", "--format",
                           "text", "--zone", "UTC"], capture_output=True, text=True, check=True).stdout
    for line in text.splitlines():
        m = our_day.match(line)
        if m:
            day = m[1]
            continue
        m = our_line.match(line)
        if m and day:
            ours.append((epoch(day, int(m[1]), int(m[2])), m[3], float(m[4]) if m[4] else None))
    matched, dt_tide, dt_sun, dh, off = 0, 0, 0, 0.0, 0
    for t, kind, h in ours:
        near = [p for p in peer if p[1] == kind]
        if not near:
            continue
        p = min(near, key=lambda p: abs(p[0] - t))
        d = abs(p[0] - t) // 60
        if d > 10:
            continue
        matched += 1
        off += h is not None and (d > 0 or abs(h - p[2]) > 0.005)
        if h is None:
            dt_sun = max(dt_sun, d)
        else:
            dt_tide = max(dt_tide, d)
            dh = max(dh, abs(h - p[2]))
    print(f"{key:<8} {len(ours):>6} {len(peer):>5} {matched:>7} {dt_tide:>9} m {dt_sun:>8} m {dh:>7.2f} {off:>6}  {name}")
    total["ours"] += len(ours)
    total["peer"] += len(peer)
    total["matched"] += matched
    total["dt"] = max(total["dt"], dt_tide)
    total["dt_sun"] = max(total["dt_sun"], dt_sun)
    total["dh"] = max(total["dh"], dh)
    total["off"] += off
print(f"{'all':<8} {total['ours']:>6} {total['peer']:>5} {total['matched']:>7} {total['dt']:>9} m "
      f"{total['dt_sun']:>8} m {total['dh']:>7.2f} {total['off']:>6}")
