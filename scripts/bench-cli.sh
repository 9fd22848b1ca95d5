#!/usr/bin/env bash
# Speed of the command-line host, timed as whole processes by hyperfine.  A
# measurement, run by hand, not in CI.
#
#   bash scripts/bench-cli.sh startup
# The start-up of a process that predicts one station-day (`ebbon day
# --station 9447130 --date 2025-01-15`), beside a trivial process (`ebbon
# --version`) in the same run, so that each figure is also a ratio: with
# the harmonics file's index in the cache directory (warm); with the index
# and the harmonics file put out of the page cache before each run
# (posix_fadvise DONTNEED on those two files only); with no index yet (the
# process reads the whole file and writes the index: the first run after
# the file changed); and with EBBON_CACHE=off.  The cache directory is a
# temporary one (XDG_CACHE_HOME), never the user's.
#
#   bash scripts/bench-cli.sh [OLD_COMMIT]
# The output path: `ebbon range --step 1` for
# one station-year at Seattle (9447130), CSV and JSON, output to /dev/null,
# timed as whole processes by hyperfine against the same program built from
# an older commit (default a48fd76, the output path before the rework) in
# one run.  First checks that both write the same bytes; then the peak
# memory of a hundred years.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
old_commit=${1:-a48fd76}
root=${EBBON_BUILD_ROOT:-$top/build}
command -v hyperfine >/dev/null || { echo "bench-cli: needs hyperfine (apt-get install -y hyperfine)" >&2; exit 1; }
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))

cmake -S . -B "$root/linux" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/linux" -j "$jobs" --target ebbon_cli >/dev/null

if [ "$old_commit" = startup ]; then
  program=$root/linux/cli/ebbon
  work=$(mktemp -d "${TMPDIR:-/tmp}/ebbon-bench-startup.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  export XDG_CACHE_HOME=$work/cache
  unset EBBON_CACHE
  day=(day --station 9447130 --date 2025-01-15)
  "$program" "${day[@]}" >/dev/null
  sleep 1.1 # an index is written for a file changed more than a second ago
  "$program" "${day[@]}" >/dev/null
  cmp <("$program" "${day[@]}") <(EBBON_CACHE=off "$program" "${day[@]}")
  echo "the same day with the index and without; indexes: $(ls "$XDG_CACHE_HOME/ebbon")"
  cat >"$work/evict.py" <<PY
import glob, os
for p in glob.glob("$XDG_CACHE_HOME/ebbon/*.index") + ["${EBBON_HARMONICS:-}"] + glob.glob("/usr/share/xtide/harmonics-*.tcd"):
    if p:
        fd = os.open(p, os.O_RDONLY)
        os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
        os.close(fd)
PY
  trivial=(-n "trivial: ebbon --version" "$program --version")
  hyperfine -N --warmup 10 --runs 200 --output=null "${trivial[@]}" \
    -n "station-day, index in the cache (warm)" "$program ${day[*]}" \
    -n "station-day, EBBON_CACHE=off (the whole file read)" "env EBBON_CACHE=off $program ${day[*]}" \
    --export-json "$work/warm.json" | grep -E "Benchmark|Time"
  hyperfine -N --warmup 3 --runs 50 --output=null --prepare "python3 $work/evict.py" "${trivial[@]}" \
    -n "station-day, index and harmonics file out of the page cache" "$program ${day[*]}" \
    --export-json "$work/evicted.json" | grep -E "Benchmark|Time"
  hyperfine -N --warmup 3 --runs 50 --output=null --prepare "rm -rf $XDG_CACHE_HOME/ebbon" "${trivial[@]}" \
    -n "station-day, no index yet (the whole file read, the index written)" "$program ${day[*]}" \
    --export-json "$work/cold.json" | grep -E "Benchmark|Time"
  python3 - "$work/warm.json" "$work/evicted.json" "$work/cold.json" <<'PY'
import json, sys
for f in sys.argv[1:]:
    r = json.load(open(f))["results"]
    base = r[0]["median"]
    for b in r:
        print(f"{b['command']:<70} median {b['median']*1e3:6.2f} ms, mean {b['mean']*1e3:6.2f} ± {b['stddev']*1e3:5.2f} ms,"
              f" {b['median']/base:5.2f} x the trivial process")
PY
  exit 0
fi
rm -rf "$root/old/src"
mkdir -p "$root/old/src"
git archive "$old_commit" | tar -x -C "$root/old/src"
cmake -S "$root/old/src" -B "$root/old/build" -DCMAKE_BUILD_TYPE=Release -DEBBON_BUILD_TESTS=OFF \
  -DEBBON_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/old/build" -j "$jobs" --target ebbon_cli >/dev/null
new=$root/linux/cli/ebbon
old=$root/old/build/cli/ebbon

year=(range --station 9447130 --from 2024-01-01 --to 2024-12-31 --step 1)
out=$(mktemp -d "${TMPDIR:-/tmp}/ebbon-bench-cli.XXXXXX")
trap 'rm -rf "$out"' EXIT
for format in csv json; do
  for station in 9447130 TEC3789; do
    "$old" range --station $station --from 2024-01-01 --to 2024-12-31 --step 1 --format $format >"$out/old" 2>/dev/null
    "$new" range --station $station --from 2024-01-01 --to 2024-12-31 --step 1 --format $format >"$out/new" 2>/dev/null
    cmp "$out/old" "$out/new"
  done
done
"$old" day --station 9447130 --date 2024-03-10 --step 1 >"$out/old"
"$new" day --station 9447130 --date 2024-03-10 --step 1 >"$out/new"
cmp "$out/old" "$out/new"
echo "same bytes from both programs: CSV and JSON years at 9447130 and TEC3789, a text day"

hyperfine -N --warmup 5 --runs 40 --output=null \
  -n "old csv" "$old ${year[*]} --format csv" -n "new csv" "$new ${year[*]} --format csv" \
  -n "old json" "$old ${year[*]} --format json" -n "new json" "$new ${year[*]} --format json" \
  --export-json "$out/times.json" | grep -E "Benchmark|Time"
python3 - "$out/times.json" <<'PY'
import json, math, sys
r = {b["command"]: b for b in json.load(open(sys.argv[1]))["results"]}
for f in ("csv", "json"):
    o, n = r["old " + f], r["new " + f]
    ratio = o["mean"] / n["mean"]
    sd = ratio * math.hypot(o["stddev"] / o["mean"], n["stddev"] / n["mean"])
    print(f"{f}: old {o['mean']*1e3:.1f} ± {o['stddev']*1e3:.1f} ms, new {n['mean']*1e3:.1f} ± {n['stddev']*1e3:.1f} ms, "
          f"{ratio:.2f} ± {sd:.2f} times faster")
PY
for format in csv json; do
  /usr/bin/time -f "%M" -o "$out/rss" "$new" range --station 9447130 --from 1950-01-01 --to 2049-12-31 --step 1 \
    --format $format >/dev/null
  echo "new $format, 100 years: max RSS $(cat "$out/rss") KB"
done
