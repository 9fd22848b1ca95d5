#!/usr/bin/env bash
# Installs the Debian packages of the named lists in scripts/packages/
# (`bash scripts/deps.sh core cli` takes core.txt and cli.txt; no name takes
# every list) that are missing.  A list holds one package per line, '#'
# starts a comment; a name ending in :i386 needs the i386 architecture.  As
# root it runs apt-get itself; otherwise it prints the one command to run
# and fails.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lists=()
if [ $# -eq 0 ]; then
  for f in "$here"/packages/*.txt; do [ -e "$f" ] && lists+=("$f"); done
else
  for name in "$@"; do
    f=$here/packages/${name%.txt}.txt
    if [ ! -e "$f" ]; then
      echo "deps.sh: no package list $f; the lists are:" \
        "$(cd "$here/packages" && printf '%s\n' *.txt | sed 's/\.txt$//' | xargs)" >&2
      exit 2
    fi
    lists+=("$f")
  done
fi
want=()
for f in "${lists[@]}"; do
  while read -r p _; do
    p=${p%%#*}
    [ -n "$p" ] && want+=("$p")
  done < "$f"
done
missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
need_i386=0
for p in "${missing[@]}"; do case "$p" in *:i386) need_i386=1 ;; esac; done
if [ "$(id -u)" -ne 0 ]; then
  echo "missing Debian packages; run as root:" >&2
  [ $need_i386 -eq 1 ] && printf '  dpkg --add-architecture i386 &&' >&2
  echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
  exit 1
fi
if [ $need_i386 -eq 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
echo "installing: ${missing[*]}"
apt-get update -q
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
