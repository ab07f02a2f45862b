#!/usr/bin/env bash
# The real program in a real X server with the accessibility bus running, read by an outside
# AT-SPI client as a screen reader would: while the simulated instrument sends
# 0834,0000,ABCD,0abc,1000 the five lamp displays read 2100, 0, 4.398E4, 2748 and 4096, each
# announces its new text, and the status light says it is receiving.
# Usage: lamp_values_end_to_end.sh PROGRAM LAMPSIM ARTIFACTS
source "$(dirname "${BASH_SOURCE[0]}")/accessibility_session.sh" "$1" "$2" "$3" lamp_values_client.py

run_on_accessibility_bus '
  "$LAMPSIM" --line "0834,0000,ABCD,0abc,1000" --rate 20 --paused --link "$WORK/instrument.tty" > "$WORK/sim.out" &
  sim=$!
  for i in $(seq 1 50); do [[ -e "$WORK/instrument.tty" ]] && break; sleep 0.1; done
  printf "[Ports]\nCOM1=%s\n[Setup1]\nPort=1\n" "$WORK/instrument.tty" > "$WORK/Config.ini"
  ./kandelo & pid=$!
  source "$DRIVER"
  focus_main_window
  start_run_in_new_file run1
  /usr/bin/python3 "$CLIENT" --pid $pid --expect "2100,0,4.398E4,2748,4096" --ready "$WORK/listening" \
    --timeout 60 > "$WORK/client.out" 2>&1 & client=$!
  for i in $(seq 1 600); do
    [[ -e "$WORK/listening" ]] && break
    kill -0 $client 2>/dev/null || break
    sleep 0.1
  done
  # The instrument starts only once the client listens, so the first change is heard.
  [[ -e "$WORK/listening" ]] && kill -USR1 $sim
  await_client $client $pid lamp-values.png
'
echo "accessibility end to end: the five lamp values read through AT-SPI as shown"
