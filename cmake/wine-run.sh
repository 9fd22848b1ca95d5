# sh wine-run.sh WINE PROGRAM [ARGS...]: the test emulator of the Windows
# build.  It runs PROGRAM under WINE, but only in a prefix the caller has set
# up (WINEPREFIX, with the wine server already running; see the README,
# "Testing the DLL under wine").  Without one, wine would make ~/.wine and
# start its server from inside a test, where it can keep ctest waiting.
wine=$1
shift
if [ -z "${WINEPREFIX:-}" ] || [ ! -d "$WINEPREFIX" ]; then
  echo "wine-run.sh: WINEPREFIX is not set to a prepared prefix; set up wine" \
       "first (README: Testing the DLL under wine)" >&2
  exit 1
fi
exec "$wine" "$@"
