#!/usr/bin/env python3
"""Turns a freshly created Korvex site project and program settings into the benchmark's
set-up: 15 streams, no depth limit, every file type, no disk or document limit, fast
dispatch. Files are changed in place, keeping their bytes and line ends otherwise."""

import argparse


def set_keys(path, changes, case_sensitive):
    """changes: {(section, key): value}. A missing key is added at the top of its section,
    a missing section at the end of the file."""
    with open(path, "rb") as f:
        data = f.read().decode("latin-1")
    newline = "\r\n" if "\r\n" in data else "\n"
    lines = data.split(newline)
    if lines and lines[-1] == "":
        lines.pop()
    fold = (lambda s: s) if case_sensitive else str.lower
    for (section, key), value in changes.items():
        header = next((i for i, line in enumerate(lines) if fold(line) == fold(f"[{section}]")), None)
        if header is None:
            lines += [f"[{section}]", f"{key}={value}"]
            continue
        end = next((i for i in range(header + 1, len(lines)) if lines[i].startswith("[")), len(lines))
        found = next((i for i in range(header + 1, end)
                      if "=" in lines[i] and fold(lines[i].split("=", 1)[0]) == fold(key)), None)
        if found is None:
            lines.insert(header + 1, f"{key}={value}")
        else:
            lines[found] = lines[found].split("=", 1)[0] + "=" + value
    with open(path, "wb") as f:
        f.write((newline.join(lines) + newline).encode("latin-1"))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--project", required=True, help="the .kxp file")
    parser.add_argument("--ini", required=True, help="korvex.ini")
    parser.add_argument("--streams", default="15")
    parser.add_argument("--ca-file", default="", help="PEM file the https run trusts")
    args = parser.parse_args()
    set_keys(args.project, {
        ("Threads", "Kol"): args.streams,
        ("Level scan", "Level"): "65535",
        ("Retri files", "Retri All"): "1",
    }, case_sensitive=True)
    ini = {
        ("delimites", "disk space"): "0",
        ("delimites", "files more"): "0",
        ("fast dispatch", "param"): "1",
    }
    if args.ca_file:
        ini[("certificates", "ca file")] = args.ca_file
    set_keys(args.ini, ini, case_sensitive=False)


if __name__ == "__main__":
    main()
