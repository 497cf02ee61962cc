#!/usr/bin/env bash
# Start-up to the main window (bench/startup.cpp): qrb against a minimal Qt widget program,
# on a private Xvfb display. Options: ROUNDS (12) and the display number (QRB_BENCH_DISPLAY,
# 93 unless set).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${QRB_BENCH_BUILD_DIR:-build/release}
rounds=${1:-12}
display=:${QRB_BENCH_DISPLAY:-93}
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dir" --target qrb bench_startup bench_minimal_window
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb' EXIT
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
DISPLAY=$display QT_QPA_PLATFORM=xcb "$dir/bench/bench_startup" "$rounds" "$(pwd)/$dir/app/qrb" \
  "$(pwd)/$dir/bench/bench_minimal_window"
