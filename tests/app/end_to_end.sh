#!/usr/bin/env bash
# The real program in a real X server: it starts, shows its window, and with the parameter
# "exit" ends by itself. A screenshot of the window is kept in the artefacts folder.
set -euo pipefail
program="$1"
artifacts="$2"
mkdir -p "$artifacts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$program" "$work/kandelo"
export XDG_DATA_HOME="$work/xdg"

xvfb-run -a -s "-screen 0 1600x900x24" bash -c '
  set -euo pipefail
  "$1/kandelo" &
  pid=$!
  for i in $(seq 1 100); do
    if xdotool search --name "^Kandelo$" >/dev/null 2>&1; then break; fi
    sleep 0.1
  done
  xdotool search --name "^Kandelo$" >/dev/null || { echo "no Kandelo window"; kill $pid; exit 1; }
  sleep 1
  import -window root "$2/main-window.png"
  kill $pid
  wait $pid || true
  # With "exit" the program ends on its own, without writing Config.ini.
  rm -f "$1/Config.ini"
  timeout 30 "$1/kandelo" exit
  test ! -e "$1/Config.ini" || { echo "exit wrote Config.ini"; exit 1; }
' _ "$work" "$artifacts"
test -s "$artifacts/main-window.png"
echo "end to end: window shown, screenshot in $artifacts/main-window.png; 'exit' ended the program"
