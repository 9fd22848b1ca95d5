"""Every form of instant, date, zone and step the functions take, and the
refusals: each a ValueError that says what is taken."""
import zoneinfo
from datetime import date, datetime, timedelta, timezone

import numpy as np
import pandas as pd
import pytest
import pytz
from dateutil import tz as dateutil_tz

import ebbon

UTC = timezone.utc
LONDON = zoneinfo.ZoneInfo("Europe/London")
# 2024-07-01 06:00 UTC, and 06:00 in Seattle (13:00 UTC).
WANT = np.datetime64("2024-07-01T06:00")

INSTANTS = [
    ("aware datetime", datetime(2024, 7, 1, 6, tzinfo=UTC), WANT),
    ("datetime in ZoneInfo", datetime(2024, 7, 1, 7, tzinfo=LONDON), WANT),
    ("pandas.Timestamp", pd.Timestamp("2024-07-01 08:00", tz="Europe/Berlin"), WANT),
    ("pandas.Timestamp UTC", pd.Timestamp("2024-07-01 06:00Z"), WANT),
    ("numpy.datetime64[m]", np.datetime64("2024-07-01T06:00"), WANT),
    ("numpy.datetime64[ns]", np.datetime64("2024-07-01T06:00:00.000000000"), WANT),
    ("what predict returns", ebbon.predict(ebbon.Station.lookup("9447130"), WANT, WANT + 1)[0][0], WANT),
    ("ISO with Z", "2024-07-01T06:00Z", WANT),
    ("ISO with offset", "2024-07-01T11:45:00+05:45", WANT),
    ("ISO with a space", "2024-07-01 02:00-04:00", WANT),
    ("date: midnight in Seattle", date(2024, 7, 1), np.datetime64("2024-07-01T07:00")),
    ("YYYY-MM-DD", "2024-07-01", np.datetime64("2024-07-01T07:00")),
]


@pytest.mark.parametrize("what,value,want", INSTANTS, ids=[c[0] for c in INSTANTS])
def test_instant_forms(seattle, what, value, want):
    times, _ = ebbon.predict(seattle, value, want + np.timedelta64(1, "m"))
    assert times.tolist() == [want.astype(datetime)], times
    assert ebbon.extremes(seattle, "2024-06-30", value) == ebbon.extremes(seattle, "2024-06-30", want)


ZONES = [
    ("IANA name", "Europe/London", "Europe/London"),
    ("UTC", "UTC", "UTC"),
    ("+HH:MM", "+05:45", "+05:45"),
    ("ZoneInfo", LONDON, "Europe/London"),
    ("pandas' pytz zone", pd.Timestamp("2024-07-01", tz="Europe/London").tz, "Europe/London"),
    ("pandas' dateutil zone", pd.Timestamp("2024-07-01", tz="dateutil/Europe/London").tz, "Europe/London"),
    ("dateutil gettz", dateutil_tz.gettz("Europe/London"), "Europe/London"),
    ("timezone.utc", UTC, "UTC"),
    ("ZoneInfo UTC", zoneinfo.ZoneInfo("UTC"), "UTC"),
    ("pytz.utc", pytz.utc, "UTC"),
    ("dateutil tzutc", dateutil_tz.tzutc(), "UTC"),
    ("fixed timezone", timezone(timedelta(hours=5, minutes=45)), "+05:45"),
    ("negative fixed timezone", timezone(-timedelta(hours=3, minutes=30)), "-03:30"),
    ("dateutil tzoffset", dateutil_tz.tzoffset(None, -3 * 3600), "-03:00"),
    ("pytz FixedOffset", pytz.FixedOffset(345), "+05:45"),
]


@pytest.mark.parametrize("what,value,want", ZONES, ids=[c[0] for c in ZONES])
def test_zone_forms(seattle, what, value, want):
    series = ebbon.predict_series(seattle, "2024-07-01", "2024-07-02", step_minutes=60, zone=value)
    by_name = ebbon.predict_series(seattle, "2024-07-01", "2024-07-02", step_minutes=60, zone=want)
    assert series.index.equals(by_name.index) and str(series.index.tz) == str(by_name.index.tz)
    assert [e.instant for e in ebbon.sun_events(seattle, "2024-07-01", "2024-07-02", zone=value)] == \
        [e.instant for e in ebbon.sun_events(seattle, "2024-07-01", "2024-07-02", zone=want)]


STEPS = [("int", 6), ("numpy int", np.int64(6)), ("timedelta", timedelta(minutes=6)),
         ("pandas.Timedelta", pd.Timedelta("6min")), ("numpy.timedelta64", np.timedelta64(360, "s"))]


@pytest.mark.parametrize("what,value", STEPS, ids=[c[0] for c in STEPS])
def test_step_forms(seattle, what, value):
    times, _ = ebbon.predict(seattle, "2024-07-01T00:00Z", "2024-07-01T00:30Z", step_minutes=value)
    assert np.all(np.diff(times) == np.timedelta64(6, "m")) and len(times) == 5
    ds = ebbon.predict_dataset([seattle], "2024-07-01T00:00Z", "2024-07-01T00:30Z", step=value)
    assert ds.sizes["time"] == 5


S = "2024-07-01T00:00Z"
E = "2024-07-02T00:00Z"
REFUSALS = [
    ("naive datetime", dict(start=datetime(2024, 7, 1)), "is a naive datetime"),
    ("naive pandas.Timestamp", dict(start=pd.Timestamp("2024-07-01")), "is a naive datetime"),
    ("ISO without offset", dict(start="2024-07-01T06:00"), "2024-07-01T06:00:00 has no offset; add one"),
    ("not ISO", dict(start="tomorrow"), "'tomorrow' is not ISO 8601; give an aware datetime"),
    ("no such date", dict(start="2024-02-30"), "'2024-02-30' is not a calendar date"),
    ("a number", dict(start=1719813600), "start: give an aware datetime or pandas.Timestamp, a numpy.datetime64"),
    ("None", dict(end=None), "end: give an aware datetime"),
    ("NaT", dict(start=np.datetime64("NaT")), "NaT is not an instant"),
    ("pandas NaT", dict(start=pd.NaT), "NaT is not an instant"),
    ("nanoseconds", dict(end=np.datetime64("2024-07-01T06:00:00.000000001")), "not on a whole microsecond"),
    ("datetime64 before 1901", dict(start=np.datetime64("1900-12-31T23:59")), "lies outside the years 1901"),
    ("unknown zone", dict(zone="Mars/Olympus"), "is not a time zone name"),
    ("zone as a number", dict(zone=9), "zone: give an IANA name"),
    ("tzinfo without a key", dict(zone=zoneinfo.ZoneInfo.from_file(open("/usr/share/zoneinfo/Europe/Paris", "rb"))),
     "names no IANA zone and has no fixed offset"),
    ("offset in seconds", dict(zone=timezone(timedelta(seconds=30))), "not a whole number of minutes"),
    ("step as a float", dict(step_minutes=1.5), "step_minutes: give whole minutes as an int or a timedelta; got "
     "float 1.5"),
    ("step as a text", dict(step_minutes="6"), "give whole minutes as an int or a timedelta; got str '6'"),
    ("step as a bool", dict(step_minutes=True), "got bool True"),
    ("step of 90 s", dict(step_minutes=timedelta(seconds=90)), "0:01:30 is not a whole number of minutes"),
    ("step of nothing", dict(step_minutes=timedelta(0)), "0 is not a whole number of minutes of at least 1"),
    ("negative step", dict(step_minutes=-6), "-6 is not a whole number of minutes of at least 1"),
]


@pytest.mark.parametrize("what,change,message", REFUSALS, ids=[c[0] for c in REFUSALS])
def test_refusals(seattle, what, change, message):
    args = dict(start=S, end=E, step_minutes=60, zone=None) | change
    with pytest.raises(ValueError) as raised:
        ebbon.predict(seattle, **args)
    assert message in str(raised.value), str(raised.value)


DATES = [("date", date(2024, 3, 10)), ("YYYY-MM-DD", "2024-03-10")]


@pytest.mark.parametrize("what,value", DATES, ids=[c[0] for c in DATES])
def test_date_forms_of_day(seattle, what, value):
    assert ebbon.day(seattle, value).heights.tobytes() == ebbon.day(seattle, date(2024, 3, 10)).heights.tobytes()
    assert ebbon.day(seattle, date=value).date == date(2024, 3, 10)


def test_day_refusals_and_its_old_keyword(seattle):
    for value, message in [(datetime(2024, 3, 10, tzinfo=UTC), "give a datetime.date or a text YYYY-MM-DD; got "
                            "datetime"), ("2024/03/10", "got str '2024/03/10'"), ("2024-13-01", "not a calendar")]:
        with pytest.raises(ValueError, match=message):
            ebbon.day(seattle, value)
    with pytest.warns(DeprecationWarning, match="date_ is now date"):
        old = ebbon.day(seattle, date_=date(2024, 3, 10))
    assert old.heights.tobytes() == ebbon.day(seattle, date(2024, 3, 10)).heights.tobytes()
