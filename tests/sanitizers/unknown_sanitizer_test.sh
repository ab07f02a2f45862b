#!/usr/bin/env bash
# A KANDELO_SANITIZE value the build does not know stops the configuration with a message naming
# the values it knows, instead of building without the sanitizer asked for or with a half-known
# one. Usage: unknown_sanitizer_test.sh SOURCE_DIR
set -uo pipefail
source_dir="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

status=0
for value in memory address thread,address; do
  output="$(cmake -S "$source_dir" -B "$scratch/$value" -G Ninja -DKANDELO_SANITIZE="$value" 2>&1)"
  if [[ $? -eq 0 ]]; then
    echo "KANDELO_SANITIZE=$value configured"
    status=1
  elif ! grep -q "KANDELO_SANITIZE=$value is not a sanitizer set this build knows" <<< "$output" ||
    ! grep -q "address,undefined" <<< "$output"; then
    echo "KANDELO_SANITIZE=$value failed without saying why:"
    echo "$output"
    status=1
  fi
done
exit $status
