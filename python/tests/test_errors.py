"""Bad input raises ValueError, a station that cannot be found LookupError,
each with the host library's message."""
from datetime import date, datetime, timezone

import pytest

import ebbon
from conftest import TOP

UTC = timezone.utc
DAY = (datetime(2024, 5, 1, tzinfo=UTC), datetime(2024, 5, 2, tzinfo=UTC))


@pytest.fixture(scope="module")
def bad_file(tmp_path_factory):
    path = tmp_path_factory.mktemp("stations") / "bad.toml"
    path.write_text('name = "Nowhere"\nunits = "m"\nlatitude = [91, 0]\nlongitude = [0, 0]\nmean_level = 0\n'
                    '[constituents]\nM2 = [1, 0]\n')
    return str(path)


CASES = [
    ("unknown id", lambda st, f: ebbon.Station.lookup("0000000"), LookupError,
     "no station of the harmonics files has that id or name"),
    ("ambiguous name", lambda st, f: ebbon.Station.lookup("Puget Sound"), LookupError, "stations; give an id"),
    ("heights at a current station", lambda st, f: ebbon.Station.lookup("PUG1506_1", units="ft"), ValueError,
     "is a current station"),
    ("missing file", lambda st, f: ebbon.Station.from_file("/nonexistent/x.toml"), ValueError,
     "/nonexistent/x.toml: cannot read"),
    ("malformed file", lambda st, f: ebbon.Station.from_file(f), ValueError, "bad.toml:3: latitude [91, 0]"),
    ("unknown units", lambda st, f: ebbon.Station.lookup("9447130", units="fathoms"), ValueError, "ft, m or cm"),
    ("naive start", lambda st, f: ebbon.predict(st, datetime(2024, 5, 1), DAY[1]), ValueError, "naive datetime"),
    ("naive end", lambda st, f: ebbon.extremes(st, DAY[0], datetime(2024, 5, 2)), ValueError, "naive datetime"),
    ("end before start", lambda st, f: ebbon.predict(st, DAY[1], DAY[0]), ValueError, "comes before start"),
    ("before 1901", lambda st, f: ebbon.predict(st, datetime(1900, 12, 31, tzinfo=UTC), DAY[1]), ValueError,
     "outside the years 1901 to 2099"),
    # Local days of 1901 to 2099 in the display zone, as `ebbon --date` takes them.
    ("before 1901 at +14:00", lambda st, f: ebbon.predict(st, datetime(1900, 12, 31, 9, 59, tzinfo=UTC),
                                                          date(1901, 1, 2), zone="+14:00"), ValueError,
     "start: 1900-12-31T09:59:00+00:00 lies outside the years 1901 to 2099 in +14:00"),
    ("after 2099 at -12:00", lambda st, f: ebbon.extremes(st, date(2099, 12, 31),
                                                          datetime(2100, 1, 1, 12, 1, tzinfo=UTC), zone="-12:00"),
     ValueError, "end: 2100-01-01T12:01:00+00:00 lies outside the years 1901 to 2099 in -12:00"),
    ("date after the end", lambda st, f: ebbon.predict(st, DAY[0], date(2100, 1, 2)), ValueError,
     "2100-01-02 lies outside the years 1901 to 2099"),
    ("after 2099", lambda st, f: ebbon.day(st, date(2100, 1, 1)), ValueError, "outside the years 1901 to 2099"),
    ("step 0", lambda st, f: ebbon.predict(st, *DAY, step_minutes=0), ValueError, "at least 1"),
    ("start between minutes", lambda st, f: ebbon.predict(st, datetime(2024, 5, 1, 0, 0, 30, tzinfo=UTC), DAY[1]),
     ValueError, "whole minute"),
    ("unknown zone", lambda st, f: ebbon.sun_events(st, *DAY, zone="Mars/Olympus"), ValueError,
     "is not a time zone name"),
    ("offset out of range", lambda st, f: ebbon.predict(st, *DAY, zone="+15:00"), ValueError,
     "offsets run from -14:00 to +14:00"),
    ("module day of an offset station", lambda st, f: ebbon.day(ebbon.Station.lookup("9447110"), date(2024, 5, 1)),
     ValueError, "is an offset station"),
    ("near off the globe", lambda st, f: ebbon.stations(near=(95, 0)), ValueError, "near"),
    ("unknown kind", lambda st, f: ebbon.stations(kind="tides"), ValueError,
     "kind 'tides': give reference, offset, current, tide or all"),
    ("no offset record", lambda st, f: ebbon.Station.lookup("9447130/sub"), LookupError,
     "no station of the harmonics files has that id or name"),
]


@pytest.mark.parametrize("what,call,error,message", CASES, ids=[c[0] for c in CASES])
def test_error(seattle, bad_file, what, call, error, message):
    with pytest.raises(error) as raised:
        call(seattle, bad_file)
    assert message in str(raised.value)


# A NUL does not cut the text short, nor the message that quotes it.
NUL_CASES = [
    ("zone", lambda st: ebbon.predict(st, *DAY, zone="UTC\0 and more"),
     "zone name 'UTC\\u0000 and more': no zone name holds a NUL character"),
    ("lookup", lambda st: ebbon.Station.lookup("9447130\0 and more"),
     "station id or name '9447130\\u0000 and more': no station id or name holds a NUL character"),
    # The file's path up to the NUL names a station file that is there.
    ("path", lambda st: ebbon.Station.from_file(str(TOP / "examples" / "apra-harbor.toml") + "\0 and more"),
     "apra-harbor.toml\\u0000 and more': no path holds a NUL character"),
    ("units", lambda st: ebbon.Station.lookup("9447130", units="ft\0 and more"),
     "units 'ft\\u0000 and more': give ft, m or cm"),
]


@pytest.mark.parametrize("what,call,message", NUL_CASES, ids=[c[0] for c in NUL_CASES])
def test_nul_is_kept_in_the_message(seattle, what, call, message):
    with pytest.raises(ValueError) as raised:
        call(seattle)
    assert message in str(raised.value), str(raised.value)


@pytest.mark.parametrize("not_a_station", [None, "9447130"], ids=["None", "str"])
@pytest.mark.parametrize("call", [ebbon.predict, ebbon.predict_series, ebbon.extremes, ebbon.sun_events])
def test_a_station_that_is_not_one(call, not_a_station):
    with pytest.raises(TypeError, match=f"station: give a Station .*; got {type(not_a_station).__name__}"):
        call(not_a_station, *DAY)
    with pytest.raises(TypeError, match=f"got {type(not_a_station).__name__}"):
        ebbon.day(not_a_station, date(2024, 5, 1))

