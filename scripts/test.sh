#!/usr/bin/env bash
# Installs what is missing, builds everything (warnings are errors) and runs every test;
# then the page analysis tests with the plain byte loop of processors without SSE2, the
# core and its tests under AddressSanitizer and UndefinedBehaviorSanitizer, and each
# fuzz target for a bounded time. Benchmarks are not built (bench/install-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs="$(nproc)"
fuzz_seconds="${KORVEX_FUZZ_SECONDS:-30}"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEX_WERROR=ON -DKORVEX_BUILD_BENCH=OFF
cmake --build build -j "$jobs"
bash scripts/check-core-has-no-qt.sh
bash scripts/check-include-layers.sh
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs")
# The Debian package holds the programs, the data and the desktop files.
bash scripts/check-deb-package.sh build

# The desktop program without Qt WebEngine: the browser tab says so and pages open in the
# desktop's browser.
cmake -S . -B build-no-webengine -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEX_WERROR=ON \
  -DKORVEX_WEBENGINE=OFF -DKORVEX_BUILD_BENCH=OFF
cmake --build build-no-webengine -j "$jobs" --target korvex browser_tab_test main_window_test
(cd build-no-webengine && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -R '^(browser_tab|main_window)_test$')

# The plain byte loop must read pages as the SSE2 road does. Built unoptimized: only
# its answers are tested here.
cmake -S . -B build-portable -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 -DKORVEX_WERROR=ON \
  -DKORVEX_PORTABLE_SCAN=ON -DKORVEX_BUILD_GUI=OFF -DKORVEX_BUILD_BENCH=OFF
cmake --build build-portable -j "$jobs" --target analysis_tests
./build-portable/bin/analysis_tests --gtest_brief=1

# The core and its tests under the sanitizers, built by clang with libFuzzer's
# instrumentation as well, so that the same build gives the fuzz targets.
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -gline-tables-only" \
  -DCMAKE_CXX_COMPILER=clang++ -DKORVEX_SANITIZE=ON -DKORVEX_BUILD_FUZZ=ON -DKORVEX_BUILD_GUI=OFF \
  -DKORVEX_BUILD_BENCH=OFF
cmake --build build-sanitize -j "$jobs"
(cd build-sanitize && ctest --output-on-failure -j "$jobs")

# Each fuzz target in turn, from an empty corpus; a finding stops the run with the input
# that caused it in build-sanitize/fuzz/.
mkdir -p build-sanitize/fuzz
for binary in build-sanitize/bin/*_fuzz; do
  target="$(basename "$binary")"
  corpus="build-sanitize/fuzz/$target-corpus"
  rm -rf "$corpus" && mkdir -p "$corpus"
  log="build-sanitize/fuzz/$target.log"
  echo "Fuzzing $target for $fuzz_seconds s"
  if ! "$binary" -max_total_time="$fuzz_seconds" -timeout=60 -print_final_stats=1 \
    -artifact_prefix="build-sanitize/fuzz/$target-" "$corpus" >"$log" 2>&1; then
    cat "$log"
    echo "$target found a fault; the input is in build-sanitize/fuzz/" >&2
    exit 1
  fi
  grep -E '^stat::number_of_executed_units|^Done' "$log" || true
done
