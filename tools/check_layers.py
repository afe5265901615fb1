#!/usr/bin/env python3
"""Checks that the runner's (or the game's) folders keep their layer order.

<tree>/layers.txt (runner/layers.txt, game/layers.txt) lists the tree's folders
lowest first; a folder may include headers of, and call routines of, only
folders on earlier lines. The check fails on:
  - an include of a header in a higher folder, or in another folder of the same
    line (folders on one line know nothing of each other);
  - a folder of the tree that layers.txt does not place;
  - a `*_services.h` header: a caller writing its own declarations of another
    subsystem's routines, instead of including the owner's header or a hook;
  - with --archives (which checks only this), a call from one folder's library
    into a routine that a higher folder's library defines (the libraries are
    lib<tree>_<folder>.a).

Usage: check_layers.py [--root DIR] [--tree runner|game] [--archives DIR]
"""
import argparse
import collections
import os
import re
import subprocess
import sys


def include_pattern(tree):
    return re.compile(r'^\s*#\s*include\s+"' + re.escape(tree) + r'/([A-Za-z0-9_]+)/', re.M)


def read_layers(path):
    ranks = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].split()
            for folder in line:
                if folder in ranks:
                    sys.exit(f"{path}:{number}: {folder} is placed twice")
                ranks[folder] = number
    return ranks



def source_files(top):
    for directory, _, files in os.walk(top):
        for name in sorted(files):
            if name.endswith((".h", ".cpp", ".c", ".inc")):
                yield os.path.join(directory, name)


def check_includes(root, tree, ranks, problems):
    top = os.path.join(root, tree)
    include = include_pattern(tree)
    edges = collections.Counter()
    where = collections.defaultdict(list)
    folders = {entry for entry in os.listdir(top) if os.path.isdir(os.path.join(top, entry))}
    for folder in sorted(folders - set(ranks)):
        problems.append(f"{tree}/{folder}: not placed in {tree}/layers.txt")
    for path in source_files(top):
        relative = os.path.relpath(path, top)
        folder = relative.split(os.sep)[0]
        if folder not in ranks:
            continue
        if os.path.basename(path).endswith("_services.h"):
            problems.append(f"{tree}/{relative}: a header of declarations of other subsystems' routines; "
                            "include the owner's header, or reach a higher layer through a hook")
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for match in include.finditer(text):
            target = match.group(1)
            if target == folder or target not in ranks:
                continue
            if ranks[target] >= ranks[folder]:
                edges[(folder, target)] += 1
                line = text.count("\n", 0, match.start()) + 1
                where[(folder, target)].append(f"{tree}/{relative}:{line}")
    return edges, where


def defined_and_undefined(archive):
    out = subprocess.run(["nm", "-g", "-P", archive], capture_output=True, text=True, check=True).stdout
    defined, undefined = set(), set()
    for line in out.splitlines():
        parts = line.split()
        if len(parts) < 2 or line.endswith(":"):
            continue
        if parts[1] == "U":
            undefined.add(parts[0])
        elif parts[1] in "TDBR":
            defined.add(parts[0])
    return defined, undefined


def check_archives(directory, tree, ranks, problems):
    owner = {}
    needs = {}
    for folder in ranks:
        archive = os.path.join(directory, f"lib{tree}_{folder}.a")
        if not os.path.exists(archive):
            continue
        defined, undefined = defined_and_undefined(archive)
        for name in defined:
            owner.setdefault(name, folder)
        needs[folder] = undefined
    if not needs:
        problems.append(f"{directory}: holds no {tree}_<folder> library")
    found = []
    for folder, undefined in sorted(needs.items()):
        for name in sorted(undefined):
            target = owner.get(name)
            if target is not None and target != folder and ranks[target] >= ranks[folder]:
                found.append((folder, name, target))
    if found:
        names = subprocess.run(["c++filt"], input="\n".join(name for _, name, _ in found),
                               capture_output=True, text=True).stdout.splitlines()
        for (folder, name, target), readable in zip(found, names + [None] * len(found)):
            problems.append(f"{tree}_{folder} calls {readable or name}, which {tree}_{target} defines")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--tree", default="runner", help="the tree whose layers.txt is checked (runner or game)")
    parser.add_argument("--archives", help="the build folder holding lib<tree>_<folder>.a")
    arguments = parser.parse_args()

    tree = arguments.tree
    ranks = read_layers(os.path.join(arguments.root, tree, "layers.txt"))
    problems = []
    if arguments.archives:
        check_archives(arguments.archives, tree, ranks, problems)
    else:
        edges, where = check_includes(arguments.root, tree, ranks, problems)
        for edge, count in sorted(edges.items()):
            problems.append(f"{edge[0]} includes {edge[1]}, a layer that is not below it "
                            f"({count} {'time' if count == 1 else 'times'}):")
            problems.extend(f"  {place}" for place in where[edge])
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
