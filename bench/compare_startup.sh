#!/usr/bin/env bash
# Times start to first frame and exit, and the peak resident memory, of the
# runner on the demo game (`drive -game demo.win --frames 1`) and of LOVE 11.4
# showing an empty window of the same size for one frame (bench/love_startup),
# taking turns, and prints every run, then the medians and the runner's ratios.
#
#     bench/compare_startup.sh [BUILD_DIR] [ROUNDS]     (defaults: build, 9; at least 7)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
rounds="${2:-9}"
if [ "$rounds" -lt 7 ]; then rounds=7; fi
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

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
python3 - "$rounds" "$build/tests/drive" "$build/tests/demo.win" "$here/love_startup" <<'PY'
import os, statistics, subprocess, sys, time

rounds, drive, demo, love_dir = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
programs = {
    "runner": [drive, "-game", demo, "--frames", "1"],
    "love": ["love", love_dir],
}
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
PY
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
