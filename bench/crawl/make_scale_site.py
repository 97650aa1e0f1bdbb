#!/usr/bin/env python3
"""Writes the scale run's site: PAGES small pages of about 2 KB each in a tree of folders
up to 8 deep. Page 0 is /index.html; every page links to its children (five each), its
parent and the home page, so a crawler finds every page once through its parent. The
same arguments always give the same site, byte for byte."""

import argparse
import os
import shutil

CHILDREN = 5
PAGE_BYTES = 2048
MAX_FOLDER_DEPTH = 8


def page_path(index):
    """The site path of page `index`: its ancestors' child numbers name its folders."""
    if index == 0:
        return "/index.html"
    steps = []
    i = index
    while i > 0:
        steps.append((i - 1) % CHILDREN)
        i = (i - 1) // CHILDREN
    steps.reverse()
    folders = (["pages"] + [f"f{s}" for s in steps[:-1]])[:MAX_FOLDER_DEPTH]
    return "/" + "".join(f + "/" for f in folders) + f"p{index}.html"


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("folder")
    parser.add_argument("--pages", type=int, default=100000)
    args = parser.parse_args()
    if os.path.exists(args.folder):
        shutil.rmtree(args.folder)
    filler = ("scale run page text for the crawl benchmark " * 64)
    deepest = 0
    for index in range(args.pages):
        path = page_path(index)
        deepest = max(deepest, path.count("/") - 1)
        links = ['<a href="/index.html">home</a>']
        if index > 0:
            links.append(f'<a href="{page_path((index - 1) // CHILDREN)}">up</a>')
        for child in range(index * CHILDREN + 1, index * CHILDREN + CHILDREN + 1):
            if child < args.pages:
                links.append(f'<a href="{page_path(child)}">page {child}</a>')
        head = f"<html><head><title>Page {index}</title></head><body><h1>Page {index}</h1>\n"
        body = "\n".join(links) + "\n<p>"
        tail = "</p></body></html>\n"
        room = max(0, PAGE_BYTES - len(head) - len(body) - len(tail))
        text = head + body + filler[:room] + tail
        target = args.folder + path
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "w") as f:
            f.write(text)
    print(f"{args.pages} pages, folders up to {deepest} deep, in {args.folder}")


if __name__ == "__main__":
    main()
