#!/usr/bin/env bash
# The load table of docs/serve.md: ebbon-serve on the loopback, pinned to
# four processors (taskset -c 0-3), wrk with 1, 16, 64 and 256 connections
# for 20 s each against a day's events and a day at 6-minute steps
# (predictions.lua), then the server's resident memory before and after a
# million more requests.  Needs Debian's wrk (scripts/packages/serve.txt).
# The machine's load average is given beside each row; on a shared
# machine, EBBON_LOAD_SERVER_CPUS and EBBON_LOAD_CLIENT_CPUS choose other
# processors (four each) than 0-3 and 4-7.
#   bash server/load/run.sh [build/linux/cli/ebbon-serve] [server options...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
server=${1:-build/linux/cli/ebbon-serve}
shift || true
port=${EBBON_LOAD_PORT:-18787}
seconds=${EBBON_LOAD_SECONDS:-20}
server_cpus=${EBBON_LOAD_SERVER_CPUS:-0-3}
client_cpus=${EBBON_LOAD_CLIENT_CPUS:-4-7}
log=$(mktemp)
taskset -c "$server_cpus" "$server" --port "$port" "$@" 2>"$log" &
pid=$!
trap 'kill -TERM $pid 2>/dev/null || true; rm -f "$log"' EXIT
loadavg() { cut -d' ' -f1 /proc/loadavg; }
for _ in $(seq 100); do grep -q serving "$log" && break; sleep 0.1; done
url=http://127.0.0.1:$port
rss() { awk '/VmRSS/ {print $2}' "/proc/$pid/status"; }
# Every station of the script converted once, before anything is measured.
wrk -t2 -c8 -d3s -s "$here/predictions.lua" "$url" -- events >/dev/null
echo "| load | connections | requests/s | p50 ms | p99 ms | errors | machine's load |"
echo "|---|---:|---:|---:|---:|---:|---:|"
for kind in events heights; do
  for c in 1 16 64 256; do
    t=$(( c < 4 ? c : 4 ))
    row=$(taskset -c "$client_cpus" wrk -t"$t" -c"$c" -d"${seconds}s" --timeout 5s -s "$here/predictions.lua" "$url" -- "$kind" |
      grep '^ROW')
    read -r _ _ n _ rps _ p50 _ p99 _ s2 _ ce _ re _ we _ to <<<"$row"
    echo "| $kind | $c | $rps | $p50 | $p99 | $(( s2 + ce + re + we + to )) | $(loadavg) |"
  done
done
before=$(rss)
start=$(date +%s)
load_before=$(loadavg)
taskset -c "$client_cpus" wrk -t4 -c64 -d300s --timeout 5s -s "$here/predictions.lua" "$url" -- events >/dev/null &
w=$!
# About a million requests: stop wrk once the access log has that many more lines.
base=$(wc -l <"$log")
while kill -0 "$w" 2>/dev/null && [ $(( $(wc -l <"$log") - base )) -lt 1000000 ]; do sleep 1; done
kill -INT "$w" 2>/dev/null || true
wait "$w" || true
after=$(rss)
echo
echo "resident memory: $before kB before, $after kB after $(( $(wc -l <"$log") - base )) requests ($(( $(date +%s) - start )) s, machine's load $load_before to $(loadavg))"
# The server's own count of the replies it kept and found again.
trap - EXIT
kill -TERM "$pid"
wait "$pid" || true
grep '^ebbon: replies kept' "$log" || true
rm -f "$log"
