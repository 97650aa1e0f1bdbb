#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job on the bundled example.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEX_BUILD_TESTS=OFF -DKORVEX_BUILD_BENCH=OFF
cmake --build build -j "$(nproc)" --target korvex-cli
./build/bin/korvex-cli --help
