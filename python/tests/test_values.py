"""Stations from constants and written back to files, what a Station equals,
and the values it shows."""
import pickle
import zoneinfo
from datetime import date

import numpy as np
import pytest

import ebbon
from conftest import TOP

M2, S2, K1, SIGMA1, THETA1, LAMBDA2 = 30, 35, 16, 6, 19, 32
CONSTANTS = dict(name="Harbour \"Test\"", latitude=-33.8567, longitude=151.2131,
                 constituents={"M2": (0.5063, 236.4), "s2": (0.1234, 260.1), "K1": (0.1702, 45.6),
                               "SIG1": (0.0041, 12.5), "THE1": (0.0012, 99.0), "LDA2": (0.0034, 200.0)},
                 mean_level=0.925, units="m", zone=zoneinfo.ZoneInfo("Australia/Sydney"), datum="LAT")


@pytest.fixture(scope="module")
def made():
    return ebbon.Station.from_constants(**CONSTANTS)


def test_from_constants_names_and_phases(made):
    amplitudes = made.amplitudes
    assert [amplitudes[i] for i in (M2, S2, K1, SIGMA1, THETA1, LAMBDA2)] == \
        [np.float32(a) for a, _ in CONSTANTS["constituents"].values()]
    assert np.count_nonzero(amplitudes) == 6
    assert (made.zone, made.datum, made.units, made.mean_level) == ("Australia/Sydney", "LAT", "m", 0.925)
    # Greenwich epochs become local lags: G + species × east longitude.  At
    # 135 E, S2's 90 degrees are 90 + 2 × 135 = 0 (mod 360) locally.
    g = ebbon.Station.from_constants("a", 0, 135, {"S2": (1, 90)})
    local = ebbon.Station.from_constants("a", 0, 135, {"S2": (1, 0)}, phase="local")
    assert g.phase_lags[S2] == local.phase_lags[S2] == 0


def test_to_file_and_back_gives_the_same_floats(made, tmp_path):
    path = tmp_path / "made.toml"
    made.to_file(path)
    back = ebbon.Station.from_file(path)
    for field in ("name", "latitude", "longitude", "zone", "datum", "units", "mean_level"):
        assert getattr(back, field) == getattr(made, field), field
    assert back.amplitudes.tobytes() == made.amplitudes.tobytes()
    assert back.phase_lags.tobytes() == made.phase_lags.tobytes()
    span = ("2024-01-01", "2024-01-08")
    assert ebbon.predict(back, *span)[1].tobytes() == ebbon.predict(made, *span)[1].tobytes()


def test_to_file_of_a_looked_up_station(tmp_path):
    # The module's inputs: the station by the module's method, bit for bit;
    # an offset station's reference and corrections.
    for key in ("9447130", "9447110"):
        st = ebbon.Station.lookup(key, method="module")
        st.to_file(tmp_path / f"{key}.toml")
        back = ebbon.Station.from_file(tmp_path / f"{key}.toml")
        assert (back.kind, back.corrections) == (st.kind, st.corrections)
        assert ebbon.predict(back, "2024-05-01", "2024-05-03")[1].tobytes() == \
            ebbon.predict(st, "2024-05-01", "2024-05-03")[1].tobytes(), key


FROM_CONSTANTS_REFUSALS = [
    ("unknown name", dict(constituents={"M2": (1, 0), "XY9": (1, 0)}),
     "constituents: unknown constituent 'XY9'; give the module's symbols Sa Ssa"),
    ("the list names the files' names too", dict(constituents={"XY9": (1, 0)}), "names SIG1 THE1 OQ2-HORN KJ2-IHO"),
    ("given twice", dict(constituents={"sigma1": (1, 0), "SIG1": (1, 0)}), "'SIG1' is given twice (also as 'sigma1')"),
    ("not a pair", dict(constituents={"M2": 1.0}), "M2: give (amplitude, phase in degrees), not 1.0"),
    ("not a mapping", dict(constituents=[("M2", (1, 0))]), "constituents: give a mapping"),
    ("negative amplitude", dict(constituents={"M2": (-1, 0)}), "Station.from_constants: M2 amplitude -1 is negative"),
    ("not finite", dict(mean_level=float("nan")), "mean_level must be a finite number"),
    ("off the globe", dict(latitude=91), "latitude 91 lies beyond ±90"),
    ("unknown zone", dict(zone="Mars/Olympus"), "is not a time zone name"),
    ("unknown phase", dict(phase="utc"), "phase must be \"greenwich\" or \"local\""),
]


@pytest.mark.parametrize("what,change,message", FROM_CONSTANTS_REFUSALS, ids=[c[0] for c in FROM_CONSTANTS_REFUSALS])
def test_from_constants_refusals(what, change, message):
    with pytest.raises(ValueError) as raised:
        ebbon.Station.from_constants(**(CONSTANTS | change))
    assert message in str(raised.value), str(raised.value)


def test_equality_is_where_a_station_came_from(made):
    apra = str(TOP / "examples" / "apra-harbor.toml")
    same = [
        (ebbon.Station.lookup("9447130"), ebbon.Station.lookup("Seattle, Puget Sound")),
        (ebbon.Station.lookup("9447130"), ebbon.Station.lookup("9447130", units="ft")),  # its own
        (ebbon.Station.from_file(apra), ebbon.Station.from_file(apra)),
        (made, ebbon.Station.from_constants(**CONSTANTS)),
    ]
    other = [
        (ebbon.Station.lookup("9447130"), ebbon.Station.lookup("9447130", units="m")),
        (ebbon.Station.lookup("9447130"), ebbon.Station.lookup("9447130", method="module")),
        (ebbon.Station.from_file(apra), ebbon.Station.from_file(apra, units="ft")),
        (ebbon.Station.from_file(apra), ebbon.Station.from_file(TOP / "examples" / "tanapag-harbor.toml")),
        (made, ebbon.Station.from_constants(**(CONSTANTS | dict(mean_level=0.926)))),
    ]
    for a, b in same:
        assert a == b and hash(a) == hash(b) and len({a, b}) == 1, (a, b)
        assert pickle.loads(pickle.dumps(a)) == a and hash(pickle.loads(pickle.dumps(a))) == hash(a), a
    for a, b in other:
        assert a != b, (a, b)
    assert made != "not a station"


def test_values_shown():
    st = ebbon.Station.from_constants("a", 10, 20, {"M2": (1.1, 0)}, mean_level=5.21)
    assert repr(st.mean_level) == "5.21" and np.float32(st.mean_level) == np.float32(5.21)
    offset = ebbon.Station.lookup("9447110")  # Seattle's offset record: a minute earlier
    assert (offset.amplitudes, offset.phase_lags, offset.mean_level) == (None, None, None)
    assert repr(offset.corrections) == \
        "Corrections(high=Correction(minutes=-1, factor=1.0, add=0.0), low=Correction(minutes=-1, factor=1.0, add=0.0))"
    assert ebbon.Station.lookup("9447130").corrections is None
    with pytest.raises(ValueError, match="is an offset station"):
        ebbon.day(offset, date(2024, 5, 1))
