# Shell functions of the crawl benchmarks: a private nginx that serves one folder on a free
# port of 127.0.0.1. Source this file; it installs nothing.
#
#   start_server ROOT WORK [CERT KEY]
#                            serves ROOT; sets $server (http://127.0.0.1:PORT, or https://
#                            with the PEM certificate and key given) and $nginx_pid; logs go
#                            to WORK/nginx/logs (access.log: one request a line)
#   stop_server              ends it

find_tool() {  # nginx lives in /usr/sbin, which a normal user's PATH may lack
  command -v "$1" 2>/dev/null || { [ -x "/usr/sbin/$1" ] && echo "/usr/sbin/$1"; } || true
}

start_server() {
  local root=$1 work=$2 certificate=${3:-} key=${4:-} nginx_bin port user_line="" temp
  local listen_options="" tls_lines="" scheme=http
  nginx_bin=$(find_tool nginx)
  [ -n "$nginx_bin" ] || { echo "nginx is required (bench/crawl/install-tools.sh)" >&2; return 1; }
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  if [ -n "$certificate" ]; then
    scheme=https
    listen_options=" ssl"
    tls_lines="ssl_certificate $certificate; ssl_certificate_key $key;"
  fi
  server="$scheme://127.0.0.1:$port"
  mkdir -p "$work/nginx/logs" "$work/nginx/temp"
  if [ "$(id -u)" -eq 0 ]; then user_line="user $(id -un) $(id -gn);"; fi  # workers keep our user
  temp="$work/nginx/temp"
  cat >"$work/nginx/nginx.conf" <<CONF
$user_line
daemon off;
worker_processes 1;
pid $work/nginx/nginx.pid;
error_log $work/nginx/logs/error.log warn;
events { worker_connections 512; }
http {
  include /etc/nginx/mime.types;
  default_type application/octet-stream;
  log_format timed '\$msec \$status "\$request" \$body_bytes_sent';
  access_log $work/nginx/logs/access.log timed;
  sendfile on;
  keepalive_requests 1000000;  # the scale run's 100,000 pages on one connection
  client_body_temp_path $temp/client;
  proxy_temp_path $temp/proxy;
  fastcgi_temp_path $temp/fastcgi;
  uwsgi_temp_path $temp/uwsgi;
  scgi_temp_path $temp/scgi;
  server {
    listen 127.0.0.1:$port$listen_options;
    $tls_lines
    server_name localhost;
    root $root;
    index index.html;
  }
}
CONF
  "$nginx_bin" -p "$work/nginx" -c "$work/nginx/nginx.conf" -e "$work/nginx/logs/error.log" &
  nginx_pid=$!
  python3 - "$port" <<'PY'
import socket, sys, time
for _ in range(200):
    try:
        socket.create_connection(("127.0.0.1", int(sys.argv[1])), 0.2).close()
        sys.exit(0)
    except OSError:
        time.sleep(0.05)
sys.exit("nginx did not start")
PY
}

stop_server() {
  if [ -n "${nginx_pid:-}" ]; then
    kill "$nginx_pid" 2>/dev/null || true
    wait "$nginx_pid" 2>/dev/null || true
    nginx_pid=""
  fi
}
