#!/usr/bin/env bash
# The core is a stack of layers (README, "Layout"): a folder of src/ may include its own
# headers and those of the folders listed for it, never one above it. The front ends
# (cli, shell/ui, dialogs) sit on top and may include anything. Fails naming every
# #include that runs against the stack.
set -euo pipefail
cd "$(dirname "$0")/.."
declare -A below=(
  [common]=""
  [settings]="common"
  [model]="common settings"
  [project]="common settings model"
  [net]="common"
  [analysis]="common settings model project"
  [mirror]="common settings model project analysis"
  [crawl]="common settings model project net analysis mirror"
  [scheduler]="common settings"
  [export]="common settings model project analysis mirror"
)
# Headers a folder may not include although their folder is below it: the page analysis
# hands its findings to its LinkOfferer and never touches the queue.
declare -A barred=([analysis]="model/url_queue.h")

failed=0
while IFS= read -r hit; do
  file=${hit%%:*}
  from=${file#src/}
  from=${from%%/*}
  [[ -v below[$from] ]] || continue
  header=$(sed -E 's/^[^:]*:[0-9]+:\s*#\s*include\s*"([^"]+)".*/\1/' <<<"$hit")
  to=${header%%/*}
  if [[ $to != "$from" && " ${below[$from]} " != *" $to "* ]] ||
     [[ " ${barred[$from]:-} " == *" $header "* ]]; then
    echo "$hit" >&2
    failed=1
  fi
done < <(grep -rnE '^\s*#\s*include\s*"[^"]+/' src)
if ((failed)); then
  echo "The includes above run against the layers of the core (see the README's Layout)." >&2
  exit 1
fi
