#!/bin/sh
# Each program or library given carries only run path entries that name a
# fixed folder: absolute, or relative to the file itself ($ORIGIN).  An
# empty entry (a leading, trailing or doubled ':') or a relative one is
# resolved against the working directory, from which the loader would then
# take the libraries the file needs.
#   sh run_path_check.sh READELF FILE...
readelf=$1
shift
set -f  # the entries below are words, never file patterns
status=0
for file in "$@"; do
  dynamic=$("$readelf" -d "$file") || { echo "FAIL: $file: readelf -d failed"; status=1; continue; }
  paths=$(printf '%s\n' "$dynamic" | sed -n 's/.*(\(RPATH\|RUNPATH\)).*\[\(.*\)\]$/\2/p')
  if [ -z "$paths" ]; then
    echo "$file: no run path"
    continue
  fi
  bad=
  for path in $(printf '%s\n' "$paths" | sed 's/^/[/; s/$/]/; s/:/] [/g'); do
    entry=${path#[}
    entry=${entry%]}
    # shellcheck disable=SC2016  # $ORIGIN is the loader's word, not the shell's
    case $entry in
      '') bad="$bad empty entry (the working directory);" ;;
      /* | '$ORIGIN' | '$ORIGIN/'* | '${ORIGIN}' | '${ORIGIN}/'*) ;;
      *) bad="$bad relative entry '$entry';" ;;
    esac
  done
  if [ -n "$bad" ]; then
    echo "FAIL: $file: run path '$(printf '%s' "$paths" | tr '\n' ' ')':$bad"
    status=1
  else
    echo "$file: run path $(printf '%s' "$paths" | tr '\n' ' ')"
  fi
done
exit $status
