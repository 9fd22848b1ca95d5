"""Current stations: the package gives the command-line host's speeds and
events, in the units asked for, and refuses what a current has not."""
from datetime import date, datetime

import numpy as np
import pytest

import ebbon

# (station, local date, units): a reference station in knots, Hell Gate in
# knots², an offset station on the day US clocks go forward.
CASES = [("ACT4996_1", "2025-01-15", "knots"), ("ACT3401_1", "2025-01-15", "m/s"),
         ("PCT2676_1", "2025-03-09", "cm/s")]


@pytest.mark.parametrize("key,day,units", CASES)
def test_speeds_and_events_as_the_cli_gives_them(cli, key, day, units):
    want = cli("day", "--station", key, "--date", day, "--step", "1", "--format", "json", "--units", units)
    st = ebbon.Station.lookup(key, units=units)
    assert (st.kind, st.units) == ("current", units)
    assert (st.flood_direction, st.ebb_direction) == (want["current"]["flood_direction"],
                                                      want["current"]["ebb_direction"])
    start = datetime.fromisoformat(want["start"])
    end = start + np.timedelta64(want["minutes"], "m").item()
    _, speeds = ebbon.predict(st, start, end)
    assert speeds.dtype == np.float32
    np.testing.assert_array_equal(speeds, np.array(want["speeds"], dtype=np.float32))
    events = ebbon.current_events(st, start, end)
    assert [(e.instant.isoformat(), e.kind, np.float32(e.speed), e.direction) for e in events] == [
        (w["at"], w["kind"], np.float32(w["speed"]), w.get("direction")) for w in want["events"]]


def test_units_and_calls_that_do_not_fit_a_current():
    with pytest.raises(ValueError, match="is a current station; give knots"):
        ebbon.Station.lookup("ACT4996_1", units="ft")
    with pytest.raises(ValueError, match="is a tide station; give ft"):
        ebbon.Station.lookup("9447130", units="knots")
    st = ebbon.Station.lookup("ACT4996_1")
    day = date(2025, 1, 15)
    with pytest.raises(ValueError, match="use current_events"):
        ebbon.extremes(st, day, date(2025, 1, 16))
    with pytest.raises(ValueError, match="use predict"):
        ebbon.day(st, day)
    with pytest.raises(ValueError, match="use extremes"):
        ebbon.current_events(ebbon.Station.lookup("9447130"), day, date(2025, 1, 16))
