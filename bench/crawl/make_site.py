#!/usr/bin/env python3
"""Writes the test site of the crawl benchmark: a little over 2,100 pages in nested
folders with every kind of link a crawler meets (relative, rooted, absolute, folder
links, "../" steps, fragments, query pages, mailto), images and style sheets with url().
The same arguments always give the same site, byte for byte."""

import argparse
import os
import random
import shutil
import struct
import zlib

SECTIONS = 10          # /s00/ .. /s09/
FOLDERS = 10           # /sNN/d00/ .. /sNN/d09/
PAGES = 16             # /sNN/dMM/p00.html .. p15.html
NESTED = 3             # /sNN/dMM/n/q0.html .. q2.html
SHARED_IMAGES = 40     # /img/i00.png ..
SECTION_IMAGES = 5     # /sNN/img/pic0.png ..
QUERY_PAGES = 5        # /list.html?page=1 .. 5

WORDS = ("crawl mirror page folder link image style offline copy site server stream "
         "queue depth filter address anchor table paragraph section archive index "
         "document header footer menu banner picture browser request answer").split()


def png(width, height, rng):
    """A valid RGB PNG of random pixels (so it does not compress to nothing)."""
    raw = b"".join(b"\x00" + bytes(rng.randrange(256) for _ in range(width * 3)) for _ in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def text(rng, paragraphs):
    out = []
    for _ in range(paragraphs):
        words = [rng.choice(WORDS) for _ in range(rng.randrange(40, 90))]
        out.append("<p>" + " ".join(words).capitalize() + ".</p>")
    return "\n".join(out)


def page(title, css, body, rng):
    return (f"<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n<title>{title}</title>\n"
            f"<link rel=\"stylesheet\" href=\"{css}\">\n</head>\n<body>\n<h1 id=\"top\">{title}</h1>\n"
            f"{body}\n{text(rng, rng.randrange(4, 8))}\n"
            f"<p><a href=\"#top\">top</a> <a href=\"mailto:webmaster@example.org\">mail</a></p>\n"
            f"</body></html>\n")


def links(items):
    return "<ul>\n" + "\n".join(f"<li><a href=\"{href}\">{label}</a></li>" for href, label in items) + "\n</ul>"


def write(root, rel, data):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("utf-8"))


def build(root, base):
    rng = random.Random(20261215)
    pages = 0

    # Images and style sheets.
    for i in range(SHARED_IMAGES):
        write(root, f"img/i{i:02}.png", png(24, 24, rng))
    for name in ("bg", "logo", "print"):
        write(root, f"img/{name}.png", png(32, 32, rng))
    write(root, "css/icons/arrow.png", png(8, 8, rng))
    write(root, "css/site.css",
          "@import url(\"print.css\");\n"
          "body { background: #fff url(../img/bg.png) repeat-x; font: 14px sans-serif; }\n"
          "h1 { background-image: url('/img/logo.png'); padding-left: 40px; }\n"
          "li { list-style-image: url(icons/arrow.png); }\n")
    write(root, "css/print.css", "@media print { body { background: url(../img/print.png); } }\n")
    for s in range(SECTIONS):
        for k in range(SECTION_IMAGES):
            write(root, f"s{s:02}/img/pic{k}.png", png(24, 24, rng))
        write(root, f"s{s:02}/section.css",
              f"@import url(../css/site.css);\n.hero {{ background: url(img/pic{s % SECTION_IMAGES}.png); }}\n")

    # Root page, list page and its query variants.
    items = [(f"s{s:02}/", f"Section {s}") for s in range(SECTIONS)]
    items += [(f"list.html?page={q}", f"List, page {q}") for q in range(1, QUERY_PAGES + 1)]
    write(root, "index.html", page("Crawl benchmark site", "css/site.css",
                                   '<img src="img/logo.png" alt="logo">\n' + links(items), rng))
    pages += 1
    items = [(f"/list.html?page={q}", f"page {q}") for q in range(1, QUERY_PAGES + 1)]
    items += [(f"/s{s:02}/index.html", f"Section {s}") for s in range(SECTIONS)]
    write(root, "list.html", page("List", "/css/site.css", links(items), rng))
    pages += 1

    for s in range(SECTIONS):
        sec = f"s{s:02}"
        items = [(f"d{m:02}/", f"Folder {m}") for m in range(FOLDERS)]
        items += [("../", "Home"), (f"{base}/list.html?page={s % QUERY_PAGES + 1}", "List")]
        body = f'<div class="hero"><img src="img/pic0.png" alt=""></div>\n' + links(items)
        write(root, f"{sec}/index.html", page(f"Section {s}", "section.css", body, rng))
        pages += 1
        for m in range(FOLDERS):
            folder = f"{sec}/d{m:02}"
            items = [(f"p{k:02}.html", f"Page {k}") for k in range(PAGES)]
            items += [("n/", "Nested"), ("../", "Section"), ("/index.html", "Home")]
            write(root, f"{folder}/index.html",
                  page(f"Folder {s}.{m}", "../section.css", links(items), rng))
            pages += 1
            for k in range(PAGES):
                so, mo, ko = (s + 3) % SECTIONS, (m + 1) % FOLDERS, (k + 1) % PAGES
                items = [
                    (f"p{(k - 1) % PAGES:02}.html", "previous"),                       # relative
                    (f"./p{ko:02}.html#top", "next"),                                   # ./ and fragment
                    (f"../d{mo:02}/p{k:02}.html", "neighbour folder"),                  # ../ step
                    (f"/s{so:02}/d{m:02}/p{ko:02}.html", "rooted"),                            # rooted
                    (f"{base}/s{(s + 5) % SECTIONS:02}/d{(m + 2) % FOLDERS:02}/n/q{k % NESTED}.html",
                     "absolute"),                                                       # absolute
                    ("n/" if k % 2 else "../", "folder"),                               # folder links
                    ("/", "home"),
                ]
                if k == 7:
                    items.append((f"/list.html?page={(s + m) % QUERY_PAGES + 1}", "query"))
                pictures = (f'<img src="../../img/i{(s * 7 + m * 3 + k) % SHARED_IMAGES:02}.png" alt="">\n'
                            f'<img src="/{sec}/img/pic{k % SECTION_IMAGES}.png" alt="">')
                write(root, f"{folder}/p{k:02}.html",
                      page(f"Page {s}.{m}.{k}", "../../css/site.css", pictures + "\n" + links(items), rng))
                pages += 1
            items = [(f"q{j}.html", f"Nested {j}") for j in range(NESTED)]
            items += [("../", "Folder"), ("../../../index.html", "Home")]
            write(root, f"{folder}/n/index.html", page(f"Nested {s}.{m}", "../../section.css", links(items), rng))
            pages += 1
            for j in range(NESTED):
                items = [(f"../p{(j * 5) % PAGES:02}.html", "back"), (f"q{(j + 1) % NESTED}.html", "next"),
                         (f"{base}/{sec}/", "section")]
                body = f'<img src="../../img/pic{j}.png" alt="">\n' + links(items)
                write(root, f"{folder}/n/q{j}.html", page(f"Nested {s}.{m}.{j}", "/css/site.css", body, rng))
                pages += 1
    return pages


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("folder", help="folder to write the site into (emptied first)")
    parser.add_argument("--base", required=True, help="address the site is served at, e.g. http://127.0.0.1:8080")
    args = parser.parse_args()
    shutil.rmtree(args.folder, ignore_errors=True)
    pages = build(args.folder, args.base.rstrip("/"))
    print(f"{pages} pages written to {args.folder}")


if __name__ == "__main__":
    main()
