#!/usr/bin/env python3
"""Counts the broken local links of a mirror: every href/src in the stored pages (.htm and
.html files, and files of other names that start like HTML, such as stored query pages)
and every url() in the stored .css files is resolved against the file that holds
it, as a browser opening the mirror from disk would, and counted when no file exists
there. Links that still point at the original server are counted separately; other
http(s) addresses, mailto:, javascript: and bare #fragments are left out."""

import argparse
import collections
import html.parser
import os
import re
import sys
import urllib.parse

SKIPPED_SCHEMES = ("mailto:", "javascript:", "data:", "tel:", "ftp:", "news:")
CSS_URL = re.compile(r"""url\(\s*(['"]?)([^'")]*)\1\s*\)|@import\s+(['"])([^'"]+)\3""", re.I)
SKIPPED_FOLDERS = {"hts-cache"}  # HTTrack's crawl cache, not part of the mirror


class LinkCollector(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.links = []

    def handle_starttag(self, tag, attrs):
        for name, value in attrs:
            if name in ("href", "src") and value is not None:
                self.links.append(value)

    handle_startendtag = handle_starttag


def looks_like_html(path):
    with open(path, "rb") as f:
        start = f.read(512).lstrip().lower()
    return start.startswith((b"<!doctype html", b"<html"))


def links_of(path, css):
    with open(path, "rb") as f:
        content = f.read().decode("utf-8", errors="replace")
    if css:
        return [m.group(2) if m.group(2) is not None else m.group(4) for m in CSS_URL.finditer(content)]
    collector = LinkCollector()
    try:
        collector.feed(content)
        collector.close()
    except Exception:  # odd markup: keep what was collected
        pass
    return collector.links


def classify(link, holder, remote_prefixes):
    """Returns ("skip"|"remote"|"ok"|"broken", target)."""
    link = link.strip()
    lowered = link.lower()
    if not link or link.startswith("#") or lowered.startswith(SKIPPED_SCHEMES):
        return "skip", None
    if lowered.startswith(remote_prefixes):
        return "remote", link
    if lowered.startswith(("http://", "https://", "//")):
        return "skip", None
    if lowered.startswith("file:"):
        link = urllib.parse.urlsplit(link).path
    else:
        link = link.split("#", 1)[0].split("?", 1)[0]
    if not link:
        return "skip", None  # "?query" or "#part" of the page itself
    target = urllib.parse.unquote(link)
    if not target.startswith("/"):
        target = os.path.join(os.path.dirname(holder), target)
    target = os.path.normpath(target)
    return ("ok" if os.path.isfile(target) else "broken"), target


def check(mirror, remote_prefixes):
    counts = collections.Counter()
    missing = collections.Counter()
    for folder, subfolders, files in os.walk(mirror):
        subfolders[:] = sorted(d for d in subfolders if d not in SKIPPED_FOLDERS)
        for name in sorted(files):
            lowered = name.lower()
            path = os.path.join(folder, name)
            css = lowered.endswith(".css")
            if css:
                counts["style sheets"] += 1
            elif lowered.endswith((".htm", ".html")) or looks_like_html(path):
                counts["pages"] += 1
            else:
                counts["other files"] += 1
                continue
            for link in links_of(path, css):
                kind, target = classify(link, path, remote_prefixes)
                counts[kind] += 1
                if kind == "broken":
                    missing[(os.path.relpath(path, mirror), link)] += 1
    return counts, missing


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("mirror", help="folder holding the mirror")
    parser.add_argument("--server", action="append", default=[],
                        help="address of the original server, e.g. http://127.0.0.1:8080 (repeatable)")
    parser.add_argument("--show", type=int, default=0, help="print up to this many broken links")
    args = parser.parse_args()
    prefixes = []
    for server in args.server:
        server = server.rstrip("/").lower()
        prefixes += [server + "/", server]
        if "://" in server:
            prefixes.append("//" + server.split("://", 1)[1])
    counts, missing = check(args.mirror, tuple(prefixes) or ("\0",))
    print(f"pages={counts['pages']} files={counts['pages'] + counts['style sheets'] + counts['other files']} "
          f"local={counts['ok'] + counts['broken']} broken={counts['broken']} remote={counts['remote']}")
    for (holder, link), n in list(missing.items())[:args.show]:
        print(f"  {holder}: {link}" + (f" (x{n})" if n > 1 else ""), file=sys.stderr)


if __name__ == "__main__":
    main()
