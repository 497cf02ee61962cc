#!/usr/bin/env bash
# Builds the programs, starts the demo host (qrb-hostsim) on loopback, prepares a fresh demo
# installation with one demo user whose COM1 is that host, and starts Velantra there. The
# host stops when Velantra exits.
#
#   QRB_DEMO_DIR     the demo installation (default ~/.local/share/velantra-demo); it is
#                    made anew on every run, so only a directory this script made is used
#   QRB_TIME_SCALE   speeds up every delay and time-out (default 0.25 for the demo)
#   QRB_DEMO_BUILD   build directory (default build/release)
#
# With --prepare-only it makes the fresh installation and stops (no build, host or window).
# With --track ARGS... it runs the command-line tracker there with ARGS instead of the
# window (no desktop needed); `qrb-track --demo` comes here, with QRB_DEMO_BUILD set to
# its own build, which is then used as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
prepare_only=
track=
[ "${1:-}" = --prepare-only ] && prepare_only=1
if [ "${1:-}" = --track ]; then
  track=1
  shift
fi

if [ -z "$prepare_only" ] && [ -z "$track" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] &&
  [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "The Velantra demo needs a desktop: neither DISPLAY nor WAYLAND_DISPLAY is set." >&2
  echo "Run it from a desktop session, or under Xvfb (see README.md, Demo)." >&2
  exit 1
fi

demo=${QRB_DEMO_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/velantra-demo}
case $demo in /*) ;; *) demo=$root/$demo ;; esac
demo=${demo%/}
marker=$demo/.velantra-demo
# Earlier runs made DAT/NDEMO instead of the marker.
if [ -e "$demo" ] && [ ! -e "$marker" ] && [ ! -d "$demo/DAT/NDEMO" ] &&
  [ -n "$(ls -A "$demo" 2>/dev/null)" ]; then
  echo "$demo exists and was not made by this script; set QRB_DEMO_DIR to another directory." >&2
  exit 1
fi
# One demo at a time: the next run replaces the installation the running one uses.
mkdir -p "$(dirname "$demo")"
exec 9>"$demo.lock"
if ! flock -n 9; then
  echo "A Velantra demo is already running from $demo; close it first." >&2
  exit 1
fi

if [ -z "$prepare_only" ]; then
  build=${QRB_DEMO_BUILD:-build/release}
  case $build in /*) ;; *) build=$root/$build ;; esac
  if [ -z "$track" ] || [ -z "${QRB_DEMO_BUILD:-}" ]; then
    bash scripts/install-deps.sh
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" -j "$(nproc)" --target qrb qrb-hostsim qrb-track
  fi
  qrb=$build/app/qrb
  hostsim=$build/hostsim/qrb-hostsim
fi

user=NDEMO01
shipper=4X2Y87
export QRB_TIME_SCALE=${QRB_TIME_SCALE:-0.25}

# A fresh installation each time: users added in an earlier run are gone, so the demo
# always starts with its one user and no sign-in.
rm -rf "$demo"
mkdir -p "$demo/DAT/$user/TMP"
# The letter tables come with the program.
cp resources/SERVCODE.TBL resources/TIPSDR.TBL "$demo/DAT/"
: >"$marker"
# The demo's own network log-on file (none): the desktop user's is never read or written.
export QRB_NETWORK_LOGON=$demo/network-logon

# sys.dat: the 248-byte profile record, zero-filled, texts at their offsets.
put() { # offset text
  printf '%s' "$2" | dd of="$demo/DAT/$user/sys.dat" bs=1 seek="$1" conv=notrunc status=none
}
head -c 248 /dev/zero >"$demo/DAT/$user/sys.dat"
put 2 QRB1
put 17 "$user"
put 32 "$user"
put 53 QRBVELA
put 73 "$shipper"
put 84 "DANA WHITFIELD"
put 114 "2125550187"
put 144 "HARBOR LINE SUPPLY CO"
put 174 "410 WATER STREET"
put 204 "NEW YORK"
put 234 NY
put 237 10038

# log.fil: primary and secondary number, direct log-on (P), host word, COM1, modem
# initialisation, line speed, and ZMODEM for replies that come as a file.
printf '%s\r\n' 18005551212 18005553434 P ZORERI 0 'ATE0V1L0Y1&D2&C1' 9600 4 \
  >"$demo/DAT/$user/log.fil"
[ -n "$prepare_only" ] && exit 0

# Start the host on a free loopback port; stop it whatever way this script ends.
port_file=$demo/hostsim.port
rm -f "$port_file"
"$hostsim" --listen 127.0.0.1 --port 0 --port-file "$port_file" --transfer zmodem \
  --log "$demo/hostsim.log" >/dev/null &
sim=$!
trap 'kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
  [ -s "$port_file" ] && break
  kill -0 "$sim" 2>/dev/null || { echo "qrb-hostsim did not start; see $demo/hostsim.log" >&2; exit 1; }
  sleep 0.1
done
[ -s "$port_file" ] || { echo "qrb-hostsim wrote no port" >&2; exit 1; }
port=$(tr -dc 0-9 <"$port_file")

# The system profile: COM1 is the demo host; printing goes to a PDF file.
cat >"$demo/system.ini" <<INI
[ports]
COM1=rfc2217://127.0.0.1:$port
[windows]
device=Demo Printer,PDF,$demo/printout.pdf
INI
export QRB_SYSTEM_INI=$demo/system.ini

if [ -n "$track" ]; then
  echo "Velantra demo: installation $demo, host on 127.0.0.1:$port" >&2
  cd "$demo"
  [ $# -gt 0 ] || set -- 1Z4A7E2W0312345677
  status=0
  "$build/track/qrb-track" "$@" || status=$?
  exit "$status"
fi

echo "Velantra demo: installation $demo, host on 127.0.0.1:$port"
echo "Try Services > Package Tracking with 1Z4A7E2W0312345677 (see README.md, Demo)."
cd "$demo"
"$qrb"
