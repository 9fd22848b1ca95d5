"""examples/dask_batch.py on a small case: 4 stations on 2 local workers,
one NetCDF file each, holding the heights predict gives."""
import subprocess
import sys
from datetime import datetime, timezone

import numpy as np
import xarray as xr

import ebbon
from conftest import TOP


def test_four_stations_on_two_workers(tmp_path):
    done = subprocess.run([sys.executable, str(TOP / "examples" / "dask_batch.py"), "--stations", "4",
                           "--workers", "2", "--year", "2024", "--output", str(tmp_path)],
                          capture_output=True, text=True, timeout=300)
    assert done.returncode == 0, done.stderr
    assert "100% Completed" in done.stdout + done.stderr
    files = sorted(tmp_path.glob("*.nc"))
    assert len(files) == 4 and not list(tmp_path.glob("*.part"))
    with xr.open_dataset(files[0]) as ds:
        st = ebbon.Station.lookup(ds.attrs["station_id"])
        times, heights = ebbon.predict(st, datetime(2024, 1, 1, tzinfo=timezone.utc),
                                       datetime(2025, 1, 1, tzinfo=timezone.utc))
        assert ds["height"].dtype == np.float32 and ds["height"].attrs["units"] == st.units
        assert ds["height"].values.tobytes() == heights.tobytes()
        assert np.array_equal(ds["time"].values, times.astype("datetime64[ns]"))
