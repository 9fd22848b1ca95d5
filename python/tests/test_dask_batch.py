"""examples/dask_batch.py on 4 stations of 2024 and 2 local workers: one
NetCDF file each, holding the heights predict gives; under faults (a worker
killed in the middle of a write, two runs into one folder, a full disk) every
published file is whole and the same bytes as a run without them, and the
local cluster listens on 127.0.0.1 only."""
import os
import signal
import subprocess
import sys
import time
from datetime import datetime, timezone

import numpy as np
import pytest
import xarray as xr

import ebbon
from conftest import TOP

BATCH = [sys.executable, str(TOP / "examples" / "dask_batch.py"), "--stations", "4", "--workers", "2",
         "--year", "2024"]


def start(output, pause=None):
    env = dict(os.environ)
    if pause is not None:
        pause.mkdir()
        env["EBBON_BATCH_PAUSE"] = str(pause)
    return subprocess.Popen([*BATCH, "--output", str(output)], env=env, text=True,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def finish(proc):
    out, err = proc.communicate(timeout=300)
    return proc.returncode, out + err


def paused(pause, n):
    """The process ids of the n attempts waiting in pause, by their part
    file names."""
    deadline = time.monotonic() + 120
    while len(found := sorted(pause.glob("*.pid"))) < n:
        assert time.monotonic() < deadline, f"{len(found)} of {n} writes paused"
        time.sleep(0.05)
    return {f.name[:-len(".pid")]: int(f.read_text()) for f in found}


def listeners(pid):
    """The local addresses (hex, as /proc/net gives them) of pid's listening
    TCP sockets."""
    inodes = set()
    for fd in os.listdir(f"/proc/{pid}/fd"):
        link = os.readlink(f"/proc/{pid}/fd/{fd}") if os.path.islink(f"/proc/{pid}/fd/{fd}") else ""
        if link.startswith("socket:["):
            inodes.add(link[8:-1])
    found = []
    for table in ("tcp", "tcp6"):
        with open(f"/proc/{pid}/net/{table}") as f:
            for row in f.readlines()[1:]:
                cols = row.split()
                if cols[3] == "0A" and cols[9] in inodes:
                    found.append((table, cols[1]))
    return found


@pytest.fixture(scope="module")
def unfaulted(tmp_path_factory):
    """A run without faults: its folder, its output, and its files' bytes."""
    folder = tmp_path_factory.mktemp("unfaulted")
    rc, text = finish(start(folder))
    assert rc == 0, text
    return folder, text, {f.name: f.read_bytes() for f in folder.iterdir()}


def assert_published(folder, unfaulted, whole=True):
    """Only .nc files in folder, each the bytes of the unfaulted run's; with
    whole, all four of them."""
    got = {f.name: f.read_bytes() for f in folder.iterdir()}
    want = unfaulted[2]
    assert set(got) <= set(want), sorted(got)
    if whole:
        assert set(got) == set(want), sorted(got)
    for name, data in got.items():
        assert data == want[name], f"{name}: {len(data)} bytes, want {len(want[name])}"


def test_four_stations_on_two_workers(unfaulted):
    folder, text, files = unfaulted
    assert "100% Completed" in text
    assert len(files) == 4 and all(name.endswith(".nc") for name in files), sorted(files)
    with xr.open_dataset(folder / sorted(files)[0]) as ds:
        st = ebbon.Station.lookup(ds.attrs["station_id"])
        times, heights = ebbon.predict(st, datetime(2024, 1, 1, tzinfo=timezone.utc),
                                       datetime(2025, 1, 1, tzinfo=timezone.utc))
        assert ds["height"].dtype == np.float32 and ds["height"].attrs["units"] == st.units
        assert ds["height"].values.tobytes() == heights.tobytes()
        assert np.array_equal(ds["time"].values, times.astype("datetime64[ns]"))


def test_worker_killed_while_writing(tmp_path, unfaulted):
    # Both workers stop in the middle of their first write; one is killed,
    # the other goes on, and the killed worker's station is written again.
    out, pause = tmp_path / "out", tmp_path / "pause"
    proc = start(out, pause)
    try:
        writers = paused(pause, 2)
        for pid in [proc.pid, *writers.values()]:
            found = listeners(pid)
            assert all(addr.startswith("0100007F:") for table, addr in found if table == "tcp"), (pid, found)
            assert not [addr for table, addr in found if table == "tcp6"], (pid, found)
        assert listeners(proc.pid), "the scheduler listens nowhere"
        part, pid = sorted(writers.items())[0]
        assert (out / part).exists()
        os.kill(pid, signal.SIGKILL)
        (pause / "go").touch()
        rc, text = finish(proc)
    finally:
        proc.kill()
    assert rc == 0, text
    assert_published(out, unfaulted)


def test_two_runs_into_one_folder(tmp_path, unfaulted):
    # Each run stops with two files half written until both runs have, so
    # that they write the same stations' files at the same time.
    out = tmp_path / "out"
    procs = [start(out, tmp_path / f"pause{i}") for i in range(2)]
    try:
        for i in range(2):
            paused(tmp_path / f"pause{i}", 2)
        for i in range(2):
            (tmp_path / f"pause{i}" / "go").touch()
        results = [finish(p) for p in procs]
    finally:
        for p in procs:
            p.kill()
    for rc, text in results:
        assert rc == 0, text
    assert_published(out, unfaulted)


def test_disk_full(tmp_path, unfaulted):
    # A 2 MB tmpfs holds one station's file of 1.3 MB, in a mount namespace of
    # its own; what is left in it is copied out for the checks.
    out, after = tmp_path / "out", tmp_path / "after"
    out.mkdir()
    after.mkdir()
    script = ('after=$1; shift; mount -t tmpfs -o size=2m ebbon "$0" || exit 77; '
              '"$@"; rc=$?; cp -a "$0"/. "$after"; exit $rc')
    try:
        done = subprocess.run(["unshare", "-rm", "sh", "-c", script, str(out), str(after), *BATCH,
                               "--output", str(out)], capture_output=True, text=True, timeout=300)
    except FileNotFoundError:
        pytest.skip("no unshare")
    if done.returncode == 77:
        pytest.skip(f"no tmpfs in a mount namespace: {done.stderr}")
    assert done.returncode == 1, done.stdout + done.stderr
    last = done.stderr.strip().splitlines()[-1]
    assert last.startswith("dask_batch: ") and last.endswith(".nc: no space left on device"), done.stderr
    assert_published(after, unfaulted, whole=False)
