#!/usr/bin/env python3
"""Prints the real-site benchmark's table for one corpus from the files real_corpora.sh
leaves: TOOL.N.time (GNU time -v), TOOL.N.status and TOOL.N.figures (compare_copy.py),
one row per run, so that a figure that changes from run to run shows."""

import argparse
import os
import re


def seconds(text):
    parts = [float(p) for p in text.split(":")]
    return sum(p * 60 ** i for i, p in enumerate(reversed(parts)))


def run_row(folder, tool, run):
    base = f"{folder}/{tool}.{run}"
    if not os.path.exists(base + ".figures") or not os.path.exists(base + ".time"):
        return None
    t = open(base + ".time").read()

    def field(label):
        return re.search(re.escape(label) + r": (.*)", t).group(1).strip()

    row = dict(kv.split("=") for kv in open(base + ".figures").read().split())
    row = {k: int(v) for k, v in row.items()}
    row["wall"] = seconds(field("Elapsed (wall clock) time (h:mm:ss or m:ss)"))
    row["cpu"] = float(field("User time (seconds)")) + float(field("System time (seconds)"))
    row["mem"] = int(field("Maximum resident set size (kbytes)")) / 1024
    row["exit"] = int(open(base + ".status").read().split()[0])
    return row


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("folder")
    parser.add_argument("--corpus", required=True)
    parser.add_argument("--runs", type=int, required=True)
    parser.add_argument("tools", nargs="+")
    args = parser.parse_args()
    print()
    print(f"{args.corpus}:")
    head = (f"{'tool':<8} {'run':>3} {'stored':>11} {'broken':>7} {'online':>7} {'changed':>8} {'empty':>6} "
            f"{'wall s':>7} {'CPU s':>7} {'peak MB':>8} {'exit':>4}")
    print(head)
    print("-" * len(head))
    for tool in args.tools:
        for run in range(1, args.runs + 1):
            r = run_row(args.folder, tool, run)
            if r is None:
                continue
            stored = f"{r['stored']}/{r['reachable']}"
            print(f"{tool:<8} {run:>3} {stored:>11} {r['broken']:>7} {r['online']:>7} "
                  f"{r['changed']:>4}/{r['pages']:<3} {r['empty']:>6} {r['wall']:>7.2f} {r['cpu']:>7.2f} "
                  f"{r['mem']:>8.1f} {r['exit']:>4}")
    print("stored: reachable files (a crawl of the server) found in the copy; broken: local links naming no")
    print("file; online: links still pointing at the server; changed: stored pages that differ from the")
    print("served ones outside their link values (of the pages stored); empty: empty folders;")
    print("wall/CPU (user+sys)/peak RSS from GNU time.")


if __name__ == "__main__":
    main()
