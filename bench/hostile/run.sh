#!/usr/bin/env bash
# The hostile-server benchmark: korvex-cli against each misbehaviour of
# hostile_server.py, with a [Time out] of 5 seconds. For every case it prints whether
# the run ended by itself within the bound, its wall time, its peak memory (GNU time),
# and the disk its project folder took at most (du, once a second) and at the end.
#
#   bench/hostile/run.sh [KORVEX_CLI] [BOUND_SECONDS]
#
# A run still going after BOUND_SECONDS (default 60) is ended with SIGKILL and counted
# as "held". The disk-limit cases set the limit to 300 MiB below the space free when
# the case begins.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cli=$(realpath "${1:-$here/../../build/bin/korvex-cli}")
bound=${2:-60}
work=$(mktemp -d)
trap 'kill "$server_pid" 2>/dev/null || true; rm -rf "$work"' EXIT

python3 "$here/hostile_server.py" > "$work/port" &
server_pid=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(head -1 "$work/port")
base="http://127.0.0.1:$port"

set_value() {  # project section value
  python3 - "$1" "$2" "$3" <<'PY'
import sys
path, section, value = sys.argv[1:]
text = open(path, encoding="latin-1", newline="").read()
head = "[" + section + "]\r\n"
at = text.index(head) + len(head)
eq = text.index("=", at)
end = text.index("\r\n", at)
open(path, "w", encoding="latin-1", newline="").write(text[:eq + 1] + value + text[end:])
PY
}

printf '%-34s %-6s %8s %12s %14s %12s\n' case ended seconds peak_rss_kib peak_disk_kib end_disk_kib
run_case() {  # name kind address disk-margin-MiB bound
  local name=$1 kind=$2 address=$3 margin=$4 case_bound=$5 limit=0
  local dir="$work/case$((++case_number))"
  mkdir -p "$dir/home"
  export KORVEX_HOME="$dir/home"
  (cd "$dir" && "$cli" "$kind" "$address" -o p.kxp >/dev/null 2>&1)
  set_value "$dir/p.kxp" "Time out" 5
  if [ "$margin" != 0 ]; then
    limit=$(( $(df -Pk "$work" | awk 'NR==2 {print $4}') / 1024 - margin ))
    python3 - "$dir/home/korvex.ini" "$limit" <<'PY'
import re, sys
path, limit = sys.argv[1:]
text = open(path, encoding="latin-1", newline="").read()
text = re.sub(r"(?im)^disk space=.*$", "", text)
if re.search(r"(?im)^\[delimites\]", text):
    text = re.sub(r"(?im)^(\[delimites\]\r?\n)", lambda m: m.group(1) + "disk space=" + limit + "\r\n", text, 1)
else:
    text += "[delimites]\r\ndisk space=" + limit + "\r\n"
open(path, "w", encoding="latin-1", newline="").write(text)
PY
  fi
  local start end ended=yes
  start=$(date +%s.%N)
  (cd "$dir" && exec /usr/bin/time -v -o "$dir/time.txt" "$cli" run p.kxp >"$dir/out.txt" 2>&1) &
  local timer=$!
  local peak_disk=0 now_disk deadline=$((SECONDS + case_bound)) next_look=$SECONDS
  while ((SECONDS < deadline)); do
    kill -0 "$timer" 2>/dev/null || break
    if ((SECONDS >= next_look)); then  # the disk the project takes, once a second
      next_look=$((SECONDS + 1))
      now_disk=$(du -sk "$dir" 2>/dev/null | cut -f1)
      ((now_disk > peak_disk)) && peak_disk=$now_disk
    fi
    sleep 0.1
  done
  if kill -0 "$timer" 2>/dev/null; then
    ended=held
    pkill -KILL -P "$timer" || true  # the korvex-cli that GNU time runs
  fi
  wait "$timer" || true
  end=$(date +%s.%N)
  local peak disk seconds
  peak=$(awk -F': ' '/Maximum resident/ {print $2}' "$dir/time.txt")
  disk=$(du -sk "$dir" | cut -f1)
  ((disk > peak_disk)) && peak_disk=$disk
  seconds=$(python3 -c "print(f'{$end - $start:.1f}')")
  printf '%-34s %-6s %8s %12s %14s %12s\n' "$name" "$ended" "$seconds" "${peak:--}" "$peak_disk" "$disk"
  rm -rf "$dir"
}

case_number=0
# Without any limit nothing but a full disk ends this one: it is cut at 10 seconds to
# show the rate at which it fills the disk.
run_case "endless body, no limit (10 s)"  new-list "$base/endless.bin" 0 10
run_case "endless body, disk limit"       new-list "$base/endless.bin" 300 "$bound"
run_case "10 GiB trickle, disk limit"     new-list "$base/huge.bin" 300 "$bound"
run_case "stall during the body"          new-list "$base/stall-body.htm" 0 "$bound"
run_case "stall during HEAD"              new-list "$base/stall-head.htm" 0 "$bound"
run_case "start page never answers"       new-site "$base/" 0 "$bound"
