"""A signal that arrives during a long call (Ctrl-C) is handled between
the module days the call works through, not when the call ends: the call
raises the handler's KeyboardInterrupt."""
import json
import subprocess
import sys

import pytest

# Run in a process of its own, so that a stray KeyboardInterrupt cannot end
# the test session.  It times one year of the call, then sends itself
# SIGINT 0.2 s into the same call over 198 years.
SCRIPT = """
import json, os, signal, sys, threading, time
from datetime import date
import ebbon

st = ebbon.Station.lookup("9447130")
call = {"predict": lambda a, b: ebbon.predict(st, a, b, step_minutes=60),
        "extremes": lambda a, b: ebbon.extremes(st, a, b),
        "sun_events": lambda a, b: ebbon.sun_events(st, a, b)}[sys.argv[1]]
t = time.monotonic()
call(date(2024, 1, 1), date(2025, 1, 1))
year = time.monotonic() - t
sent = []

def interrupt():
    sent.append(time.monotonic())
    os.kill(os.getpid(), signal.SIGINT)

try:
    threading.Timer(0.2, interrupt).start()
    call(date(1901, 1, 2), date(2099, 12, 31))
    raised = False
except KeyboardInterrupt:
    raised = True
print(json.dumps({"raised": raised, "late": time.monotonic() - sent[0], "whole": 198 * year}))
"""


@pytest.mark.parametrize("call", ["predict", "extremes", "sun_events"])
def test_ctrl_c_ends_a_long_call(call):
    done = subprocess.run([sys.executable, "-c", SCRIPT, call], capture_output=True, text=True, timeout=600)
    assert done.returncode == 0, done.stderr
    got = json.loads(done.stdout)
    assert got["raised"], got
    # Handled within some milliseconds; the whole call takes seconds.  A
    # quarter of it leaves room for a loaded machine.
    assert got["late"] < got["whole"] / 4, got
