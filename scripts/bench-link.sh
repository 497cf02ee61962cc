#!/usr/bin/env bash
# Runs the host-link benchmarks at real time: the CPU cost of a 60-second wait (set
# QRB_BENCH_WAIT_SECONDS for a shorter one), a 4000-byte reply on a paced line at 14400
# and 2400 bit/s, the waits of a batch of 20 numbers at 9600 and 2400 bit/s (the link's
# own, then through the batch and its RESPONSE window as Track starts it; QRB_BENCH_BATCHES
# batches, 3 unless set), and the peak memory while each port type is flooded for 30 s (set
# QRB_BENCH_FLOOD_SECONDS for a shorter flood), a telnet option storm among them.
# QRB_TIME_SCALE=0.1 in the environment runs them ten times faster, pauses included.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target bench_link_wait bench_link_reply bench_link_latency \
  bench_batch_latency bench_link_flood qrb-hostsim
export QRB_TIME_SCALE=${QRB_TIME_SCALE:-1}
"$build/bench/bench_link_wait"
"$build/bench/bench_link_reply"
"$build/bench/bench_link_latency"
QT_QPA_PLATFORM=offscreen "$build/bench/bench_batch_latency"
"$build/bench/bench_link_flood"
