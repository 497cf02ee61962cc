#!/usr/bin/env bash
# Runs the host-link benchmarks at real time: the CPU cost of a 60-second wait (set
# QRB_BENCH_WAIT_SECONDS for a shorter one), a 4000-byte reply on a paced line at 14400
# and 2400 bit/s, and the peak memory while each port type is flooded for 30 s (set
# QRB_BENCH_FLOOD_SECONDS for a shorter flood), a telnet option storm among them.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target bench_link_wait bench_link_reply bench_link_flood qrb-hostsim
export QRB_TIME_SCALE=1
"$build/bench/bench_link_wait"
"$build/bench/bench_link_reply"
"$build/bench/bench_link_flood"
