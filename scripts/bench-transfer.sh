#!/usr/bin/env bash
# The transfer benchmark: each of our receivers against the peer's own receiver (rx, rb,
# rz, gkermit -r), 10 MiB of random bytes from the same real sender over a pseudo-terminal
# pair, in one run, taking turns (QRB_BENCH_ROUNDS transfers each, default 3). Prints the
# ratio of the median times (ours / peer; the goal is at most 1.0) and the peak memory of
# the process while our receiver ran (the goal is under 16 MiB).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${QRB_BENCH_BUILD_DIR:-build/release}

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dir" --target bench_transfer_receivers

report=$(mktemp)
trap 'rm -f "$report"' EXIT
# Real time: the peers do not know QRB_TIME_SCALE, so neither may we.
env -u QRB_TIME_SCALE "$dir/bench/bench_transfer_receivers" \
  --benchmark_out="$report" --benchmark_out_format=json "$@"

python3 - "$report" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
print()
print(f"{'protocol':10} {'ours ms':>9} {'peer ms':>9} {'ratio':>7} {'peak MiB':>9}")
met = True
for run in runs:
    protocol = run["name"].split("/")[1]
    if run.get("error_occurred"):
        print(f"{protocol:10} FAILED: {run.get('error_message', '')}")
        met = False
        continue
    ratio, rss = run["ratio"], run["peak_rss_mb"]
    met = met and ratio <= 1.0 and rss < 16
    print(f"{protocol:10} {run['ours_ms']:9.0f} {run['peer_ms']:9.0f} {ratio:7.2f} {rss:9.1f}")
print("goal met: every ratio at most 1.0, memory under 16 MiB" if met else "goal missed")
PY
