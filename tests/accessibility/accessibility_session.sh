# Sourced by the accessibility end-to-end tests with PROGRAM LAMPSIM ARTIFACTS CLIENT: a work
# folder with a copy of the program, the environment its script reads (WORK, LAMPSIM, ARTIFACTS,
# CLIENT, DRIVER), and Qt's bridge to the accessibility bus switched on. Then
# run_on_accessibility_bus SCRIPT runs the script in a virtual X server with its own session bus;
# there, await_client CLIENT_PID PROGRAM_PID PICTURE waits for the client, keeps a picture of the
# screen, shows what the client said, ends the program and exits with the client's status.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mkdir -p "$3"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$1" "$work/kandelo"
export XDG_DATA_HOME="$work/xdg" WORK="$work" LAMPSIM="$2" ARTIFACTS="$3"
export CLIENT="$here/$4" DRIVER="$here/../support/window_driver.sh"
# Value texts as the instrument's own C locale writes them.
export LANG=C LC_ALL=C
# Qt's bridge to the accessibility bus, on whether or not a desktop asked for it.
export QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset NO_AT_BRIDGE

# The session bus starts the accessibility bus and its registry on demand; both end with it.
# The embedded data engine catches SIGTERM and does not end the program: what is left is killed.
run_on_accessibility_bus() {
  xvfb-run -a -s "-screen 0 1600x900x24" dbus-run-session -- bash -euo pipefail -c '
    cd "$WORK"
    trap "kill -KILL \$(jobs -p) 2>/dev/null || true" EXIT
    await_client() {
      local status=0
      wait "$1" || status=$?
      import -window root "$ARTIFACTS/$3" || true
      cat "$WORK/client.out"
      kill -KILL "$2"; wait "$2" 2>/dev/null || true
      exit $status
    }
    '"$1"
}
