#!/usr/bin/env bash
# Every option the programs take, as their own usage texts list them, is explained where a user
# looks for it: the simulator's in the README and the user guide, kandelo-cli's in the user guide.
# Usage: documented_options_test.sh SOURCE_DIR LAMPSIM [KANDELO_CLI]
set -euo pipefail
source_dir="$1"
lampsim="$2"
cli="${3:-}"
readme="$source_dir/README.md"
guide="$source_dir/docs/user-guide.md"
missing=0
lack() { echo "FAIL: $1 does not explain $2" >&2; missing=1; }
options() { grep -o -- '--[a-z][a-z-]*' | sort -u; }

# An unknown option makes the simulator print its options.
simulator=$("$lampsim" --no-such-option 2>&1 | grep '^  --' | options || true)
[[ -n "$simulator" ]] || { echo "FAIL: lampsim printed no options" >&2; exit 1; }
for option in $simulator; do
  # The README lists them as an indented block, the guide as a table: a line each, with its meaning.
  grep -Eq -- "^ +$option( [A-Z]+)? +[^ ]" "$readme" || lack README.md "lampsim $option"
  grep -Eq -- "^\| \`$option( [A-Z]+)?\` \| [^ ]" "$guide" || lack docs/user-guide.md "lampsim $option"
done

if [[ -n "$cli" ]]; then
  usages=$("$cli" 2>&1 | grep '^usage: kandelo-cli ' || true)
  [[ -n "$usages" ]] || { echo "FAIL: kandelo-cli printed no usage" >&2; exit 1; }
  while read -r _ _ command rest; do
    # The guide's section on the command, up to the next heading.
    section=$(awk -v heading="### kandelo-cli $command" '$0 == heading { on = 1; next } /^#/ { on = 0 } on' "$guide")
    [[ -n "$section" ]] || { lack docs/user-guide.md "kandelo-cli $command"; continue; }
    for option in $(options <<< "$rest"); do
      grep -q -- "$option" <<< "$section" || lack docs/user-guide.md "kandelo-cli $command $option"
    done
  done <<< "$usages"
fi
exit $missing
