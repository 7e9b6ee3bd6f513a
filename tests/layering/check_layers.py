#!/usr/bin/env python3
"""Fails when a library of src/ reaches up the layers.

Every folder of src/ sits on one layer; code may include and link only what
lies on a lower layer, or in its own folder. Folders that share a layer are
peers and stay out of each other. The check reads every #include "x/..." in
src/ and every target_link_libraries of a zolvi_ library there, and names the
file and line of each one that points up or sideways.

usage: check_layers.py SRC_DIR
"""
import pathlib
import re
import sys

# Lowest first. A new folder of src/ gets its line here.
LAYERS = {
    "base": 0,  # process exit, progress line, files
    "images": 1,  # pixel types and the image class
    "archive": 2,  # pack archive, NEON, picture loaders
    "tables": 2,  # colour and geometry tables
    "render3d": 2,  # polygon objects and the triangle filler
    "display": 2,  # the display and its back ends
    "effects": 3,  # compositing, text writer, polar mapping
    "driver": 4,  # the program, its runtime and scenes; driver/sound too
    "web": 5,  # the browser's platform: its back ends and set-up, the program for the page
}

SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]*"')
ADD_TARGET = re.compile(r"\badd_library\s*\(\s*([A-Za-z0-9_]+)")
LINK = re.compile(r"\btarget_link_libraries\s*\(([^)]*)\)", re.S)


def allowed(layer):
    below = sorted(f for f, level in LAYERS.items() if level < LAYERS[layer])
    return ", ".join(below) if below else "nothing outside itself"


def verdict(user, used):
    """None when folder `user` may use folder `used`, else why not."""
    if used == user:
        return None
    if LAYERS[used] > LAYERS[user]:
        return "a layer above it"
    if LAYERS[used] == LAYERS[user]:
        return "a peer on its own layer"
    return None


def folder_of(path, src):
    return path.relative_to(src).parts[0]


def check_folders(src, problems):
    for entry in sorted(src.iterdir()):
        if entry.is_dir() and entry.name not in LAYERS:
            problems.append(
                f"{entry}: src/{entry.name} has no layer; add it to LAYERS in {__file__}"
            )


def check_includes(src, problems):
    for path in sorted(src.rglob("*")):
        if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
            continue
        user = folder_of(path, src)
        if user not in LAYERS:
            continue
        for number, text in enumerate(path.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(text)
            if not match:
                continue
            used = match.group(1)
            if used not in LAYERS:
                problems.append(f"{path}:{number}: includes from {used}/, which is no folder of src/")
                continue
            why = verdict(user, used)
            if why:
                include = text.strip().split(None, 1)[1]
                problems.append(
                    f"{path}:{number}: {user} includes {include} from {used}, {why} "
                    f"({user} may include {allowed(user)})"
                )


def check_links(src, problems):
    build_files = [p for p in src.rglob("*") if p.name == "CMakeLists.txt" or p.suffix == ".cmake"]
    folder_of_target = {}
    for path in build_files:
        for match in ADD_TARGET.finditer(path.read_text()):
            folder_of_target[match.group(1)] = folder_of(path, src)
    for path in sorted(build_files):
        text = path.read_text()
        for match in LINK.finditer(text):
            words = match.group(1).split()
            if not words or words[0] not in folder_of_target:
                continue
            user = folder_of_target[words[0]]
            if user not in LAYERS:
                continue
            number = text.count("\n", 0, match.start()) + 1
            for word in words[1:]:
                used = folder_of_target.get(word)
                if used is None or used not in LAYERS:
                    continue
                why = verdict(user, used)
                if why:
                    problems.append(
                        f"{path}:{number}: {words[0]} ({user}) links {word} from {used}, {why}"
                    )


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    src = pathlib.Path(sys.argv[1])
    if not src.is_dir():
        print(f"{src}: no such directory", file=sys.stderr)
        return 2
    problems = []
    check_folders(src, problems)
    check_includes(src, problems)
    check_links(src, problems)
    for problem in problems:
        print(problem)
    if problems:
        order = " < ".join(
            "/".join(sorted(f for f, level in LAYERS.items() if level == n))
            for n in sorted(set(LAYERS.values()))
        )
        print(f"{len(problems)} use(s) against the layer order {order}")
        return 1
    print("every include and link of src/ points down the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
