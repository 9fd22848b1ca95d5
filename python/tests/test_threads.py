"""Calls from several Python threads at once give the same bits as the same
calls one after another."""
import threading
from concurrent.futures import ThreadPoolExecutor
from datetime import date, timedelta

import ebbon

STATIONS = ["9447130", "9447110", "9447029", "1611347", "8635027", "8738043", "9450642", "9414290"]


def work(key, first, barrier=None):
    st = ebbon.Station.lookup(key)
    if barrier:
        barrier.wait()
    _, heights = ebbon.predict(st, first, first + timedelta(days=5))
    events = ebbon.extremes(st, first, first + timedelta(days=5)) + ebbon.sun_events(st, first, first + timedelta(days=5))
    raw = ebbon.day(st, first).heights.tobytes() if st.kind == "reference" else b""
    return heights.tobytes(), events, raw


def test_threads_give_the_serial_bits():
    jobs = [(key, date(2024, 1, 1) + timedelta(days=37 * i)) for i, key in enumerate(STATIONS)]
    serial = [work(key, first) for key, first in jobs]
    barrier = threading.Barrier(len(jobs))
    with ThreadPoolExecutor(len(jobs)) as pool:
        threaded = list(pool.map(lambda job: work(*job, barrier), jobs))
    for (key, first), a, b in zip(jobs, serial, threaded):
        assert a == b, f"{key} from {first}"
