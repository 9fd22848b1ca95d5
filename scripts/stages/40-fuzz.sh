#!/usr/bin/env bash
# Fuzzes the export for a fixed slice of time over a copy of the seed
# corpus, with ASan and UBSan, recovery off; then, in a module that has its
# own cosine kernel, that kernel's harness for half the time; then the
# command-line host's station-file parser (host/tests/station_fuzz.cpp) for
# half the time, from its own seeds; then its harmonics-file reading
# (host/tests/harmonics_fuzz.cpp) for half the time, from seeds the harness
# writes (the test fixture's file, cuts of it and of Debian's file, crafted
# headers); then the open tide database's reading
# (host/tests/tide_database_fuzz.cpp) and the harmonics index read from the
# cache directory (host/tests/harmonics_cache_fuzz.cpp), each for half the
# time, from their fixtures; then the server's query parsing
# (server/tests/query_fuzz.cpp) for half the time, from its seeds.  The
# slice is 60 s for the export (so 240 s of fuzzing in all); EBBON_FUZZ_SECONDS=N gives the export N seconds
# instead, longer for a deeper run (EBBON_FUZZ_SECONDS=3600), shorter for a
# quick local one; under CI (CI=true) it lengthens the slice but never
# shortens it.  Any crash, sanitizer report, failed check or hang (an input
# running past 10 s) fails the stage and leaves the input in
# $EBBON_BUILD_ROOT/fuzz/<harness>/artifacts; turn it into a regression test
# of the normal suite.  Last, the line coverage of src/ by the final
# corpora.
set -euo pipefail
# shellcheck source=scripts/lib/env.sh
. "$(dirname "$0")/../lib/env.sh"
top=$(pwd)
b=$EBBON_BUILD_ROOT/fuzz
slice=60
seconds=${EBBON_FUZZ_SECONDS:-$slice}
case "$seconds" in
  '' | *[!0-9]*) echo "EBBON_FUZZ_SECONDS must be a whole number of seconds, not '$seconds'" >&2; exit 2 ;;
esac
if [ "${CI:-}" = true ] && [ "$seconds" -lt "$slice" ]; then
  seconds=$slice
fi
CC=clang CXX=clang++ cmake -S . -B "$b" -DCMAKE_BUILD_TYPE=Release -DEBBON_FUZZ=ON >/dev/null
cmake --build "$b" -j "$EBBON_JOBS" --target ebbon_fuzz >/dev/null
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# fuzz NAME SECONDS MAX_LEN [SEED_DIR [PROGRAM DICT]]: runs tests/fuzz/NAME
# (or PROGRAM) in $b/NAME.
fuzz() {
  local name=$1 time=$2 max_len=$3 seeds=${4:-}
  local program=${5:-$b/tests/fuzz/$name} dict=${6:-$top/tests/fuzz/ebbon.dict}
  local run=$b/$name
  rm -rf "$run"
  mkdir -p "$run/corpus" "$run/artifacts"
  echo "fuzzing $name for $time s with $EBBON_JOBS workers"
  local status=0
  "$program" -fork="$EBBON_JOBS" -ignore_crashes=0 -ignore_timeouts=0 \
    -ignore_ooms=0 -max_total_time="$time" -max_len="$max_len" -len_control=0 -timeout=10 \
    -dict="$dict" -artifact_prefix="$run/artifacts/" \
    "$run/corpus" $seeds >"$run/log" 2>&1 || status=$?
  grep -E '^#[0-9]+: |^INFO: (fuzzed|exiting)|^Done|ERROR|SUMMARY|fuzz:' "$run/log" | tail -n 12 || true
  if [ "$status" -ne 0 ] || [ -n "$(ls -A "$run/artifacts")" ]; then
    echo "fuzzing $name found a fault (status $status); log: $run/log" >&2
    tail -n 60 "$run/log" >&2
    for f in "$run/artifacts"/*; do
      [ -e "$f" ] && { echo "== $f" >&2; od -A d -t x4 "$f" >&2; }
    done
    exit 1
  fi
}

harnesses=ebbon_fuzz
fuzz ebbon_fuzz "$seconds" 520 "$top/tests/fuzz/corpus"
if cmake --build "$b" --target help | grep ebbon_cosine_fuzz >/dev/null; then
  harnesses="$harnesses ebbon_cosine_fuzz"
  cmake --build "$b" -j "$EBBON_JOBS" --target ebbon_cosine_fuzz >/dev/null
  fuzz ebbon_cosine_fuzz $(( (seconds + 1) / 2 )) 512
fi
cmake --build "$b" -j "$EBBON_JOBS" --target ebbon_station_fuzz >/dev/null
fuzz ebbon_station_fuzz $(( (seconds + 1) / 2 )) 4096 "$top/host/tests/fuzz/station_corpus" \
  "$b/host/ebbon_station_fuzz" "$top/host/tests/fuzz/station.dict"
cmake --build "$b" -j "$EBBON_JOBS" --target ebbon_harmonics_fuzz >/dev/null
rm -rf "$b/harmonics_seeds"
EBBON_HARMONICS_SEEDS=$b/harmonics_seeds "$b/host/ebbon_harmonics_fuzz"
fuzz ebbon_harmonics_fuzz $(( (seconds + 1) / 2 )) 80000 "$b/harmonics_seeds" \
  "$b/host/ebbon_harmonics_fuzz" "$top/host/tests/fuzz/harmonics.dict"
cmake --build "$b" -j "$EBBON_JOBS" --target ebbon_tide_database_fuzz >/dev/null
rm -rf "$b/tide_database_seeds"
EBBON_TIDE_DATABASE_SEEDS=$b/tide_database_seeds "$b/host/ebbon_tide_database_fuzz"
fuzz ebbon_tide_database_fuzz $(( (seconds + 1) / 2 )) 4096 "$b/tide_database_seeds" \
  "$b/host/ebbon_tide_database_fuzz" "$top/host/tests/fuzz/tide_database.dict"
cmake --build "$b" -j "$EBBON_JOBS" --target ebbon_harmonics_index_fuzz >/dev/null
rm -rf "$b/harmonics_index_seeds"
EBBON_HARMONICS_INDEX_SEEDS=$b/harmonics_index_seeds "$b/host/ebbon_harmonics_index_fuzz"
fuzz ebbon_harmonics_index_fuzz $(( (seconds + 1) / 2 )) 4096 "$b/harmonics_index_seeds" \
  "$b/host/ebbon_harmonics_index_fuzz" "$top/host/tests/fuzz/harmonics.dict"
cmake --build "$b" -j "$EBBON_JOBS" --target ebbon_query_fuzz >/dev/null
fuzz ebbon_query_fuzz $(( (seconds + 1) / 2 )) 2048 "$top/server/tests/fuzz_corpus" \
  "$b/server/ebbon_query_fuzz" "$top/server/tests/query.dict"

# Coverage of the module by the final corpora: the same harnesses with
# source coverage instead of the sanitizers, each run once over every input.
c=$EBBON_BUILD_ROOT/fuzz-coverage
CC=clang CXX=clang++ cmake -S . -B "$c" -DCMAKE_BUILD_TYPE=Release -DEBBON_FUZZ=ON \
  -DEBBON_FUZZ_COVERAGE=ON >/dev/null
rm -f "$c"/*.profraw
objects=("$c/tests/fuzz/ebbon_fuzz")
for name in $harnesses; do
  cmake --build "$c" -j "$EBBON_JOBS" --target "$name" >/dev/null
  seeds=
  [ "$name" = ebbon_fuzz ] && seeds=$top/tests/fuzz/corpus
  LLVM_PROFILE_FILE="$c/$name.profraw" "$c/tests/fuzz/$name" -runs=0 "$b/$name/corpus" \
    $seeds >"$c/$name.replay.log" 2>&1
  echo "$name: $(grep -E 'INITED' "$c/$name.replay.log" | tail -n 1)"
  [ "$name" = ebbon_fuzz ] || objects+=(-object "$c/tests/fuzz/$name")
done
llvm-profdata merge -o "$c/fuzz.profdata" "$c"/*.profraw
llvm-cov report "${objects[@]}" -instr-profile="$c/fuzz.profdata" "$top/src"
