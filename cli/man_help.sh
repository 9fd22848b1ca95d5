#!/bin/sh
# The help that help2man makes the manual page ebbon.1 from: the program's
# own --help, then each command's, every one under a heading of its own.
# --version is the program's.  The program is $EBBON_PROGRAM.
set -e
program=${EBBON_PROGRAM:?the command-line host to describe}
case "$1" in
  --version) exec "$program" --version ;;
  --help) ;;
  *) echo "usage: EBBON_PROGRAM=PATH $0 --help|--version" >&2; exit 2 ;;
esac
"$program" --help
for command in day range plot calendar stats station stations serve; do
  # serve is ebbon-serve's help, where the server is built.
  help=$("$program" "$command" --help 2>/dev/null) || { [ "$command" = serve ] && continue; exit 1; }
  # *Title* starts a section of help2man's; an indented "$ " line is shown
  # as a command.
  printf '\n*Command %s*\n' "$command"
  printf '%s\n' "$help" \
    | sed '/^Options:$/d; /^  -h,--help /d; /^Positionals:$/d; s/^Usage: \(.*\)/\n  $ \1\n/'
done
