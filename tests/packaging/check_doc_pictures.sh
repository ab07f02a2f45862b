#!/usr/bin/env bash
# Checks that every picture the installed guides show is installed where their links point.
# Usage: check_doc_pictures.sh DOC_DIR   (the installed share/doc/kandelo)
set -euo pipefail
doc="$1"
missing=0
shown=0
for page in "$doc"/*.md; do
  # Markdown pictures, ![text](target); addresses with a scheme are not installed files.
  while IFS= read -r target; do
    [[ "$target" == *://* ]] && continue
    shown=$((shown + 1))
    if [[ ! -s "$doc/$target" ]]; then
      echo "FAIL: $(basename "$page") shows $target, which is not installed" >&2
      missing=1
    fi
  done < <(grep -o '!\[[^]]*\]([^)]*)' "$page" | sed 's/.*](\([^)]*\))/\1/')
done
[[ $shown -gt 0 ]] || { echo "FAIL: no picture found in $doc/*.md" >&2; exit 1; }
exit $missing
