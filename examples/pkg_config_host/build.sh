#!/bin/sh
# Builds the polar-day host with the flags that pkg-config gives for ebbon,
# then runs it.  Set PKG_CONFIG_PATH to <prefix>/lib/pkgconfig when ebbon is
# installed outside the standard places; the rpath lets the program find the
# library there too.
#
#   sh examples/pkg_config_host/build.sh [output folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-.}
cc=${CC:-cc}
mkdir -p "$out"
# shellcheck disable=SC2046  # pkg-config's output is meant to be split
"$cc" -std=c89 -pedantic -Wall -Wextra -Werror -O2 \
  -o "$out/polar_day" "$here/polar_day.c" \
  $(pkg-config --cflags ebbon) \
  $(pkg-config --libs ebbon) -Wl,-rpath,"$(pkg-config --variable=libdir ebbon)"
"$out/polar_day"
