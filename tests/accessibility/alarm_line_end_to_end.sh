#!/usr/bin/env bash
# The real program in a real X server with the accessibility bus running, read by an outside
# AT-SPI client as a screen reader would: when the simulated instrument's lamp 4 fails during a
# run, the status bar's "Alarms" reads and announces the failure with how to acknowledge it, and
# the status light says how too.
# Usage: alarm_line_end_to_end.sh PROGRAM LAMPSIM ARTIFACTS
source "$(dirname "${BASH_SOURCE[0]}")/accessibility_session.sh" "$1" "$2" "$3" alarm_line_client.py

run_on_accessibility_bus '
  # The lamp fails by the clock of the simulator, which runs from its launch: late enough for the
  # run to have started and the client to listen.
  "$LAMPSIM" --rate 20 --fail-lamp 4 --fail-after 25 --link "$WORK/instrument.tty" > "$WORK/sim.out" &
  for i in $(seq 1 50); do [[ -e "$WORK/instrument.tty" ]] && break; sleep 0.1; done
  printf "[Ports]\nCOM1=%s\n[Setup1]\nPort=1\n[LampLife]\nThreshold=100\nSettle=1\nGap=60\nSilence=60\n" \
    "$WORK/instrument.tty" > "$WORK/Config.ini"
  ./kandelo & pid=$!
  source "$DRIVER"
  focus_main_window
  start_run_in_new_file run1
  /usr/bin/python3 "$CLIENT" --pid $pid --lamp 4 --ready "$WORK/listening" --timeout 90 > "$WORK/client.out" 2>&1 &
  client=$!
  await_client $client $pid alarm-line.png
'
echo "accessibility end to end: a failed lamp's alarm read and announced through AT-SPI"
