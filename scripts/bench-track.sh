#!/usr/bin/env bash
# The command-line tracker's benchmark: 1,000 numbers on a 9600 bit/s paced simulator line
# against the line's limit, and the peak memory of a 10,000-number run (see
# bench/track_bench.py for the options and what is measured).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
[ $# -gt 0 ] && shift
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target qrb-track qrb-hostsim
python3 bench/track_bench.py "$build" "$@"
