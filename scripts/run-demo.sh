#!/usr/bin/env bash
# Builds the programs and starts Velantra on a demo installation.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$(nproc)" --target qrb qrb-hostsim
demo=${QRB_DEMO_DIR:-$HOME/.local/share/velantra-demo}
mkdir -p "$demo/DAT/NDEMO/tmp"
cd "$demo"
exec "$OLDPWD/build/release/app/qrb"
