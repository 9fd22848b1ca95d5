# sh wine-run.sh WINE PROGRAM [ARGS...]: the test emulator of the Windows
# build.  It runs PROGRAM under WINE, but only in a prefix the caller has set
# up (WINEPREFIX, with the wine server already running; see the README,
# "Testing the DLL under wine").  Without one, wine would make ~/.wine and
# start its server from inside a test, where it can keep ctest waiting.
#
# WINE runs with address-space randomisation off (setarch -R).  Debian's
# wine64 has no preloader to reserve the low addresses before it starts, and
# the kernel places the heap of its loader (linked at 0x7d000000) anywhere
# in the 1 GiB above it: about one start in 7,700 the loader's first 132 KiB
# of heap covers the shared user data page at 0x7ffe0000, and wine exits 1
# before the program runs ("failed to map the shared user data", seen only
# with err+virtual).  Without randomisation the heap starts at 0x7d005000.
# Where randomisation cannot be turned off (a container whose seccomp
# profile refuses the personality), WINE runs as it is.
wine=$1
shift
if [ -z "${WINEPREFIX:-}" ] || [ ! -d "$WINEPREFIX" ]; then
  echo "wine-run.sh: WINEPREFIX is not set to a prepared prefix; set up wine" \
       "first (README: Testing the DLL under wine)" >&2
  exit 1
fi
if setarch -R true 2>/dev/null; then
  exec setarch -R "$wine" "$@"
fi
exec "$wine" "$@"
