#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
bash scripts/check-core-has-no-qt.sh
bash scripts/check-include-layers.sh
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)")

# The profile-guided release build of the page analysis (KORVEX_PGO): its training run
# must work, and the page analysis built with its profile must pass its tests.
cmake -S . -B build-pgo -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVEX_PGO=ON -DKORVEX_BUILD_GUI=OFF \
  -DKORVEX_BUILD_BENCH=OFF
cmake --build build-pgo -j "$(nproc)" --target analysis_tests
./build-pgo/bin/analysis_tests --gtest_brief=1
