#!/bin/sh
# The host library and its front ends reach the module only through its
# public header (include/ebbon.h) and its interface src/ebbon_core.h: no
# source under host/, cli/ or python/ includes another header of src/.
#   sh module_headers_check.sh TOP
top=$1
found=$(cd "$top" && find host cli python -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' -o -name '*.c' -o -name '*.in' \) |
  sort | while read -r file; do
    sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file" | while read -r header; do
      if [ "$header" != ebbon_core.h ] && [ -e "src/$header" ]; then
        echo "$file includes src/$header"
      fi
    done
  done)
if [ -n "$found" ]; then
  echo "FAIL: the module's own headers, outside include/ebbon.h and src/ebbon_core.h:"
  echo "$found"
  exit 1
fi
echo "host/, cli/, python/: the module through ebbon.h and ebbon_core.h only"
