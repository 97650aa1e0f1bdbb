#!/usr/bin/env bash
# Real-site benchmark: the HTML documentation Debian ships (python3-doc, postgresql-doc-15),
# served by a private nginx on 127.0.0.1 and copied by korvex-cli, wget, wget2 and HTTrack
# side by side. For every run of every tool it prints: the reachable files stored (the
# ground truth is ground_truth.py's crawl of the server), broken local links, links left
# pointing at the server, stored pages changed beyond their link values, empty folders,
# wall time, CPU time and peak memory. Then one page of each copy is loaded in headless
# Chromium (browser_check.py), when Chromium is installed. Installs nothing: see
# install-tools.sh.
#
# Environment: KORVEX_CLI (default build/bin/korvex-cli of this repository),
# REALBENCH_DIR (work folder, emptied first; default /tmp/korvex-real-bench),
# RUNS (copies per tool and corpus, default 3), TOOLS (default "korvex wget wget2 httrack"),
# CORPORA (default "python3-doc postgresql-doc-15").
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
work=${REALBENCH_DIR:-/tmp/korvex-real-bench}
korvex=${KORVEX_CLI:-$repo/build/bin/korvex-cli}
if [[ $korvex == */* ]]; then korvex=$(realpath -m "$korvex"); fi
streams=15
runs=${RUNS:-3}
tools=${TOOLS:-korvex wget wget2 httrack}
corpora=${CORPORA:-python3-doc postgresql-doc-15}
source "$here/nginx_server.sh"

# The served tree and the page the browser check opens, per corpus.
corpus_root() {
  case $1 in
    python3-doc) echo /usr/share/doc/python3-doc/html ;;
    postgresql-doc-15) echo /usr/share/doc/postgresql-doc-15/html ;;
    *) echo "unknown corpus $1" >&2; return 1 ;;
  esac
}
corpus_page() {
  case $1 in
    python3-doc) echo library/os.html ;;
    postgresql-doc-15) echo sql-select.html ;;
  esac
}

[ -x /usr/bin/time ] || { echo "/usr/bin/time (package time) is required" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work"

for corpus in $corpora; do
  root=$(corpus_root "$corpus")
  [ -d "$root" ] || { echo "$corpus is not installed ($root); skipped."; continue; }
  cw="$work/$corpus"
  mkdir -p "$cw"
  start_server "$root" "$cw"
  trap stop_server EXIT
  echo "Serving $root at $server"
  python3 "$here/ground_truth.py" "$server/" >"$cw/reachable.txt"
  echo "$corpus: $(wc -l <"$cw/reachable.txt") files reachable from $server/"

  for tool in $tools; do
    for run in $(seq "$runs"); do
      copy="$cw/$tool.$run"
      rm -rf "$copy" && mkdir -p "$copy"
      case $tool in
        korvex)
          [ -x "$korvex" ] || { echo "korvex-cli not found at $korvex; skipped."; continue 2; }
          export KORVEX_HOME="$cw/korvex-home.$run"
          mkdir -p "$KORVEX_HOME"
          "$korvex" new-site "$server/" -o "$copy/site.kxp" --only-site 1 >/dev/null
          python3 "$here/tune_korvex.py" --project "$copy/site.kxp" --ini "$KORVEX_HOME/korvex.ini" --streams "$streams"
          command=("$korvex" run "$copy/site.kxp" --fast) ;;
        wget) command=(wget -r -l inf -np -p -k -E "$server/") ;;
        wget2) command=(wget2 -r -l inf -np -p -k --max-threads="$streams" "$server/") ;;
        httrack) command=(httrack "$server/" -O . -c"$streams" -s0 -%! -%c0 -A0 -q) ;;
        *) echo "unknown tool $tool" >&2; continue 2 ;;
      esac
      command -v "${command[0]}" >/dev/null || { echo "$tool is not installed; skipped."; continue 2; }
      echo "Copying $corpus with $tool (run $run of $runs) ..."
      status=0
      (cd "$copy" && /usr/bin/time -v -o "$cw/$tool.$run.time" "${command[@]}" >"$cw/$tool.$run.log" 2>&1 </dev/null) ||
        status=$?
      unset KORVEX_HOME
      echo "$status" >"$cw/$tool.$run.status"
      python3 "$here/compare_copy.py" "$copy" --server "$server" --root "$root" --reachable "$cw/reachable.txt" \
        --show 5 >"$cw/$tool.$run.figures" 2>"$cw/$tool.$run.faults"
    done
  done
  stop_server
  trap - EXIT

  python3 "$here/real_report.py" "$cw" --corpus "$corpus" --runs "$runs" $tools
  for tool in $tools; do
    if [ -s "$cw/$tool.$runs.faults" ]; then
      echo "First faults of the $tool copy (run $runs):"
      cat "$cw/$tool.$runs.faults"
    fi
  done
  if command -v chromium >/dev/null; then
    page=$(corpus_page "$corpus")
    for tool in $tools; do
      [ -d "$cw/$tool.$runs" ] || continue
      python3 "$here/browser_check.py" "$cw/$tool.$runs" "$page" --tool "$tool" || true
    done
  else
    echo "Chromium is not installed: the browser check is skipped."
  fi
  echo
done
echo "Copies, logs and figures are in $work"
