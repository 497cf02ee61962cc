#!/usr/bin/env bash
# The transfer benchmark (bench/transfer_bench.py): each of our receivers, run through
# tools/qrb-receive, against the floor (bench_floor_receiver, for XMODEM-1K and YMODEM),
# the peers' own receivers (rx and the Python xmodem module, rb, rz, gkermit -r) and the
# line's share of the pseudo-terminal pair they share, at 1, 10 and 100 MiB. Every round's
# received files are read back and compared byte for byte with the one sent.
# Options go to the driver: --rounds N (7), --sizes 1,10 (MiB), --only kermit,zmodem,
# --peer-sizes 1,10 (sizes at which the peers run too), --cores A,B (else idle ones).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${QRB_BENCH_BUILD_DIR:-build/release}

bash scripts/install-deps.sh
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dir" --target qrb-receive bench_line_limit bench_floor_receiver -j6
# Real time: the peers do not know QRB_TIME_SCALE, so neither may we.
env -u QRB_TIME_SCALE /usr/bin/python3 bench/transfer_bench.py "$dir" "$@"
