#!/usr/bin/env python3
"""Builds the language files ../rus.lng, ../eng.lng and ../grm.lng from the UTF-8
sources beside this script.

A source holds the sections in file order, each a "[name]" line followed by "N#text"
lines with rising entry numbers N; entries left out are written empty. The output
holds every entry from 0 as "N#text" in the file's own code page, lines ended by
CR LF. Run with --check to compare the committed files with the sources instead.
"""
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
LANGUAGES = {"rus": "cp1251", "eng": "ascii", "grm": "cp1252"}


def read_source(path):
    sections = []
    for number, line in enumerate(path.read_text(encoding="utf-8").split("\n"), 1):
        if not line:
            continue
        where = f"{path.name}:{number}"
        if line.startswith("["):
            sections.append((line, {}))
            continue
        if not sections:
            sys.exit(f"{where}: entry before the first section")
        index, sep, text = line.partition("#")
        if not sep or not index.isdigit():
            sys.exit(f"{where}: expected N#text")
        entries = sections[-1][1]
        index = int(index)
        if entries and index <= max(entries):
            sys.exit(f"{where}: entry {index} out of order")
        if index >= 300:
            sys.exit(f"{where}: entry {index} beyond the table")
        # A "[" would make the line a section header when the program reads the file.
        if "[" in text and index != 0:
            sys.exit(f"{where}: entry text must not contain '['")
        entries[index] = text
    return sections


def render(sections, codepage, name):
    lines = []
    for header, entries in sections:
        lines.append(header)
        for index in range(max(entries) + 1 if entries else 1):
            lines.append(f"{index}#{entries.get(index, '')}")
    text = "\r\n".join(lines) + "\r\n"
    try:
        return text.encode(codepage)
    except UnicodeEncodeError as error:
        sys.exit(f"{name}: {error}")


def main():
    check = "--check" in sys.argv[1:]
    sources = {lang: read_source(HERE / f"{lang}.txt") for lang in LANGUAGES}
    shape = [(h, sorted(e)) for h, e in sources["rus"]]
    for lang, sections in sources.items():
        if [(h, sorted(e)) for h, e in sections] != shape:
            sys.exit(f"{lang}.txt: sections or entry numbers differ from rus.txt")
    stale = []
    for lang, codepage in LANGUAGES.items():
        target = HERE.parent / f"{lang}.lng"
        data = render(sources[lang], codepage, lang)
        if check:
            if not target.exists() or target.read_bytes() != data:
                stale.append(target.name)
        else:
            target.write_bytes(data)
    if stale:
        sys.exit("out of date: " + ", ".join(stale))


if __name__ == "__main__":
    main()
