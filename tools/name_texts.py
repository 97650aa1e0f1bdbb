#!/usr/bin/env python3
"""Rewrites language entries asked for by number into their names from
src/common/language_texts.h (made by data/Language/source/make_text_names.py):

    text(1, 33)                      -> text(texts::kDownloadFinished)
    m_context.language.entry(kMainSection, 75)
                                     -> m_context.language.entry(texts::kThisIsNotAvailableWhileA)
    entry(m_context, kSection, 8)    -> entry(m_context, texts::kTheProjectFileExistsReplace...)
    text(35) in a file whose helper text(int) reads one fixed section
                                     -> text(texts::kReady)

A section or entry given by a constant is found from `constexpr int kName = N;` in the file or
in any header under src/. Calls whose numbers are not literals (loops, tables) are
left alone. The file gets #include "common/language_texts.h" when it needs it, and a
file-local section constant that no longer has a use is removed.

Rerunnable: a tree already converted is left as it is. Run from the repository root,
after make_text_names.py when the language sources changed:

    python3 data/Language/source/make_text_names.py && python3 tools/name_texts.py [paths...]

With --check it changes nothing and fails when a call by number is left.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[1]
HEADER = ROOT / "src" / "common" / "language_texts.h"
INCLUDE = '#include "common/language_texts.h"'

# Calls that take (section, entry): the lookup of a TextLookup, LanguageTable::entry and
# the dialogs' entry(context, section, entry). The name right before "(" decides.
EXPLICIT = re.compile(
    r"(?P<head>(?<![\w])(?:text|entry|m_text|lookup)(?:\(\))?\()"
    r"(?P<pre>(?:m_context|context)\s*,\s*)?"
    r"(?P<section>\d+|k\w+)\s*,\s*(?P<entry>\d+|k\w+)\s*\)"
)

# Helpers that read one fixed section of the table, by file or folder ("src/x/"):
# helper -> section.
IMPLICIT = {
    "src/crawl/": {"text": 1},
    "src/shell/ui/main_window.cpp": {"text": 1},
    "src/shell/ui/archive_commands.cpp": {"text": 1},  # the main window's text(int)
    "src/shell/ui/connection_commands.cpp": {"text": 1},  # the main window's text(int)
    "src/shell/ui/localize_command.cpp": {"text": 1},  # the main window's text(int)
    "src/shell/ui/project_commands.cpp": {"text": 1},  # the main window's text(int)
    "src/shell/ui/queue_commands.cpp": {"text": 1},  # the main window's text(int)
    "src/shell/ui/recode_commands.cpp": {"text": 1},  # the main window's text(int)
    "src/shell/ui/scheduler_commands.cpp": {"text": 1},  # the main window's text(int)
    "src/shell/ui/program_shell.cpp": {"mainText": 1},
    "src/shell/ui/tray_icon.cpp": {"text": 1},
    "src/shell/ui/start_window.cpp": {"text": 10},
    "src/dialogs/program_settings_dialog.cpp": {"text": 14},
    "src/dialogs/known_links_dialog.cpp": {"text": 5},
}

CONSTANT = re.compile(r"constexpr int (k\w+) = (\d+);")


def read_names():
    names = {}
    for match in re.finditer(r"inline constexpr TextId (k\w+)\{(\d+), (\d+)\};", HEADER.read_text()):
        names[(int(match[2]), int(match[3]))] = match[1]
    return names


def header_constants():
    found = {}
    for header in (ROOT / "src").rglob("*.h"):
        for match in re.finditer(r"inline " + CONSTANT.pattern, header.read_text(encoding="utf-8")):
            found[match[1]] = int(match[2])
    return found


def add_include(text, own_stem):
    if INCLUDE in text:
        return text
    lines = text.split("\n")
    quoted = [i for i, line in enumerate(lines) if line.startswith('#include "')]
    if not quoted:
        at = max(i for i, line in enumerate(lines) if line.startswith("#include") or line.startswith("#pragma")) + 1
        lines[at:at] = ["", INCLUDE]
        return "\n".join(lines)
    candidates = [i for i in quoted if not lines[i].endswith(f'/{own_stem}.h"')]
    after = [i for i in candidates if lines[i] > INCLUDE]
    at = after[0] if after else (candidates[-1] + 1 if candidates else quoted[-1] + 1)
    lines.insert(at, INCLUDE)
    return "\n".join(lines)


def drop_unused_constants(text, used_constants):
    for name in used_constants:
        if len(re.findall(rf"\b{name}\b", text)) == 1:
            text = re.sub(rf"\n(?:inline )?constexpr int {name} = \d+;[^\n]*", "", text, count=1)
    return text


def convert(path, names, shared_constants):
    relative = path.relative_to(ROOT).as_posix()
    original = path.read_text(encoding="utf-8")
    constants = dict(shared_constants)
    constants.update({m[1]: int(m[2]) for m in CONSTANT.finditer(original)})
    used_constants = set()
    left = []

    def number(word):
        return int(word) if word.isdigit() else constants.get(word)

    def named(section_word, entry_word, call):
        section, entry = number(section_word), number(entry_word)
        name = names.get((section, entry)) if section is not None and entry is not None else None
        if name is None:
            # Only literal numbers that name no entry are worth a word; a constant that
            # is no entry number (a loop bound, a column) is simply not a text.
            if section_word.isdigit() and entry_word.isdigit():
                left.append(call)
            return None
        used_constants.update(w for w in (section_word, entry_word) if not w.isdigit())
        return name

    def explicit(match):
        name = named(match["section"], match["entry"], match[0])
        if name is None:
            return match[0]
        return f"{match['head']}{match['pre'] or ''}texts::{name})"

    text = EXPLICIT.sub(explicit, original)
    helpers = {}
    for where, table in IMPLICIT.items():
        if relative == where or (where.endswith("/") and relative.startswith(where)):
            helpers.update(table)
    for helper, section in helpers.items():
        def implicit(match, section=section):
            name = named(str(section), match[2], match[0])
            return match[0] if name is None else f"{match[1]}(texts::{name})"

        text = re.sub(rf"(?<![\w.>])({helper})\((\d+|k\w+)\)", implicit, text)
    if text != original:
        text = drop_unused_constants(text, used_constants)
        text = add_include(text, path.stem)
    return text, original, left


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    check = "--check" in sys.argv[1:]
    names = read_names()
    shared = header_constants()
    roots = [ROOT / a for a in args] if args else [ROOT / "src"]
    files = []
    for root in roots:
        files += [root] if root.is_file() else sorted(p for p in root.rglob("*") if p.suffix in (".cpp", ".h"))
    pending = 0
    for path in files:
        if path == HEADER:
            continue
        text, original, left = convert(path, names, shared)
        for call in left:
            print(f"{path.relative_to(ROOT)}: left by number (no such entry?): {call}", file=sys.stderr)
        if text != original:
            pending += 1
            if check:
                print(f"{path.relative_to(ROOT)}: texts asked for by number", file=sys.stderr)
            else:
                path.write_text(text, encoding="utf-8")
                print(f"named texts in {path.relative_to(ROOT)}")
    if check and pending:
        sys.exit(1)


if __name__ == "__main__":
    main()
