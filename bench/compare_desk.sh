#!/usr/bin/env bash
# Corvellan's figures beside LOVE 11.4's, the programs taking turns:
#  - the desk (build/bench/desk_bench: 1280 x 720 offscreen, a looping
#    program running, no pacing) against LOVE drawing the desk's primitive
#    mix of one frame every frame (bench/love_desk), same window, same frame
#    count, once straight into the window and once into a canvas of the
#    desk's application-surface size scaled onto the window (the desk's own
#    frame shape); the runner's draw time a frame (draw + end: the room's
#    drawing, the flush and the present) against LOVE's whole frame;
#  - the processor's steps a second (build/bench/interpret_bench);
#  - start to first frame and exit of the game (drive-corvellan --frames 1
#    on the game's data.win) and its peak resident memory, against LOVE's
#    empty window (bench/love_startup).
# Prints every run, then the medians and the ratios, with the load.
#
#     bench/compare_desk.sh [BUILD_DIR] [ROUNDS] [FRAMES]    (defaults: build, 5, 200; ROUNDS at least 5)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
rounds="${2:-5}"
frames="${3:-200}"
if [ "$rounds" -lt 5 ]; then rounds=5; fi
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

if ! command -v love >/dev/null; then
    echo "compare_desk: LOVE is missing; installing the Debian package love" >&2
    if [ "$(id -u)" -eq 0 ]; then apt-get install -y love >&2; else sudo apt-get install -y love >&2; fi
fi
for file in "$build/bench/desk_bench" "$build/bench/interpret_bench" "$build/tests/drive-corvellan" "$build/data.win"; do
    if [ ! -e "$file" ]; then
        echo "compare_desk: $file is missing; build the project first" >&2
        exit 1
    fi
done

echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$rounds" "$frames" "$build" "$here" <<'PY'
import os, re, statistics, subprocess, sys, time

rounds, frames, build, here = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
med = statistics.median


def fields(line):
    return {k: float(v) for k, v in re.findall(r"(\w+)=([-0-9.]+)", line)}


def load():
    return " ".join(open("/proc/loadavg").read().split()[:3])


# --- the desk, and LOVE drawing the desk's mix, in turns ---
desk, peer, mix = [], {}, None
for round_ in range(rounds):
    out = subprocess.run([f"{build}/bench/desk_bench", str(frames)], capture_output=True, text=True)
    if out.returncode != 0:
        sys.exit(f"compare_desk: desk_bench failed ({out.returncode}):\n{out.stdout}{out.stderr}")
    run = {}
    for line in out.stdout.splitlines():
        words = line.split()
        if not words or words[0] not in ("desk", "desk_ms", "mix"):
            continue
        print(f"round {round_ + 1}: {line}", flush=True)
        run[words[0] + (" " + words[1] if words[0] == "desk_ms" else "")] = fields(line)
    if "desk" not in run or "mix" not in run:
        sys.exit(f"compare_desk: desk_bench printed no figures:\n{out.stdout}{out.stderr}")
    if run["desk"].get("running") != 1 or run["desk"].get("eax", 0) <= 0:
        sys.exit(f"compare_desk: the desk's program did not run:\n{out.stdout}")
    desk.append(run)
    mix = mix or run["mix"]
    surface = re.search(r"surface=(\d+)x(\d+)", out.stdout)
    command = ["love", f"{here}/love_desk", str(frames)]
    command += [str(int(mix[k])) for k in ("rect_fill", "rect_line", "line", "text", "glyphs")]
    command += [f"{mix['text_px']:.1f}", str(int(mix["sprite"])), str(int(mix["other"]))]
    command += [f"{mix[k]:.1f}" for k in ("rect_w", "rect_h", "line_length")]
    # At the window's size, then into a canvas of the desk's surface size.
    for name, extra in (("window", []), ("surface", [surface.group(1), surface.group(2)] if surface else None)):
        if extra is None:
            continue
        out = subprocess.run(command + extra, capture_output=True, text=True)
        line = next((l for l in out.stdout.splitlines() if l.startswith("love_desk ")), None)
        if line is None:
            sys.exit(f"compare_desk: {' '.join(command + extra)} printed no figures:\n{out.stdout}{out.stderr}")
        print(f"round {round_ + 1}: {line}", flush=True)
        peer.setdefault(name, []).append(fields(line))

rows = [r["desk_ms median"] for r in desk]
fps = med(r["desk"]["fps"] for r in desk)
calls = med(r["desk"]["draw_calls"] for r in desk)
frame, step, draw, end, draw_end = (med(r[k] for r in rows) for k in ("frame", "step", "draw", "end", "draw_end"))
print(f"load after the desk rounds: {load()}")
print("mix of one desk frame: " + " ".join(f"{k}={v:g}" for k, v in mix.items()))
print(f"desk ({desk[0]['desk'].get('surface', 0):g}-wide surface): median {fps:.1f} fps, frame {frame:.2f} ms = "
      f"step {step:.2f} + draw {draw:.2f} + end {end:.2f} (+ gc), {calls:.0f} draw calls a frame")
for name, runs in peer.items():
    love_fps, love_ms = med(p["fps"] for p in runs), med(p["frame_ms"] for p in runs)
    print(f"LOVE on the same mix, drawn at the {name}'s size: median {love_fps:.1f} fps, {love_ms:.2f} ms a frame; "
          f"desk draw (draw + end) / LOVE frame = {draw_end:.2f} / {love_ms:.2f} = {draw_end / love_ms:.2f} "
          f"(target <= 1)")

# --- the processor's steps a second ---
out = subprocess.run([f"{build}/bench/interpret_bench"], capture_output=True, text=True)
for line in out.stdout.splitlines():
    if "items_per_second" in line or line.startswith(("Benchmark", "---")):
        print(f"interpret: {line}")
if out.returncode != 0:
    sys.exit(f"compare_desk: interpret_bench failed ({out.returncode}):\n{out.stderr}")
print(f"load after interpret_bench: {load()}")

# --- start to first frame and exit, in turns (at least 7 rounds) ---
programs = {
    "corvellan": [f"{build}/tests/drive-corvellan", "-game", f"{build}/data.win", "--frames", "1"],
    "love": ["love", f"{here}/love_startup"],
}
starts = {name: [] for name in programs}


def timed(command):
    """Wall seconds and peak resident MiB of one run of the command."""
    begin = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - begin
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"compare_desk: {' '.join(command)} failed with status {status}")
    return wall, usage.ru_maxrss / 1024.0


for round_ in range(max(rounds, 7)):
    for name, command in programs.items():
        wall, peak = timed(command)
        starts[name].append((wall, peak))
        print(f"start {name} round={round_ + 1} wall_ms={wall * 1000:.1f} peak_mib={peak:.1f}", flush=True)
medians = {name: (med(w for w, _ in runs), med(p for _, p in runs)) for name, runs in starts.items()}
for name, (wall, peak) in medians.items():
    print(f"start {name}: median wall {wall * 1000:.1f} ms, median peak {peak:.1f} MiB")
(gw, gp), (lw, lp) = medians["corvellan"], medians["love"]
print(f"start corvellan: wall {gw * 1000:.1f} ms (target <= 150), peak / LOVE's {gp / lp:.2f} (target <= 1)")
PY
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
