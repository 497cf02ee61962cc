#!/usr/bin/env bash
# The transfer benchmark: each of our receivers against the peer's own receiver (rx, rb,
# rz, gkermit -r), 10 MiB of random bytes from the same real sender over a pseudo-terminal
# pair, in one run. Prints the ratio of times (ours / peer; the goal is at most 1.0) and
# the peak memory of the process while our receiver ran (the goal is under 16 MiB).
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
times, memory, failed = {}, {}, []
for run in runs:
    side, protocol = run["name"].split("/")[:2]
    if run.get("error_occurred"):
        failed.append(f"{side} {protocol}: {run.get('error_message', 'failed')}")
        continue
    times[(side, protocol)] = run["real_time"]
    if "peak_rss_mb" in run:
        memory[protocol] = run["peak_rss_mb"]
print()
print(f"{'protocol':10} {'ours ms':>9} {'peer ms':>9} {'ratio':>7} {'peak MiB':>9}")
met = True
for protocol in dict.fromkeys(p for _, p in times):
    ours, peer = times.get(("BM_Ours", protocol)), times.get(("BM_Peer", protocol))
    if ours is None or peer is None:
        continue
    ratio = ours / peer
    rss = memory.get(protocol, 0.0)
    met = met and ratio <= 1.0 and rss < 16
    print(f"{protocol:10} {ours:9.0f} {peer:9.0f} {ratio:7.2f} {rss:9.1f}")
for line in failed:
    print("FAILED", line)
print("goal met" if met and not failed else "goal missed")
PY
