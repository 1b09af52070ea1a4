#!/usr/bin/env python3
"""Checks that the rooms of the engine's core include one another one way.

Every file of core/ lives in a room (a folder named in the table below). A
file may include the files of its own room, the rooms its row names, and
the tables the build generates into resources/; nothing else of the project
(not the layers above the core, kinds/ text/ interact/, nor the window
side). A base/ file includes nothing outside base/ but the standard library.
The table runs one way: a room names only rooms above it in the table, so no
two rooms can include each other.

usage: check_core_rooms.py SOURCE_ROOT
       check_core_rooms.py --expect EXPECTED SOURCE_ROOT

The first form prints every include that breaks a rule and exits 1 when
there is one. The second checks the checker: it exits 0 only when the
violations found under SOURCE_ROOT are exactly the lines of EXPECTED.
"""
import os
import re
import sys

# room        the rooms it may include besides itself
ROOMS = (
    ("base",     ()),
    ("storage",  ("base",)),
    ("services", ("base",)),
    ("prefs",    ("base", "storage", "services")),
    ("model",    ("base", "storage", "services", "prefs")),
    ("undo",     ("base", "storage", "services", "prefs", "model")),
    ("commands", ("base", "storage", "services", "prefs", "model", "undo")),
    ("document", ("base", "storage", "services", "prefs", "model", "undo", "commands")),
)

# What the base room may take in angle brackets: the C++ standard library.
STANDARD_HEADERS = set("""
algorithm any array atomic bit bitset cassert cctype cerrno cfenv cfloat charconv chrono cinttypes climits
clocale cmath compare concepts cstdarg cstddef cstdint cstdio cstdlib cstring ctime cwchar deque exception
filesystem format functional initializer_list iomanip ios iosfwd iostream istream iterator limits list locale
map memory mutex new numbers numeric optional ostream queue random ranges ratio set span sstream stack
stdexcept string string_view system_error thread tuple type_traits typeinfo unordered_map unordered_set
utility variant vector version
""".split())

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def check_room_table():
    """The table itself runs one way: each room names only rooms listed before it."""
    seen, problems = set(), []
    for room, allowed in ROOMS:
        for other in allowed:
            if other not in seen:
                problems.append(f"room table: {room} may include {other}, which is not below it")
        seen.add(room)
    return problems


def violations(root):
    """Every include under root/core that breaks a rule, as sorted 'file: ...' lines."""
    allowed = {room: set(rooms) for room, rooms in ROOMS}
    core = os.path.join(root, "core")
    found = []
    for folder, _, files in os.walk(core):
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, root).replace(os.sep, "/")
            parts = rel.split("/")
            room = parts[1] if len(parts) > 2 else None
            if room not in allowed:
                found.append(f"{rel}: lies in no room of the core")
                continue
            with open(path, encoding="utf-8", errors="replace") as source:
                text = source.read()
            for bracket, target in INCLUDE.findall(text):
                if bracket == "<":
                    if room == "base" and target not in STANDARD_HEADERS:
                        found.append(f"{rel}: includes <{target}>, which is not the standard library")
                    continue
                head = target.split("/")
                if head[0] == "resources":
                    continue  # the string and construction-code tables, data beneath every room
                if head[0] != "core" or len(head) < 3:
                    found.append(f"{rel}: includes {target}, outside the core")
                elif head[1] != room and head[1] not in allowed[room]:
                    found.append(f"{rel}: includes {target}, and {room}/ may not include {head[1]}/")
    return sorted(found)


def main(argv):
    expect = None
    if len(argv) == 4 and argv[1] == "--expect":
        expect, root = argv[2], argv[3]
    elif len(argv) == 2:
        root = argv[1]
    else:
        print(__doc__.strip().split("\n\n")[2], file=sys.stderr)
        return 2
    found = check_room_table() + violations(root)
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
        print(f"{len(found)} includes break the core's room rules (tests/build/check_core_rooms.py)")
        return 1
    print("the core's rooms include one another one way")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
