"""The harmonics file's catalogue: an id that names a reference record and
its offset record ("(sub)"), names in UTF-8 and without accents, and the
kinds of a list."""
import pickle
import warnings

import pytest

import ebbon

TRIDENT = "Trident Bay, Akun Island, Aleutian Islands, Alaska"

LOOKUPS = [
    # key, id, kind, name, whether a UserWarning names the offset record
    ("9462721", "9462721", "reference", TRIDENT, True),
    ("9462721/sub", "9462721", "offset", TRIDENT + " (sub)", False),
    (TRIDENT + " (sub)", "9462721", "offset", TRIDENT + " (sub)", False),
    ("Mayagüez, Puerto Rico", "9759394", "reference", "Mayagüez, Puerto Rico", False),
    ("mayaguez, puerto rico", "9759394", "reference", "Mayagüez, Puerto Rico", False),
    ("Derniere", "8762888", "reference", "East Isle Dernière, Lake Pelto, Louisiana", False),
]


@pytest.mark.parametrize("key,id_,kind,name,warns", LOOKUPS, ids=[c[0] for c in LOOKUPS])
def test_lookup(key, id_, kind, name, warns):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        st = ebbon.Station.lookup(key)
    assert (st.id, st.kind, st.name) == (id_, kind, name)
    assert [str(w.message) for w in caught] == ([
        f"'{key}' also fits the offset station 9462721/sub ({TRIDENT} (sub)); the reference station is used, "
        "Station.lookup('9462721/sub') gives the other"] if warns else [])
    assert all(w.category is UserWarning and w.filename == __file__ for w in caught)
    # A pickled copy is found again the same way, without a warning.
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert repr(pickle.loads(pickle.dumps(st))) == repr(st)


def test_a_warning_made_an_error_raises():
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(UserWarning, match="9462721/sub"):
            ebbon.Station.lookup("9462721")


def test_lists_give_each_records_key_and_the_nearest_tide_stations():
    assert [(s.key, s.kind) for s in ebbon.stations("9462721")] == [("9462721", "reference"),
                                                                      ("9462721/sub", "offset")]
    near = ebbon.stations(near=(47.6, -122.3))
    assert near[0].id == "9447130" and {s.kind for s in near} == {"reference", "offset"}
    currents = ebbon.stations(near=(47.6, -122.3), kind="current")
    assert currents[0].id == "PUG1506_1" and {s.kind for s in currents} == {"current"}
    assert len(ebbon.stations(near=(47.6, -122.3), kind="all")) == len(ebbon.stations())
    assert [s.id for s in ebbon.stations("Pier 22½", kind="offset")] == ["9414317"]
