"""Many stations as an xarray Dataset, through NetCDF and back; events as
pandas DataFrames."""
import numpy as np
import pytest
import xarray as xr

import ebbon

SPAN = ("2024-03-09T12:00Z", "2024-03-11T12:00Z")


@pytest.fixture(scope="module")
def three():
    return [ebbon.Station.lookup(key) for key in ("9447130", "9444900", "9447110")]


def test_dataset_holds_what_predict_gives_and_survives_netcdf(three, tmp_path):
    ds = ebbon.predict_dataset(three, *SPAN, step=6)
    assert ds["height"].dims == ("time", "station") and ds["height"].dtype == np.float32
    for k, st in enumerate(three):
        times, heights = ebbon.predict(st, *SPAN, step_minutes=6)
        assert ds["height"].values[:, k].tobytes() == heights.tobytes(), st
        assert np.array_equal(ds["time"].values, times.astype("datetime64[ns]"))
    assert list(ds["station"].values) == ["9447130", "9444900", "9447110"]
    assert list(ds["latitude"].values) == [st.latitude for st in three]
    # The reference and the offset station differ in method: a coordinate.
    assert ds.attrs["units"] == "ft" and ds.attrs["datum"] == "Mean Lower Low Water"
    assert list(ds["method"].values) == ["harmonics-file", "harmonics-file", "offset"]
    path = tmp_path / "three.nc"
    ds.to_netcdf(path)
    with xr.open_dataset(path) as back:
        xr.testing.assert_identical(back.load(), ds)
        assert back["height"].values.tobytes() == ds["height"].values.tobytes()


def test_dataset_refusals(three):
    for stations, message in [([], "at least one Station"), (three[:1] * 2, "9447130 given more than once"),
                              ([three[0], ebbon.Station.lookup("9444900", units="m")], "heights in ft, m")]:
        with pytest.raises(ValueError, match=message):
            ebbon.predict_dataset(stations, *SPAN)


def test_frames_are_the_events(three):
    st = three[0]
    frame = ebbon.extremes_frame(st, *SPAN, zone="Asia/Tokyo")
    events = ebbon.extremes(st, *SPAN, zone="Asia/Tokyo")
    assert list(frame.index) == [e.instant for e in events] and str(frame.index.tz) == "Asia/Tokyo"
    assert list(frame["kind"]) == [e.kind for e in events]
    assert frame["height"].dtype == np.float32 and list(frame["height"]) == [e.height for e in events]
    sun = ebbon.sun_frame(st, *SPAN)
    assert list(sun.index) == [e.instant for e in ebbon.sun_events(st, *SPAN)] and len(sun) == 4
    assert str(sun.index.tz) == "America/Los_Angeles" and list(sun["kind"]) == ["sunrise", "sunset"] * 2
    empty = ebbon.extremes_frame(st, SPAN[0], SPAN[0])
    assert len(empty) == 0 and list(empty.columns) == ["kind", "height"]
