#!/usr/bin/env bash
# Export benchmark: 1,000,000 readings to .xlsx and .xls against their anchors.
set -euo pipefail
build="${1:?build folder}"
cmake --build "$build" --target export_bench -j 2 >/dev/null
"$build/bench/export/export_bench"
