#!/usr/bin/env bash
# Installs the Debian packages Korvex needs to build and test (lld, which links faster
# than GNU ld; clang and its runtime for the sanitizer and fuzzing build). The benchmarks'
# packages are installed by bench/install-deps.sh. Idempotent: packages already present
# are skipped, so a second run does nothing. ccache lets the test script reuse the
# compilations of an earlier run.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev libgl-dev qt6-webengine-dev libqt6webenginecore6-bin
  libcurl4-openssl-dev zlib1g-dev libzip-dev libsodium-dev libsqlite3-dev
  libssl-dev
  libgtest-dev libgmock-dev
  clang libclang-rt-14-dev lld
  unzip fp-utils
  qt6-translations-l10n desktop-file-utils libxml2-utils xdg-utils shared-mime-info dpkg-dev
  python3
)

bash "$(dirname "${BASH_SOURCE[0]}")/install-packages.sh" "${packages[@]}"
