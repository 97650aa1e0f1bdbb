#!/usr/bin/env bash
# Crawl benchmark: generates a test site of about 2,100 pages, serves it with a private
# nginx on 127.0.0.1 and mirrors it with korvex-cli, wget, wget2 and HTTrack in turn,
# printing wall time, CPU time and peak memory of each, the ratios to Korvex, and the
# broken local links left in each mirror. Installs nothing: see install-tools.sh.
#
# Environment: KORVEX_CLI (default build/bin/korvex-cli of this repository),
# CRAWLBENCH_DIR (work folder, emptied first; default /tmp/korvex-crawl-bench),
# RUNS (mirrors per tool, default 3; the table shows the median of each figure),
# TOOLS (which of "korvex wget wget2 httrack" to run; default all),
# SCHEME (http, the default, or https: the same site served over TLS with a self-signed
# certificate made for the run, which every tool is told to trust).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
work=${CRAWLBENCH_DIR:-/tmp/korvex-crawl-bench}
korvex=${KORVEX_CLI:-$repo/build/bin/korvex-cli}
# Each tool runs inside its mirror folder: a relative path must not change meaning there.
if [[ $korvex == */* ]]; then korvex=$(realpath -m "$korvex"); fi
streams=15
runs=${RUNS:-3}
tools=" ${TOOLS:-korvex wget wget2 httrack} "
scheme=${SCHEME:-http}
if [ "$scheme" != http ] && [ "$scheme" != https ]; then
  echo "SCHEME must be http or https" >&2
  exit 1
fi

# --- Tools -------------------------------------------------------------------------
source "$here/nginx_server.sh"
nginx_bin=$(find_tool nginx)
missing=()
[ -n "$nginx_bin" ] || missing+=(nginx)
[ -x /usr/bin/time ] || missing+=("/usr/bin/time (package time)")
command -v python3 >/dev/null || missing+=(python3)
peers=()
for tool in wget wget2 httrack; do
  [[ $tools == *" $tool "* ]] || continue
  if command -v "$tool" >/dev/null; then peers+=("$tool"); else missing+=("$tool"); fi
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "Missing: ${missing[*]} (bench/crawl/install-tools.sh installs them)"
fi
if [ -z "$nginx_bin" ] || [ ! -x /usr/bin/time ] || ! command -v python3 >/dev/null; then
  echo "nginx, /usr/bin/time and python3 are required; stopping." >&2
  exit 1
fi
if [ "$scheme" = https ] && ! command -v openssl >/dev/null; then
  echo "The https run needs openssl (bench/crawl/install-tools.sh installs it); stopping." >&2
  exit 1
fi

have_korvex=0
if [[ $tools != *" korvex "* ]]; then
  :
elif [ ! -x "$korvex" ]; then
  echo "Korvex skipped: $korvex not found (build it, or set KORVEX_CLI)."
elif ! "$korvex" --help 2>/dev/null | grep -qE '^[[:space:]]+run([[:space:]]|$)'; then
  echo "Korvex skipped: this korvex-cli has no 'run' command yet."
else
  have_korvex=1
fi

# --- Site and server ---------------------------------------------------------------
rm -rf "$work"
mkdir -p "$work"

# The https run: a self-signed certificate for 127.0.0.1, made now, trusted by every tool.
certificate=""
key=""
if [ "$scheme" = https ]; then
  mkdir -p "$work/tls"
  certificate="$work/tls/server.pem"
  key="$work/tls/server-key.pem"
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -subj "/CN=127.0.0.1" \
    -addext "subjectAltName=IP:127.0.0.1" -keyout "$key" -out "$certificate" 2>/dev/null
fi
# The site names the server's address, so the server comes first (nginx reads its
# folder at each request).
start_server "$work/site" "$work" "$certificate" "$key"
trap stop_server EXIT
python3 "$here/make_site.py" "$work/site" --base "$server"
echo "Serving $work/site at $server"

# --- Mirrors -----------------------------------------------------------------------
# fresh NAME: empties the mirror folder $work/NAME.
fresh() { rm -rf "${work:?}/$1" && mkdir -p "$work/$1"; }
# measure NAME RUN COMMAND...: runs the command in $work/NAME under /usr/bin/time -v,
# and counts the requests the server saw meanwhile.
access_log="$work/nginx/logs/access.log"
requests_so_far() { if [ -f "$access_log" ]; then wc -l <"$access_log"; else echo 0; fi; }
measure() {
  local name=$1 run=$2
  shift 2
  echo "Mirroring with $name (run $run of $runs) ..."
  local status=0 before
  before=$(requests_so_far)
  (cd "$work/$name" && /usr/bin/time -v -o "$work/$name.$run.time" "$@" >"$work/$name.log" 2>&1 </dev/null) ||
    status=$?
  echo "$status $(($(requests_so_far) - before))" >"$work/$name.$run.status"
}

ran=()
if [ "$have_korvex" -eq 1 ]; then
  export KORVEX_HOME="$work/korvex-home"
  mkdir -p "$KORVEX_HOME"
  # The project folder is the mirror: korvex stores the site under <project folder>/<host>/.
  # Each run starts from the freshly created project, the crawl state included.
  "$korvex" new-site "$server/" -o "$work/korvex/site.kxp" --only-site 1 >/dev/null
  python3 "$here/tune_korvex.py" --project "$work/korvex/site.kxp" --ini "$KORVEX_HOME/korvex.ini" \
    --streams "$streams" --ca-file "$certificate"
  rm -rf "$work/korvex-new" && mv "$work/korvex" "$work/korvex-new"
  for run in $(seq "$runs"); do
    fresh korvex
    cp -p "$work/korvex-new/"* "$work/korvex/"
    measure korvex "$run" "$korvex" run "$work/korvex/site.kxp" --fast
  done
  unset KORVEX_HOME
  ran+=(korvex)
fi
# wget and wget2 trust the run's certificate by name; HTTrack verifies no certificate at all.
trust=()
[ -n "$certificate" ] && trust=(--ca-certificate="$certificate")
for tool in "${peers[@]}"; do
  for run in $(seq "$runs"); do
    fresh "$tool"
    case $tool in
      wget) measure wget "$run" wget "${trust[@]}" -r -l inf -np -p -k -E "$server/" ;;
      wget2) measure wget2 "$run" wget2 "${trust[@]}" -r -l inf -np -p -k --max-threads="$streams" "$server/" ;;
      httrack) measure httrack "$run" httrack "$server/" -O . -c"$streams" -s0 -%! -%c0 -A0 -q ;;
    esac
  done
  ran+=("$tool")
done

stop_server
trap - EXIT

# --- Report ------------------------------------------------------------------------
for name in "${ran[@]}"; do
  python3 "$here/check_links.py" "$work/$name" --server "$server" --show 5 >"$work/$name.links" 2>"$work/$name.broken"
done
korvex_flag=()
[ "$have_korvex" -eq 1 ] && korvex_flag=(--korvex)
echo "Scheme: $scheme"
python3 "$here/report.py" "$work" --runs "$runs" --scheme "$scheme" "${korvex_flag[@]}" "${ran[@]}"
for name in "${ran[@]}"; do
  if [ -s "$work/$name.broken" ]; then
    echo
    echo "First broken links in the $name mirror:"
    cat "$work/$name.broken"
  fi
done
echo
echo "Mirrors, logs and timings are in $work"
