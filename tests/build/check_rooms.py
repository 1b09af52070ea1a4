#!/usr/bin/env python3
"""Checks that the rooms of each folder include one another one way.

The engine's core (core/) and the folders above it (text/, kinds/,
interact/, shell/) are split into rooms: subfolders named in the tables
below, each listed after every room it may include. A file may include the
files of its own room and of the rooms its row names; a file at a folder's
own level (its installer, the program's main) may include any of its rooms.
A folder's tables run one way, so no two rooms of a folder can include each
other; the few direct calls kept against that order are named in EXCEPTIONS
with their reasons, and an exception that no longer occurs is reported too,
so the list stays what the code does.

Beyond the rooms, the engine's folders stack one way (FOLDERS): the core
includes nothing of the folders above it, the text layer none of the kinds
or the interaction layer, the kinds none of the interaction layer, and no
engine file includes the window side (winport/, shell/) or a Qt header of
platform/ (named *_qt.h). A core file includes the core and the tables the
build generates into resources/; a core base/ file nothing outside base/
but the standard library.

usage: check_rooms.py SOURCE_ROOT
       check_rooms.py --expect EXPECTED SOURCE_ROOT

The first form prints every include that breaks a rule and exits 1 when
there is one. The second checks the checker: it exits 0 only when the
violations found under SOURCE_ROOT are exactly the lines of EXPECTED.
"""
import os
import re
import sys

# folder     room         the rooms of the folder it may include besides itself
ROOMS = {
    "core": (
        ("base",      ()),
        ("storage",   ("base",)),
        ("services",  ("base",)),
        ("prefs",     ("base", "storage", "services")),
        ("model",     ("base", "storage", "services", "prefs")),
        ("undo",      ("base", "storage", "services", "prefs", "model")),
        ("commands",  ("base", "storage", "services", "prefs", "model", "undo")),
        ("document",  ("base", "storage", "services", "prefs", "model", "undo", "commands")),
    ),
    "text": (
        ("charsets",  ()),
        ("drawing",   ()),
        ("markup",    ("charsets", "drawing")),
        ("editing",   ("charsets", "drawing", "markup")),
        ("editor",    ("charsets", "drawing", "markup", "editing")),
        ("format",    ("charsets", "drawing", "markup")),
        ("labels",    ("charsets", "drawing", "markup", "editing", "format")),
        ("sketch",    ("charsets", "drawing", "markup", "editing", "editor", "format", "labels")),
        ("merged",    ("charsets", "drawing", "markup", "editing", "editor", "format", "labels")),
    ),
    "kinds": (
        ("data",       ()),
        ("paths",      ("data",)),
        ("coords",     ("data",)),
        ("calc",       ("data",)),
        ("rewrite",    ("data", "calc")),
        ("pictures",   ("data",)),
        ("values",     ("data", "paths", "coords", "calc")),
        ("transforms", ("data", "paths", "values")),
        ("geometry",   ("data", "paths", "coords", "values", "transforms")),
        ("loci",       ("data", "paths", "coords", "values", "transforms", "geometry")),
        ("graphs",     ("data", "paths", "coords", "values", "transforms", "geometry")),
        ("tables",     ("data", "paths", "coords", "calc", "values", "transforms", "geometry", "graphs")),
        ("iteration",  ("data", "paths", "coords", "calc", "values", "transforms", "geometry", "loci", "graphs", "tables")),
        ("definitions", ("data", "paths", "coords", "calc", "rewrite", "values", "transforms", "geometry", "loci")),
        ("params",     ("data", "calc", "values", "definitions")),
        ("colour",     ("data", "paths", "values", "transforms")),
        ("calculator", ("data", "paths", "coords", "calc", "rewrite", "values", "transforms", "geometry", "loci",
                        "definitions", "params")),
    ),
    "interact": (
        ("targets",    ()),
        ("toolbox",    ("targets",)),
        ("motion",     ("targets", "toolbox")),
        ("pointer",    ("targets", "toolbox", "motion")),
        ("tools",      ("targets", "toolbox", "motion", "pointer")),
        ("buttons",    ("targets", "toolbox", "motion", "pointer", "tools")),
        ("editing",    ("targets", "toolbox", "motion", "pointer", "tools", "buttons")),
        ("keys",       ("targets", "toolbox", "motion", "pointer", "tools", "buttons", "editing")),
        ("toolfolder", ("targets", "toolbox", "motion", "pointer", "tools")),
        ("commands",   ("targets", "toolbox", "motion", "pointer", "tools", "buttons", "editing", "keys", "toolfolder")),
    ),
    "shell": (
        ("documents",  ()),
        ("views",      ("documents",)),
        ("controls",   ("documents", "views")),
        ("dialogs",    ("documents", "views", "controls")),
        ("frames",     ("documents", "views", "controls", "dialogs")),
        ("app",        ("documents", "views", "controls", "dialogs", "frames")),
    ),
}

# The direct includes kept against a folder's order (file, included file):
# each one is explained in docs/design.md.
EXCEPTIONS = {
    # A calculation's dimension is its parents' units and a measurement of a
    # calculation takes the calculation's dimension: DimensionOfValue and
    # MeasurementUnits recurse into each other across the two rooms.
    ("kinds/calc/calc_compile.cpp", "kinds/values/measurements.h"),
}

# folder     the other folders its files may include
FOLDERS = {
    "core":     ("resources",),
    "text":     ("core", "resources", "platform"),
    "kinds":    ("core", "resources", "platform", "text"),
    "interact": ("core", "resources", "platform", "text", "kinds"),
}

# What the core's base room may take in angle brackets: the C++ standard library.
STANDARD_HEADERS = set("""
algorithm any array atomic bit bitset cassert cctype cerrno cfenv cfloat charconv chrono cinttypes climits
clocale cmath compare concepts cstdarg cstddef cstdint cstdio cstdlib cstring ctime cwchar deque exception
filesystem format functional initializer_list iomanip ios iosfwd iostream istream iterator limits list locale
map memory mutex new numbers numeric optional ostream queue random ranges ratio set span sstream stack
stdexcept string string_view system_error thread tuple type_traits typeinfo unordered_map unordered_set
utility variant vector version
""".split())

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def check_room_tables():
    """Each table runs one way: a room names only rooms listed before it."""
    problems = []
    for folder, rooms in ROOMS.items():
        seen = set()
        for room, allowed in rooms:
            for other in allowed:
                if other not in seen:
                    problems.append(f"room table: {folder}/{room} may include {other}, which is not below it")
            seen.add(room)
    return problems


def file_violations(folder, rel, room, text, used_exceptions):
    """The broken rules of one file of a folder (room None: the folder's own level)."""
    allowed = {r: set(a) for r, a in ROOMS[folder]}
    found = []
    for bracket, target in INCLUDE.findall(text):
        if bracket == "<":
            if folder == "core" and room == "base" and target not in STANDARD_HEADERS:
                found.append(f"{rel}: includes <{target}>, which is not the standard library")
            continue
        head = target.split("/")
        if head[0] != folder:
            if folder in FOLDERS and head[0] not in FOLDERS[folder]:
                found.append(f"{rel}: includes {target}, outside the folders {folder}/ may include")
            elif folder in FOLDERS and head[0] == "platform" and target.endswith("_qt.h"):
                found.append(f"{rel}: includes {target}, a Qt header of the platform layer")
            continue
        if len(head) == 2 and folder != "core":
            if room is not None:
                found.append(f"{rel}: includes {target}, a file of the folder's own level")
        elif len(head) < 3 or head[1] not in allowed:
            found.append(f"{rel}: includes {target}, which lies in no room of {folder}/")
        elif room is not None and head[1] != room and head[1] not in allowed[room]:
            if (rel, target) in EXCEPTIONS:
                used_exceptions.add((rel, target))
            else:
                found.append(f"{rel}: includes {target}, and {room}/ may not include {head[1]}/")
    return found


def violations(root):
    """Every include under root that breaks a rule, as sorted 'file: ...' lines."""
    found, used = [], set()
    for folder, rooms in ROOMS.items():
        names = {r for r, _ in rooms}
        top = os.path.join(root, folder)
        for directory, _, files in os.walk(top):
            for name in files:
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(directory, name)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                parts = rel.split("/")
                room = parts[1] if len(parts) > 2 else None
                if room is None and folder == "core":
                    found.append(f"{rel}: lies in no room of the core")
                    continue
                if room is not None and room not in names:
                    found.append(f"{rel}: lies in no room of {folder}/")
                    continue
                with open(path, encoding="utf-8", errors="replace") as source:
                    found += file_violations(folder, rel, room, source.read(), used)
    for rel, target in sorted(EXCEPTIONS - used):
        if os.path.exists(os.path.join(root, rel)):
            found.append(f"{rel}: the exception for {target} is no longer needed")
    return sorted(found)


def main(argv):
    expect = None
    if len(argv) == 4 and argv[1] == "--expect":
        expect, root = argv[2], argv[3]
    elif len(argv) == 2:
        root = argv[1]
    else:
        print(__doc__.strip().split("\n\n")[3], file=sys.stderr)
        return 2
    found = check_room_tables() + violations(root)
    if expect is not None:
        with open(expect, encoding="utf-8") as f:
            wanted = [line.strip() for line in f if line.strip() and not line.startswith("#")]
        if found == sorted(wanted):
            print(f"the check finds the {len(wanted)} expected violations")
            return 0
        print("expected:\n  " + "\n  ".join(sorted(wanted)) + "\nfound:\n  " + "\n  ".join(found))
        return 1
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} includes break the room rules (tests/build/check_rooms.py)")
        return 1
    print("the rooms of every folder include one another one way")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
