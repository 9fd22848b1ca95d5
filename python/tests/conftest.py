import atexit
import json
import os
import pathlib
import shutil
import subprocess
import tempfile

import pytest

# The harmonics indexes the tests' lookups write go to a directory of their
# own, removed at the end, not to the user's cache directory.
_CACHE = tempfile.mkdtemp(prefix="ebbon-test-cache-")
os.environ["XDG_CACHE_HOME"] = _CACHE
atexit.register(shutil.rmtree, _CACHE, ignore_errors=True)

import ebbon  # noqa: E402

TOP = pathlib.Path(__file__).resolve().parents[2]


@pytest.fixture(scope="session")
def cli():
    """Runs the command-line host (EBBON_CLI, else the Linux build's) and
    reads its JSON."""
    path = os.environ.get("EBBON_CLI") or str(TOP / "build" / "linux" / "cli" / "ebbon")
    if not os.access(path, os.X_OK):
        if "EBBON_CLI" in os.environ:
            pytest.fail(f"EBBON_CLI={path} is not a program")
        pytest.skip(f"no command-line host at {path}: build it, or name it with EBBON_CLI")

    def run(*args):
        done = subprocess.run([path, *args], capture_output=True, text=True, check=True)
        return json.loads(done.stdout)

    return run


@pytest.fixture(scope="session")
def seattle():
    return ebbon.Station.lookup("9447130")
