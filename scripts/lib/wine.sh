# shellcheck shell=bash
# `start_wine ARCH LOGDIR`, for the Windows stages: a private wine prefix
# of ARCH (win32 or win64), made afresh in a temporary folder and removed
# when the stage exits, on failure too.  Missing DLLs (err+module) and a
# process whose address space wine could not lay out (err+virtual, as when
# the randomly placed heap covers the shared user data page) are reported
# instead of showing only as an exit code; the .NET and HTML engines are
# never installed.  The wine server is started here, persistent, with stdin
# from /dev/null and its output in LOGDIR: one that a test program started
# would hold ctest's pipes open after the tests.
stop_wine() {
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
start_wine() {
  local start
  export WINEPREFIX WINEARCH=$1 WINEDEBUG=-all,err+module,err+virtual WINEDLLOVERRIDES="mscoree,mshtml="
  WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/ebbon-wine.XXXXXX")
  trap stop_wine EXIT
  trap 'exit 1' INT TERM
  start=$(date +%s%N)
  wineserver -p </dev/null >"$2/wineserver.log" 2>&1
  wineboot -i </dev/null >"$2/wineboot.log" 2>&1 || { cat "$2/wineboot.log" >&2; exit 1; }
  echo "wine set-up ($1): $(( ($(date +%s%N) - start) / 1000000 )) ms"
}
