"""The world's stations of the installed tide database beside the harmonics
file's: one catalogue, the database's ids, datums and licences, and the
same heights as the command line."""
import pickle
import warnings
from datetime import datetime, timedelta, timezone

import numpy as np
import pytest

import ebbon

ABERDEEN = "ticon/aberdeen-abe-gbr-bodc"


@pytest.fixture(scope="module", autouse=True)
def database():
    if not ebbon.stations(ABERDEEN):
        pytest.skip("the tide database is not installed (scripts/install-tide-database.sh)")


def test_one_catalogue_of_both_sources():
    found = {s.key: s for s in ebbon.stations("aberdeen")}
    # Aberdeen, Washington once: the file's record, the database's country.
    wa = found["9441187"]
    assert (wa.country, wa.region, wa.source, wa.license, wa.commercial_use) == ("US", "WA", "NOAA",
                                                                                 "public domain", True)
    assert not any(k.startswith("noaa/") for k in found)
    gb = found[ABERDEEN]
    assert (gb.country, gb.zone, gb.units, gb.source, gb.license) == ("GB", "Europe/London", "m", "TICON-4",
                                                                      "cc-by-4.0")
    assert {s.country for s in ebbon.stations(country="GB")} == {"GB"}


def test_lookup_of_a_database_station_and_its_datums(cli):
    st = ebbon.Station.lookup(ABERDEEN)
    assert (st.name, st.zone, st.datum, st.source, st.license, st.commercial_use) == (
        "Aberdeen", "Europe/London", "LAT", "TICON-4", "cc-by-4.0", True)
    assert st.heights_method == "harmonics-file"
    # The same heights as the command line's, across the clock change.
    day = cli("day", "--station", ABERDEEN, "--date", "2025-03-30", "--format", "json", "--step", "1")
    start = datetime(2025, 3, 30, tzinfo=timezone.utc)
    _, heights = ebbon.predict(st, start, start + timedelta(minutes=day["minutes"]), zone="Europe/London")
    np.testing.assert_array_equal(np.asarray(heights, dtype=np.float32),
                                  np.asarray(day["heights"], dtype=np.float32))
    msl = ebbon.Station.lookup(ABERDEEN, datum="MSL")
    assert msl.datum == "MSL"
    assert msl.mean_level == pytest.approx(0, abs=1e-6)
    with pytest.raises(LookupError, match="has no datum XYZ; it has HAT, MHHW"):
        ebbon.Station.lookup(ABERDEEN, datum="XYZ")
    # A pickled copy keeps its datum.
    assert pickle.loads(pickle.dumps(msl)).datum == "MSL"


def test_a_non_commercial_licence_warns():
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        st = ebbon.Station.lookup("ticon/arunplatformtg-aru-gbr-cmems")
    assert not st.commercial_use
    assert [str(w.message) for w in caught] == [
        "Arun Platform's constants (TICON-4) are licensed cc-by-nc-4.0: not for commercial use"]
