#!/usr/bin/env python3
"""A year of minute heights at many stations on a Dask cluster, one NetCDF
file per station.

    /usr/bin/python3 examples/dask_batch.py --stations 4 --workers 2 --output /tmp/tides
    /usr/bin/python3 examples/dask_batch.py --scheduler tcp://HOST:8786 --stations 200 --output /shared/tides
    /usr/bin/python3 examples/dask_batch.py --stations 200 --measure 1,2,4,8 --output /tmp/tides

Each task is one station-year: a worker predicts it with ebbon.predict (one
module call for each day) and writes OUTPUT/<station id>.nc, heights as
float32 and times as minutes since 1970 UTC, under a part file name of its
own that it renames to <station id>.nc when the file is whole.  A full disk
or another file system error ends the run with exit 1 and a message.
Without --scheduler the cluster is a dask.distributed LocalCluster of
--workers processes on this machine, listening on 127.0.0.1 (--host) with
no dashboard (--dashboard); with it, the same tasks go to that cluster's workers, which need
the package ebbon and the harmonics files, and OUTPUT on a file system they
share.  The stations are reference stations of the harmonics files, spread
evenly through them.  --measure times the batch at each number of workers
given, after the workers have started and read the harmonics files, and
prints station-years per second and the speed-up over the first.
"""

from __future__ import annotations

import argparse
import contextlib
import errno
import glob
import os
import re
import sys
import time
import uuid
import warnings
from datetime import datetime, timezone
from typing import TYPE_CHECKING, Any, Optional

import ebbon

if TYPE_CHECKING:
    from dask.distributed import Client, LocalCluster


def output_path(output: str, station: ebbon.Station) -> str:
    """OUTPUT/<station id>.nc, the id's characters other than letters, digits,
    '_', '.' and '-' replaced by '_'."""
    return os.path.join(output, re.sub(r"[^A-Za-z0-9_.-]", "_", station.id or station.name) + ".nc")


def out_of_space(error: BaseException, folder: str, needed: int) -> bool:
    """Whether a failed write ran out of space: its errno says so (netCDF and
    HDF5 often report another error), or the folder's file system has fewer
    than needed bytes left for this user."""
    if getattr(error, "errno", None) == errno.ENOSPC:
        return True
    try:
        st = os.statvfs(folder)
    except OSError:
        return False
    return st.f_bavail * st.f_frsize < needed


def pause_for_tests(station: ebbon.Station, part: str, lock: Any) -> None:
    """With EBBON_BATCH_PAUSE naming a folder, for the tests: the first
    attempt at each station, its file open and half written and holding the
    write's lock, writes its process id to FOLDER/<part file name>.pid and
    waits until FOLDER/go exists (60 s at most), so that a test can kill a
    worker in the middle of a write or overlap two runs.  A retry does not
    wait."""
    folder = os.environ.get("EBBON_BATCH_PAUSE")
    if not folder:
        return
    try:
        fd = os.open(os.path.join(folder, os.path.basename(output_path("", station)) + ".first"),
                     os.O_WRONLY | os.O_CREAT | os.O_EXCL)
    except FileExistsError:
        return
    os.close(fd)
    pid = os.path.join(folder, os.path.basename(part) + ".pid")
    with open(pid + ".new", "w") as f:
        f.write(str(os.getpid()))
    os.replace(pid + ".new", pid)
    deadline = time.monotonic() + 60
    with lock:
        while not os.path.exists(os.path.join(folder, "go")) and time.monotonic() < deadline:
            time.sleep(0.05)


def station_year(station: ebbon.Station, year: int, output: str, run: str) -> str:
    """Predicts one station-year and writes it; returns the file's path.

    The file is written under a name of its own in OUTPUT,
    <id>.nc.<run>.<attempt>.part, and renamed to <id>.nc when it is complete,
    so a reader sees either no file or a whole one, and two attempts (a retry
    after a worker died, two runs into one folder) never share a file.
    netCDF and HDF5 are serialised by xarray's process-local lock only: no
    lock is shared between workers, so a worker that dies holds nothing the
    retry waits for."""
    from xarray.backends import NetCDF4DataStore
    from xarray.backends.netCDF4_ import NETCDF4_PYTHON_LOCK

    start = datetime(year, 1, 1, tzinfo=timezone.utc)
    end = datetime(year + 1, 1, 1, tzinfo=timezone.utc)
    # The station's heights along time alone: a file for each station.
    ds = ebbon.predict_dataset([station], start, end).isel(station=0, drop=True)
    ds.attrs = {"station": station.name, "station_id": station.id or "", "latitude": station.latitude,
                "longitude": station.longitude, "zone": station.zone or "", "source": ds.attrs["source"]}
    ds["height"].attrs["datum"] = station.datum or "station datum"
    # The times as they are stored (CF: minutes since 1970 UTC, int32);
    # xarray's open_dataset reads them back as datetime64.
    encoding = {"height": {"zlib": True, "complevel": 1},
                "time": {"zlib": True, "complevel": 1, "dtype": "int32", "units": "minutes since 1970-01-01 00:00:00",
                         "calendar": "proleptic_gregorian"}}
    path = output_path(output, station)
    part = f"{path}.{run}.{uuid.uuid4().hex}.part"
    try:
        store = NetCDF4DataStore.open(part, mode="w", format="NETCDF4", clobber=False, lock=NETCDF4_PYTHON_LOCK)
        try:
            ds.dump_to_store(store, encoding=encoding)
            pause_for_tests(station, part, store.lock)
        finally:
            store.close()
        os.replace(part, path)
    except Exception as e:
        # Space is judged before the part file is removed, which frees it.
        full = out_of_space(e, output, ds.nbytes + (1 << 20))
        with contextlib.suppress(FileNotFoundError):
            os.remove(part)
        if full:
            raise OSError(errno.ENOSPC, f"{path}: no space left on device") from e
        raise
    return path


def chosen_stations(n: int) -> list[ebbon.Station]:
    """n reference stations spread evenly through the harmonics files."""
    refs = [s for s in ebbon.stations() if s.kind == "reference"]
    if n > len(refs):
        sys.exit(f"dask_batch: --stations {n}: the harmonics files have {len(refs)} reference stations")
    # The reference records are meant where an id also names an offset
    # record, as lookup takes them: no warning about the other.
    with warnings.catch_warnings():
        warnings.filterwarnings("ignore", "'.*' also fits the offset station", UserWarning)
        return [ebbon.Station.lookup(refs[i * len(refs) // n].id) for i in range(n)]


def run_batch(client: Client, stations: list[ebbon.Station], year: int, output: str) -> list[str]:
    """Every station-year as a task; waits with Dask's progress bar.  The
    part files of this run that are left when it ends (those of a worker that
    died while writing, or of a run that failed) are removed."""
    from dask.distributed import progress

    run = uuid.uuid4().hex[:12]
    futures = client.map(station_year, stations, year=year, output=output, run=run, pure=False)
    try:
        progress(futures)
        paths: list[str] = client.gather(futures)
        return paths
    except BaseException:
        client.cancel(futures)
        raise
    finally:
        for part in glob.glob(os.path.join(glob.escape(output), f"*.nc.{run}.*.part")):
            with contextlib.suppress(FileNotFoundError):
                os.remove(part)


def warm(year: int) -> int:
    """Reads the harmonics files and imports xarray in a worker, before it is
    timed."""
    import xarray  # noqa: F401

    ebbon.Station.lookup("9447130")
    return year


def local_cluster(workers: int, host: str = "127.0.0.1", dashboard: Optional[str] = None) -> LocalCluster:
    """A LocalCluster of workers processes listening on host only: the
    scheduler, the workers and the HTTP servers distributed starts for each
    even without a dashboard (which would otherwise listen on every
    interface).  dashboard, an address such as 127.0.0.1:8787, serves the
    scheduler's dashboard there; None serves none."""
    from dask.distributed import LocalCluster

    http = f"{host}:0"
    # One thread a worker: the module's calls do not overlap within a process.
    return LocalCluster(n_workers=workers, threads_per_worker=1, processes=True, host=host,
                        dashboard_address=dashboard, worker_dashboard_address=http,
                        scheduler_kwargs=None if dashboard else {"dashboard_address": http})


def failure(error: OSError) -> str:
    """The message for a batch that failed on the file system."""
    if error.errno == errno.ENOSPC:
        return error.strerror if error.filename is None else f"{error.filename}: no space left on device"
    return str(error)


def main() -> None:
    from dask.distributed import Client

    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--stations", type=int, default=4, help="number of stations (default 4)")
    p.add_argument("--year", type=int, default=2025, help="the UTC calendar year (default 2025)")
    p.add_argument("--workers", type=int, default=2, help="local worker processes (default 2)")
    p.add_argument("--scheduler", help="address of a running Dask scheduler, instead of a local cluster")
    p.add_argument("--host", default="127.0.0.1",
                   help="address the local cluster listens on (default 127.0.0.1)")
    p.add_argument("--dashboard", metavar="ADDRESS",
                   help="serve the local cluster's dashboard at ADDRESS, e.g. 127.0.0.1:8787 (default none)")
    p.add_argument("--measure", help="comma-separated numbers of local workers to time the batch at")
    p.add_argument("--output", required=True, help="folder for the NetCDF files")
    args = p.parse_args()
    os.makedirs(args.output, exist_ok=True)
    stations = chosen_stations(args.stations)

    if args.measure:
        rows = []
        for workers in [int(w) for w in args.measure.split(",")]:
            with local_cluster(workers, args.host, args.dashboard) as cluster, Client(cluster) as client:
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

    try:
        with contextlib.ExitStack() as stack:
            where = args.scheduler or stack.enter_context(local_cluster(args.workers, args.host, args.dashboard))
            client = stack.enter_context(Client(where))
            t0 = time.perf_counter()
            paths = run_batch(client, stations, args.year, args.output)
            seconds = time.perf_counter() - t0
    except OSError as e:
        sys.exit(f"dask_batch: {failure(e)}")
    print(f"{len(paths)} station-years of {args.year} in {seconds:.2f} s: {args.output}/*.nc")


if __name__ == "__main__":
    main()
