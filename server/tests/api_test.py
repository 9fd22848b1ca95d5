#!/usr/bin/python3
"""The server's API over HTTP: a table of requests, good and bad, against a
started ebbon-serve, each with the status, the content type and what the
body must hold; then the NOAA-style endpoint against the response shapes of
that API; the limits (414, 413, 405, 431, 429), the headers, CORS, the
access log, and SIGTERM ending the server with status 0 after the request
in flight.  Debian's Python and its standard library only.

    api_test.py --server build/linux/cli/ebbon-serve --ebbon build/linux/cli/ebbon
    api_test.py --url http://127.0.0.1:8080 --ebbon ...   (a server already running)
"""
import argparse
import csv
import io
import json
import re
import socket
import subprocess
import sys
import threading
import time
import urllib.error
import urllib.request
import xml.etree.ElementTree as ET

import icalendar

from serve_util import FAILURES, Server, check

def get(url, method="GET", headers=None, data=None):
    """(status, headers, body text) of a request; errors are answers too."""
    req = urllib.request.Request(url, method=method, headers=headers or {}, data=data)
    try:
        with urllib.request.urlopen(req, timeout=60) as r:
            return r.status, r.headers, r.read().decode("utf-8")
    except urllib.error.HTTPError as e:
        return e.code, e.headers, e.read().decode("utf-8")


def raw(host, port, request, read=True):
    """Sends bytes as they are; the status of the answer, or None."""
    with socket.create_connection((host, port), timeout=20) as s:
        s.sendall(request)
        if not read:
            return None
        answer = b""
        while b"\r\n" not in answer:
            chunk = s.recv(4096)
            if not chunk:
                break
            answer += chunk
    m = re.match(rb"HTTP/1\.[01] (\d{3})", answer)
    return int(m.group(1)) if m else None


JSON = "application/json; charset=utf-8"
T = r"\d{4}-\d\d-\d\d \d\d:\d\d"
V = r"-?\d+\.\d{3}"


def is_error(status):
    """The error shape: {"error":{"message":...}} with the status beside it."""
    def f(body):
        e = json.loads(body)["error"]
        return isinstance(e["message"], str) and e["message"] and e["status"] == status
    return f


def rows(body):
    """The CSV's rows after its comment lines."""
    return [line for line in body.splitlines() if not line.startswith("#")]


def events_of(body):
    return [(e["date"], e["time"][:5], e["event"], e["height"]) for e in json.loads(body)["events"]]


def text_days(body):
    """The days of a text table: {"2025-01-15": ["06:52 high", ...]}."""
    days, day = {}, None
    for line in body.splitlines():
        m = re.match(r"(\d{4}-\d\d-\d\d) \w+day$", line)
        if m:
            day = days.setdefault(m.group(1), [])
        elif day is not None and line.startswith("  "):
            f = line.split()
            if re.fullmatch(r"[A-Z]{3,5}|[+-]\d+", f[1]):  # the zone's abbreviation
                del f[1]
            if f[1] in ("AM", "PM"):
                f[0:2] = [f[0] + " " + f[1]]
            day.append(f"{f[0]} {f[1]}")
    return days


def ics_events(body):
    """(UTC start, summary, category) of each VEVENT, read back by python3-icalendar."""
    cal = icalendar.Calendar.from_ical(body)
    return [(e.decoded("DTSTART").strftime("%Y-%m-%dT%H:%MZ"), str(e["SUMMARY"]), str(e["CATEGORIES"].cats[0]))
            for e in cal.walk("VEVENT")]


CURRENT = "ACT4996_1"  # Baltimore Harbor Approach, a reference current station of Debian's file


# (path and query, status, content type, check of the body or None)
CASES = [
    ("/healthz", 200, JSON, lambda b: json.loads(b)["status"] == "ok" and json.loads(b)["stations"] > 5000),
    ("/api/v1/stations?q=Seattle&limit=5", 200, JSON,
     lambda b: any(s["id"] == "9447130" and s["zone"] == "America/Los_Angeles" for s in json.loads(b))),
    ("/api/v1/stations?q=9447130", 200, JSON, lambda b: json.loads(b)[0]["key"] == "9447130"),
    ("/api/v1/stations?near=47.6,-122.3&limit=3", 200, JSON,
     lambda b: len(json.loads(b)) == 3 and json.loads(b)[0]["distance_km"] < 10),
    ("/api/v1/stations?q=seattle&kind=current&limit=500", 200, JSON,
     lambda b: all(s["kind"] == "current" for s in json.loads(b))),
    ("/api/v1/stations?q=%C3%A9&limit=1", 200, JSON, None),  # UTF-8 in the query
    ("/api/v1/stations/9447130", 200, JSON, lambda b: json.loads(b)["name"].startswith("Seattle")),
    ("/api/v1/predictions?station=9447130&begin=2025-01-15&interval=hilo", 200, JSON,
     lambda b: [e[2] for e in events_of(b) if e[2] in ("high", "low", "sunrise", "sunset")] ==
     ["high", "sunrise", "low", "sunset", "high", "low"]),
    ("/api/v1/predictions?station=9447130&begin=2025-01-15&end=2025-01-21&interval=hilo&units=m", 200, JSON,
     lambda b: len({e[0] for e in events_of(b)}) == 7),
    ("/api/v1/predictions?station=9447130&begin=2025-01-15&interval=6&format=csv", 200,
     "text/csv; charset=utf-8", lambda b: len(rows(b)) == 1 + 240),
    ("/api/v1/predictions?station=9447130&begin=2024-03-10&interval=60&format=csv", 200,
     "text/csv; charset=utf-8", lambda b: len(rows(b)) == 1 + 23),  # the clock skips an hour
    ("/api/v1/predictions?station=9447130&begin=2025-01-01&end=2025-01-31&interval=1&format=csv", 200,
     "text/csv; charset=utf-8", lambda b: len(rows(b)) == 1 + 31 * 1440),
    ("/api/v1/predictions?station=9447130&begin=2025-01-15&format=text", 200, "text/plain; charset=utf-8",
     lambda b: b.startswith("Seattle, Puget Sound")),
    ("/api/v1/predictions?station=9447130&begin=2025-01-15&zone=UTC&interval=hilo", 200, JSON,
     lambda b: json.loads(b)["zone"] == "UTC"),
    ("/api/v1/plot?station=9447130&begin=2025-01-15&days=2", 200, "image/svg+xml; charset=utf-8",
     lambda b: b.lstrip().startswith("<svg") or b.startswith("<?xml")),
    # Text tables of any span, as `ebbon range --format text`: a part day holds what falls in it.
    ("/api/v1/predictions?station=9447130&begin=2025-01-15T06:00&end=2025-01-16T12:00&format=text", 200,
     "text/plain; charset=utf-8", lambda b: text_days(b) == {
         "2025-01-15": ["06:52 high", "07:52 sunrise", "09:19 moonset", "12:25 low", "16:46 sunset", "16:59 high",
                        "18:54 moonrise", "23:51 low"],
         "2025-01-16": ["07:20 high", "07:51 sunrise", "09:38 moonset"]}),
    ("/api/v1/predictions?station=9447130&begin=2025-01-15&end=2025-01-17&format=text&clock=12", 200,
     "text/plain; charset=utf-8", lambda b: len(text_days(b)) == 3 and "6:52 AM" in b),
    # Date-times: the hour the clock goes back needs a fold; the skipped hour too.
    ("/api/v1/predictions?station=9447130&begin=2024-11-03T01:30&end=2024-11-03T03:00&interval=hilo&fold=earlier",
     200, JSON, lambda b: json.loads(b)["events"] == []),
    ("/api/v1/predictions?station=9447130&begin=2024-11-03T01:30&end=2024-11-03T12:00&interval=6&fold=later&format=csv",
     200, "text/csv; charset=utf-8", lambda b: rows(b)[1].startswith("2024-11-03,01:30,-08:00") and len(rows(b)) == 1 + 105),
    ("/api/v1/predictions?station=9447130&begin=2024-11-03T01:30&end=2024-11-03T12:00&interval=6&fold=earlier"
     "&format=csv", 200, "text/csv; charset=utf-8",
     lambda b: rows(b)[1].startswith("2024-11-03,01:30,-07:00") and len(rows(b)) == 1 + 115),  # 11.5 hours
    # The moon's events among the day's (as ebbon day lists them).
    ("/api/v1/predictions?station=9447130&begin=2025-01-15&interval=hilo&format=csv", 200,
     "text/csv; charset=utf-8", lambda b: sum(",moonrise," in r or ",moonset," in r for r in rows(b)) == 2),
    ("/api/v1/predictions?station=9447130&begin=2025-01-13&interval=hilo", 200, JSON,
     lambda b: ("2025-01-13", "14:27", "full", None) in events_of(b)),
    # iCalendar, read back: the tides always, the sun and the moon when asked.
    ("/api/v1/predictions?station=9447130&begin=2025-01-15&format=ics", 200, "text/calendar; charset=utf-8",
     lambda b: ics_events(b) == [("2025-01-15T14:52Z", "High 12.6 ft", "Tide"), ("2025-01-15T20:25Z", "Low 7.0 ft", "Tide"),
                                 ("2025-01-16T00:59Z", "High 10.3 ft", "Tide"), ("2025-01-16T07:51Z", "Low -1.4 ft", "Tide")]),
    ("/api/v1/predictions?station=9447130&begin=2025-01-15&end=2025-01-21&format=ics&ics_sun=true&ics_moon=1", 200,
     "text/calendar; charset=utf-8",
     lambda b: {c for _, _, c in ics_events(b)} == {"Tide", "Sun", "Moon"} and
     sum(c == "Sun" for _, _, c in ics_events(b)) == 14),
    ("/api/v1/predictions?station=9447130&begin=2025-01-15T12:00&end=2025-01-15T18:00&format=ics&units=m", 200,
     "text/calendar; charset=utf-8", lambda b: [s for _, s, _ in ics_events(b)] == ["Low 2.14 m", "High 3.14 m"]),
    # A current station: flood, ebb and slack in the current writers' forms.
    (f"/api/v1/predictions?station={CURRENT}&begin=2025-01-15&interval=hilo", 200, JSON,
     lambda b: json.loads(b)["units"] == "knots" and {e["kind"] for e in json.loads(b)["events"]} >=
     {"flood_begins", "max_flood", "ebb_begins", "max_ebb"}),
    (f"/api/v1/predictions?station={CURRENT}&begin=2025-01-15&end=2025-01-16&interval=30&format=csv&units=cm/s", 200,
     "text/csv; charset=utf-8", lambda b: rows(b)[0] == "date,time,utc_offset,speed_cm_per_s" and len(rows(b)) == 1 + 96),
    (f"/api/v1/predictions?station={CURRENT}&begin=2025-01-15&units=m/s", 200, JSON,
     lambda b: json.loads(b)["units"] == "m/s" and len(json.loads(b)["days"][0]["speeds"]) == 24),
    (f"/api/v1/predictions?station={CURRENT}&begin=2025-01-15&format=text", 200, "text/plain; charset=utf-8",
     lambda b: "  00:05 EST      -1.10 knots  max ebb, 190° true\n" in b and "moonrise" in b),
    # Part of a day: the events within it only, as `ebbon range --from/--to` gives them.
    (f"/api/v1/predictions?station={CURRENT}&begin=2025-01-15T03:00&end=2025-01-15T07:00&format=text", 200,
     "text/plain; charset=utf-8",
     lambda b: "slack, flood begins" in b and "max flood" in b and "max ebb" not in b),
    (f"/api/v1/plot?station={CURRENT}&begin=2025-01-15&units=knots", 200, "image/svg+xml; charset=utf-8", None),
    (f"/api/v1/predictions?station={CURRENT}&units=ft", 400, JSON, is_error(400)),
    (f"/api/v1/predictions?station={CURRENT}&begin=2025-01-15&format=ics", 200, "text/calendar; charset=utf-8",
     lambda b: [s for _, s, _ in ics_events(b)][:3] == ["Max ebb 1.1 kt", "Slack, flood begins", "Max flood 0.6 kt"] and
     {c for _, _, c in ics_events(b)} == {"Current"}),
    ("/api/v1/predictions?station=9447130&units=knots", 400, JSON, is_error(400)),
    # Bad requests: each says what is wrong, in the error shape.
    ("/api/v1/predictions", 400, JSON, is_error(400)),
    ("/api/v1/predictions?station=", 400, JSON, is_error(400)),
    ("/api/v1/predictions?station=nowhere", 404, JSON, is_error(404)),
    ("/api/v1/predictions?station=../../etc/passwd", 404, JSON, is_error(404)),
    ("/api/v1/predictions?station=%2Fetc%2Fpasswd", 404, JSON, is_error(404)),
    ("/api/v1/predictions?station=9447130&begin=2025-02-30", 400, JSON, is_error(400)),
    ("/api/v1/predictions?station=9447130&begin=1800-01-01", 400, JSON, is_error(400)),
    ("/api/v1/predictions?station=9447130&begin=2025-01-15&end=2025-01-14", 400, JSON, is_error(400)),
    ("/api/v1/predictions?station=9447130&begin=2025-01-01&end=2026-01-02&interval=hilo", 400, JSON, is_error(400)),
    ("/api/v1/predictions?station=9447130&begin=2025-01-01&end=2025-02-01&interval=1", 400, JSON, is_error(400)),
    ("/api/v1/predictions?station=9447130&interval=7", 400, JSON, is_error(400)),
    ("/api/v1/predictions?station=9447130&units=furlong", 400, JSON, is_error(400)),
    ("/api/v1/predictions?station=9447130&zone=Mars/Olympus", 400, JSON, is_error(400)),
    ("/api/v1/predictions?station=9447130&zone=../../../etc/passwd", 400, JSON, is_error(400)),
    ("/api/v1/predictions?station=9447130&datum=NAVD88%3B", 400, JSON, is_error(400)),
    ("/api/v1/predictions?station=9447130&format=pdf", 400, JSON, is_error(400)),
    ("/api/v1/predictions?station=9447130&begin=2024-11-03T01:30", 400, JSON,
     lambda b: is_error(400)(b) and "fold=earlier or fold=later" in json.loads(b)["error"]["message"]),
    ("/api/v1/predictions?station=9447130&begin=2024-03-10T02:30&end=2024-03-10T04:00", 400, JSON, is_error(400)),
    ("/api/v1/predictions?station=9447130&begin=2024-03-10T02:30&fold=sideways", 400, JSON, is_error(400)),
    ("/api/v1/predictions?station=9447130&begin=2025-01-15T12:00&end=2025-01-15T11:00", 400, JSON, is_error(400)),
    ("/api/v1/predictions?station=9447130&begin=2025-01-15T25:00", 400, JSON, is_error(400)),
    ("/api/v1/predictions?station=9447130&ics_sun=true", 400, JSON, is_error(400)),
    ("/api/v1/predictions?station=9447130&format=ics&ics_moon=maybe", 400, JSON, is_error(400)),
    ("/api/v1/predictions?station=9447130&clock=12", 400, JSON, is_error(400)),
    ("/api/v1/predictions?station=9447130&station=1630000", 400, JSON, is_error(400)),
    ("/api/v1/predictions?station=9447130&colour=red", 400, JSON, is_error(400)),
    ("/api/v1/predictions?station=9447130&begin=" + "9" * 300, 400, JSON, is_error(400)),
    ("/api/v1/stations?limit=0", 400, JSON, is_error(400)),
    ("/api/v1/stations?limit=-1", 400, JSON, is_error(400)),
    ("/api/v1/stations?near=91,0", 400, JSON, is_error(400)),
    ("/api/v1/stations?near=nan,nan", 400, JSON, is_error(400)),
    ("/api/v1/stations?kind=river", 400, JSON, is_error(400)),
    ("/api/v1/stations/nowhere", 404, JSON, is_error(404)),
    ("/api/v1/stations/9447130?x=1", 400, JSON, is_error(400)),
    ("/api/v1/plot?station=9447130&days=8", 400, JSON, is_error(400)),
    ("/api/v2/anything", 404, JSON, is_error(404)),
    ("/%00", 404, JSON, is_error(404)),
]

# The datagetter: (query after product=predictions&station=9447130, status,
# content type, check).
NOAA_CASES = [
    ("begin_date=20250115&end_date=20250115&datum=MLLW&time_zone=lst_ldt&units=english&interval=hilo&format=json",
     200, JSON, "hilo-json"),
    ("begin_date=20250115&end_date=20250116&datum=MLLW&time_zone=gmt&units=metric&format=json", 200, JSON,
     "six-json"),
    ("begin_date=20250115 06:00&range=2&datum=MLLW&time_zone=lst&units=english&interval=h&format=json", 200, JSON,
     "hourly-json"),
    ("begin_date=01/15/2025&end_date=01/15/2025&datum=MLLW&time_zone=lst_ldt&units=english&interval=hilo"
     "&format=csv", 200, "text/csv; charset=utf-8", "hilo-csv"),
    ("begin_date=20250115&end_date=20250115&datum=MLLW&time_zone=lst_ldt&units=english&interval=hilo&format=xml",
     200, "application/xml; charset=utf-8", "hilo-xml"),
    ("date=today&datum=MLLW&time_zone=lst_ldt&interval=hilo&format=json&application=test", 200, JSON, "today"),
    ("date=recent&datum=MLLW&interval=60&format=json", 200, JSON, "recent"),
    ("date=latest&datum=MLLW&interval=6&format=json", 200, JSON, "latest"),
    ("range=24&datum=MLLW&interval=60&format=json", 200, JSON, "range"),
    # Errors in the API's shape.
    ("begin_date=20250115&end_date=20250115&datum=NAVD&format=json", 400, JSON, "error"),
    ("begin_date=20250115&end_date=20250115&datum=MLLW&time_zone=mars&format=json", 400, JSON, "error"),
    ("begin_date=2025-01-15&end_date=20250115&datum=MLLW&format=json", 400, JSON, "error"),
    ("begin_date=20250115&end_date=20250114&datum=MLLW&format=json", 400, JSON, "error"),
    ("begin_date=20250101&end_date=20250301&datum=MLLW&interval=6&format=json", 400, JSON, "error"),
    ("begin_date=20250115&datum=MLLW&format=json", 400, JSON, "error"),
    ("begin_date=20250115&end_date=20250115&datum=MLLW&format=xml&time_zone=x", 400,
     "application/xml; charset=utf-8", "error-xml"),
]


# product=currents_predictions at a current station: (query after
# product=currents_predictions&station=CURRENT, status, content type, check).
CP_KEYS = {"Time", "Velocity_Major", "meanFloodDir", "meanEbbDir", "Bin", "Depth"}
CURRENT_CASES = [
    ("begin_date=20250115&end_date=20250115&time_zone=lst_ldt&units=english&interval=MAX_SLACK&format=json", 200,
     JSON, "slack-json"),
    ("begin_date=20250115&end_date=20250115&units=metric&interval=6&format=json&bin=1", 200, JSON, "six-json"),
    ("begin_date=20250115&end_date=20250115&time_zone=lst&units=english&interval=h&format=csv", 200,
     "text/csv; charset=utf-8", "hourly-csv"),
    ("begin_date=20250115&range=24&units=english&interval=max_slack&format=csv", 200, "text/csv; charset=utf-8",
     "slack-csv"),
    ("begin_date=20250115&end_date=20250115&interval=MAX_SLACK&format=xml", 400, "application/xml; charset=utf-8",
     "error-xml"),
    ("begin_date=20250115&end_date=20250115&interval=MAX_SLACK&format=json&bin=2", 400, JSON, "error"),
    ("begin_date=20250115&end_date=20250115&interval=hilo&format=json", 400, JSON, "error"),
    ("begin_date=20250101&end_date=20250301&interval=6&format=json", 400, JSON, "error"),
]


def current_check(kind, body):
    if kind == "slack-json" or kind == "six-json":
        d = json.loads(body)["current_predictions"]
        cp = d["cp"]
        ok = d["units"] == ("feet, knots" if kind == "slack-json" else "meters, cm/s") and len(cp) > 0
        for x in cp:
            keys = CP_KEYS | ({"Type"} if kind == "slack-json" else set())
            ok = ok and set(x) == keys and re.fullmatch(T, x["Time"]) and isinstance(x["Velocity_Major"], float)
            ok = ok and x["Bin"] == "1" and x["Depth"] is None and x["meanFloodDir"] == 25 and x["meanEbbDir"] == 190
            if kind == "slack-json":
                v, t = x["Velocity_Major"], x["Type"]
                ok = ok and (t == "slack" and v == 0 or t == "flood" and v > 0 or t == "ebb" and v < 0)
        if kind == "six-json":
            ok = ok and len(cp) == 240 and cp[0]["Time"] == "2025-01-15 00:00" and cp[1]["Time"] == "2025-01-15 00:06"
        return ok
    if kind in ("hourly-csv", "slack-csv"):
        r = list(csv.reader(io.StringIO(body)))
        head = ["Time", " Depth", " Velocity_Major", " meanFloodDir", " meanEbbDir", " Bin"]
        ok = r[0] == head + ([" Type"] if kind == "slack-csv" else []) and all(re.fullmatch(T, x[0]) for x in r[1:])
        return ok and (len(r) == 1 + 24 if kind == "hourly-csv" else all(x[6] in ("flood", "ebb", "slack")
                                                                          for x in r[1:]))
    return noaa_check(kind, body)


def noaa_check(kind, body):
    if kind.endswith("json") or kind in ("today", "recent", "latest", "range"):
        d = json.loads(body)
        p = d["predictions"]
        ok = list(d) == ["predictions"] and all(re.fullmatch(T, x["t"]) and re.fullmatch(V, x["v"]) for x in p)
        hilo = kind.startswith("hilo") or kind == "today"
        ok = ok and all((x.get("type") in ("H", "L")) == hilo for x in p)
        # From now back: one point more when now is on the step.
        counts = {"hilo-json": [4], "six-json": [480], "hourly-json": [3], "recent": [72, 73], "latest": [1],
                  "range": [24, 25]}
        if kind in counts:
            ok = ok and len(p) in counts[kind]
        if kind == "hourly-json":
            ok = ok and [x["t"] for x in p] == ["2025-01-15 06:00", "2025-01-15 07:00", "2025-01-15 08:00"]
        return ok
    if kind == "hilo-csv":
        rows = list(csv.reader(io.StringIO(body)))
        return rows[0] == ["Date Time", " Prediction", " Type"] and len(rows) == 5 and all(
            re.fullmatch(T, r[0]) and re.fullmatch(V, r[1]) and r[2] in ("H", "L") for r in rows[1:])
    if kind == "hilo-xml":
        root = ET.fromstring(body)
        prs = root.findall("pr")
        return root.tag == "data" and len(prs) == 4 and all(
            re.fullmatch(T, p.get("t")) and re.fullmatch(V, p.get("v")) and p.get("type") in ("H", "L")
            for p in prs)
    if kind == "error":
        return isinstance(json.loads(body)["error"]["message"], str)
    if kind == "error-xml":
        return ET.fromstring(body).find("error").text
    return False


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--server", help="ebbon-serve to start")
    ap.add_argument("--url", help="a server already running")
    ap.add_argument("--ebbon", required=True, help="the ebbon program, for the same days from the command line")
    a = ap.parse_args()
    server = Server(a.server) if a.server else None
    base = server.url if server else a.url.rstrip("/")
    host, port = re.match(r"http://([^:/]+):(\d+)", base).groups()
    port = int(port)

    for path, status, ctype, body_ok in CASES:
        s, h, b = get(base + path)
        check(s == status, f"{path}: status {s}, want {status}: {b[:200]}")
        check(h.get("Content-Type") == ctype, f"{path}: Content-Type {h.get('Content-Type')}, want {ctype}")
        check(h.get("X-Content-Type-Options") == "nosniff", f"{path}: no nosniff")
        if s == status and body_ok:
            try:
                ok = body_ok(b)
            except (ValueError, KeyError, IndexError, TypeError) as e:
                ok, b = False, f"{e!r}: {b[:300]}"
            check(ok, f"{path}: body {b[:300]}")

    for prefix, table, body_check in (("product=predictions&station=9447130&", NOAA_CASES, noaa_check),
                                      (f"product=currents_predictions&station={CURRENT}&", CURRENT_CASES,
                                       current_check)):
        for query, status, ctype, kind in table:
            path = "/api/prod/datagetter?" + prefix + query.replace(" ", "%20")
            s, h, b = get(base + path)
            check(s == status, f"{path}: status {s}, want {status}: {b[:200]}")
            check(h.get("Content-Type") == ctype, f"{path}: Content-Type {h.get('Content-Type')}, want {ctype}")
            if s == status:
                try:
                    ok = body_check(kind, b)
                except (ValueError, KeyError, IndexError, TypeError, AttributeError, ET.ParseError) as e:
                    ok, b = False, f"{e!r}: {b[:300]}"
                check(ok, f"{path}: body {b[:300]}")
    # A tide station is not a current station, nor the other way round.
    for q in (f"product=predictions&station={CURRENT}&date=today&format=json",
              "product=currents_predictions&station=9447130&date=today&format=json"):
        s, h, b = get(base + "/api/prod/datagetter?" + q)
        check(s == 400 and "product=" in json.loads(b)["error"]["message"], f"datagetter {q}: {s} {b}")
    # Other products and a missing station: the error shape.
    for q in ("product=water_level&station=9447130&date=today&format=json",
              "product=predictions&date=today&format=json",
              "product=predictions&station=0000000&date=today&format=json"):
        s, h, b = get(base + "/api/prod/datagetter?" + q)
        check(s in (400, 404) and isinstance(json.loads(b)["error"]["message"], str), f"datagetter {q}: {s} {b}")

    # The same day three ways: the command line, the API, the NOAA endpoint.
    cli = json.loads(subprocess.run([a.ebbon, "day", "--station", "9447130", "--date", "2025-01-15", "--format",
                                     "json"], check=True, capture_output=True, text=True).stdout)
    cli_tides = [(e["time"][:5], e["height"]) for e in cli["extremes"]] if "extremes" in cli else None
    s, h, b = get(base + "/api/v1/predictions?station=9447130&begin=2025-01-15&interval=hilo")
    api_tides = [(e[1], e[3]) for e in events_of(b) if e[2] in ("high", "low")]
    if cli_tides is not None:
        check(cli_tides == api_tides, f"ebbon day {cli_tides} != API {api_tides}")
    s, h, b = get(base + "/api/prod/datagetter?product=predictions&station=9447130&begin_date=20250115"
                  "&end_date=20250115&datum=MLLW&time_zone=lst_ldt&units=english&interval=hilo&format=json")
    noaa = [(p["t"][11:], p["v"]) for p in json.loads(b)["predictions"]]
    check(noaa == [(t, f"{v:.3f}") for t, v in api_tides], f"datagetter {noaa} != API {api_tides}")

    # A current station's day three ways too: the events of `ebbon range`,
    # of the API, and the NOAA endpoint's slacks and maxima (to the minute).
    cli = json.loads(subprocess.run([a.ebbon, "range", "--station", CURRENT, "--from", "2025-01-15", "--to",
                                     "2025-01-15", "--events", "--format", "json"], check=True, capture_output=True,
                                    text=True).stdout)["events"]
    s, h, b = get(base + f"/api/v1/predictions?station={CURRENT}&begin=2025-01-15&interval=hilo")
    api = json.loads(b)["events"]
    check(cli == api, f"ebbon range --events {cli} != API {api}")
    s, h, b = get(base + f"/api/prod/datagetter?product=currents_predictions&station={CURRENT}&begin_date=20250115"
                  "&end_date=20250115&time_zone=lst_ldt&units=english&interval=MAX_SLACK&format=json")
    noaa = [(p["Time"][11:], p["Type"], p["Velocity_Major"]) for p in json.loads(b)["current_predictions"]["cp"]]
    names = {"max_flood": "flood", "max_ebb": "ebb", "flood_begins": "slack", "ebb_begins": "slack"}

    def minute(hms):
        h_, m_, s_ = map(int, hms.split(":"))
        t = h_ * 60 + m_ + (s_ >= 30)
        return f"{t // 60:02}:{t % 60:02}"
    want = [(minute(e["time"]), names[e["kind"]], round(e["speed"], 2)) for e in api if e["kind"] in names]
    check(noaa == want, f"datagetter MAX_SLACK {noaa} != API {want}")

    # Limits the library and the server keep.
    s, h, b = get(base + "/api/v1/stations?q=" + "a" * 3000)
    check(s == 414, f"a 3,000-byte query: {s}")
    check(raw(host, port, b"GET /" + b"a" * 10000 + b" HTTP/1.1\r\nHost: x\r\n\r\n") == 414, "a 10 kB request line")
    s, h, b = get(base + "/healthz", method="POST", data=b"x")
    check(s in (405, 413), f"POST with a body: {s}")
    s, h, b = get(base + "/healthz", method="DELETE")
    check(s == 405 and h.get("Allow") == "GET, HEAD", f"DELETE: {s} Allow {h.get('Allow')}")
    check(raw(host, port, b"GET /healthz HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello") == 413,
          "GET with a body")
    many = b"".join(b"X-%d: y\r\n" % i for i in range(100))
    check(raw(host, port, b"GET /healthz HTTP/1.1\r\nHost: x\r\n" + many + b"\r\n") == 431, "100 headers")
    check(raw(host, port, b"NONSENSE\r\n\r\n") == 400, "a request line that is not HTTP")
    s, h, b = get(base + "/")
    csp = h.get("Content-Security-Policy", "")
    check(s == 200 and h.get("Content-Type") == "text/html; charset=utf-8", f"the page: {s}")
    check("default-src 'none'" in csp and "script-src 'self'" in csp and "unsafe" not in csp, f"CSP {csp}")
    s, h, b = get(base + "/api/v1/stations?q=x&limit=1", headers={"Origin": "https://example.org"})
    check(h.get("Access-Control-Allow-Origin") is None, "CORS without --cors")
    s, h, b = get(base + "/healthz", method="HEAD")
    check(s == 200 and b == "", f"HEAD: {s} {b!r}")

    if server:
        # The access log: a line a request, with the status.
        time.sleep(0.2)
        check(any('"GET /api/v1/stations/9447130 HTTP/1.1" 200' in line for line in server.lines), "access log")
        check(any('"DELETE /healthz HTTP/1.1" 405' in line for line in server.lines), "access log of a 405")
        # SIGTERM while a long request runs: it is answered whole, then status 0.
        result = {}
        t = threading.Thread(target=lambda: result.update(r=get(
            base + "/api/v1/predictions?station=9447130&begin=2025-01-01&end=2025-01-31&interval=1&format=csv")))
        t.start()
        time.sleep(0.05)
        status = server.stop()
        t.join()
        check(status == 0, f"exit status after SIGTERM: {status}")
        check(result["r"][0] == 200 and len(rows(result["r"][2])) == 1 + 31 * 1440,
              f"the request in flight at SIGTERM: {result['r'][0]}")
        check(any("stopped" in line for line in server.lines), "no 'stopped' line")

        # One connection allowed: a second is answered 429; CORS for one origin.
        small = Server(a.server, "--threads", "1", "--max-connections", "1", "--cors", "https://example.org")
        h2, p2 = re.match(r"http://([^:/]+):(\d+)", small.url).groups()
        hold = socket.create_connection((h2, int(p2)))  # a client that says nothing keeps its worker
        time.sleep(0.2)
        s, h, b = get(small.url + "/healthz")
        check(s == 429 and h.get("Retry-After") == "1", f"over the connection limit: {s}")
        hold.close()
        time.sleep(0.3)

        def get_when_free(url, **kw):
            # The one connection's worker is let go when the server sees the
            # close: ask again, as Retry-After says, until it has.
            for _ in range(20):
                answer = get(url, **kw)
                if answer[0] != 429:
                    return answer
                time.sleep(0.25)
            return answer

        s, h, b = get_when_free(small.url + "/api/v1/stations?q=x&limit=1", headers={"Origin": "https://example.org"})
        check(s == 200 and h.get("Access-Control-Allow-Origin") == "https://example.org", f"CORS: {s} {h}")
        s, h, b = get_when_free(small.url + "/api/v1/stations?q=x&limit=1", headers={"Origin": "https://evil.example"})
        check(h.get("Access-Control-Allow-Origin") is None, "CORS for another origin")
        s, h, b = get_when_free(small.url + "/api/v1/stations", method="OPTIONS",
                                headers={"Origin": "https://example.org"})
        check(s == 204 and "GET" in h.get("Access-Control-Allow-Methods", ""), f"preflight: {s}")
        check(small.stop() == 0, "exit status of the second server")

    total = len(CASES) + len(NOAA_CASES) + len(CURRENT_CASES)
    if FAILURES:
        print(f"{len(FAILURES)} failures", file=sys.stderr)
        return 1
    print(f"server API: {total} table requests, the limits and headers passed"
          + (", and the access log, 429, CORS and the exit on SIGTERM" if server else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
