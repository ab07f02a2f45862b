#!/usr/bin/env bash
# Export benchmark: 1,000,000 readings to .xlsx and .xls against their anchors; then the long
# commands (export, Save As, template reports) on a data file of READINGS readings (default
# 1,000,000; 35000000 for the largest files in use), with the time from Cancel to a free window;
# then CSV against .xlsx on CSV_READINGS readings (default 10,000,000).
set -euo pipefail
build="${1:?build folder}"
readings="${2:-1000000}"
cmake --build "$build" --target export_bench long_command_bench csv_export_bench -j 2 >/dev/null
"$build/bench/export/export_bench"
"$build/bench/export/long_command_bench" "$readings"
"$build/bench/export/csv_export_bench" "${CSV_READINGS:-10000000}"
