#!/usr/bin/env bash
# Times the physics pyramid (bench/pyramid_scene.h) in the runner
# (build/bench/physics: the room's world, and the whole frame without
# drawing), on the kit alone (build/bench/box2d_raw, 8 x 3 and 8 x 8 solver
# iterations; 8 x 8 is like with like, as the runner's world passes its one
# count to both passes) and in LOVE's love.physics (bench/love_physics), taking turns,
# and prints every run, the medians and the runner's ratios.
#
#     bench/compare_physics.sh [BUILD_DIR] [ROUNDS]     (defaults: build, 3; at least 3)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
rounds="${2:-3}"
if [ "$rounds" -lt 3 ]; then rounds=3; fi

if ! command -v love >/dev/null; then
    echo "compare_physics: LOVE is missing; installing the Debian package love" >&2
    if [ "$(id -u)" -eq 0 ]; then apt-get install -y love >&2; else sudo apt-get install -y love >&2; fi
fi
for program in physics box2d_raw; do
    if [ ! -x "$build/bench/$program" ]; then
        echo "compare_physics: $build/bench/$program is missing; build the project first" >&2
        exit 1
    fi
done

echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$rounds" "$build/bench" "$here/love_physics" <<'PY'
import json, statistics, subprocess, sys


def benchmark_json(out):
    """The benchmark's JSON report; the runner may print its own lines around it."""
    return json.JSONDecoder().raw_decode(out[out.index('{\n  "context"'):])[0]

rounds, bench, love_game = int(sys.argv[1]), sys.argv[2], sys.argv[3]


def google(program):
    out = subprocess.run([f"{bench}/{program}", "--benchmark_format=json"], check=True, capture_output=True,
                         text=True).stdout
    runs = {}
    for run in benchmark_json(out)["benchmarks"]:
        if run.get("error_occurred"):
            sys.exit(f"compare_physics: {program} {run['name']}: {run.get('error_message')}")
        name = run["name"].split("/iterations")[0]
        # raw/8x3/3/0 and raw/8x8/8/1 are raw/8x3 and raw/8x8/listener.
        if name.startswith("raw/"):
            parts = name.split("/")
            name = parts[0] + "/" + parts[1] + ("/listener" if parts[-1] == "1" else "")
        runs[name] = run["us_per_step"]
    return runs


def love():
    out = subprocess.run(["love", love_game], check=True, capture_output=True, text=True).stdout
    for line in out.splitlines():
        if line.startswith("love_physics "):
            return {"love": float(line.split("us_per_step=")[1])}
    sys.exit("compare_physics: LOVE printed no figure")


results = {}
for round_ in range(rounds):
    for measure in (lambda: google("physics"), lambda: google("box2d_raw"), love):
        for name, us in measure().items():
            results.setdefault(name, []).append(us)
            print(f"{name} round={round_ + 1} us_per_step={us:.1f}", flush=True)
medians = {name: statistics.median(runs) for name, runs in results.items()}
for name, us in medians.items():
    print(f"{name}: median {us:.1f} us per step")
for runner in ("world", "frame"):
    for peer in (name for name in medians if name not in ("world", "frame")):
        print(f"{runner} / {peer}: {medians[runner] / medians[peer]:.2f}")
PY
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
