#!/usr/bin/env bash
# The core library must not depend on Qt: no Qt header may be included under the core's folders.
set -euo pipefail
cd "$(dirname "$0")/.."
core_dirs=(src/common src/settings src/model src/project src/net src/analysis src/mirror src/crawl src/scheduler src/export src/cli)
if grep -rnE '#\s*include\s*[<"]Q' "${core_dirs[@]}" 2>/dev/null; then
  echo "Qt headers found in the core (above)." >&2
  exit 1
fi
