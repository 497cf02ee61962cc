#!/usr/bin/env bash
# Builds the Debian package and tries it the way a customer would, in a clean Debian 12
# root made with debootstrap from the mirror apt uses (cached under build/, so reruns only
# copy it): checks the package with lintian, installs it, and then, as a normal user, runs
# the installer from its menu entry's command under Xvfb (typed into with xdotool), starts
# the program from the menu entry the installer made, upgrades to a rebuilt package and
# runs the new version from the same entry, and purges the package, after which no entry
# works. Needs root (for debootstrap, chroot and mounts). Screenshots and lintian's report
# are left in <build>/package-test/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${QRB_BUILD_DIR:-build/package}
display=${QRB_DISPLAY:-:93}
cache=$root/build/package-root
shots=$root/$build/package-test
user=customer
suite=bookworm
mirror=$(cat /etc/apt/sources.list.d/*.sources /etc/apt/sources.list 2>/dev/null \
  | sed -n 's/^URIs: *//p;s/^deb \(http[^ ]*\) .*/\1/p' | grep -v security | head -1 || true)
mirror=${mirror:-http://deb.debian.org/debian}

fail() { echo "package test: FAILED: $*" >&2; exit 1; }
step() { echo "== $*"; }
[ "$(id -u)" -eq 0 ] || fail "run as root: debootstrap, chroot and mounts need it"
for tool in debootstrap lintian Xvfb xdotool import desktop-file-validate; do
  command -v "$tool" >/dev/null || fail "$tool is missing (bash scripts/install-deps.sh)"
done
for table in SERVCODE.TBL TIPSDR.TBL; do
  [ -e "resources/$table" ] || fail "resources/$table is missing: the package ships both letter tables"
done

work=$(mktemp -d)
chroot_dir=$cache/run
xvfb_pid="" background_pid=""
mounted=()
cleanup() {
  [ -n "$background_pid" ] && kill "$background_pid" 2>/dev/null || true
  pkill_root
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[$i]}" 2>/dev/null || true; done
  rm -rf "$work"
}
# Ends what still runs inside the test root (each process found by its root directory).
pkill_root() {
  local proc
  for proc in /proc/[0-9]*; do
    [ "$(readlink "$proc/root" 2>/dev/null)" = "$chroot_dir" ] && kill -9 "${proc#/proc/}" 2>/dev/null
  done
  return 0
}
trap cleanup EXIT

step "build and package (two versions, the second for the upgrade)"
package() { # suffix; prints the package's path
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQRB_VERSION_SUFFIX="$1" \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache >/dev/null
  nice cmake --build "$build" -j 6 --target qrb_package_contents >/dev/null
  rm -f "$build"/velantra_*.deb
  (cd "$build" && cpack -G DEB >/dev/null)
  local deb
  deb=$(ls "$build"/velantra_*.deb)
  mv "$deb" "$work/"
  echo "$work/$(basename "$deb")"
}
deb_old=$(package "")
deb_new=$(package "+1")
cmake -S . -B "$build" -DQRB_VERSION_SUFFIX="" >/dev/null
echo "$deb_old"
echo "$deb_new"

step "control data and contents"
dpkg-deb --info "$deb_old" | sed -n '/Package:/,$p'
depends=$(dpkg-deb --field "$deb_old" Depends)
for needed in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libqt6serialport6 \
    libqt6network6 libqt6svg6 fonts-liberation2 fonts-dejavu-core; do
  case ", $depends," in
    *", $needed "* | *", $needed,"*) ;;
    *) fail "Depends lacks $needed: $depends" ;;
  esac
done
contents=$(dpkg-deb --contents "$deb_old" | awk '{print $6}')
for path in ./usr/lib/velantra/qrb ./usr/lib/velantra/qrb-install ./usr/lib/velantra/qrb.hlp \
    ./usr/lib/velantra/SERVCODE.TBL ./usr/lib/velantra/TIPSDR.TBL \
    ./usr/lib/velantra/installed-by-package ./usr/bin/qrb-install \
    ./usr/share/applications/velantra-install.desktop \
    ./usr/share/icons/hicolor/scalable/apps/velantra-install.svg \
    ./usr/share/icons/hicolor/scalable/apps/velantra.svg \
    ./usr/share/man/man1/qrb.1.gz ./usr/share/man/man1/qrb-install.1.gz \
    ./usr/share/doc/velantra/copyright ./usr/share/doc/velantra/changelog.gz; do
  echo "$contents" | grep -qx "$path" || fail "package lacks $path"
done
echo "$contents" | grep -v '^./usr/' | grep -vx './' && fail "files outside /usr"

step "lintian"
mkdir -p "$shots"
rm -f "$shots"/*.png
lintian --info --display-info "$deb_old" 2>&1 | grep -v 'running with root privileges' \
  | tee "$shots/lintian.txt" || true
grep -E '^[EW]: ' "$shots/lintian.txt" && fail "lintian reports errors or warnings"

step "a clean Debian 12 root ($suite from $mirror)"
if [ ! -e "$cache/base/etc/debian_version" ]; then
  rm -rf "$cache/base.tmp"
  mkdir -p "$cache"
  debootstrap --variant=minbase "$suite" "$cache/base.tmp" "$mirror" >"$cache/debootstrap.log" 2>&1 \
    || fail "debootstrap failed; see $cache/debootstrap.log"
  mv "$cache/base.tmp" "$cache/base"
fi
pkill_root
rm -rf "$chroot_dir"
cp -a "$cache/base" "$chroot_dir"
cp /etc/resolv.conf "$chroot_dir/etc/resolv.conf"
# Downloaded packages are kept between runs.
mkdir -p "$cache/archives/partial"
for target in proc dev dev/pts var/cache/apt/archives; do
  case $target in
    proc) mount -t proc proc "$chroot_dir/proc" ;;
    dev) mount --bind /dev "$chroot_dir/dev" ;;
    dev/pts) mount --bind /dev/pts "$chroot_dir/dev/pts" ;;
    var/cache/apt/archives) mount --bind "$cache/archives" "$chroot_dir/var/cache/apt/archives" ;;
  esac
  mounted+=("$chroot_dir/$target")
done
in_root() { chroot "$chroot_dir" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }
# As the customer, in their home, with the display; the rest of the environment is theirs.
as_user() {
  chroot --userspec="$user:$user" "$chroot_dir" env -i PATH=/usr/bin:/bin HOME="/home/$user" \
    USER="$user" LANG=C.UTF-8 DISPLAY="$display" XDG_RUNTIME_DIR="/tmp/runtime-$user" "$@"
}
in_root apt-get update -qq
in_root apt-get install -y -qq --no-install-recommends desktop-file-utils >/dev/null
in_root useradd --create-home --shell /bin/sh "$user"
in_root install -d -m 700 -o "$user" -g "$user" "/tmp/runtime-$user"
cp "$deb_old" "$deb_new" "$chroot_dir/tmp/"
root_path() { echo "$chroot_dir$1"; }

step "install the package"
in_root apt-get install -y -qq --no-install-recommends "/tmp/$(basename "$deb_old")" >/dev/null
in_root dpkg-query -W -f='${Status} ${Version}\n' velantra | grep -q 'ok installed 1.0$' \
  || fail "not installed"
entry=/usr/share/applications/velantra-install.desktop
in_root desktop-file-validate "$entry" || fail "the installer's menu entry is not valid"

Xvfb "$display" -screen 0 800x600x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

window() { # exact title; waits up to 20 s, prints the window id
  local id
  for _ in $(seq 200); do
    id=$(xdotool search --name "^$1\$" 2>/dev/null | tail -1) && [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.1
  done
  fail "no window \"$1\""
}
focus() { xdotool windowfocus --sync "$(window "$1")"; sleep 0.2; }
value() { sed -n "s/^$1=//p" "$(root_path "$2")" | head -1; }
# Runs a menu entry's command the way a launcher does: its Exec line, in its Path.
launch() { # entry, extra arguments...
  local file=$1 command directory
  shift
  command=$(value Exec "$file" | tr -d '"')
  directory=$(value Path "$file")
  as_user sh -c 'cd "${1:-$HOME}" && shift && exec "$@"' sh "$directory" "$command" "$@"
}
# The process running that program inside the test root, as the customer.
process_of() {
  local proc
  for _ in $(seq 200); do
    for proc in /proc/[0-9]*; do
      [ "$(readlink "$proc/exe" 2>/dev/null)" = "$(root_path "$1")" ] && { echo "${proc#/proc/}"; return; }
    done
    sleep 0.1
  done
  fail "$1 did not start"
}

step "run the installer from its menu entry as $user"
[ "$(value Exec "$entry" | tr -d '"')" = /usr/lib/velantra/qrb-install ] || fail "installer entry"
launch "$entry" >"$work/installer.log" 2>&1 &
background_pid=$!
focus "Velantra Installation - Enter The Following Information"
xdotool type --delay 40 "ntest01" # 7 characters: the focus moves to the shipper box
xdotool type --delay 40 "123456"
import -window root "$shots/1-installer.png"
xdotool key Return
focus "ENTER SHIPPER INFORMATION"
for typed in "PAT SMITH" "5551234567" "ACME PARTS" "1 MAIN ST" "SPRINGFIELD" "IL" "62701"; do
  xdotool key Tab
  xdotool type --delay 20 "$typed"
done
import -window root "$shots/2-shipper.png"
xdotool key Return
focus "VELANTRA"
import -window root "$shots/3-completed.png"
xdotool key Return
for _ in $(seq 100); do kill -0 "$background_pid" 2>/dev/null || break; sleep 0.1; done
wait "$background_pid" || fail "the installer ended with status $? ($(cat "$work/installer.log"))"
background_pid=""

home=/home/$user/QRBWIN
for file in DAT/NTEST01/sys.dat DAT/NTEST01/log.fil DAT/NTEST01/TMP; do
  [ -e "$(root_path "$home/$file")" ] || fail "installation lacks $file"
done
for file in qrb qrb.hlp DAT/SERVCODE.TBL DAT/TIPSDR.TBL; do
  [ -e "$(root_path "$home/$file")" ] && fail "the installer copied $file from the package"
done
item=/home/$user/.local/share/applications/velantra-qrb-velantra-velantra.desktop
in_root desktop-file-validate "$item" || fail "the program's menu entry is not valid"
cat "$(root_path "$item")"
[ "$(value Exec "$item")" = '"/usr/lib/velantra/qrb"' ] || fail "the entry runs $(value Exec "$item")"
[ "$(value TryExec "$item")" = /usr/lib/velantra/qrb ] || fail "the entry's TryExec"
[ "$(value Path "$item")" = "$home" ] || fail "the entry's working directory"
[ "$(value Icon "$item")" = velantra ] || fail "the entry's icon is not the theme's"

start_program() { # screenshot name; checks the window, its class and working directory
  launch "$item" >"$work/program.log" 2>&1 &
  background_pid=$!
  local pid
  pid=$(process_of /usr/lib/velantra/qrb)
  [ "$(readlink "/proc/$pid/cwd")" = "$(root_path "$home")" ] || fail "program runs in $(readlink "/proc/$pid/cwd")"
  window "Velantra For Windows 1.0" >/dev/null
  xdotool search --class "^$(value StartupWMClass "$item")\$" >/dev/null \
    || fail "no window of the class the entry names"
  sleep 1
  import -window root "$shots/$1"
  # The program ends on SIGTERM as its Exit does.
  kill -TERM "$pid"
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "the program did not end on SIGTERM"
  wait "$background_pid" || true
  background_pid=""
}

step "start the program from the entry the installer made"
[ "$(launch "$item" --version)" = "qrb 1.0" ] || fail "version before the upgrade"
start_program 4-program.png

step "upgrade to the rebuilt package; the same entry runs the new version"
in_root apt-get install -y -qq --no-install-recommends "/tmp/$(basename "$deb_new")" >/dev/null
version=$(launch "$item" --version)
echo "$version"
[ "$version" = "qrb 1.0+1" ] || fail "after the upgrade the entry runs: $version"
start_program 5-upgraded.png

step "purge the package"
in_root apt-get purge -y -qq velantra >/dev/null
in_root dpkg-query -W -f='${Status}' velantra 2>/dev/null | grep -q 'ok installed' && fail "still installed"
for path in /usr/lib/velantra /usr/bin/qrb-install "$entry"; do
  [ -e "$(root_path "$path")" ] || [ -L "$(root_path "$path")" ] && fail "$path is left behind"
done
# The user's entry stays, but names a program that is gone, so menus hide it.
[ -e "$(root_path "$(value TryExec "$item")")" ] && fail "the entry's program is still there"
[ -e "$(root_path "$home/DAT/NTEST01/sys.dat")" ] || fail "the user's data went with the package"
echo "package test passed; screenshots and lintian's report in $shots"
