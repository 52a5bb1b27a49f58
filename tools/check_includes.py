#!/usr/bin/env python3
"""Rejects includes that walk around the layering: a quoted include written as a path out of its
folder ("../frame/Desktop.h"), and an include of a header that lives in a layer the including
folder may not see. Exit status 1 with one line per offence."""

import pathlib
import re
import sys

# What each product folder may include besides its own headers, lowest layers first.
BASE = ["language", "platform"]
COMMON = BASE + ["common"]
KIT = COMMON + ["client/kit"]
GRID = KIT + ["client/grid"]
STATION = GRID + ["client/station"]
WINDOWS = STATION + ["client/config", "client/views", "client/frame"]
LAYERS = {
    "language": [],
    "platform": [],
    "script": [],
    "common": BASE,
    "client/kit": COMMON,
    "client/grid": KIT,
    "client/station": GRID,
    "client/config": STATION,
    "client/views": STATION,
    "client/frame": STATION,
    "client": WINDOWS,
    "server": COMMON,
}
SOURCES = (".h", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def folder_of(path, root):
    rel = path.parent.relative_to(root).as_posix()
    while rel not in LAYERS and "/" in rel:
        rel = rel.rsplit("/", 1)[0]
    return rel if rel in LAYERS else None


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    files = [p for p in root.rglob("*") if p.suffix in SOURCES and p.is_file()
             and not any(part.startswith(("build", ".")) for part in p.relative_to(root).parts)]
    owners = {}   # header name -> product folders that hold one of that name
    for p in files:
        folder = folder_of(p, root)
        if folder is not None and p.suffix == ".h":
            owners.setdefault(p.name, set()).add(folder)

    offences = []
    for p in files:
        rel = p.relative_to(root).as_posix()
        folder = folder_of(p, root)
        for number, line in enumerate(p.read_text(errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            name = m.group(1)
            if name.startswith("../") or "/../" in name:
                offences.append(f"{rel}:{number}: relative include out of its folder: {name}")
                continue
            if folder is None or (p.parent / name).exists():
                continue
            holders = owners.get(pathlib.PurePosixPath(name).name, set())
            allowed = set(LAYERS[folder]) | {folder}
            if holders and not holders & allowed:
                offences.append(f"{rel}:{number}: {folder} may not include {name} "
                                f"(it lives in {', '.join(sorted(holders))})")
    for line in offences:
        print(line)
    return 1 if offences else 0


if __name__ == "__main__":
    sys.exit(main())
