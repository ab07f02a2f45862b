#!/usr/bin/env bash
# Builds the tests of the worker threads and of the parsers with sanitizers, in a build folder of
# their own, and runs them; exits non-zero on any report. Usage:
#   scripts/sanitize.sh [thread|address,undefined]      (thread when not given)
# ThreadSanitizer builds into build-tsan, AddressSanitizer with UndefinedBehaviorSanitizer into
# build-asan ($KANDELO_SANITIZE_BUILD_DIR overrides either). Extra arguments go to ctest.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
mode="${1:-thread}"
[[ $# -gt 0 ]] && shift
suppressions="$top/tests/sanitizers"

# Worker threads: the serial reader, the journal's writer, background jobs, following a file, stop
# signals. Parsers: lines and readings, Config.ini, data files, workbooks and templates read back.
threaded=(util_tests tester_unit_tests tester_pty_tests server_tests long_command_tests server_window_tests)
parsing=(util_tests tester_unit_tests connection_core_tests datafile_tests export_tests report_tests)

case "$mode" in
thread)
  folder=build-tsan
  tests=("${threaded[@]}")
  export TSAN_OPTIONS="suppressions=$suppressions/thread.supp halt_on_error=1 exitcode=66 second_deadlock_stack=1"
  ;;
address,undefined)
  folder=build-asan
  tests=($(printf '%s\n' "${threaded[@]}" "${parsing[@]}" | sort -u))
  export ASAN_OPTIONS="halt_on_error=1 exitcode=66 detect_leaks=1 strict_string_checks=1 check_initialization_order=1 detect_stack_use_after_return=1"
  export LSAN_OPTIONS="suppressions=$suppressions/leak.supp print_suppressions=0"
  export UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1"
  ;;
*)
  echo "usage: $0 [thread|address,undefined] [ctest arguments]" >&2
  exit 2
  ;;
esac
build="${KANDELO_SANITIZE_BUILD_DIR:-$top/$folder}"

launcher=()
if command -v ccache > /dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKANDELO_SANITIZE="$mode" \
  "${launcher[@]}" > /dev/null
cmake --build "$build" -j "$(nproc)" --target "${tests[@]}"
cd "$build"
names="$(IFS='|'; echo "${tests[*]}")"
ctest --output-on-failure -R "^($names)\$" "$@"
