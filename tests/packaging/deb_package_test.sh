#!/usr/bin/env bash
# Builds the Debian package from the build folder, unpacks it into a scratch root and checks what a
# fresh Debian 12 machine would get: the files in their standard places, a valid desktop entry,
# metainfo and MIME package, the licence, the systemd unit and the guides' pictures, the
# dependencies, and the installed program keeping its settings and data in the user's XDG folders.
# Usage: deb_package_test.sh BUILD_DIR [PROGRAM...]   (the programs the package must hold)
set -euo pipefail
build="$1"
shift
programs=("$@")
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/pkg" > "$work/cpack.log") || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/pkg/kandelo_*.deb)
echo "package: $(basename "$deb")"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for need in firebird3.0-server-core qt6-qpa-plugins libqt6widgets6 libqt6serialport6 libqcustomplot2.1-qt6 \
            libfbclient2 libxlsxwriter4 libgsf-1-114 libzip4 libpugixml1v5 libudev1; do
  [[ ",$depends," == *"$need"* ]] || fail "Depends lacks $need"
done

root="$work/root"
dpkg -x "$deb" "$root"
for program in "${programs[@]}"; do
  [[ -x "$root/usr/bin/$program" ]] || fail "usr/bin/$program missing or not executable"
done
for file in \
            usr/share/kandelo/templates/Chart.template.xlsx usr/share/kandelo/templates/Chart.template.xls \
            usr/share/applications/org.kandelo.Kandelo.desktop usr/share/metainfo/org.kandelo.Kandelo.metainfo.xml \
            usr/share/mime/packages/kandelo.xml usr/lib/systemd/system/kandelo-record@.service \
            usr/share/icons/hicolor/scalable/apps/kandelo.svg usr/share/icons/hicolor/48x48/apps/kandelo.png \
            usr/share/icons/hicolor/scalable/mimetypes/application-x-fdbfile.svg \
            usr/share/icons/hicolor/48x48/mimetypes/application-x-fdbfile.png \
            usr/share/doc/kandelo/copyright usr/share/doc/kandelo/user-guide.md; do
  [[ -s "$root/$file" ]] || fail "missing $file"
done

# The recorder's unit starts the program the package installs, not a path of the build machine.
grep -qx 'ExecStart=/usr/bin/kandelo-cli record .*' "$root/usr/lib/systemd/system/kandelo-record@.service" ||
  fail "the systemd unit does not start /usr/bin/kandelo-cli"
here="$(dirname "${BASH_SOURCE[0]}")"
"$here/check_doc_pictures.sh" "$root/usr/share/doc/kandelo" || fail "pictures of the guides"
# Kandelo's licence, as Debian and software centres read it.
"$here/check_copyright.py" "$root/usr/share/doc/kandelo/copyright" || fail "copyright file"
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$root/usr/share/metainfo/org.kandelo.Kandelo.metainfo.xml" ||
  fail "the metainfo does not give the program's licence"

desktop-file-validate "$root/usr/share/applications/org.kandelo.Kandelo.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.kandelo.Kandelo.metainfo.xml" || fail "metainfo"
# The desktop entry's icon and MIME type must be the ones the package installs.
grep -qx 'Icon=kandelo' "$root/usr/share/applications/org.kandelo.Kandelo.desktop" || fail "desktop icon"
grep -qx 'MimeType=application/x-fdbfile;' "$root/usr/share/applications/org.kandelo.Kandelo.desktop" || fail "desktop MIME type"
update-mime-database "$root/usr/share/mime"
grep -q '\*\.fdb' "$root/usr/share/mime/globs" || fail "the MIME package does not claim *.fdb"
grep -q 'application/x-fdbfile' "$root/usr/share/mime/application/x-fdbfile.xml" || fail "MIME type not compiled"

# Where the lists of Debian's packages are present, apt must find every dependency.
if compgen -G "/var/lib/apt/lists/*_Packages*" > /dev/null; then
  apt-get install -s -qq "$deb" > "$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt cannot install the package"; }
  echo "apt-get install -s: dependencies resolve"
fi

# The installed program: settings and data in the user's XDG folders, nothing beside it.
home="$work/home"
XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" QT_QPA_PLATFORM=offscreen FIREBIRD_LOCK="$work/lock" \
  timeout 60 "$root/usr/bin/kandelo" exit
[[ -d "$home/config/kandelo" ]] || fail "no config folder"
[[ -d "$home/data/kandelo/Data" && -d "$home/data/kandelo/XLS" ]] || fail "no Data/ and XLS/ in the XDG data folder"
[[ ! -e "$root/usr/bin/Data" && ! -e "$root/usr/bin/Config.ini" ]] || fail "the installed program wrote beside itself"
[[ ! -e "$home/data/applications" ]] || fail "the installed program registered itself again"
echo "the package holds ${programs[*]} and installs cleanly"
