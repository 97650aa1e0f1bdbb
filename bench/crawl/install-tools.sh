#!/usr/bin/env bash
# Installs the tools the crawl benchmark compares Korvex with (nginx to serve the
# generated site, wget, wget2 and HTTrack as peers, GNU time to measure them).
# Only the benchmark needs these; building and testing Korvex does not.
set -euo pipefail

packages=(nginx wget wget2 httrack time python3)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  echo "All benchmark tools are installed."
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
# The benchmark starts an nginx of its own on a free port of 127.0.0.1; the
# system service the package may have started is not used by it.
