#!/usr/bin/env python3
"""Flies this tree's build and a build of another commit over the same data, and compares them.

    bench/compare-flight.py BASE [--data FILE] [--at LON,LAT] [--content] [--runs N]

BASE is a commit that has the flight's options. Its tree is a worktree of its own in
build/compare/base, with its own release build; a later run reuses both, checking out the new base
there if it is another commit, so that only what changed is built again. --remove takes the
worktree and its build away afterwards. This tree's build is build/release, brought up to date.
Both flights run from copies, so that building either tree meanwhile does not touch them.

The two flights run alternately, N times each (5 without --runs), once without rasterising
(GALLIUM_NOOP=1) and once on the software rasteriser. The table gives each figure's median for both
and their ratio, this tree's over the base's. Before that, each build writes its pictures at frames
0, 150, 300 and 450 on the software rasteriser, the base twice, and the pixels that differ from the
base's are counted, ours and the base's second, which shows how much two flights of one build
differ. The pictures, and red marks on them where they differ, are kept in build/compare/pictures.
"""
import argparse
import os
import pathlib
import re
import shutil
import statistics
import struct
import subprocess
import sys
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
COMPARE = ROOT / "build" / "compare"
BASE_TREE = COMPARE / "base"
PICTURES = COMPARE / "pictures"
# Copies of the programs that fly, so that a build during the flights changes none of them.
COPIES = COMPARE / "flights"
FRAMES = (0, 150, 300, 450)
TARGETS = ("orvex-flight", "orvex-map-service")

# A figure: its name, whether it comes from the run without rasterising, and its line's pattern.
FIGURES = (
    ("mean frame, GALLIUM_NOOP=1 (ms)", True, r"^ms per frame: ([\d.]+)"),
    ("99th-percentile frame, GALLIUM_NOOP=1 (ms)", True, r"^99th-percentile frame: ([\d.]+)"),
    ("mean frame along the route, GALLIUM_NOOP=1 (ms)", True,
     r"^ms per frame along the route: ([\d.]+)"),
    ("mean frame, software rasteriser (ms)", False, r"^ms per frame: ([\d.]+)"),
    ("peak resident memory (MB)", False, r"^peak resident memory: ([\d.]+)"),
    ("initEngine to a complete map (ms)", False, r"^initEngine to a complete map: ([\d.]+)"),
)


def run(command, **options):
    print("+", " ".join(str(word) for word in command), file=sys.stderr, flush=True)
    return subprocess.run(command, check=True, **options)


def git(*words, **options):
    return run(["git", "-C", str(ROOT), *words], **options)


def commit_of(name):
    return git("rev-parse", "--verify", f"{name}^{{commit}}", capture_output=True,
               text=True).stdout.strip()


def base_tree(commit):
    """The worktree of `commit`, made or moved there."""
    if (BASE_TREE / ".git").exists():
        run(["git", "-C", str(BASE_TREE), "checkout", "--quiet", "--detach", commit])
    else:
        git("worktree", "prune")
        COMPARE.mkdir(parents=True, exist_ok=True)
        git("worktree", "add", "--quiet", "--detach", str(BASE_TREE), commit)
    return BASE_TREE


def build(tree, jobs):
    folder = tree / "build" / "release"
    if not (folder / "build.ninja").exists():
        run(["cmake", "--preset", "release"], cwd=tree, stdout=subprocess.DEVNULL)
    run(["ninja", "-C", str(folder), f"-j{jobs}", *TARGETS], stdout=subprocess.DEVNULL)
    return folder


def copy(folder, side):
    """The flight of a build, copied with the service and the resources that it finds beside it."""
    copy = COPIES / side
    shutil.rmtree(copy, ignore_errors=True)
    (copy / "bin").mkdir(parents=True)
    for target in TARGETS:
        shutil.copy2(folder / "bin" / target, copy / "bin" / target)
    shutil.copytree(folder / "share", copy / "share")
    return copy / "bin" / "orvex-flight"


def fly(flight, options, noop, extra=()):
    environment = dict(os.environ)
    environment.pop("GALLIUM_NOOP", None)
    if noop:
        environment["GALLIUM_NOOP"] = "1"
    try:
        return run([str(flight), *options, *extra], env=environment, capture_output=True,
                   text=True).stdout
    except subprocess.CalledProcessError as failure:
        # The flight says why it stopped on its error stream.
        sys.stderr.write(failure.stderr or "")
        raise


def figures(noop_output, software_output):
    values = {}
    for name, noop, pattern in FIGURES:
        found = re.search(pattern, noop_output if noop else software_output, re.M)
        if found:
            values[name] = float(found.group(1))
    return values


def pixels(path):
    """The width, height and rows of 8-bit RGB or RGBA pixels of a PNG that is not interlaced."""
    data = path.read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is not a PNG")
    offset, chunks, header = 8, [], None
    while offset < len(data):
        length, kind = struct.unpack(">I4s", data[offset:offset + 8])
        body = data[offset + 8:offset + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks.append(body)
        offset += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(f"{path}: only 8-bit RGB or RGBA without interlacing is read")
    step = 3 if colour == 2 else 4
    raw = zlib.decompress(b"".join(chunks))
    stride = width * step
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, row = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for x in range(stride):
            left = row[x - step] if x >= step else 0
            up = previous[x]
            corner = previous[x - step] if x >= step else 0
            if kind == 1:
                row[x] = (row[x] + left) & 0xFF
            elif kind == 2:
                row[x] = (row[x] + up) & 0xFF
            elif kind == 3:
                row[x] = (row[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                guess = left + up - corner
                a, b, c = abs(guess - left), abs(guess - up), abs(guess - corner)
                row[x] = (row[x] + (left if a <= b and a <= c else up if b <= c else corner)) & 0xFF
        rows.append(bytes(row))
        previous = row
    return width, height, step, rows


def write_png(path, width, height, rows):
    """Writes rows of 8-bit RGB pixels."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = b"".join(b"\0" + row for row in rows)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" +
                     chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                     chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def differing_pixels(one, other, marks):
    """How many pixels differ; if any, `marks` shows them in red over a pale copy of `one`."""
    width, height, step, rows = pixels(one)
    other_width, other_height, other_step, other_rows = pixels(other)
    if (width, height, step) != (other_width, other_height, other_step):
        return width * height
    count, marked = 0, []
    for row, other_row in zip(rows, other_rows):
        pale = bytearray(170 + value // 3 for x in range(0, len(row), step)
                         for value in row[x:x + 3])
        if row != other_row:
            for x in range(0, len(row), step):
                if row[x:x + step] != other_row[x:x + step]:
                    count += 1
                    pale[x // step * 3:x // step * 3 + 3] = b"\xff\0\0"
        marked.append(bytes(pale))
    if count:
        write_png(marks, width, height, marked)
    return count


def compare_pictures(flights, options):
    """Pictures of ours and of the base, and of the base again, which shows what differs from one
    flight to the next of the same build: where labels of equal rank arrive in another order."""
    shutil.rmtree(PICTURES, ignore_errors=True)
    frames = ",".join(str(frame) for frame in FRAMES)
    sides = {"ours": flights["ours"], "base": flights["base"], "base-again": flights["base"]}
    for side, flight in sides.items():
        fly(flight, options, noop=False, extra=("--pictures", frames, "--to", PICTURES / side))
    same = True
    for frame in FRAMES:
        name = f"frame-{frame}.png"
        ours = differing_pixels(PICTURES / "ours" / name, PICTURES / "base" / name,
                                PICTURES / f"ours-base-{frame}.png")
        again = differing_pixels(PICTURES / "base-again" / name, PICTURES / "base" / name,
                                 PICTURES / f"base-again-{frame}.png")
        print(f"picture at frame {frame}: ours against the base, " +
              ("the same" if ours == 0 else f"{ours} pixels differ") +
              "; the base against itself, " +
              ("the same" if again == 0 else f"{again} pixels differ"))
        same = same and ours == 0
    print(f"the pictures, and red marks where they differ, are in {PICTURES}")
    return same


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("base", help="the commit to compare with")
    parser.add_argument("--data", help="the map service's data")
    parser.add_argument("--at", help="where the flight circles, LON,LAT")
    parser.add_argument("--content", action="store_true", help="with the host's POIs and route")
    parser.add_argument("--runs", type=int, default=5, help="flights of each build on each driver")
    parser.add_argument("--jobs", type=int, default=3, help="build jobs")
    parser.add_argument("--remove", action="store_true",
                        help="remove the base's worktree and build afterwards")
    arguments = parser.parse_args()

    options = []
    if arguments.data:
        options += ["--data", str(pathlib.Path(arguments.data).resolve())]
    if arguments.at:
        options += ["--at", arguments.at]
    if arguments.content:
        options.append("--content")

    commit = commit_of(arguments.base)
    try:
        builds = {"ours": build(ROOT, arguments.jobs),
                  "base": build(base_tree(commit), arguments.jobs)}
        flights = {side: copy(folder, side) for side, folder in builds.items()}
        same = compare_pictures(flights, options)

        results = {side: [] for side in flights}
        for _ in range(arguments.runs):
            for side, flight in flights.items():
                noop = fly(flight, options, noop=True)
                software = fly(flight, options, noop=False)
                results[side].append(figures(noop, software))

        print(f"\n{arguments.runs} flights each, medians; base {commit[:10]}\n")
        print(f"| figure | ours | base | ratio |\n| --- | ---: | ---: | ---: |")
        for name, _, _ in FIGURES:
            ours = [values[name] for values in results["ours"] if name in values]
            base = [values[name] for values in results["base"] if name in values]
            if not ours or not base:
                continue
            mine, theirs = statistics.median(ours), statistics.median(base)
            ratio = f"{mine / theirs:.3f}" if theirs else "-"
            print(f"| {name} | {mine:.3f} | {theirs:.3f} | {ratio} |")
        return 0 if same else 1
    finally:
        shutil.rmtree(COPIES, ignore_errors=True)
        if arguments.remove and BASE_TREE.exists():
            git("worktree", "remove", "--force", str(BASE_TREE))


if __name__ == "__main__":
    sys.exit(main())
