#!/usr/bin/env bash
# Times start to first frame and exit, and the peak resident memory, of the
# runner on the demo game (`drive -game demo.win --frames 1`) and of LOVE 11.4
# showing an empty window of the same size for one frame (bench/love_startup),
# taking turns, and prints every run, then the medians and the runner's ratios.
# Where the game is built (build/tests/drive-corvellan and build/data.win),
# Corvellan's start to its first desk frame and exit runs in the same turns.
# LOVE runs with its heap kept (MALLOC_TRIM_THRESHOLD_, MALLOC_MMAP_THRESHOLD_),
# the runner with the C library's defaults.
#
#     bench/compare_startup.sh [BUILD_DIR] [ROUNDS]     (defaults: build, 9; at least 7)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
rounds="${2:-9}"
if [ "$rounds" -lt 7 ]; then rounds=7; fi
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
unset MALLOC_TRIM_THRESHOLD_ MALLOC_MMAP_THRESHOLD_ GLIBC_TUNABLES

if ! command -v love >/dev/null; then
    echo "compare_startup: LOVE is missing; installing the Debian package love" >&2
    if [ "$(id -u)" -eq 0 ]; then apt-get install -y love >&2; else sudo apt-get install -y love >&2; fi
fi
for file in "$build/tests/drive" "$build/tests/demo.win"; do
    if [ ! -e "$file" ]; then
        echo "compare_startup: $file is missing; build the project first" >&2
        exit 1
    fi
done

echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$rounds" "$build/tests/drive" "$build/tests/demo.win" "$here/love_startup" "$build" <<'PY'
import os, statistics, subprocess, sys, time

rounds, drive, demo, love_dir, build = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5]
programs = {
    "runner": [drive, "-game", demo, "--frames", "1"],
    "love": ["env", "MALLOC_TRIM_THRESHOLD_=268435456", "MALLOC_MMAP_THRESHOLD_=33554432", "love", love_dir],
}
game = [os.path.join(build, "tests", "drive-corvellan"), "-game", os.path.join(build, "data.win"), "--frames", "1"]
if os.path.exists(game[0]) and os.path.exists(game[2]):
    programs["corvellan"] = game
results = {name: [] for name in programs}


def run(command):
    """Wall seconds and peak resident MiB of one run of the command."""
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"compare_startup: {' '.join(command)} failed with status {status}")
    return wall, usage.ru_maxrss / 1024.0


for round_ in range(rounds):
    for name, command in programs.items():
        wall, peak = run(command)
        results[name].append((wall, peak))
        print(f"{name} round={round_ + 1} wall_ms={wall * 1000:.1f} peak_mib={peak:.1f}", flush=True)

medians = {name: (statistics.median(w for w, _ in runs), statistics.median(p for _, p in runs))
           for name, runs in results.items()}
for name, (wall, peak) in medians.items():
    print(f"{name}: median wall {wall * 1000:.1f} ms, median peak {peak:.1f} MiB")
(rw, rp), (lw, lp) = medians["runner"], medians["love"]
print(f"runner / LOVE: wall {rw / lw:.2f} (target <= 1), peak memory {rp / lp:.2f} (target <= 1)")
if "corvellan" in medians:
    cw, cp = medians["corvellan"]
    print(f"corvellan / LOVE: wall {cw / lw:.2f} (target <= 1.25), peak memory {cp / lp:.2f} (target <= 1.25)")
PY
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
