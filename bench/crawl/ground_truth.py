#!/usr/bin/env python3
"""Crawls a server the way a browser's user would reach its files: from the start address,
every href, src, srcset, data (object), poster and background of the pages, and every
url(...) and @import of style sheets and style rules, on the same host and port. Prints
one reachable address path a line (with its query, if any); only answers with status 200
count. Independent of the copiers it judges."""

import argparse
import collections
import html.parser
import re
import sys
import urllib.error
import urllib.parse
import urllib.request

CSS_URL = re.compile(r"""url\(\s*(['"]?)([^'")]*)\1\s*\)|@import\s+(['"])([^'"]+)\3""", re.I)
LINK_ATTRIBUTES = {"href", "src", "background", "poster"}


class Links(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.links = []
        self.in_style = False

    def handle_starttag(self, tag, attrs):
        for name, value in attrs:
            if value is None:
                continue
            if name in LINK_ATTRIBUTES or (name == "data" and tag == "object"):
                self.links.append(value)
            elif name == "srcset":
                self.links += [c.strip().split()[0] for c in value.split(",") if c.strip()]
            elif name == "style":
                self.links += css_links(value)
        self.in_style = tag == "style"

    handle_startendtag = handle_starttag

    def handle_endtag(self, tag):
        self.in_style = False

    def handle_data(self, data):
        if self.in_style:
            self.links += css_links(data)


def css_links(text):
    return [m.group(2) if m.group(2) is not None else m.group(4) for m in CSS_URL.finditer(text)]


def crawl(start):
    origin = urllib.parse.urlsplit(start)
    seen = {start}
    queue = collections.deque([start])
    reachable = []
    while queue:
        url = queue.popleft()
        try:
            with urllib.request.urlopen(url, timeout=30) as response:
                if response.status != 200:
                    continue
                final = response.geturl()
                kind = response.headers.get_content_type()
                body = response.read()
        except (urllib.error.URLError, ValueError, OSError):
            continue
        parts = urllib.parse.urlsplit(final)
        path = parts.path + (("?" + parts.query) if parts.query else "")
        reachable.append(path)
        if kind == "text/html":
            parser = Links()
            try:
                parser.feed(body.decode("utf-8", errors="replace"))
            except Exception:
                pass
            links = parser.links
        elif kind == "text/css":
            links = css_links(body.decode("utf-8", errors="replace"))
        else:
            continue
        for link in links:
            target = urllib.parse.urljoin(final, link.strip())
            target = urllib.parse.urldefrag(target)[0]
            t = urllib.parse.urlsplit(target)
            if t.scheme != origin.scheme or t.netloc != origin.netloc:
                continue
            if target not in seen:
                seen.add(target)
                queue.append(target)
    return sorted(set(reachable))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("start", help="start address, e.g. http://127.0.0.1:8080/")
    args = parser.parse_args()
    for path in crawl(args.start):
        print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
