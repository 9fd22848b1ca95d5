#!/usr/bin/env bash
# The whole test suite a second time, built with clang under AddressSanitizer
# and UndefinedBehaviorSanitizer (float-cast-overflow included), recovery
# off: any finding fails its test.  The worst-case time test is left out of
# this build; it runs in the optimised build of stage 10.  Then the test of
# calls from 8 threads at once, alone, under ThreadSanitizer.
set -euo pipefail
# shellcheck source=scripts/lib/env.sh
. "$(dirname "$0")/../lib/env.sh"
b=$EBBON_BUILD_ROOT/sanitize
CC=clang CXX=clang++ cmake -S . -B "$b" -DCMAKE_BUILD_TYPE=Release -DEBBON_SANITIZE=ON >/dev/null
cmake --build "$b" -j "$EBBON_JOBS"
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# fontconfig's caches (the calendar's PDF, the plot's PNG) are kept to the end.
export LSAN_OPTIONS=suppressions=$PWD/scripts/sanitize/lsan.supp
# Tests of what the optimised library's machine code contains, which mean
# nothing in an instrumented build: the function sanitizer puts data before
# each function that a disassembler reads as x87 instructions.
code_inspection='^cosine\.no_fma_no_x87_in_library$'
ctest --test-dir "$b" --output-on-failure -j "$EBBON_JOBS" -E "$code_inspection"

# ThreadSanitizer: the module's objects and the thread test only.
t=$EBBON_BUILD_ROOT/tsan
CC=clang CXX=clang++ cmake -S . -B "$t" -DCMAKE_BUILD_TYPE=Release -DEBBON_TSAN=ON -DEBBON_BUILD_BENCH=OFF >/dev/null
cmake --build "$t" -j "$EBBON_JOBS" --target ebbon_threads_test
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 "$t/tests/ebbon_threads_test"
