#!/usr/bin/env bash
# Builds the Debian package and tries it on this machine the way a customer would: checks
# its control data and contents, installs it, runs the installer from its menu entry's
# command under Xvfb (typed into with xdotool) into a private home, starts the installed
# program from the menu entry the installer made, then removes the package again.
# Needs root or sudo for dpkg; screenshots are left in <build>/package-test/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${QRB_BUILD_DIR:-build/release}
display=${QRB_DISPLAY:-:93}
shots=$root/$build/package-test
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)

fail() { echo "package test: FAILED: $*" >&2; exit 1; }
step() { echo "== $*"; }

work=$(mktemp -d)
xvfb_pid="" installer_pid="" program_pid="" installed_here=0
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$installer_pid" ] && kill "$installer_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  if [ "$installed_here" -eq 1 ] && dpkg-query -W -f='${Status}' velantra 2>/dev/null | grep -q 'ok installed'; then
    "${sudo_cmd[@]}" dpkg --purge velantra >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

if dpkg-query -W -f='${Status}' velantra 2>/dev/null | grep -q 'ok installed'; then
  fail "velantra is already installed here; remove it first so the test can leave the machine as it found it"
fi

for table in SERVCODE.TBL TIPSDR.TBL; do
  [ -e "resources/$table" ] || fail "resources/$table is missing: the installer copies both letter tables"
done

step "build and package"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
nice cmake --build "$build" -j 6
rm -f "$build"/velantra_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/velantra_*.deb)
echo "$deb"

step "control data (dpkg-deb --info)"
info=$(dpkg-deb --info "$deb")
echo "$info" | sed -n '/Package:/,$p'
depends=$(dpkg-deb --field "$deb" Depends)
for needed in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 \
    libqt6serialport6 libqt6network6 libqt6svg6 fonts-liberation2; do
  case ", $depends," in
    *", $needed "* | *", $needed,"*) ;;
    *) fail "Depends lacks $needed: $depends" ;;
  esac
done
[ "$(dpkg-deb --field "$deb" Package)" = velantra ] || fail "package name"
[ -n "$(dpkg-deb --field "$deb" Maintainer)" ] || fail "no maintainer"

step "contents (dpkg-deb --contents)"
contents=$(dpkg-deb --contents "$deb")
echo "$contents" | awk '{print $1, $6, $7, $8}'
expected=(./usr/lib/velantra/qrb ./usr/lib/velantra/qrb-install ./usr/lib/velantra/qrb.hlp
  ./usr/bin/qrb-install ./usr/share/applications/velantra-install.desktop
  ./usr/share/icons/hicolor/scalable/apps/velantra-install.svg)
for table in resources/*.TBL; do
  [ -e "$table" ] && expected+=("./usr/lib/velantra/$(basename "$table")")
done
for path in "${expected[@]}"; do
  echo "$contents" | awk '{print $6}' | grep -qx "$path" || fail "package lacks $path"
done
echo "$contents" | grep -q '^-rwxr-xr-x.* ./usr/lib/velantra/qrb-install$' || fail "installer not executable"
echo "$contents" | grep -q './usr/bin/qrb-install -> ../lib/velantra/qrb-install' || fail "command link"
echo "$contents" | awk '{print $6}' | grep -v '^./usr/' | grep -vx './' && fail "files outside /usr"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/applications/velantra-install.desktop \
  >"$work/velantra-install.desktop"
desktop-file-validate "$work/velantra-install.desktop" || fail "installer menu entry is not valid"

step "install the package"
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$root/$deb" >/dev/null
installed_here=1
dpkg-query -W -f='${Status}\n' velantra | grep -q 'ok installed' || fail "not installed"

entry=/usr/share/applications/velantra-install.desktop
command=$(sed -n 's/^Exec=//p' "$entry" | tr -d '"')
[ "$command" = /usr/lib/velantra/qrb-install ] || fail "installer entry runs $command"

step "run the installer from its menu entry's command under Xvfb"
mkdir -p "$shots" "$work/home"
rm -f "$shots"/*.png
Xvfb "$display" -screen 0 800x600x24 >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display HOME=$work/home XDG_DATA_HOME=$work/home/.local/share \
  XDG_CONFIG_HOME=$work/home/.config QRB_SYSTEM_INI=$work/home/system.ini QRB_TIME_SCALE=0.1
unset QT_QPA_PLATFORM
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

window() { # exact title; waits up to 10 s, prints the window id
  local id
  for _ in $(seq 100); do
    id=$(xdotool search --name "^$1\$" 2>/dev/null | tail -1) && [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.1
  done
  fail "no window \"$1\""
}
focus() { xdotool windowfocus --sync "$(window "$1")"; sleep 0.2; }

(cd "$work/home" && exec "$command" >"$work/installer.log" 2>&1) &
installer_pid=$!
focus "Velantra Installation - Enter The Following Information"
xdotool type --delay 40 "ntest01" # 7 characters: the focus moves to the shipper box
xdotool type --delay 40 "123456"
import -window root "$shots/1-installer.png"
xdotool key Return
focus "ENTER SHIPPER INFORMATION"
for value in "PAT SMITH" "5551234567" "ACME PARTS" "1 MAIN ST" "SPRINGFIELD" "IL" "62701"; do
  xdotool key Tab
  xdotool type --delay 20 "$value"
done
import -window root "$shots/2-shipper.png"
xdotool key Return
focus "VELANTRA"
import -window root "$shots/3-completed.png"
xdotool key Return
for _ in $(seq 100); do kill -0 "$installer_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$installer_pid" 2>/dev/null && fail "the installer did not end"
wait "$installer_pid" || fail "the installer ended with status $?"
installer_pid=""

home=$work/home/QRBWIN
for file in qrb qrb.hlp DAT/NTEST01/sys.dat DAT/NTEST01/log.fil DAT/NTEST01/TMP; do
  [ -e "$home/$file" ] || fail "installation lacks $file"
done
item=$XDG_DATA_HOME/applications/velantra-qrb-velantra-velantra.desktop
desktop-file-validate "$item" || fail "program menu entry is not valid"
grep -qx "Path=$home" "$item" || fail "menu entry's working directory"

step "start the installed program from its menu entry"
gio launch "$item" >"$work/program.log" 2>&1
for _ in $(seq 100); do
  for proc in /proc/[0-9]*; do
    [ "$(readlink "$proc/exe" 2>/dev/null)" = "$home/qrb" ] && program_pid=${proc#/proc/}
  done
  [ -n "$program_pid" ] && break
  sleep 0.1
done
[ -n "$program_pid" ] || fail "the installed program did not start"
[ "$(readlink "/proc/$program_pid/cwd")" = "$home" ] || fail "program runs in $(readlink "/proc/$program_pid/cwd")"
window "Velantra For Windows 1.0" >/dev/null
sleep 1
import -window root "$shots/4-program.png"
kill "$program_pid"
program_pid=""

step "remove the package"
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq velantra >/dev/null
installed_here=0
dpkg-query -W -f='${Status}' velantra 2>/dev/null | grep -q 'ok installed' && fail "still installed"
for path in /usr/lib/velantra /usr/bin/qrb-install "$entry" \
    /usr/share/icons/hicolor/scalable/apps/velantra-install.svg; do
  [ -e "$path" ] || [ -L "$path" ] && fail "$path is left behind"
done
echo "package test passed; screenshots in $shots"
