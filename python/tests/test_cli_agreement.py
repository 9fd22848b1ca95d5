"""The package and the command-line host give the same local days: the
same floats, instants and events, from the same host library."""
import warnings
from datetime import date, datetime, timedelta, timezone

import numpy as np
import pytest

import ebbon
from conftest import TOP

APRA = str(TOP / "examples" / "apra-harbor.toml")

# (station, local date, zone or None for the station's own, minutes in the day)
CASES = [
    ("9447130", "2024-03-10", None, 1380),           # clocks forward in Seattle
    ("9447130", "2024-11-03", None, 1500),           # clocks back
    ("9447110", "2024-11-03", None, 1500),           # offset station, one correction
    ("9447029", "2024-03-10", None, 1380),           # offset station, interpolated
    ("9447130", "2024-06-21", "+09:00", 1440),       # the module's own day
    ("8729840", "2025-06-18", None, 1440),           # a flat high water across the module days' seam
    (APRA, "2024-01-15", "Asia/Kathmandu", 1440),    # a station file, at +05:45
    ("9447130", "1901-01-01", "+14:00", 1440),       # the first local day, begun in 1900 UTC
    ("9447130", "2099-12-31", "-12:00", 1440),       # the last, ended in 2100 UTC
]


def station(key, method="file"):
    return ebbon.Station.from_file(key) if key.endswith(".toml") else ebbon.Station.lookup(key, method=method)


@pytest.mark.parametrize("method", ["file", "module"])
@pytest.mark.parametrize("key,day,zone,minutes", CASES)
def test_local_day_as_the_cli_gives_it(cli, key, day, zone, minutes, method):
    want = cli("day", "--station", key, "--date", day, "--step", "1", "--format", "json", "--method", method,
               *(["--zone", zone] if zone else []))
    st = station(key, method)
    assert st.heights_method == want["heights_method"]
    first = date.fromisoformat(day)
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        times, heights = ebbon.predict(st, first, first + timedelta(days=1), zone=zone)
    # Debian's file's tables cover 1700 to 2100: the file's method every day.
    assert [str(w.message) for w in caught] == []
    assert want["minutes"] == minutes == len(heights)
    want_heights = np.array(want["heights"], dtype=np.float32)
    assert heights.tobytes() == want_heights.tobytes(), \
        [(i, f"{g:.17g}", f"{w:.17g}") for i, (g, w) in enumerate(zip(heights, want_heights)) if g != w][:5]
    start = datetime.fromisoformat(want["start"]).astimezone(timezone.utc).replace(tzinfo=None)
    assert times[0] == np.datetime64(start, "m")

    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        found = ebbon.extremes(st, first, first + timedelta(days=1), zone=zone)
    got_extremes = [(e.instant.isoformat(), e.kind, np.float32(e.height)) for e in found]
    assert got_extremes == [(e["at"], e["kind"], np.float32(e["height"])) for e in want["extremes"]]
    got_sun = [(e.instant.isoformat(), e.kind)
               for e in ebbon.sun_events(st, first, first + timedelta(days=1), zone=zone)]
    assert got_sun == [(e["at"], e["event"]) for e in want["sun_events"]]


@pytest.mark.parametrize("key,day", [("9447130", "2024-06-21"), ("9447130", "2024-03-10"), (APRA, "2024-01-15")])
def test_module_day_is_the_cli_day_at_utc_plus_9(cli, key, day):
    # ebbon.day is the module's own day: the module's method.
    want = cli("day", "--station", key, "--date", day, "--step", "1", "--format", "json", "--zone", "+09:00",
               "--method", "module")
    got = ebbon.day(station(key), date.fromisoformat(day))
    assert got.heights.tobytes() == np.array(want["heights"], dtype=np.float32).tobytes()
    # The module's sunrise and sunset, as whole seconds, are among the
    # day's events (it reports the later of two of a kind).
    for kind, minutes in (("sunrise", got.sunrise), ("sunset", got.sunset)):
        seconds = round(float(minutes) * 60)
        clock = f"{seconds // 3600:02}:{seconds // 60 % 60:02}:{seconds % 60:02}"
        assert clock in [e["time"] for e in want["sun_events"] if e["event"] == kind]


@pytest.mark.parametrize("key,first,last,level", [
    ("8443970", "2025-03-08", "2025-03-10", 5.0),   # Boston across the clocks going forward
    ("9447110", "2024-11-02", "2024-11-03", 8.0),   # an offset station with one correction
])
def test_mark_crossings_as_the_cli_gives_them(cli, key, first, last, level):
    want = cli("range", "--station", key, "--from", first, "--to", last, "--mark", str(level), "--format", "json")
    st = station(key)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        found = ebbon.mark_crossings(st, level, date.fromisoformat(first),
                                     date.fromisoformat(last) + timedelta(days=1))
    assert found, "no crossings"
    assert [(e.instant.isoformat(), e.kind, e.height) for e in found] == \
        [(e["at"], e["event"], np.float32(e["height"])) for e in want["events"] if e["event"] in ("rising", "falling")]


_MOON = {"moonrise", "moonset", "new", "first_quarter", "full", "last_quarter"}


@pytest.mark.parametrize("key,first,last,zone", [
    ("9447130", "2024-03-01", "2024-03-31", None),      # Seattle, the clocks forward on the 10th
    ("9455920", "2025-03-01", "2025-03-15", "UTC"),     # Anchorage, 61 N
    (APRA, "2024-02-28", "2024-03-02", "+09:00"),       # a station file
])
def test_moon_events_are_the_cli_events(cli, key, first, last, zone):
    want = cli("range", "--station", key, "--from", first, "--to", last, "--events", "--format", "json",
               *(["--zone", zone] if zone else []))
    want = [(e["at"], e["event"]) for e in want["events"] if e["event"] in _MOON]
    st = station(key)
    a, b = date.fromisoformat(first), date.fromisoformat(last) + timedelta(days=1)
    got = ebbon.moon_events(st, a, b, zone=zone)
    assert [(e.instant.isoformat(), e.kind) for e in got] == want
    assert all(e.height is None for e in got)
    # A span inside the days keeps the events in it.
    middle = got[len(got) // 2].instant
    assert [e.instant for e in ebbon.moon_events(st, middle, middle + timedelta(days=2), zone=zone)] == \
        [e.instant for e in got if middle <= e.instant < middle + timedelta(days=2)]
