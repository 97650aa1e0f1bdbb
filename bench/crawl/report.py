#!/usr/bin/env python3
"""Prints the crawl benchmark's table from the files run.sh leaves in its work folder:
NAME.N.time (GNU time -v of run N), NAME.N.status (exit status and request count) and
NAME.links (link check of the last mirror). Each figure is the median over the runs."""

import argparse
import re
import statistics


def seconds(text):
    parts = [float(p) for p in text.split(":")]
    return sum(p * 60 ** i for i, p in enumerate(reversed(parts)))


def one_run(work, name, run):
    t = open(f"{work}/{name}.{run}.time").read()

    def field(label):
        return re.search(re.escape(label) + r": (.*)", t).group(1).strip()

    status, requests = open(f"{work}/{name}.{run}.status").read().split()
    return {
        "wall": seconds(field("Elapsed (wall clock) time (h:mm:ss or m:ss)")),
        "cpu": float(field("User time (seconds)")) + float(field("System time (seconds)")),
        "mem": int(field("Maximum resident set size (kbytes)")) / 1024,
        "status": int(status),
        "requests": int(requests),
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("work")
    parser.add_argument("--runs", type=int, required=True)
    parser.add_argument("--korvex", action="store_true", help="Korvex ran: ratios are to it")
    parser.add_argument("--scheme", default="http", choices=["http", "https"], help="which run's goals apply")
    parser.add_argument("names", nargs="+")
    args = parser.parse_args()

    rows = {}
    for name in args.names:
        runs = [one_run(args.work, name, r) for r in range(1, args.runs + 1)]
        row = {k: statistics.median(r[k] for r in runs) for k in ("wall", "cpu", "mem", "requests")}
        row["walls"] = " ".join(f"{r['wall']:.2f}" for r in runs)
        row["status"] = max((r["status"] for r in runs), key=abs)
        links = open(f"{args.work}/{name}.links").read().split()
        row.update({k: int(v) for k, v in (kv.split("=") for kv in links)})
        rows[name] = row

    base = "korvex" if args.korvex else args.names[0]
    b = rows[base]

    def ratio(a, c):
        return f"{a / c:.2f}" if c > 0 else "-"

    print()
    print(f"Median of {args.runs} run(s) per tool; ratios are each tool's figure divided by {base}'s"
          + ("" if args.korvex else " (Korvex did not run)") + ".")
    head = (f"{'tool':<8} {'wall s':>7} {'CPU s':>7} {'peak MB':>8} {'wall x':>7} {'CPU x':>7} {'mem x':>7} "
            f"{'requests':>8} {'pages':>6} {'files':>6} {'broken':>7} {'remote':>7} {'exit':>4}")
    print(head)
    print("-" * len(head))
    for name in args.names:
        r = rows[name]
        print(f"{name:<8} {r['wall']:>7.2f} {r['cpu']:>7.2f} {r['mem']:>8.1f} {ratio(r['wall'], b['wall']):>7} "
              f"{ratio(r['cpu'], b['cpu']):>7} {ratio(r['mem'], b['mem']):>7} {r['requests']:>8.0f} "
              f"{r['pages']:>6} {r['files']:>6} {r['broken']:>7} {r['remote']:>7} {r['status']:>4}")
    print("wall/CPU (user+sys)/peak RSS from GNU time; requests: seen by the server; pages/files: .htm/.html")
    print("files and all files stored; broken: local links naming no file; remote: links still pointing")
    print("at the benchmark server (pages, files, broken, remote: the last run's mirror).")
    if args.runs > 1:
        print("wall times of each run: " + "; ".join(f"{n} {rows[n]['walls']}" for n in args.names))
    if args.korvex:
        peers = [rows[n] for n in args.names if n != "korvex"]
        k = rows["korvex"]
        checks = []
        if "wget" in rows:
            checks.append(("wall time at most half of wget's", k["wall"] <= rows["wget"]["wall"] / 2))
        if args.scheme == "https":
            # Over TLS the goals name wget2, the peer that also keeps its connections.
            if "wget2" in rows:
                checks.append(("CPU time no worse than wget2's", k["cpu"] <= rows["wget2"]["cpu"]))
        elif peers:
            checks.append(("CPU time no worse than the best peer", k["cpu"] <= min(p["cpu"] for p in peers)))
            checks.append(("peak memory no worse than the best peer", k["mem"] <= min(p["mem"] for p in peers)))
        checks.append(("no broken local link", k["broken"] == 0))
        print()
        if k["status"] != 0:
            # A failed run measures nothing: its figures would pass every goal.
            print(f"Goals not judged: korvex-cli exited with status {k['status']} (see {args.work}/korvex.log).")
            return
        for label, ok in checks:
            print(f"Goal: {label}: {'met' if ok else 'NOT met'}")


if __name__ == "__main__":
    main()
