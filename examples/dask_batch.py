#!/usr/bin/env python3
"""A year of minute heights at many stations on a Dask cluster, one NetCDF
file per station.

    /usr/bin/python3 examples/dask_batch.py --stations 4 --workers 2 --output /tmp/tides
    /usr/bin/python3 examples/dask_batch.py --scheduler tcp://HOST:8786 --stations 200 --output /shared/tides
    /usr/bin/python3 examples/dask_batch.py --stations 200 --measure 1,2,4,8 --output /tmp/tides

Each task is one station-year: a worker predicts it with ebbon.predict (one
module call for each day) and writes OUTPUT/<station id>.nc, heights as
float32 and times as minutes since 1970 UTC.  Without --scheduler the
cluster is a dask.distributed LocalCluster of --workers processes on this
machine; with it, the same tasks go to that cluster's workers, which need
the package ebbon and the harmonics files, and OUTPUT on a file system they
share.  The stations are reference stations of the harmonics files, spread
evenly through them.  --measure times the batch at each number of workers
given, after the workers have started and read the harmonics files, and
prints station-years per second and the speed-up over the first.
"""

import argparse
import contextlib
import os
import re
import sys
import time
from datetime import datetime, timezone

import numpy as np

import ebbon


def station_year(station, year, output):
    """Predicts one station-year and writes it; returns the file's path."""
    import xarray as xr

    start = datetime(year, 1, 1, tzinfo=timezone.utc)
    end = datetime(year + 1, 1, 1, tzinfo=timezone.utc)
    times, heights = ebbon.predict(station, start, end)
    attrs = {"station": station.name, "station_id": station.id, "latitude": station.latitude,
             "longitude": station.longitude, "zone": station.zone or "", "source": f"ebbon {ebbon.__version__}"}
    height_attrs = {"units": station.units, "long_name": "predicted tide height",
                    "datum": station.datum or "station datum"}
    # The times as they are stored (CF: minutes since 1970 UTC, int32);
    # xarray's open_dataset reads them back as datetime64.
    minutes = times.astype(np.int64).astype(np.int32)
    time_attrs = {"units": "minutes since 1970-01-01 00:00:00", "calendar": "proleptic_gregorian"}
    ds = xr.Dataset({"height": ("time", heights, height_attrs)},
                    coords={"time": ("time", minutes, time_attrs)}, attrs=attrs)
    encoding = {"height": {"zlib": True, "complevel": 1}, "time": {"zlib": True, "complevel": 1}}
    path = os.path.join(output, re.sub(r"[^A-Za-z0-9_.-]", "_", station.id) + ".nc")
    part = path + ".part"
    ds.to_netcdf(part, engine="netcdf4", encoding=encoding)
    os.replace(part, path)
    return path


def chosen_stations(n):
    """n reference stations spread evenly through the harmonics files."""
    refs = [s for s in ebbon.stations() if s.kind == "reference"]
    if n > len(refs):
        sys.exit(f"dask_batch: --stations {n}: the harmonics files have {len(refs)} reference stations")
    return [ebbon.Station.lookup(refs[i * len(refs) // n].id) for i in range(n)]


def run_batch(client, stations, year, output):
    """Every station-year as a task; waits with Dask's progress bar."""
    from dask.distributed import progress

    futures = client.map(station_year, stations, year=year, output=output, pure=False)
    progress(futures)
    return client.gather(futures)


def warm(year):
    """Reads the harmonics files and imports xarray in a worker, before it is
    timed."""
    import xarray  # noqa: F401

    ebbon.Station.lookup("9447130")
    return year


def local_cluster(workers):
    from dask.distributed import LocalCluster

    # One thread a worker: the module's calls do not overlap within a process.
    return LocalCluster(n_workers=workers, threads_per_worker=1, processes=True, dashboard_address=None)


def main():
    from dask.distributed import Client

    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--stations", type=int, default=4, help="number of stations (default 4)")
    p.add_argument("--year", type=int, default=2025, help="the UTC calendar year (default 2025)")
    p.add_argument("--workers", type=int, default=2, help="local worker processes (default 2)")
    p.add_argument("--scheduler", help="address of a running Dask scheduler, instead of a local cluster")
    p.add_argument("--measure", help="comma-separated numbers of local workers to time the batch at")
    p.add_argument("--output", required=True, help="folder for the NetCDF files")
    args = p.parse_args()
    os.makedirs(args.output, exist_ok=True)
    stations = chosen_stations(args.stations)

    if args.measure:
        rows = []
        for workers in [int(w) for w in args.measure.split(",")]:
            with local_cluster(workers) as cluster, Client(cluster) as client:
                client.run(warm, args.year)
                t0 = time.perf_counter()
                run_batch(client, stations, args.year, args.output)
                seconds = time.perf_counter() - t0
            rows.append((workers, seconds, len(stations) / seconds))
            print(f"{workers} workers: {seconds:.2f} s", file=sys.stderr)
        print(f"| workers | seconds | station-years per second | speed-up |")
        print(f"|--:|--:|--:|--:|")
        for workers, seconds, rate in rows:
            print(f"| {workers} | {seconds:.2f} | {rate:.1f} | {rate / rows[0][2]:.2f} |")
        return

    with contextlib.ExitStack() as stack:
        where = args.scheduler or stack.enter_context(local_cluster(args.workers))
        client = stack.enter_context(Client(where))
        t0 = time.perf_counter()
        paths = run_batch(client, stations, args.year, args.output)
        seconds = time.perf_counter() - t0
    print(f"{len(paths)} station-years of {args.year} in {seconds:.2f} s: {args.output}/*.nc")


if __name__ == "__main__":
    main()
