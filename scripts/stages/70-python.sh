#!/usr/bin/env bash
# The Python package: pip installs python/ (which runs the project's CMake)
# into a fresh virtual environment of Debian's /usr/bin/python3 that also
# sees Debian's numpy, pandas, xarray and Dask; then its tests, against the
# command-line host of the same build, and the Dask example on 4 stations
# and 2 workers.
set -euo pipefail
py=/usr/bin/python3
b=$EBBON_BUILD_ROOT/python
rm -rf "$b/venv"
"$py" -m venv --system-site-packages --without-pip "$b/venv"
EBBON_CMAKE_BUILD_DIR=$b/cmake "$b/venv/bin/python" -m pip install --quiet --no-build-isolation ./python
cmake --build "$b/cmake" --target ebbon_cli -j "$EBBON_JOBS" >/dev/null
EBBON_CLI=$b/cmake/cli/ebbon "$b/venv/bin/python" -m pytest python/tests
