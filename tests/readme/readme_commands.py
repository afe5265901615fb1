#!/usr/bin/env python3
"""Runs the README's commands as written, as far as they can run headless.

Every command block of the README (lines indented by four spaces) must name
a program of the project or of Debian that exists. The screenshot commands
run for real, in a folder of their own, and must leave a picture of the size
the README promises; commands that start the game in a window, or run the
whole test suite, are only checked for their program.
Arguments: the project folder, the build folder, a scratch folder."""
import os
import re
import shlex
import shutil
import struct
import subprocess
import sys

source, build, scratch = sys.argv[1:4]
readme = open(os.path.join(source, "README.md"), encoding="utf-8").read()
commands = [line[4:] for line in readme.splitlines() if line.startswith("    ") and line.strip()]
failures = []


def program_of(words):
    """The program a command line starts, past environment settings and xvfb-run's options."""
    i = 0
    while i < len(words) and re.match(r"^[A-Z_]+=", words[i]):
        i += 1
    if i < len(words) and words[i] == "xvfb-run":
        i += 1
        while i < len(words) and words[i].startswith("-"):
            i += 2 if words[i] in ("-s", "--server-args", "-n", "--server-num") else 1
    return words[i] if i < len(words) else None


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


def configured_as_play_sh(folder):
    """Whether the build folder holds the configuration tools/play.sh gives it,
    so that the command only builds the game there and does not reconfigure
    (and so rebuild) a build made otherwise."""
    try:
        cache = open(os.path.join(folder, "CMakeCache.txt"), encoding="utf-8").read()
    except OSError:
        return False
    return ("CORVELLAN_UNITY:BOOL=ON" in cache
            and re.search(r"^CMAKE_BUILD_TYPE:\w+=RelWithDebInfo$", cache, re.M) is not None)


ran = 0
for command in commands:
    words = shlex.split(command)
    program = program_of(words)
    if program is None:
        failures.append(f"no program in: {command}")
        continue
    if "/" in program:
        if not os.access(os.path.join(source, program), os.X_OK):
            failures.append(f"{program} is not an executable of the project: {command}")
            continue
    elif shutil.which(program) is None:
        failures.append(f"{program} is not installed: {command}")
        continue
    # Only the screenshot commands end by themselves; they build into the
    # project's own build folder, so they run only where that is this build,
    # configured as they would configure it.
    shot = re.search(r"--screenshot (\S+) (\d+)", command)
    if not shot or os.path.realpath(build) != os.path.realpath(os.path.join(source, "build")):
        continue
    if not configured_as_play_sh(build):
        continue
    # Each runs the game for two minutes of a core; like the sanitizer stages
    # of the test command, they run where there are four cores or more.
    if len(os.sched_getaffinity(0)) < 4:
        continue
    folder = os.path.join(scratch, f"readme_command_{ran}")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(os.path.join(folder, "home"))
    # The command as written, from a folder holding only a link to the
    # project's tools, so the picture lands in the scratch folder.
    os.symlink(os.path.join(source, "tools"), os.path.join(folder, "tools"))
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(folder, "home"))
    if "xvfb-run" in words:
        env.pop("SDL_VIDEODRIVER", None)
    result = subprocess.run(command, shell=True, cwd=folder, env=env, capture_output=True, text=True, timeout=900)
    ran += 1
    picture = os.path.join(folder, shot.group(1))
    if result.returncode != 0 or not os.path.exists(picture):
        failures.append(f"exit {result.returncode}, no {shot.group(1)}: {command}\n{result.stdout[-2000:]}{result.stderr[-2000:]}")
        continue
    screen = re.search(r"-screen 0 (\d+)x(\d+)", command)
    promised = re.search(r"writes a (\d+) x (\d+) picture", readme)
    if screen and promised:
        want = (int(promised.group(1)), int(promised.group(2)))
        if png_size(picture) != want:
            failures.append(f"picture is {png_size(picture)}, the README promises {want}: {command}")

for failure in failures:
    print("README:", failure)
print(f"{len(commands)} commands checked, {ran} run")
sys.exit(1 if failures else 0)
