#!/usr/bin/env bash
# Crawl benchmark: generates a test site of about 2,100 pages, serves it with a private
# nginx on 127.0.0.1 and mirrors it with korvex-cli, wget, wget2 and HTTrack in turn,
# printing wall time, CPU time and peak memory of each, the ratios to Korvex, and the
# broken local links left in each mirror. Installs nothing: see install-tools.sh.
#
# Environment: KORVEX_CLI (default build/bin/korvex-cli of this repository),
# CRAWLBENCH_DIR (work folder, emptied first; default /tmp/korvex-crawl-bench).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
work=${CRAWLBENCH_DIR:-/tmp/korvex-crawl-bench}
korvex=${KORVEX_CLI:-$repo/build/bin/korvex-cli}
streams=15

# --- Tools -------------------------------------------------------------------------
find_tool() {  # nginx lives in /usr/sbin, which a normal user's PATH may lack
  command -v "$1" 2>/dev/null || { [ -x "/usr/sbin/$1" ] && echo "/usr/sbin/$1"; } || true
}
nginx_bin=$(find_tool nginx)
missing=()
[ -n "$nginx_bin" ] || missing+=(nginx)
[ -x /usr/bin/time ] || missing+=("/usr/bin/time (package time)")
command -v python3 >/dev/null || missing+=(python3)
peers=()
for tool in wget wget2 httrack; do
  if command -v "$tool" >/dev/null; then peers+=("$tool"); else missing+=("$tool"); fi
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "Missing: ${missing[*]} (bench/crawl/install-tools.sh installs them)"
fi
if [ -z "$nginx_bin" ] || [ ! -x /usr/bin/time ] || ! command -v python3 >/dev/null; then
  echo "nginx, /usr/bin/time and python3 are required; stopping." >&2
  exit 1
fi

have_korvex=0
if [ ! -x "$korvex" ]; then
  echo "Korvex skipped: $korvex not found (build it, or set KORVEX_CLI)."
elif ! "$korvex" --help 2>/dev/null | grep -qE '^[[:space:]]+run([[:space:]]|$)'; then
  echo "Korvex skipped: this korvex-cli has no 'run' command yet."
else
  have_korvex=1
fi

# --- Site and server ---------------------------------------------------------------
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
server="http://127.0.0.1:$port"
rm -rf "$work"
mkdir -p "$work/nginx/logs" "$work/nginx/temp"
python3 "$here/make_site.py" "$work/site" --base "$server"

user_line=""
if [ "$(id -u)" -eq 0 ]; then user_line="user $(id -un) $(id -gn);"; fi  # workers keep our user
temp="$work/nginx/temp"
cat >"$work/nginx/nginx.conf" <<EOF
$user_line
daemon off;
worker_processes 1;
pid $work/nginx/nginx.pid;
error_log $work/nginx/logs/error.log warn;
events { worker_connections 512; }
http {
  include /etc/nginx/mime.types;
  default_type application/octet-stream;
  access_log off;
  sendfile on;
  keepalive_requests 100000;
  client_body_temp_path $temp/client;
  proxy_temp_path $temp/proxy;
  fastcgi_temp_path $temp/fastcgi;
  uwsgi_temp_path $temp/uwsgi;
  scgi_temp_path $temp/scgi;
  server {
    listen 127.0.0.1:$port;
    server_name localhost;
    root $work/site;
    index index.html;
  }
}
EOF
"$nginx_bin" -p "$work/nginx" -c "$work/nginx/nginx.conf" -e "$work/nginx/logs/error.log" &
nginx_pid=$!
stop_nginx() {
  kill "$nginx_pid" 2>/dev/null || true
  wait "$nginx_pid" 2>/dev/null || true
}
trap stop_nginx EXIT
python3 - "$port" <<'EOF'
import socket, sys, time
for _ in range(100):
    try:
        socket.create_connection(("127.0.0.1", int(sys.argv[1])), 0.2).close()
        sys.exit(0)
    except OSError:
        time.sleep(0.05)
sys.exit("nginx did not start")
EOF
echo "Serving $work/site at $server"

# --- Mirrors -----------------------------------------------------------------------
# measure NAME COMMAND...: runs the command in $work/NAME under /usr/bin/time -v.
measure() {
  local name=$1
  shift
  mkdir -p "$work/$name"
  echo "Mirroring with $name ..."
  local status=0
  (cd "$work/$name" && /usr/bin/time -v -o "$work/$name.time" "$@" >"$work/$name.log" 2>&1 </dev/null) || status=$?
  echo "$status" >"$work/$name.status"
}

ran=()
if [ "$have_korvex" -eq 1 ]; then
  export KORVEX_HOME="$work/korvex-home"
  mkdir -p "$KORVEX_HOME"
  # The project folder is the mirror: korvex stores the site under <project folder>/<host>/.
  "$korvex" new-site "$server/" -o "$work/korvex/site.kxp" --only-site 1 >/dev/null
  python3 "$here/tune_korvex.py" --project "$work/korvex/site.kxp" --ini "$KORVEX_HOME/korvex.ini" \
    --streams "$streams"
  measure korvex "$korvex" run "$work/korvex/site.kxp" --fast
  unset KORVEX_HOME
  ran+=(korvex)
fi
for tool in "${peers[@]}"; do
  case $tool in
    wget) measure wget wget -r -l inf -np -p -k -E "$server/" ;;
    wget2) measure wget2 wget2 -r -l inf -np -p -k --max-threads="$streams" "$server/" ;;
    httrack) measure httrack httrack "$server/" -O . -c"$streams" -s0 -%! -%c0 -A0 -q ;;
  esac
  ran+=("$tool")
done

stop_nginx
trap - EXIT

# --- Report ------------------------------------------------------------------------
for name in "${ran[@]}"; do
  python3 "$here/check_links.py" "$work/$name" --server "$server" --show 5 >"$work/$name.links" 2>"$work/$name.broken"
done
python3 - "$work" "$have_korvex" "${ran[@]}" <<'EOF'
import re, sys
work, have_korvex, names = sys.argv[1], sys.argv[2] == "1", sys.argv[3:]

def seconds(text):
    parts = [float(p) for p in text.split(":")]
    return sum(p * 60 ** i for i, p in enumerate(reversed(parts)))

rows = {}
for name in names:
    t = open(f"{work}/{name}.time").read()
    field = lambda label: re.search(re.escape(label) + r": (.*)", t).group(1).strip()
    links = dict(kv.split("=") for kv in open(f"{work}/{name}.links").read().split())
    rows[name] = {
        "wall": seconds(field("Elapsed (wall clock) time (h:mm:ss or m:ss)")),
        "cpu": float(field("User time (seconds)")) + float(field("System time (seconds)")),
        "mem": int(field("Maximum resident set size (kbytes)")) / 1024,
        "status": open(f"{work}/{name}.status").read().strip(),
        **{k: int(v) for k, v in links.items()},
    }

base = "korvex" if have_korvex else names[0]
b = rows[base]
ratio = lambda a, c: f"{a / c:.2f}" if c > 0 else "-"
print()
print(f"Ratios are each tool's figure divided by {base}'s" + ("" if have_korvex else " (Korvex did not run)") + ".")
head = f"{'tool':<8} {'wall s':>7} {'CPU s':>7} {'peak MB':>8} {'wall x':>7} {'CPU x':>7} {'mem x':>7} " \
       f"{'pages':>6} {'files':>6} {'broken':>7} {'remote':>7} {'exit':>4}"
print(head)
print("-" * len(head))
for name in names:
    r = rows[name]
    print(f"{name:<8} {r['wall']:>7.2f} {r['cpu']:>7.2f} {r['mem']:>8.1f} {ratio(r['wall'], b['wall']):>7} "
          f"{ratio(r['cpu'], b['cpu']):>7} {ratio(r['mem'], b['mem']):>7} {r['pages']:>6} {r['files']:>6} "
          f"{r['broken']:>7} {r['remote']:>7} {r['status']:>4}")
print("pages/files: .htm/.html files and all files stored; broken: local links naming no file;")
print("remote: links still pointing at the benchmark server.")
if have_korvex:
    peers = [rows[n] for n in names if n != "korvex"]
    k = rows["korvex"]
    checks = []
    if "wget" in rows:
        checks.append(("wall time at most half of wget's", k["wall"] <= rows["wget"]["wall"] / 2))
    if peers:
        checks.append(("CPU time no worse than the best peer", k["cpu"] <= min(p["cpu"] for p in peers)))
        checks.append(("peak memory no worse than the best peer", k["mem"] <= min(p["mem"] for p in peers)))
    checks.append(("no broken local link", k["broken"] == 0))
    print()
    for label, ok in checks:
        print(f"Goal: {label}: {'met' if ok else 'NOT met'}")
EOF
for name in "${ran[@]}"; do
  if [ -s "$work/$name.broken" ]; then
    echo
    echo "First broken links in the $name mirror:"
    cat "$work/$name.broken"
  fi
done
echo
echo "Mirrors, logs and timings are in $work"
