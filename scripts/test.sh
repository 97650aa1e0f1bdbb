#!/usr/bin/env bash
# Installs what is missing, builds everything (warnings are errors) and runs every test;
# then the page analysis tests with the plain byte loop of processors without SSE2, the
# core and its tests under AddressSanitizer and UndefinedBehaviorSanitizer, and each
# fuzz target for a bounded time, two at a time. The fuzz targets run at the lowest
# priority beside the test steps, on the processor time the tests leave idle while they
# wait on servers and child processes. Benchmarks are not built (bench/install-deps.sh).
# Each step prints the seconds it took.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs="$(nproc)"
fuzz_seconds="${KORVEX_FUZZ_SECONDS:-60}"
fuzz_parallel="${KORVEX_FUZZ_PARALLEL:-2}"

# Compilations are cached where ccache is installed: a build of an unchanged file on
# this machine then costs a look-up, also from another clone (paths below this folder
# are taken as relative).
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  # Qt Test hands every window test the source folder's path for QFINDTESTDATA, which no
  # test uses; left out of the hash, the tests of another clone are found in the cache.
  export CCACHE_IGNOREOPTIONS='-DQT_TESTCASE_SOURCEDIR=*'
fi

# Each step prints its wall seconds and the processor seconds its commands used, so a
# slow step shows whether it computes or waits. The background fuzzing's processor
# seconds count in the step during which it ends.
step_began=$SECONDS
step_cpu=0
times_file="$(mktemp)"
fuzz_group=""
# A failed step ends the script; fuzz targets still running in the background end with it.
trap 'rm -f "$times_file"; [[ -z "$fuzz_group" ]] || kill -- "-$fuzz_group" 2>/dev/null || true' EXIT
step() {
  local cpu
  times >"$times_file"  # in this shell: its second line sums the finished child processes
  cpu="$(awk 'NR == 2 { split($0, f, /[ms ]+/); print int(f[1] * 60 + f[2] + f[3] * 60 + f[4]) }' "$times_file")"
  echo "== $1: $((SECONDS - step_began)) s, processor $((cpu - step_cpu)) s (total $SECONDS s)"
  step_began=$SECONDS
  step_cpu=$cpu
}
step "installing"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEX_WERROR=ON -DKORVEX_BUILD_BENCH=OFF "${launcher[@]}"
cmake --build build -j "$jobs"
step "main build"
bash scripts/check-core-has-no-qt.sh
bash scripts/check-include-layers.sh
# The named texts follow the language sources, and code asks for texts by name.
python3 data/Language/source/make_text_names.py --check
python3 tools/name_texts.py --check
step "source checks"
# The core and its tests under the sanitizers, built by clang with libFuzzer's
# instrumentation as well, so that the same build gives the fuzz targets.
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -gline-tables-only" \
  -DCMAKE_CXX_COMPILER=clang++ -DKORVEX_SANITIZE=ON -DKORVEX_BUILD_FUZZ=ON -DKORVEX_BUILD_GUI=OFF \
  -DKORVEX_BUILD_BENCH=OFF "${launcher[@]}"
cmake --build build-sanitize -j "$jobs"
step "sanitizer build"

# The fuzz targets, $fuzz_parallel at a time, each from an empty corpus, in the
# background at the lowest priority; their summary is printed at the end. A finding
# fails the script with the input that caused it in build-sanitize/fuzz/.
mkdir -p build-sanitize/fuzz
fuzz_one() {
  local binary="$1" target corpus log
  target="$(basename "$binary")"
  corpus="build-sanitize/fuzz/$target-corpus"
  log="build-sanitize/fuzz/$target.log"
  rm -rf "$corpus" && mkdir -p "$corpus"
  if ! "$binary" -max_total_time="$fuzz_seconds" -timeout=60 -print_final_stats=1 \
    -artifact_prefix="build-sanitize/fuzz/$target-" "$corpus" >"$log" 2>&1; then
    cat "$log"
    echo "$target found a fault; the input is in build-sanitize/fuzz/" >&2
    return 1
  fi
  echo "$target: $(grep -E '^stat::number_of_executed_units' "$log" || echo 'no stats')"
}
export -f fuzz_one
export fuzz_seconds fuzz_parallel
fuzz_summary=build-sanitize/fuzz/summary.log
# Job control gives the background job a process group of its own (to end it with the
# script) while it stays in the script's session, and so in its scheduling group: there
# the idle policy leaves it only the processor time the test steps do not want.
set -m
chrt --idle 0 bash -c 'printf "%s\0" build-sanitize/bin/*_fuzz | xargs -0 -n 1 -P "$fuzz_parallel" bash -c '"'"'fuzz_one "$0"'"'"'' \
  >"$fuzz_summary" 2>&1 &
fuzz_group=$!
set +m
echo "Fuzzing each target for $fuzz_seconds s, $fuzz_parallel at a time, beside the tests"

(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs")
step "tests"
# The Debian package holds the programs, the data and the desktop files.
bash scripts/check-deb-package.sh build
step "package check"

# The desktop program without Qt WebEngine: the browser tab says so and pages open in the
# desktop's browser.
cmake -S . -B build-no-webengine -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEX_WERROR=ON \
  -DKORVEX_WEBENGINE=OFF -DKORVEX_BUILD_BENCH=OFF "${launcher[@]}"
cmake --build build-no-webengine -j "$jobs" --target korvex browser_tab_test main_window_test
(cd build-no-webengine && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -R '^(browser_tab|main_window)_test$')
step "desktop without WebEngine"

# The plain byte loop must read pages as the SSE2 road does. Built unoptimized: only
# its answers are tested here.
cmake -S . -B build-portable -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 -DKORVEX_WERROR=ON \
  -DKORVEX_PORTABLE_SCAN=ON -DKORVEX_BUILD_GUI=OFF -DKORVEX_BUILD_BENCH=OFF "${launcher[@]}"
cmake --build build-portable -j "$jobs" --target analysis_tests
./build-portable/bin/analysis_tests --gtest_brief=1
step "portable tokenizer"

(cd build-sanitize && ctest --output-on-failure -j "$jobs")
step "sanitizer tests"

fuzz_status=0
wait "$fuzz_group" || fuzz_status=$?
fuzz_group=""
cat "$fuzz_summary"
step "rest of the fuzzing"
exit "$fuzz_status"
