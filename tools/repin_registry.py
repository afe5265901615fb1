#!/usr/bin/env python3
"""Brings the built-in registry pins up to date after rows were built.

Filling an open row gives it a place in the table, so the count, the checksum
and the indexes of later rows move. Run after building bindings_tests:

    tools/repin_registry.py [build-dir]

It dumps the table through the test program, then rewrites the count, the
checksum and each pinned row's index (found by name) in
tests/bindings/builtin_registry_test.cpp. Review the diff: every moved pin
should be explained by rows you built.
"""
import os
import pathlib
import re
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
TEST = ROOT / "tests/bindings/builtin_registry_test.cpp"


def checksum(rows):
    h = 0xCBF29CE484222325
    for _, name, argc in rows:
        for byte in f"{name}\t{argc}\n".encode():
            h ^= byte
            h = (h * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return h


def main():
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ROOT / "build")
    program = build / "tests/bindings_tests"
    with tempfile.TemporaryDirectory() as tmp:
        dump = pathlib.Path(tmp) / "table.txt"
        env = dict(os.environ, CORVELLAN_REGISTRY_DUMP=str(dump), SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
        subprocess.run([str(program), "--gtest_filter=BuiltinRegistry.DumpForRepinning"], env=env, check=True,
                       stdout=subprocess.DEVNULL)
        rows = [line.split("\t") for line in dump.read_text().splitlines()]
    rows = [(int(i), name, int(argc)) for i, name, argc in rows]
    where = {name: (i, argc) for i, name, argc in reversed(rows)}

    text = TEST.read_text()
    text = re.sub(r"EXPECT_EQ\(Builtin_Count\(\), \d+\);", f"EXPECT_EQ(Builtin_Count(), {len(rows)});", text)
    text = re.sub(r"EXPECT_EQ\(TableChecksum\(\), 0x[0-9a-f]+ull\);",
                  f"EXPECT_EQ(TableChecksum(), 0x{checksum(rows):016x}ull);", text)

    def repin(match):
        name = match.group(2)
        if name not in where:
            sys.exit(f"pinned row {name} is no longer in the table")
        index, argc = where[name]
        return f'{{{index}, "{name}", {argc}}}'

    text = re.sub(r'\{(\d+), "([^"]+)", (-?\d+)\}', repin, text)
    TEST.write_text(text)
    print(f"{len(rows)} rows, checksum 0x{checksum(rows):016x}")


if __name__ == "__main__":
    main()
