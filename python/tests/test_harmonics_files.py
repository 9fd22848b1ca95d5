"""A cut or crafted harmonics file raises LookupError with the host
library's message naming what is wrong; it never ends the Python process."""
import os
import pathlib
import re
import struct
import subprocess
import sys
import zlib

import pytest

INSTALLED = pathlib.Path("/usr/share/xtide/harmonics-dwf-20191229-free.tcd")
HEADER_SIZE = 4096  # the installed file's [HEADER SIZE]


def with_value(data, key, value):
    """The file with the header's [key] set to value and its CRC-32 made again."""
    header = re.sub(rb"\[" + re.escape(key.encode()) + rb"\] = [^\n]*", f"[{key}] = {value}".encode(),
                    data[:HEADER_SIZE])
    header = header[:HEADER_SIZE].ljust(HEADER_SIZE, b"\0")
    return header + struct.pack(">I", zlib.crc32(header)) + data[HEADER_SIZE + 4:]


def cases():
    data = INSTALLED.read_bytes()
    eof = f"[END OF FILE] = {len(data)} is not the file's length"
    yield "cut at 100", data[:100], "[END OF ASCII HEADER DATA]"
    for cut in (4097, 5000, 1000000, len(data) - 1):
        yield f"cut at {cut}", data[:cut], eof
    for key, value, says in [("NUMBER OF YEARS", "1000000", "[NUMBER OF YEARS] = 1000000 is beyond"),
                             ("NUMBER OF RECORDS", "4294967295", "[NUMBER OF RECORDS] = 4294967295 is beyond"),
                             ("NUMBER OF RECORDS", "-1", "[NUMBER OF RECORDS] = -1 is beyond"),
                             ("CONSTITUENTS", "300", "[CONSTITUENTS] = 300 is beyond"),
                             ("LEVEL UNIT TYPES", "1000000", "[LEVEL UNIT TYPES] = 1000000 is beyond")]:
        yield f"[{key}] = {value}", with_value(data, key, value), says


SCRIPT = """
import ebbon
for call in (lambda: ebbon.Station.lookup("9447130"), lambda: ebbon.stations("Seattle")):
    try:
        call()
        print("no exception")
    except LookupError as e:
        print("LookupError:", e)
"""


@pytest.mark.skipif(not INSTALLED.exists(), reason="install xtide-data")
def test_cut_and_crafted_files_raise_lookup_error(tmp_path):
    for label, data, says in cases():
        path = tmp_path / "bad.tcd"
        path.write_bytes(data)
        done = subprocess.run([sys.executable, "-c", SCRIPT], capture_output=True, text=True,
                              env={**os.environ, "EBBON_HARMONICS": str(path)})
        assert done.returncode == 0, f"{label}: the process ended with {done.returncode}: {done.stderr}"
        lines = done.stdout.splitlines()
        assert len(lines) == 2, f"{label}: {done.stdout}"
        for line in lines:
            assert line.startswith("LookupError: ") and says in line, f"{label}: got {line!r}, want {says!r}"


YEARS_SCRIPT = """
import warnings
from datetime import datetime, timezone
import ebbon
st = ebbon.Station.lookup("9447130")
for year in (1990, 2025):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        a = datetime(year, 3, 1, tzinfo=timezone.utc)
        ebbon.predict(st, a, a.replace(day=2))
        ebbon.extremes(st, a, a.replace(day=2))
    print(year, [(w.category.__name__, str(w.message)) for w in caught])
"""


@pytest.mark.skipif(not INSTALLED.exists(), reason="install xtide-data")
def test_days_outside_the_files_years_warn(tmp_path):
    # The installed file's tables said to start in 2000: 1990 lies outside.
    path = tmp_path / "later.tcd"
    path.write_bytes(with_value(INSTALLED.read_bytes(), "START YEAR", "2000"))
    done = subprocess.run([sys.executable, "-c", YEARS_SCRIPT], capture_output=True, text=True, check=True,
                          env={**os.environ, "EBBON_HARMONICS": str(path)})
    message = ("Seattle, Puget Sound, Washington: the harmonics file's yearly tables cover 2000 to 2400; the "
               "days outside them are predicted by the module's method")
    assert done.stdout.splitlines() == [f"1990 {[('UserWarning', message)] * 2}", "2025 []"], done.stdout
