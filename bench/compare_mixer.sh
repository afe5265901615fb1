#!/usr/bin/env bash
# Times the mixer scene (bench/mixer_scene.h: 32 and 128 spatial mono sources
# at pitches other than 1 into stereo float 48 kHz, 1600-frame blocks) in the
# runner's mixer (build/bench/mixer) and in OpenAL Soft's loopback device
# (build/bench/openal_mixer), taking turns, and prints every run, the
# medians and the runner's ratios.
#
#     bench/compare_mixer.sh [BUILD_DIR] [ROUNDS]     (defaults: build, 3; at least 3)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
rounds="${2:-3}"
if [ "$rounds" -lt 3 ]; then rounds=3; fi
for program in mixer openal_mixer; do
    if [ ! -x "$build/bench/$program" ]; then
        echo "compare_mixer: $build/bench/$program is missing; build the project first" >&2
        exit 1
    fi
done

echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$rounds" "$build/bench" <<'PY'
import json, statistics, subprocess, sys


def benchmark_json(out):
    """The benchmark's JSON report; the runner may print its own lines around it."""
    return json.JSONDecoder().raw_decode(out[out.index('{\n  "context"'):])[0]

rounds, bench = int(sys.argv[1]), sys.argv[2]


def run(program):
    out = subprocess.run([f"{bench}/{program}", "--benchmark_format=json", "--benchmark_min_time=1"], check=True,
                         capture_output=True, text=True).stdout
    runs = {}
    for case in benchmark_json(out)["benchmarks"]:
        if case.get("error_occurred"):
            sys.exit(f"compare_mixer: {program} {case['name']}: {case.get('error_message')}")
        runs[int(case["name"].split("sources:")[1])] = case["us_per_block"]
    return runs


results = {}
for round_ in range(rounds):
    for name, program in (("runner", "mixer"), ("openal", "openal_mixer")):
        for sources, us in run(program).items():
            results.setdefault((name, sources), []).append(us)
            print(f"{name} sources={sources} round={round_ + 1} us_per_block={us:.1f}", flush=True)
medians = {key: statistics.median(runs) for key, runs in results.items()}
for sources in sorted({sources for _, sources in medians}):
    runner, openal = medians[("runner", sources)], medians[("openal", sources)]
    print(f"{sources} sources: runner {runner:.1f} us, OpenAL Soft {openal:.1f} us per 1600-frame block; "
          f"runner / OpenAL Soft {runner / openal:.2f}")
PY
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
