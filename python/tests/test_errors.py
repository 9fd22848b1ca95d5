"""Bad input raises ValueError, a station that cannot be found LookupError,
each with the host library's message."""
from datetime import date, datetime, timezone

import pytest

import ebbon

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
    ("current station", lambda st, f: ebbon.Station.lookup("PUG1506_1"), LookupError, "is a current station"),
    ("missing file", lambda st, f: ebbon.Station.from_file("/nonexistent/x.toml"), ValueError,
     "/nonexistent/x.toml: cannot read"),
    ("malformed file", lambda st, f: ebbon.Station.from_file(f), ValueError, "bad.toml:3: latitude [91, 0]"),
    ("unknown units", lambda st, f: ebbon.Station.lookup("9447130", units="fathoms"), ValueError, "ft, m or cm"),
    ("naive start", lambda st, f: ebbon.predict(st, datetime(2024, 5, 1), DAY[1]), ValueError, "naive datetime"),
    ("naive end", lambda st, f: ebbon.extremes(st, DAY[0], datetime(2024, 5, 2)), ValueError, "naive datetime"),
    ("end before start", lambda st, f: ebbon.predict(st, DAY[1], DAY[0]), ValueError, "comes before start"),
    ("before 1901", lambda st, f: ebbon.predict(st, datetime(1900, 12, 31, tzinfo=UTC), DAY[1]), ValueError,
     "outside the years 1901 to 2099"),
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
]


@pytest.mark.parametrize("what,call,error,message", CASES, ids=[c[0] for c in CASES])
def test_error(seattle, bad_file, what, call, error, message):
    with pytest.raises(error) as raised:
        call(seattle, bad_file)
    assert message in str(raised.value)


def test_wrong_types(seattle):
    with pytest.raises(TypeError):
        ebbon.predict(seattle, "2024-05-01", DAY[1])
    with pytest.raises(TypeError):
        ebbon.day(seattle, DAY[0])  # a datetime, not a date
