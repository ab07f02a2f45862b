#!/usr/bin/env bash
# Installs the build under a prefix other than the package's /usr, as `cmake --install --prefix`
# does, and checks that what is installed works from there: the recorder's systemd unit starts the
# installed kandelo-cli, and the guides find their pictures.
# Usage: install_prefix_test.sh BUILD_DIR
set -euo pipefail
build="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix="$work/opt/kandelo"
cmake --install "$build" --prefix "$prefix" > "$work/install.log" || { cat "$work/install.log"; fail "install"; }

unit="$prefix/lib/systemd/system/kandelo-record@.service"
[[ -s "$unit" ]] || fail "no systemd unit at $unit"
command=$(sed -n 's/^ExecStart=\([^ ]*\).*/\1/p' "$unit")
[[ "$command" == "$prefix/bin/kandelo-cli" ]] || fail "the unit starts '$command', not $prefix/bin/kandelo-cli"
[[ -x "$command" ]] || fail "$command is not executable"
documentation=$(sed -n 's|^Documentation=file://||p' "$unit")
[[ -s "$documentation" ]] || fail "the unit's documentation $documentation is not installed"
# Under the service manager the recorder says when it records, is watched, and comes back after any end.
for line in Type=notify WatchdogSec=30s Restart=always; do
  grep -qx "$line" "$unit" || fail "the unit lacks $line"
done
grep -q '@[A-Z_]*@' "$unit" && fail "the unit keeps a placeholder: $(grep '@[A-Z_]*@' "$unit")"
if command -v systemd-analyze > /dev/null; then
  # systemd's own check, which also finds a command that is not executable.
  mkdir "$work/units"
  cp "$unit" "$work/units/"
  systemd-analyze verify "$work/units/kandelo-record@.service" || fail "systemd-analyze verify"
  echo "systemd-analyze verify: the unit is valid"
else
  echo "systemd-analyze is not installed: the unit was checked without it"
fi

"$here/check_doc_pictures.sh" "$prefix/share/doc/kandelo" || fail "pictures of the installed guides"
echo "installed under $prefix: the unit starts $command and the guides show their pictures"
