#!/usr/bin/env bash
# Installs the open tide database (the npm package @neaps/tide-database, at
# the release pinned in host/include/ebbon_host/tide_database.hpp) with npm
# into a data folder of ours: the folder given as the first argument, else
# $XDG_DATA_HOME/ebbon/tide-database (~/.local/share/ebbon/tide-database).
# The host reads its file, <folder>/node_modules/@neaps/tide-database/dist/
# generated/neaps.tcdb, itself; Node is needed only here.  An install of the
# same release is left as it is.  Prints the file's path.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
header=$here/../host/include/ebbon_host/tide_database.hpp
release=$(sed -n 's/.*tide_database_release = "\([^"]*\)".*/\1/p' "$header")
[ -n "$release" ] || { echo "install-tide-database.sh: no release pinned in $header" >&2; exit 1; }
if [ $# -gt 0 ]; then
  dir=$1
elif [[ "${XDG_DATA_HOME:-}" == /* ]]; then
  # (a relative XDG_DATA_HOME is ignored, as the host ignores it)
  dir=$XDG_DATA_HOME/ebbon/tide-database
else
  dir=${HOME:?neither XDG_DATA_HOME nor HOME is set}/.local/share/ebbon/tide-database
fi
package=$dir/node_modules/@neaps/tide-database
file=$package/dist/generated/neaps.tcdb
installed=$(sed -n 's/^  "version": "\([^"]*\)".*/\1/p' "$package/package.json" 2>/dev/null || true)
if [ "$installed" = "$release" ] && [ -s "$file" ]; then
  echo "$file"
  exit 0
fi
command -v npm >/dev/null || { echo "install-tide-database.sh: npm (Node.js) is needed to install the package" >&2; exit 1; }
mkdir -p "$dir"
# A package.json of the folder's own, so that npm installs here and not in
# a project above it.
[ -f "$dir/package.json" ] || printf '{ "name": "ebbon-tide-database", "private": true }\n' > "$dir/package.json"
# --ignore-scripts: the package needs none of its dependencies' install steps.
npm install --prefix "$dir" --save-exact --no-audit --no-fund --ignore-scripts --loglevel=error \
  "@neaps/tide-database@$release" >&2
[ -s "$file" ] || { echo "install-tide-database.sh: npm installed no $file" >&2; exit 1; }
echo "$file"
