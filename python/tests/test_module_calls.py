"""The module is called once for each of its days (UTC+9) that a span
touches, twice for the module day that holds a New Year (the file's method
blends the two years' tables there), counted by a library that stands in for the export in front of
the real one (LD_PRELOAD): the extension holds the module, and its calls
of the export go through its own symbol table, which the preloaded
library comes before."""
import json
import os
import shutil
import subprocess
import sys

import pytest

import ebbon

COUNTER = r"""
#include <dlfcn.h>
#include <stdlib.h>
typedef void (*export_fn)(const void*, void*, const float*, const float*, float*);
static long calls;
void ebbon(const void* date, void* station, const float* amplitudes, const float* lags, float* heights) {
    static export_fn real;
    if (!real) real = (export_fn)dlsym(dlopen(getenv("EBBON_REAL"), RTLD_NOW | RTLD_LOCAL), "ebbon");
    ++calls;
    real(date, station, amplitudes, lags, heights);
}
long counted_calls(void) { long n = calls; calls = 0; return n; }
"""

# Each call, and the module days its instants lie in.
SCRIPT = r"""
import ctypes, json
from datetime import datetime, timedelta, timezone
import numpy as np
import ebbon
counted = ctypes.CDLL(None).counted_calls
st = ebbon.Station.lookup("9447130")
a = datetime(2025, 1, 1, tzinfo=timezone.utc)
out = []
for start, end, step in [(a, a.replace(year=2026), 1), (a, a.replace(year=2026), 60),
                         (a + timedelta(hours=13, minutes=37), a + timedelta(days=3), 7)]:
    counted()
    times, _ = ebbon.predict(st, start, end, step_minutes=step)
    calls = counted()
    module_days = np.unique((times + np.timedelta64(9, "h")).astype("datetime64[D]"))
    new_years = int(np.sum(module_days.astype("datetime64[D]") == module_days.astype("datetime64[Y]")))
    out.append(["predict", step, calls, module_days.size + new_years])
counted()
ebbon.extremes(st, a, a.replace(year=2026))
out.append(["extremes", 1, counted(), 366 + 2])
ebbon.sun_events(st, a, a.replace(year=2026))
out.append(["sun_events", 1, counted(), 366 + 2])
print(json.dumps(out))
"""


def test_one_module_call_per_module_day(tmp_path):
    cc = shutil.which("cc") or shutil.which("gcc")
    if not cc:
        pytest.skip("no C compiler for the counting library")
    lib = tmp_path / "libcount.so"
    (tmp_path / "count.c").write_text(COUNTER)
    subprocess.run([cc, "-shared", "-fPIC", "-o", str(lib), str(tmp_path / "count.c"), "-ldl"], check=True)
    real = ebbon._ebbon.__file__
    env = dict(os.environ, LD_PRELOAD=str(lib), EBBON_REAL=real)
    done = subprocess.run([sys.executable, "-c", SCRIPT], env=env, capture_output=True, text=True, check=True)
    for what, step, calls, days in json.loads(done.stdout):
        if what == "predict":
            assert calls == days, f"predict step {step}: {calls} calls for {days} module days"
        else:
            # The days of the span (with the second calls of the two New
            # Year days), and the module days either side that its first
            # and last local days reach into.
            assert days <= calls <= days + 2, f"{what}: {calls} calls for {days} module days"
