#!/usr/bin/env python3
"""Judges one offline copy of a served document tree against the server's own files:
how many of the reachable files (ground_truth.py's list) the copy stores, its broken
local links and links left pointing at the server (check_links.py), how many stored
pages differ from the served ones outside their link values, and its empty folders.
Prints one line of key=value figures."""

import argparse
import os
import re
import sys
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_links  # noqa: E402

LINK_VALUE = re.compile(
    rb"""(\s(?:href|src|srcset|data|poster|background)\s*=\s*)("[^"]*"|'[^']*'|[^\s>]+)""", re.I)
CSS_VALUE = re.compile(rb"""url\(\s*[^)]*\)|(@import\s+)("[^"]*"|'[^']*')""", re.I)


def masked(data):
    """The bytes with every link value replaced by one marker."""
    data = LINK_VALUE.sub(lambda m: m.group(1) + b"\0", data)
    return CSS_VALUE.sub(lambda m: (m.group(1) + b"\0") if m.group(1) else b"url(\0)", data)


def host_folder(copy):
    """The folder of the copy that holds the server's root (named after 127.0.0.1...)."""
    for folder, subfolders, _ in os.walk(copy):
        for name in sorted(subfolders):
            if name.startswith("127.0.0.1"):
                return os.path.join(folder, name)
        if folder.count(os.sep) - copy.count(os.sep) >= 2:
            subfolders[:] = []
    return None


def stored_file(root, path):
    """The copy's file for an address path, under any of the copiers' naming rules."""
    base, _, query = path.partition("?")
    for variant in dict.fromkeys([base, urllib.parse.unquote(base)]):
        relative = variant.lstrip("/")
        candidates = []
        if relative == "" or relative.endswith("/"):
            candidates += [relative + "index.html", relative + "autoname.htm"]
        else:
            candidates += [relative, relative + ".html"]
        if query:
            folder, name = os.path.split(os.path.join(root, relative))
            if os.path.isdir(folder):
                for other in sorted(os.listdir(folder)):
                    if other.startswith(name) and len(other) > len(name) and other[len(name)] in "?@_":
                        return os.path.join(folder, other)
        for candidate in candidates:
            full = os.path.join(root, candidate)
            if os.path.isfile(full):
                return full
    return None


def empty_folders(copy):
    count = 0
    for folder, subfolders, files in os.walk(copy):
        subfolders[:] = [d for d in subfolders if d not in check_links.SKIPPED_FOLDERS]
        if not subfolders and not files:
            count += 1
    return count


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("copy", help="the copier's output folder")
    parser.add_argument("--server", required=True, help="address of the server, e.g. http://127.0.0.1:8080")
    parser.add_argument("--root", required=True, help="the served document tree")
    parser.add_argument("--reachable", required=True, help="ground_truth.py's list")
    parser.add_argument("--show", type=int, default=0, help="print this many missing files and changed pages")
    args = parser.parse_args()

    reachable = [line.strip() for line in open(args.reachable) if line.strip()]
    root = host_folder(args.copy)
    stored = changed = pages = 0
    missing, altered = [], []
    for path in reachable:
        found = stored_file(root, path) if root else None
        if not found:
            missing.append(path)
            continue
        stored += 1
        base = urllib.parse.unquote(path.partition("?")[0])
        served = os.path.join(args.root, base.lstrip("/"))
        if base.endswith("/"):
            served = os.path.join(served, "index.html")
        if not served.endswith((".html", ".htm")) or not os.path.isfile(served):
            continue
        pages += 1
        with open(served, "rb") as f, open(found, "rb") as g:
            if masked(f.read()) != masked(g.read()):
                changed += 1
                altered.append(path)

    prefixes = []
    server = args.server.rstrip("/").lower()
    prefixes += [server + "/", server, "//" + server.split("://", 1)[1]]
    counts, broken = check_links.check(args.copy, tuple(prefixes))
    print(f"reachable={len(reachable)} stored={stored} broken={counts['broken']} online={counts['remote']} "
          f"pages={pages} changed={changed} empty={empty_folders(args.copy)}")
    for path in missing[:args.show]:
        print(f"  not stored: {path}", file=sys.stderr)
    for path in altered[:args.show]:
        print(f"  changed beyond links: {path}", file=sys.stderr)
    for (holder, link), n in list(broken.items())[:args.show]:
        print(f"  broken: {holder}: {link}" + (f" (x{n})" if n > 1 else ""), file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
