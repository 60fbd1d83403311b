#!/usr/bin/env python3
"""Checks that every include of src/ and include/ keeps to the layers of docs/architecture.md.

A file may include its own library and the libraries below it in the table of layers. Inside the
map library, the top folder may include the others; they include each other's interfaces (I...)
and forward declarations (...Fwd), and anything else only where the table of crossings lists it.
The libraries that CMake declares must agree with the table, and stand only on lower rows.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
DOC = ROOT / "docs" / "architecture.md"
CODE_ROOTS = ("src", "include")
MAP = "map"
MAP_TOP = "view"
# The render view's interface is the whole of the view, not a part that the others may share.
WHOLE = {"view/IRenderView.h"}

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')
ROW = re.compile(r"^\|(.+)\|\s*$")
NAMES = re.compile(r"`([^`]+)`")
SHARED = re.compile(r"^(I[A-Z].*|.*Fwd)\.h$")
LIBRARY = re.compile(r"orvex_library\((\w+)(.*?)\)", re.S)


def table(section):
    """The rows of the first table under a heading, as lists of cells."""
    text = DOC.read_text().split(f"\n## {section}\n", 1)[1].split("\n## ", 1)[0]
    rows = [ROW.match(line).group(1).split("|") for line in text.splitlines() if ROW.match(line)]
    return [[cell.strip() for cell in row] for row in rows[2:]]


def read_layers():
    """Library names, lowest first, and the folders of each."""
    rows = table("Layers")
    names = [NAMES.findall(row[0])[0] for row in reversed(rows)]
    folders = {name: NAMES.findall(row[1]) for name, row in zip(names, reversed(rows))}
    return names, folders


def read_crossings():
    """(from folder, included header) pairs that the map library allows across its folders."""
    allowed = set()
    for row in table("Inside the map library"):
        for origin in NAMES.findall(row[0]):
            for header in NAMES.findall(row[1]):
                allowed.add((origin, header))
    return allowed


def owner(path, folders):
    """The library that a path below the repository's root belongs to: the longest folder wins."""
    best, length = None, -1
    for name, roots in folders.items():
        for root in roots:
            full = root if root.startswith("include/") else f"src/{root}"
            if (path == full or path.startswith(full + "/")) and len(full) > length:
                best, length = name, len(full)
    return best


def arguments(body):
    """The words of an orvex_library call, by keyword."""
    found, key = {}, None
    for word in re.sub(r"#.*", "", body).split():
        if word in ("FOLDERS", "EXCEPT", "ABOVE", "USES"):
            key = word
            found[key] = []
        elif key:
            found[key].append(word)
    return found


def under(path, folder):
    return path == folder or path.startswith(folder + "/")


def check_cmake(order, folders):
    """CMake's libraries agree with the table on their folders, and stand only on lower rows."""
    problems, declared = [], {}
    rank = {name: i for i, name in enumerate(order)}
    for cmake in sorted((ROOT / "src").rglob("CMakeLists.txt")):
        where = cmake.relative_to(ROOT)
        for name, body in LIBRARY.findall(cmake.read_text()):
            declared[name] = arguments(body)
            if name not in rank:
                problems.append(f"{where}: {name} is not in the table of layers")
                continue
            for lower in declared[name].get("ABOVE", []):
                if rank.get(lower, len(order)) >= rank[name]:
                    problems.append(f"{where}: {name} stands on {lower}, which is not below it")

    def built_by(folder):
        for name, words in declared.items():
            if any(under(folder, f) for f in words.get("FOLDERS", [])) and not any(
                under(folder, f) for f in words.get("EXCEPT", [])
            ):
                return name
        return None

    for name in order:
        for folder in folders[name]:
            if not folder.startswith("include/") and built_by(folder) != name:
                problems.append(f"{DOC.name}: {folder} is in {name}, CMake builds it in {built_by(folder)}")
    return problems


def resolve(header):
    """Where an include points, by its first folder, whether or not the header is there (yet)."""
    first = header.split("/", 1)[0]
    if "/" not in header:
        return None
    return next((f"{r}/{header}" for r in CODE_ROOTS if (ROOT / r / first).is_dir()), None)


def check_includes(order, folders, crossings):
    problems = []
    rank = {name: i for i, name in enumerate(order)}
    for top in CODE_ROOTS:
        for source in sorted((ROOT / top).rglob("*")):
            if source.suffix not in (".h", ".cpp", ".inl"):
                continue
            path = source.relative_to(ROOT).as_posix()
            mine = owner(path, folders)
            for number, line in enumerate(source.read_text().splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                header = match.group(1)
                target = resolve(header)
                if target is None:
                    continue
                theirs = owner(target, folders)
                where = f"{path}:{number}"
                if mine is None or theirs is None:
                    problems.append(f"{where}: {path if mine is None else target} is in no library")
                elif rank[theirs] > rank[mine]:
                    problems.append(f"{where}: {mine} includes {header} of {theirs}, which is above it")
                elif mine == theirs == MAP:
                    problem = check_map(path, header, crossings)
                    if problem:
                        problems.append(f"{where}: {problem}")
    return problems


def check_map(path, header, crossings):
    """The rule between the folders of the map library, for a file of src/ and a header it includes."""
    mine, theirs = path.split("/")[1], header.split("/")[0]
    if mine in (theirs, MAP_TOP) or {(mine, header), (path[4:], header), ("*", header)} & crossings:
        return None
    if SHARED.match(header.rsplit("/", 1)[-1]) and header not in WHOLE:
        return None
    return f"map/{mine} includes {header} of map/{theirs}, which is neither an interface nor listed"


def main():
    order, folders = read_layers()
    problems = check_cmake(order, folders) + check_includes(order, folders, read_crossings())
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print(f"{len(problems)} breaks of the layers of docs/architecture.md", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
