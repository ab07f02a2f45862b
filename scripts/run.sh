#!/usr/bin/env bash
# Installs what is missing, builds, and starts Kandelo with a simulated lamp tester feeding tester 1.
# The simulator's pty is reached through the port map: [Ports] COM1 in build/bin/Config.ini points
# at a stable link to it, and tester 1 uses COM1 unless it has been given another port.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
build="${KANDELO_BUILD_DIR:-$top/build}"
program_dir="$build/bin"
config="$program_dir/Config.ini"
link="$program_dir/instrument.tty"

# Sets key=value in a section of an INI file, keeping everything else (names match in any case).
ini_set() {
  local file="$1" section="$2" key="$3" value="$4" tmp
  touch "$file"
  tmp="$(mktemp)"
  awk -v section="$section" -v key="$key" -v value="$value" '
    BEGIN { want = tolower(section); in_section = 0; done = 0 }
    /^[ \t]*\[/ {
      if (in_section && !done) { print key "=" value; done = 1 }
      name = $0; gsub(/^[ \t]*\[|\][ \t]*$/, "", name)
      in_section = (tolower(name) == want)
      print; next
    }
    in_section && !done {
      split($0, kv, "="); k = kv[1]; gsub(/[ \t]/, "", k)
      if (tolower(k) == tolower(key)) { print key "=" value; done = 1; next }
    }
    { print }
    END {
      if (!done) { if (!in_section) print "[" section "]"; print key "=" value }
    }' "$file" > "$tmp"
  cat "$tmp" > "$file"
  rm -f "$tmp"
}

ini_get() {
  awk -v section="$2" -v key="$3" '
    /^[ \t]*\[/ { name = $0; gsub(/^[ \t]*\[|\][ \t]*$/, "", name); in_section = (tolower(name) == tolower(section)); next }
    in_section { split($0, kv, "="); k = kv[1]; gsub(/[ \t]/, "", k); if (tolower(k) == tolower(key)) { v = substr($0, index($0, "=") + 1); print v; exit } }
  ' "$1" 2>/dev/null || true
}

"$build/tools/lampsim/lampsim" --link "$link" > "$build/lampsim.out" &
sim=$!
trap 'kill $sim 2>/dev/null || true; wait $sim 2>/dev/null || true' EXIT
for _ in $(seq 1 50); do [[ -e "$link" ]] && break; sleep 0.1; done
echo "Simulated lamp tester on $(head -n1 "$build/lampsim.out") (COM1 -> $link)"

ini_set "$config" Ports COM1 "$link"
port="$(ini_get "$config" Setup1 Port)"
if [[ -z "$port" || "$port" == "0" ]]; then ini_set "$config" Setup1 Port 1; fi

cd "$program_dir"
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display found: starting Kandelo in a virtual X server (xvfb-run)."
  xvfb-run -a -s "-screen 0 1600x900x24" ./kandelo "$@"
else
  ./kandelo "$@"
fi
