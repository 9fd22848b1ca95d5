#!/usr/bin/env bash
# The Python package: pip installs python/ into a fresh virtual environment
# of Debian's /usr/bin/python3 that also sees Debian's numpy, pandas, xarray
# and Dask, building the extension in the Linux stage's tree (setup.py runs
# the project's CMake there, which then adds only the extension to what the
# Linux stage built); then its tests, against the command-line host of the
# same tree (the docstrings' examples among them), and the Dask example on 4
# stations and 2 workers; mypy --strict over the installed package and the
# Python examples, and a run of the month's example; the API page (Sphinx, warnings as errors) into
# $EBBON_BUILD_ROOT/python/api.
set -euo pipefail
# shellcheck source=scripts/lib/env.sh
. "$(dirname "$0")/../lib/env.sh"
py=/usr/bin/python3
b=$EBBON_BUILD_ROOT/python
rm -rf "$b/venv"
mkdir -p "$b"
"$py" -m venv --system-site-packages --without-pip "$b/venv"
linux_configure
bash scripts/install-tide-database.sh >/dev/null ||
  echo "note: the tide database is not installed; the Python tests that need it skip" >&2
EBBON_CMAKE_BUILD_DIR=$linux_tree "$b/venv/bin/python" -m pip install --quiet --no-build-isolation ./python
cmake --build "$linux_tree" --target ebbon_cli -j "$EBBON_JOBS" >/dev/null
EBBON_CLI=$linux_tree/cli/ebbon "$b/venv/bin/python" -m pytest python/tests
# Type checks and the API page of the installed package.  mypy's cache is
# kept in the build root (a cold run takes about 20 s, a warm one 1 s).
(cd "$b" && MYPY_CACHE_DIR="$b/mypy-cache" mypy --python-executable "$b/venv/bin/python" \
  --config-file "$OLDPWD/python/pyproject.toml" --strict -p ebbon)
MYPY_CACHE_DIR="$b/mypy-cache" mypy --python-executable "$b/venv/bin/python" --config-file python/pyproject.toml \
  --strict examples/tides_month.py examples/dask_batch.py
"$b/venv/bin/python" examples/tides_month.py --output "$b/tides-month.nc" >/dev/null
rm -rf "$b/api"
"$b/venv/bin/python" -m sphinx -W --keep-going -q -b html -d "$b/api-doctrees" docs/python "$b/api"
echo "the API page: $b/api/index.html"
