#!/usr/bin/env bash
# The real program in a real X server, driven by keys and clicks like an operator:
#   1. File > New "run1", Start, readings from the simulated instrument, Stop, File > Exit;
#   2. the file named on the command line, Start, readings, then the program is killed (SIGKILL);
#   3. a new start with no operator action goes on with that run (no new LAMPS rows) within 30 s,
#      as the status endpoint shows; then the About box, and SIGTERM: the program closes as at its
#      close button, dismissing the box, with every reading recorded, Config.ini written and the
#      run kept for the next start.
# Each time the data file is checked from outside with isql-fb afterwards.
set -euo pipefail
program="$1"
lampsim="$2"
artifacts="$3"
mkdir -p "$artifacts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$program" "$work/kandelo"
export XDG_DATA_HOME="$work/xdg"
export WORK="$work" LAMPSIM="$lampsim" ARTIFACTS="$artifacts"

fail() { echo "FAILED: $*"; exit 1; }

rows() { # rows(file, table)
  printf 'SET HEADING OFF;\nSELECT COUNT(*) FROM %s;\n' "$2" | isql-fb -q -user ORVANE "$1" | tr -d ' \n'
}

xvfb-run -a -s "-screen 0 1600x900x24" bash -euo pipefail -c '
  cd "$WORK"
  start_sim() {
    "$LAMPSIM" --line "0834,0000,ABCD,0abc,1000" --rate 20 --paused --link "$WORK/instrument.tty" > "$WORK/sim.out" &
    sim=$!
    for i in $(seq 1 50); do [[ -e "$WORK/instrument.tty" ]] && break; sleep 0.1; done
    printf "[Ports]\nCOM1=%s\n[Setup1]\nPort=1\n" "$WORK/instrument.tty" > "$WORK/Config.ini"
  }
  stop_sim() { kill -TERM $sim; wait $sim || true; sed -n "s/sent [0-9]* lines, \([0-9]*\) recordable/\1/p" "$WORK/sim.out"; }
  # A failed step must not leave the program or the simulator running: the test would hang.
  trap "kill \$(jobs -p) 2>/dev/null || true" EXIT
  # The window is named before it is mapped, and the X server refuses focus to an unmapped
  # window: wait for a visible one, and try the focus again until it is taken.
  window() {
    for i in $(seq 1 100); do
      wid=$(xdotool search --onlyvisible --name "^Kandelo$" 2>/dev/null | head -n1 || true)
      [[ -n "$wid" ]] && break
      sleep 0.1
    done
    [[ -n "$wid" ]] || { echo "no Kandelo window"; exit 1; }
    sleep 1
    for i in $(seq 1 20); do xdotool windowfocus --sync "$wid" 2>/dev/null && return 0; sleep 0.5; done
    echo "the Kandelo window took no focus"; exit 1
  }
  # The Start/Stop button is the first control of the left column.
  click_start() { xdotool mousemove --window "$wid" 68 44 click 1; sleep 2; }
  # Waits up to 30 s for a condition given as a command.
  await() { for i in $(seq 1 300); do "$@" && return 0; sleep 0.1; done; echo "timed out: $*"; exit 1; }
  has_window() { xdotool search --name "$1" >/dev/null 2>&1; }
  ended() { ! kill -0 "$1" 2>/dev/null; }

  # 1. New, Start, Stop, Exit.
  start_sim
  ./kandelo & pid=$!
  window
  xdotool key ctrl+n
  await has_window "^New File$"
  sleep 0.5
  xdotool type --delay 50 run1; xdotool key Return
  await test -f Data/run1.fdb
  sleep 2
  click_start
  kill -USR1 $sim; sleep 3; kill -USR1 $sim; sleep 2
  import -window root "$ARTIFACTS/recording.png"
  click_start
  stop_sim > "$WORK/recordable1"
  xdotool key alt+f; sleep 1; xdotool key Up; sleep 0.5; xdotool key Return
  await ended $pid
  grep -qi "^Count=1" Config.ini || { echo "File > Exit did not save Config.ini"; exit 1; }

  # 2. The file named on the command line, Start, SIGKILL in the middle of the run.
  start_sim
  ./kandelo "$WORK/Data/run1.fdb" & pid=$!
  window
  click_start
  kill -USR1 $sim; sleep 3; kill -USR1 $sim; sleep 2
  kill -KILL $pid; wait $pid 2>/dev/null || true
  stop_sim > "$WORK/recordable2"

  # 3. A new start goes on with the killed run by itself; a modal box on screen, then SIGTERM as
  # at a logout.
  start_sim
  listen=$(/usr/bin/python3 -c "import socket; s = socket.socket(); s.bind((\"127.0.0.1\", 0)); print(s.getsockname()[1])")
  printf "[Status]\nListen=127.0.0.1:%s\n" "$listen" >> "$WORK/Config.ini"
  metric() { curl -sf "http://127.0.0.1:$listen/metrics" | sed -n "s/^$1{[^}]*tester=\"1\"[^}]*} //p"; }
  ./kandelo & pid=$!
  running() { [[ "$(metric kandelo_run_active)" == 1 ]]; }
  await running
  kill -USR1 $sim
  recorded() { [[ "$(metric kandelo_readings_recorded_total)" -ge 20 ]]; }
  await recorded
  window
  [[ -f "$WORK/Runs/tester-1.json" ]] || { echo "the resumed run has no record"; exit 1; }
  xdotool key alt+h; sleep 1; xdotool key Return
  await has_window "^About "
  kill -USR1 $sim
  kill -TERM $pid
  sent_term=$(date +%s%N)
  status=0; wait $pid || status=$?
  [[ $status == 0 ]] || { echo "SIGTERM ended the program with status $status"; exit 1; }
  (( ($(date +%s%N) - sent_term) / 1000000 < 5000 )) || { echo "SIGTERM took 5 s or more"; exit 1; }
  [[ -f "$WORK/Runs/tester-1.json" ]] || { echo "SIGTERM took the run record away"; exit 1; }
  stop_sim > "$WORK/recordable3"
  grep -qi "^Count=1" Config.ini || { echo "SIGTERM did not save Config.ini"; exit 1; }
  grep -qi "^\[AdvToolPanelTab1PANELS\]" Config.ini || { echo "SIGTERM did not save the side panel"; exit 1; }
'

first=$(cat "$work/recordable1")
second=$(cat "$work/recordable2")
third=$(cat "$work/recordable3")
[[ "$first" -gt 20 && "$second" -gt 20 && "$third" -gt 20 ]] ||
  fail "too few readings were sent: $first, $second, $third"
signals=$(rows "$work/Data/run1.fdb" SIGNALS)
lamps=$(rows "$work/Data/run1.fdb" LAMPS)
[[ "$lamps" == 10 ]] || fail "LAMPS holds $lamps rows, expected 5 for each of the two runs"
[[ "$signals" == $((first + second + third)) ]] ||
  fail "SIGNALS holds $signals rows for $first + $second + $third readings"
values=$(printf 'SET HEADING OFF;\nSELECT DISTINCT SIGNAL_1, SIGNAL_2, SIGNAL_3, SIGNAL_4, SIGNAL_5 FROM SIGNALS;\n' |
  isql-fb -q -user ORVANE "$work/Data/run1.fdb" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')
[[ "$values" == "2100.0 0.0 43980.0 2748.0 4096.0" ]] || fail "stored values: $values"
echo "recording end to end: $first readings recorded through New/Start/Stop/Exit, $second more kept after SIGKILL, $third more in the resumed run up to SIGTERM"
