#!/usr/bin/env bash
# Installs the tools the crawl benchmarks compare Korvex with (nginx to serve the
# generated site and the real corpora, wget, wget2 and HTTrack as peers, GNU time to
# measure them), the real corpora of real_corpora.sh (the HTML documentation of
# python3-doc and postgresql-doc-15), Chromium for its browser check and openssl for the
# certificate of the https run.
# Only the benchmark needs these; building and testing Korvex does not.
# The benchmark starts an nginx of its own on a free port of 127.0.0.1; a system
# service the package may start is not used by it.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bash "$here/../../scripts/install-packages.sh" nginx wget wget2 httrack time python3 \
  python3-doc postgresql-doc-15 chromium openssl
echo "The benchmark tools are installed."
