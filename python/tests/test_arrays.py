"""What predict and its neighbours return: numpy dtypes and shapes, the
instants of a span, and local days across a clock change."""
import pickle
import zoneinfo
from datetime import date, datetime, timedelta, timezone

import numpy as np

import ebbon
from conftest import TOP

UTC = timezone.utc
SEATTLE = zoneinfo.ZoneInfo("America/Los_Angeles")


def test_dtypes_and_shapes(seattle):
    times, heights = ebbon.predict(seattle, datetime(2024, 5, 1, tzinfo=UTC), datetime(2024, 5, 2, tzinfo=UTC), 60)
    assert (times.dtype, heights.dtype, times.shape, heights.shape) == \
        (np.dtype("datetime64[m]"), np.dtype(np.float32), (24,), (24,))
    module_day = ebbon.day(seattle, date(2024, 5, 1))
    assert (module_day.heights.dtype, module_day.heights.shape) == (np.dtype(np.float32), (1440,))
    assert type(module_day.sunrise) is np.float32 and type(module_day.sunset) is np.float32
    assert seattle.amplitudes.dtype == np.float32 and seattle.amplitudes.shape == (60,)


def test_any_span_and_step_are_the_minutes_of_one_curve(seattle):
    # Three days from 13:37 UTC, across four module days (UTC+9).
    start = datetime(2024, 2, 28, 13, 37, tzinfo=UTC)
    end = start + timedelta(days=3)
    times, heights = ebbon.predict(seattle, start, end)
    assert len(times) == 3 * 1440 and times[0] == np.datetime64("2024-02-28T13:37")
    assert np.all(np.diff(times) == np.timedelta64(1, "m"))
    for step in (7, 60, 1441):
        t, h = ebbon.predict(seattle, start, end, step_minutes=step)
        assert t.tobytes() == times[::step].tobytes() and h.tobytes() == heights[::step].tobytes(), step
    # The end is excluded, to the minute; a start in another zone is the same instant.
    t, _ = ebbon.predict(seattle, start.astimezone(SEATTLE), start + timedelta(minutes=2, seconds=1))
    assert list(t) == [np.datetime64("2024-02-28T13:37"), np.datetime64("2024-02-28T13:38"),
                       np.datetime64("2024-02-28T13:39")]
    t, h = ebbon.predict(seattle, start, start)
    assert t.shape == h.shape == (0,)


def test_a_day_the_clocks_go_forward(seattle):
    # 2024-03-10 in Seattle has 23 hours: 02:00 PST is 03:00 PDT.
    series = ebbon.predict_series(seattle, date(2024, 3, 10), date(2024, 3, 11), step_minutes=60)
    assert len(series) == 23 and series.dtype == np.float32 and str(series.index.tz) == "America/Los_Angeles"
    assert [t.hour for t in series.index[:4]] == [0, 1, 3, 4]
    assert series.index[0].isoformat() == "2024-03-10T00:00:00-08:00"
    assert series.index[-1].isoformat() == "2024-03-10T23:00:00-07:00"
    times, heights = ebbon.predict(seattle, date(2024, 3, 10), date(2024, 3, 11))
    assert len(times) == 1380 and series.to_numpy().tobytes() == heights[::60].tobytes()
    offsets = {e.instant.utcoffset() for e in ebbon.extremes(seattle, date(2024, 3, 10), date(2024, 3, 11))}
    assert offsets == {timedelta(hours=-7)}  # every high and low water after 03:00 PDT
    # A date means local midnight in the zone asked for.
    t, _ = ebbon.predict(seattle, date(2024, 3, 10), date(2024, 3, 11), zone="UTC")
    assert len(t) == 1440 and t[0] == np.datetime64("2024-03-10T00:00")


def test_events_over_a_year_are_those_of_its_days(seattle):
    # A year's list is the days' lists end to end: nothing lost or repeated
    # at month or day boundaries.
    year = ebbon.extremes(seattle, date(2024, 1, 1), date(2025, 1, 1))
    days = [e for n in range(366) for e in
            ebbon.extremes(seattle, date(2024, 1, 1) + timedelta(n), date(2024, 1, 2) + timedelta(n))]
    assert year == days and 1300 < len(year) < 1500
    sun = ebbon.sun_events(seattle, date(2024, 1, 1), date(2025, 1, 1))
    assert len(sun) == 2 * 366 and [e.kind for e in sun[:2]] == ["sunrise", "sunset"]
    assert all(e.instant.tzinfo == SEATTLE and e.height is None for e in sun)


def test_stations_and_their_records(seattle):
    found = ebbon.stations("9447130")
    assert [(s.id, s.kind, s.zone, s.units) for s in found] == [("9447130", "reference", "America/Los_Angeles", "ft")]
    near = ebbon.stations(near=(47.6, -122.34))
    assert near[0].id == "9447130" and near[0].distance_km < 1
    assert all(a.distance_km <= b.distance_km for a, b in zip(near, near[1:]))
    assert repr(seattle) == ("Station('Seattle, Puget Sound, Washington', id='9447130', position=(47.60264, "
                             "-122.33931), zone='America/Los_Angeles', units='ft', datum='Mean Lower Low Water')")
    offset = ebbon.Station.lookup("9447110")
    assert (offset.kind, offset.reference, offset.mean_level) == ("offset", "9447130", None)
    metres = ebbon.Station.lookup("9447130", units="m")
    assert metres.units == "m" and abs(metres.mean_level - seattle.mean_level * 0.3048) < 1e-5


def test_a_pickled_station_is_the_same_station(seattle):
    copy = pickle.loads(pickle.dumps(seattle))
    assert repr(copy) == repr(seattle)
    assert copy.amplitudes.tobytes() == seattle.amplitudes.tobytes()
    assert copy.phase_lags.tobytes() == seattle.phase_lags.tobytes()
    apra = ebbon.Station.from_file(str(TOP / "examples" / "apra-harbor.toml"))
    assert pickle.loads(pickle.dumps(apra)).amplitudes.tobytes() == apra.amplitudes.tobytes()


def test_moon_phases_of_a_month():
    # January 2025 in Seattle's zone, against the other ephemeris's instants
    # (host/tests/data/moon-phases-2024-2025.txt) within 20 s.
    want = {"first_quarter": datetime(2025, 1, 6, 23, 56, 14, tzinfo=UTC),
            "full": datetime(2025, 1, 13, 22, 26, 51, tzinfo=UTC),
            "last_quarter": datetime(2025, 1, 21, 20, 30, 45, tzinfo=UTC),
            "new": datetime(2025, 1, 29, 12, 35, 54, tzinfo=UTC)}
    got = ebbon.moon_phases(date(2025, 1, 1), date(2025, 2, 1), zone="America/Los_Angeles")
    assert [e.kind for e in got] == list(want)
    for e in got:
        assert e.instant.tzinfo == SEATTLE and e.instant.microsecond == 0 and e.height is None
        assert abs((e.instant - want[e.kind]).total_seconds()) <= 20, (e.instant.isoformat(), want[e.kind].isoformat())
    assert got[1].instant.strftime("%H:%M %Z") == "14:27 PST"
    # UTC by default; the end is not in the span.
    assert ebbon.moon_phases(datetime(2025, 1, 13, tzinfo=UTC), got[1].instant) == []
    assert [e.kind for e in ebbon.moon_phases(date(2025, 1, 13), date(2025, 1, 14))] == ["full"]
