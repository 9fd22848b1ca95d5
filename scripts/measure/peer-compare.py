"""EBBON's minute heights (`ebbon day --zone UTC --step 1`) against the
peer's of scripts/measure/peer-days.mjs: the RMS difference of each
station-day as % of the day's range, then by country.
    python3 scripts/measure/peer-compare.py peer.json build/linux/cli/ebbon [ebbon options]"""
import json, subprocess, sys, math, statistics
d = json.load(open(sys.argv[1]))
ebbon = sys.argv[2]
rows = []
for x in d:
    r = subprocess.run([ebbon, "day", "--station", x["id"], "--date", x["date"], "--zone", "UTC", "--step", "1",
                        "--format", "json"] + sys.argv[3:], capture_output=True, text=True)
    if r.returncode:
        print("FAIL", x["id"], r.stderr.strip()); continue
    j = json.loads(r.stdout)
    h = j["heights"]; p = x["heights"]
    rng = max(h) - min(h)
    rms = math.sqrt(sum((a - b) ** 2 for a, b in zip(h, p)) / len(h))
    rows.append((x["id"], x["country"], x["date"], x["n"], len(x["lacks"]), rms, 100 * rms / rng, rng, r.stderr.strip(), x["ms"]))
for row in rows:
    print("%-55s %s %s n=%3d peer_lacks=%2d rms=%.4f m %.3f %% range=%.2f %s" % row[:9])
pct = sorted(r[6] for r in rows)
q = lambda f: pct[min(len(pct) - 1, int(f * len(pct)))]
print("N", len(rows), "median %.3f p90 %.3f max %.3f" % (statistics.median(pct), q(0.9), pct[-1]))
by = {}
for r in rows: by.setdefault(r[1], []).append(r[6])
for c, l in sorted(by.items()): print(c, len(l), "median %.3f max %.3f" % (statistics.median(l), max(l)))
print("peer ms per day median %.1f" % statistics.median(r[9] for r in rows))
