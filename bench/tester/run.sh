#!/usr/bin/env bash
# The tester benchmarks: the reading path's lines a second, a run's rows into a shown grid, four
# pages' memory over a simulated 1,000-hour run (values straight to the charts: the whole path
# would take over an hour; then 20 hours through the whole path), and one page's memory over a
# recorded run of a million rows; and how late a recorded reading's time is after its line was sent,
# with the window's thread idle and busy; and memory while a flood meets a data file that commits
# slowly, for 10 minutes of good lines and 3 of runs without line ends; and how long kandelo-cli
# record takes to its first reading when it goes on with a killed run, against a fresh start.
# Usage: run.sh BUILD
set -uo pipefail
build="${1:?build folder}"
status=0
"$build/bench/tester/reading_path_bench" || status=1
"$build/bench/tester/grid_rows_bench" || status=1
"$build/bench/tester/long_run_memory_bench" 1000 --charts-only || status=1
"$build/bench/tester/long_run_memory_bench" 20 || status=1
"$build/bench/tester/recording_memory_bench" 1000000 || status=1
"$build/bench/tester/stamp_delay_bench" || status=1
"$build/bench/tester/backlog_memory_bench" 10 || status=1
"$build/bench/tester/backlog_memory_bench" 3 --garbage || status=1
"$build/bench/tester/resume_delay_bench" || status=1
exit $status
