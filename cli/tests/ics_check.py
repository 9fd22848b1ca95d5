"""The iCalendar files of `ebbon range --format ics`, read by a real parser
(Debian's python3-icalendar): one event per high and low water at its UTC
instant, UIDs that stay the same from one run to the next, lines folded at
75 octets and text escaped, for a station with a Latin-1 name too.

Usage: ics_check.py PATH-OF-EBBON.  Exit status 77 (skipped) without the
icalendar module."""
import csv
import datetime as dt
import io
import os
import re
import subprocess
import sys

try:
    import icalendar
except ImportError:
    print("skipped: python3-icalendar is not installed")
    sys.exit(77)

EBBON = sys.argv[1]
failures = []
checks = 0


def check(ok, what):
    global checks
    checks += 1
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def run(args, epoch):
    env = dict(os.environ, SOURCE_DATE_EPOCH=str(epoch))
    r = subprocess.run([EBBON] + args, capture_output=True, env=env)
    if r.returncode != 0:
        raise SystemExit(f"{args}: exit {r.returncode}: {r.stderr.decode()}")
    return r.stdout


def csv_events(station, first, last):
    """The events of `range --events` as (kind, UTC datetime, height or None)."""
    text = run(["range", "--station", station, "--from", first, "--to", last, "--events"], 0).decode()
    rows = csv.DictReader(io.StringIO("".join(l for l in text.splitlines(True) if not l.startswith("#"))))
    return [(r["event"], dt.datetime.fromisoformat(f"{r['date']}T{r['time']}{r['utc_offset']}").astimezone(dt.timezone.utc),
             r["height"] or None) for r in rows]


SUN = {"sunrise", "sunset"}
MOON = {"moonrise", "moonset", "new", "first_quarter", "full", "last_quarter"}
# The summary of an event without a height.
SKY_SUMMARY = {"sunrise": "Sunrise", "sunset": "Sunset", "moonrise": "Moonrise", "moonset": "Moonset",
               "new": "New moon", "first_quarter": "First quarter", "full": "Full moon", "last_quarter": "Last quarter"}

# station, first day, last day, units, with the sun, with the moon, what the case is
CASES = [
    ("8443970", "2025-03-08", "2025-03-10", "ft", False, False, "spring forward in Boston"),
    ("8443970", "2025-11-01", "2025-11-03", "ft", True, True, "fall back, with the sun and moon"),
    ("9494935", "2025-06-20", "2025-06-22", "ft", True, False, "midnight sun: no sun events"),
    ("9759394", "2025-01-01", "2025-01-31", "ft", True, True, "Latin-1 name, a month with the moon's phases"),
    ("9759394/sub", "2025-01-01", "2025-01-02", "ft", False, True, "offset record of the same id, with the moon"),
]

uids_of = {}
for station, first, last, units, sun, moon, what in CASES:
    args = (["range", "--station", station, "--from", first, "--to", last, "--format", "ics"] +
            (["--ics-sun"] if sun else []) + (["--ics-moon"] if moon else []))
    raw = run(args, 1735689600)
    again = run(args, 1767225600)
    # Lines: CRLF, at most 75 octets, each UTF-8.
    check(raw.endswith(b"\r\n") and b"\n" not in raw.replace(b"\r\n", b""), f"{what}: every line ends in CRLF")
    lines = raw.split(b"\r\n")[:-1]
    check(all(len(l) <= 75 for l in lines), f"{what}: no line over 75 octets")
    for l in lines:
        l.decode("utf-8")  # a fold never cuts a character
    cal = icalendar.Calendar.from_ical(raw)
    check(str(cal["VERSION"]) == "2.0" and "PRODID" in cal, f"{what}: VERSION and PRODID")
    events = [c for c in cal.walk("VEVENT")]
    want = [e for e in csv_events(station, first, last)
            if e[2] is not None or (sun and e[0] in SUN) or (moon and e[0] in MOON)]
    check(len(events) == len(want), f"{what}: {len(events)} events, want {len(want)}")
    for ev, (kind, at, height) in zip(events, want):
        start = ev.decoded("DTSTART")
        check(start.tzinfo is not None and start.utcoffset() == dt.timedelta(0), f"{what}: DTSTART in UTC")
        check(start == at.replace(second=0), f"{what}: {kind} at {start}, want {at}")
        check("DTSTAMP" in ev, f"{what}: DTSTAMP")
        summary = str(ev["SUMMARY"])
        if height is None:
            check(summary == SKY_SUMMARY[kind], f"{what}: summary {summary!r} for {kind}")
        else:
            m = re.fullmatch(r"(High|Low) (-?\d+\.\d) ft", summary)
            check(bool(m) and m.group(1).lower() == kind and abs(float(m.group(2)) - float(height)) <= 0.05 + 1e-9,
                  f"{what}: summary {summary!r} for {kind} {height}")
        check(str(ev["UID"]).endswith(at.strftime("%Y%m%dT%H%M00Z@ebbon")), f"{what}: UID {ev['UID']} names the minute")
    uids = [str(e["UID"]) for e in events]
    check(len(set(uids)) == len(uids), f"{what}: UIDs differ from each other")
    check(uids == [str(e["UID"]) for e in icalendar.Calendar.from_ical(again).walk("VEVENT")],
          f"{what}: the same UIDs in a run made at another time")
    check(raw != again, f"{what}: DTSTAMP follows SOURCE_DATE_EPOCH")
    uids_of[station] = set(uids)

# The Latin-1 name: escaped commas in the file, the name itself once read;
# a long DESCRIPTION folded.
raw = run(["range", "--station", "9759394", "--from", "2025-01-01", "--to", "2025-01-01", "--format", "ics"], 0)
check("LOCATION:Mayagüez\\, Puerto Rico\r\n".encode() in raw, "the comma of the name escaped in LOCATION")
check(b"\r\n " in raw, "long lines folded")
ev = icalendar.Calendar.from_ical(raw).walk("VEVENT")[0]
check(str(ev["LOCATION"]) == "Mayagüez, Puerto Rico", f"LOCATION reads {ev['LOCATION']!r}")
check("Mayagüez, Puerto Rico" in str(ev["DESCRIPTION"]), "the name in DESCRIPTION")
check(str(ev["UID"]).startswith("9759394-"), f"UID {ev['UID']}")
check(not (uids_of["9759394"] & uids_of["9759394/sub"]), "the offset record's UIDs are its own")

# A level's crossings are events of the calendar too.
raw = run(["range", "--station", "8443970", "--from", "2025-03-08", "--to", "2025-03-08", "--format", "ics",
           "--mark", "5"], 0)
marks = [str(e["SUMMARY"]) for e in icalendar.Calendar.from_ical(raw).walk("VEVENT") if "through" in str(e["SUMMARY"])]
check(marks == ["Rising through 5.0 ft", "Falling through 5.0 ft", "Rising through 5.0 ft", "Falling through 5.0 ft"],
      f"the crossings of 5 ft: {marks}")

# Current stations: an event per current event of `range --events` (and
# the sun's with --ics-sun), "Max flood 1.1 kt" or "Slack, ebb begins",
# UIDs of the kind and minute; --from/--to times keep the events within.
CURRENT_SUMMARY = {"max_flood": "Max flood", "max_ebb": "Max ebb", "min_flood": "Min flood", "min_ebb": "Min ebb"}
SLACK_SUMMARY = {"flood_begins": "Slack, flood begins", "ebb_begins": "Slack, ebb begins"}
# station, --from, --to, with the sun, what the case is
CURRENT_CASES = [
    ("ACT4996_1", "2025-03-08", "2025-03-10", True, "reference current station over spring forward"),
    ("PCT2676_1", "2025-01-15", "2025-01-16", False, "offset current station"),
    ("ACT3401_1", "2025-01-15", "2025-01-15", False, "Hell Gate, knots squared"),
    ("ACT4996_1", "2025-01-15T06:00", "2025-01-15T12:00", False, "part of a day"),
]
for station, first, last, sun, what in CURRENT_CASES:
    args = ["range", "--station", station, "--from", first, "--to", last]
    raw = run(args + ["--format", "ics"] + (["--ics-sun"] if sun else []), 1735689600)
    again = run(args + ["--format", "ics"] + (["--ics-sun"] if sun else []), 1767225600)
    text = run(args + ["--events"], 0).decode()
    rows = list(csv.DictReader(io.StringIO("".join(l for l in text.splitlines(True) if not l.startswith("#")))))
    want = [(r["event"], dt.datetime.fromisoformat(f"{r['date']}T{r['time']}{r['utc_offset']}")
             .astimezone(dt.timezone.utc), float(r["speed_knots"])) for r in rows]
    cal = icalendar.Calendar.from_ical(raw)
    check(str(cal["X-WR-CALNAME"]).startswith("Currents: "), f"{what}: calendar name {cal['X-WR-CALNAME']}")
    events = [e for e in cal.walk("VEVENT") if str(e["CATEGORIES"].cats[0]) == "Current"]
    suns = [e for e in cal.walk("VEVENT") if str(e["CATEGORIES"].cats[0]) == "Sun"]
    check((len(suns) > 0) == sun, f"{what}: {len(suns)} sun events")
    check(len(events) == len(want) and len(want) > 0, f"{what}: {len(events)} events, want {len(want)}")
    if "T" in first:
        lo = dt.datetime.fromisoformat(first + "-05:00")
        hi = dt.datetime.fromisoformat(last + "-05:00")
        check(all(lo <= e.decoded("DTSTART") < hi for e in events), f"{what}: events within the span")
    for ev, (kind, at, speed) in zip(events, want):
        check(ev.decoded("DTSTART") == at.replace(second=0), f"{what}: {kind} at {ev.decoded('DTSTART')}, want {at}")
        # An offset record's key ends in %2Fsub, as for tides.
        uid = str(ev["UID"])
        check(uid.startswith(station.replace("_", "%5F")) and uid.endswith(f"-{kind}-{at:%Y%m%dT%H%M00Z}@ebbon"),
              f"{what}: UID {uid}")
        summary = str(ev["SUMMARY"])
        if kind in SLACK_SUMMARY:
            check(summary == SLACK_SUMMARY[kind], f"{what}: summary {summary!r} for {kind}")
        else:
            m = re.fullmatch(r"(M\w+ \w+) (\d+\.\d) kt", summary)
            check(bool(m) and m.group(1) == CURRENT_SUMMARY[kind] and abs(float(m.group(2)) - abs(speed)) <= 0.05 + 1e-9,
                  f"{what}: summary {summary!r} for {kind} {speed}")
    check([str(e["UID"]) for e in icalendar.Calendar.from_ical(again).walk("VEVENT")] ==
          [str(e["UID"]) for e in cal.walk("VEVENT")], f"{what}: the same UIDs in a run made at another time")

# A bad flag.
r = subprocess.run([EBBON, "range", "--from", "2025-01-01", "--to", "2025-01-01", "--ics-sun"], capture_output=True)
check(r.returncode == 2 and r.stdout == b"", "--ics-sun without --format ics is a usage error")

print(f"ics: {checks - len(failures)} of {checks} checks passed")
sys.exit(1 if failures else 0)
