#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job on the bundled example: the
# example site is served on 127.0.0.1, korvex-cli creates a site project for it, downloads
# it, and the script prints where the offline copy is.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEX_BUILD_TESTS=OFF -DKORVEX_BUILD_BENCH=OFF \
  -DKORVEX_BUILD_GUI=OFF
cmake --build build -j "$(nproc)" --target korvex-cli korvex-example-server

work="$(mktemp -d "${TMPDIR:-/tmp}/korvex-quickstart.XXXXXX")"
# Program settings and projects of this demonstration stay in its own folder.
export KORVEX_HOME="$work/home"
mkdir -p "$KORVEX_HOME"

coproc SERVER { exec ./build/bin/korvex-example-server "$PWD/data/example-site"; }
server_pid=$SERVER_PID
trap 'kill "$server_pid" 2>/dev/null || true' EXIT
read -r port <&"${SERVER[0]}"
echo "Example site served at http://127.0.0.1:$port/index.html"

./build/bin/korvex-cli new-site "http://127.0.0.1:$port/index.html" -o "$work/example.kxp"
./build/bin/korvex-cli run "$work/example.kxp"
echo
echo "The offline copy is in $work/127.0.0.1_$port/ (its overview page: $work/127.0.0.1_$port/_start.htm)"
