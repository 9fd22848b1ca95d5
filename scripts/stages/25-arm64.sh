#!/usr/bin/env bash
# The 64-bit ARM Linux build: the library and the whole test suite
# cross-built for aarch64 and run under qemu-user through ctest.  Its host
# test compares the outputs with those the x86-64 Linux stage (10) has
# written.  First the module's code is read back: GCC contracts a*b+c into
# one fused multiply-add on aarch64 by default, and none may be there.
set -euo pipefail
# shellcheck source=scripts/lib/env.sh
. "$(dirname "$0")/../lib/env.sh"
need_linux_outputs
. scripts/lib/cross.sh
b=$EBBON_BUILD_ROOT/arm64
cross_build "$b" cmake/aarch64-linux-gnu.cmake

# Every fused multiply-add of the A64 instruction set, scalar and vector.
mapfile -t code < <(find "$b/src/CMakeFiles/ebbon_objects.dir" -name '*.o' | sort)
code+=("$b/src/libebbon.so")
aarch64-linux-gnu-objdump -d --no-show-raw-insn "${code[@]}" >"$b/module.dis"
multiplies=$(grep -cE '[[:space:]]fmul[[:space:]]' "$b/module.dis" || true)
if [ "${#code[@]}" -lt 10 ] || [ "$multiplies" -eq 0 ]; then
  echo "FAIL the module's code was not found in $b (${#code[@]} files, $multiplies fmul)" >&2
  exit 1
fi
if grep -E '[[:space:]](fn?m(add|sub)|fml[as])[[:space:]]' "$b/module.dis" >&2; then
  echo "FAIL fused multiply-adds in the module's aarch64 code (above)" >&2
  exit 1
fi
echo "no fused multiply-add in ${#code[@]} files of the module ($multiplies fmul)"

ctest --test-dir "$b" --output-on-failure -j "$EBBON_JOBS" </dev/null
