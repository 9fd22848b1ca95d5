#!/usr/bin/env bash
# Speed of the command-line host's output path: `ebbon range --step 1` for
# one station-year at Seattle (9447130), CSV and JSON, output to /dev/null,
# timed as whole processes by hyperfine against the same program built from
# an older commit (default a48fd76, the output path before the rework) in
# one run.  First checks that both write the same bytes; then the peak
# memory of a hundred years.  A measurement, run by hand, not in CI:
#   bash scripts/bench-cli.sh [OLD_COMMIT]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
old_commit=${1:-a48fd76}
root=${EBBON_BUILD_ROOT:-$top/build}
command -v hyperfine >/dev/null || { echo "bench-cli: needs hyperfine (apt-get install -y hyperfine)" >&2; exit 1; }
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))

cmake -S . -B "$root/linux" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/linux" -j "$jobs" --target ebbon_cli >/dev/null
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
