#!/bin/sh
# The program holds the module exactly once, linked in: one definition of
# the export `ebbon`, the module's routines (namespace eb) among its own
# symbols, each once (but those of anonymous namespaces, of which each
# instruction-set form compiles its own), and no libebbon.so among the
# libraries it needs.
#   sh module_copy_check.sh NM READELF PROGRAM
nm=$1 readelf=$2 program=$3
symbols=$("$nm" --defined-only "$program") || exit 1
fail() {
  echo "FAIL: $program: $*"
  exit 1
}
exports=$(printf '%s\n' "$symbols" | awk '$3 == "ebbon"' | wc -l)
[ "$exports" -eq 1 ] || fail "$exports definitions of ebbon, want 1"
module=$(printf '%s\n' "$symbols" | awk '$3 ~ /^_ZN2eb/ {print $3}' | sort)
count=$(printf '%s\n' "$module" | grep -c . || true)
[ "$count" -ge 20 ] || fail "$count routines of the module (namespace eb), want the whole module"
twice=$(printf '%s\n' "$module" | grep -v '_GLOBAL__N_' | uniq -d)
[ -z "$twice" ] || fail "defined more than once: $twice"
needed=$("$readelf" -d "$program" | grep '(NEEDED)' | grep libebbon)
[ -z "$needed" ] || fail "needs the shared library: $needed"
echo "$program: ebbon defined once, $count routines of the module, no libebbon.so needed"
