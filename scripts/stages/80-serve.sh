#!/usr/bin/env bash
# `ebbon serve` as its users meet it: installs what the stage needs
# (scripts/packages/serve.txt: Chromium, its driver, Selenium), builds the
# server in the Linux tree, starts it on a free port of the loopback, runs
# the API tests (server/tests/api_test.py) and the browser test
# (server/tests/browser_test.py: headless Chromium types "Seattle", picks
# 9447130, compares the page with `ebbon day`; screenshots in
# $EBBON_BUILD_ROOT/serve-shots), then stops the server by its process id
# with SIGTERM and requires exit status 0 and an access-log line a request.
set -euo pipefail
# shellcheck source=scripts/lib/env.sh
. "$(dirname "$0")/../lib/env.sh"
bash scripts/deps.sh serve
b=$linux_tree
linux_configure
cmake --build "$b" -j "$EBBON_JOBS" --target ebbon_cli ebbon_serve
work=$EBBON_BUILD_ROOT/serve
rm -rf "$work"
mkdir -p "$work"
"$b/cli/ebbon-serve" --port 0 --threads 8 2>"$work/server.log" &
pid=$!
stop() { kill -TERM "$pid" 2>/dev/null || true; }
trap stop EXIT
url=
for _ in $(seq 100); do
  url=$(grep -o 'http://[^ ]*/' "$work/server.log" | head -n 1 || true)
  [ -n "$url" ] && break
  kill -0 "$pid" 2>/dev/null || { cat "$work/server.log" >&2; echo "the server did not start" >&2; exit 1; }
  sleep 0.1
done
[ -n "$url" ] || { echo "the server said no address in 10 s" >&2; exit 1; }
echo "server $pid at $url"
/usr/bin/python3 server/tests/api_test.py --url "$url" --ebbon "$b/cli/ebbon"
/usr/bin/python3 server/tests/browser_test.py --url "$url" --ebbon "$b/cli/ebbon" \
  --shots "$EBBON_BUILD_ROOT/serve-shots"
trap - EXIT
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
requests=$(grep -c '" [0-9][0-9][0-9] ' "$work/server.log" || true)
echo "server stopped with status $status after $requests logged requests"
[ "$status" -eq 0 ] || { tail -n 20 "$work/server.log" >&2; exit 1; }
[ "$requests" -gt 50 ] || { echo "too few access-log lines" >&2; exit 1; }
grep -q '^ebbon: stopped' "$work/server.log" || { echo "no 'stopped' line" >&2; exit 1; }
