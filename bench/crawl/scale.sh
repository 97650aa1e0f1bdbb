#!/usr/bin/env bash
# Scale run of the crawl benchmark: a generated site of PAGES small pages (default
# 100,000, about 2 KB each, folders up to 8 deep) served by a private nginx on 127.0.0.1,
# copied by korvex-cli (mirror: fast dispatch, one request per document), wget and wget2
# in turn. Prints wall time, CPU time, peak memory and the pages stored of each, and the
# time Korvex's one-second dispatcher tick takes at the start of the run and at its end
# (from `run --verbose`), which must stay flat as the queue grows.
#
# Environment: KORVEX_CLI (default build/bin/korvex-cli of this repository), PAGES,
# SCALEBENCH_DIR (work folder, emptied first; default /tmp/korvex-scale-bench),
# TOOLS (which of "korvex wget wget2" to run; default all), STREAMS (default 15).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
work=${SCALEBENCH_DIR:-/tmp/korvex-scale-bench}
korvex=${KORVEX_CLI:-$repo/build/bin/korvex-cli}
if [[ $korvex == */* ]]; then korvex=$(realpath -m "$korvex"); fi
pages=${PAGES:-100000}
streams=${STREAMS:-15}
tools=" ${TOOLS:-korvex wget wget2} "

source "$here/nginx_server.sh"
nginx_bin=$(find_tool nginx)
if [ -z "$nginx_bin" ] || [ ! -x /usr/bin/time ] || ! command -v python3 >/dev/null; then
  echo "nginx, /usr/bin/time and python3 are required (bench/crawl/install-tools.sh); stopping." >&2
  exit 1
fi

# --- Site and server ---------------------------------------------------------------
rm -rf "${work:?}"
mkdir -p "$work"
python3 "$here/make_scale_site.py" "$work/site" --pages "$pages"
start_server "$work/site" "$work"
trap stop_server EXIT
echo "Serving $pages pages at $server"

# --- Copies ------------------------------------------------------------------------
measure() {  # measure NAME COMMAND...: runs in $work/NAME under /usr/bin/time -v
  local name=$1
  shift
  echo "Copying with $name ..."
  rm -rf "${work:?}/$name" && mkdir -p "$work/$name"
  local status=0
  (cd "$work/$name" && /usr/bin/time -v -o "$work/$name.time" "$@" >"$work/$name.log" 2>&1 </dev/null) || status=$?
  echo "$status" >"$work/$name.status"
}

ran=()
if [[ $tools == *" korvex "* ]] && [ -x "$korvex" ]; then
  export KORVEX_HOME="$work/korvex-home"
  mkdir -p "$KORVEX_HOME"
  # The program settings without document or disk limits; mirror's defaults do the rest.
  "$korvex" new-site "$server/" -o "$work/settings-probe.kxp" >/dev/null
  python3 "$here/tune_korvex.py" --project "$work/settings-probe.kxp" --ini "$KORVEX_HOME/korvex.ini" \
    --streams "$streams"
  measure korvex "$korvex" mirror "$server/" -o . --streams "$streams" --verbose
  unset KORVEX_HOME
  ran+=(korvex)
fi
for tool in wget wget2; do
  if [[ $tools != *" $tool "* ]] || ! command -v "$tool" >/dev/null; then continue; fi
  case $tool in
    wget) measure wget wget -r -l inf -np -p -k -E "$server/" ;;
    wget2) measure wget2 wget2 -r -l inf -np -p -k --max-threads="$streams" "$server/" ;;
  esac
  ran+=("$tool")
done
stop_server
trap - EXIT

# --- Report ------------------------------------------------------------------------
python3 - "$work" "$pages" "${ran[@]}" <<'PY'
import os, re, sys
work, pages, names = sys.argv[1], int(sys.argv[2]), sys.argv[3:]

def seconds(text):
    return sum(float(p) * 60 ** i for i, p in enumerate(reversed(text.split(":"))))

print(f"\nScale run: {pages} pages of about 2 KB, folders up to 8 deep\n")
print(f"{'tool':8} {'wall s':>8} {'CPU s':>8} {'peak MB':>8} {'pages':>8} {'exit':>5}")
for name in names:
    t = open(f"{work}/{name}.time").read()
    field = lambda label: re.search(re.escape(label) + r": (.*)", t).group(1).strip()
    wall = seconds(field("Elapsed (wall clock) time (h:mm:ss or m:ss)"))
    cpu = float(field("User time (seconds)")) + float(field("System time (seconds)"))
    mem = int(field("Maximum resident set size (kbytes)")) / 1024
    stored = sum(1 for root, _, files in os.walk(f"{work}/{name}") for f in files
                 if f.endswith((".html", ".htm")) and f != "_start.htm")
    status = open(f"{work}/{name}.status").read().strip()
    print(f"{name:8} {wall:8.1f} {cpu:8.1f} {mem:8.1f} {stored:8} {status:>5}")
if "korvex" in names:
    tick = re.search(r"dispatcher tick: .*", open(f"{work}/korvex.log").read())
    print("\nKorvex " + (tick.group(0) if tick else "dispatcher tick: not reported"))
print(f"\nCopies and logs are in {work}")
PY
