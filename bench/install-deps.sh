#!/usr/bin/env bash
# Installs the Debian packages the benchmarks in bench/ need besides those of the build
# (scripts/install-deps.sh): Google Benchmark, and the parsers the page analysis
# benchmark compares with (gumbo, libwget). Idempotent.
set -euo pipefail
root="$(dirname "${BASH_SOURCE[0]}")/.."
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/install-packages.sh" libbenchmark-dev libgumbo-dev wget2-dev
