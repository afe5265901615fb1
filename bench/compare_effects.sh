#!/usr/bin/env bash
# Sets the runner's bus effects beside sox's matching effects:
#  - the second-order filters on the same test signal (build/bench/effects_render
#    writes the signal and the runner's renders; sox renders it too, 32-bit float
#    out, no dither), with the largest difference of any sample;
#  - the CPU time: the runner's ns per frame per channel of each effect and of
#    the 8-slot chain (build/bench/audio_effects_bench) against sox's CPU time
#    for the same effects on 60 s of the signal, less sox's time for reading
#    it and writing nothing, taking turns, medians.
# Each effect at the runner's default parameters; sox has no bit crusher,
# and its echo is one tap where the runner's delay feeds back.
#
#     bench/compare_effects.sh [BUILD_DIR] [ROUNDS]     (defaults: build, 3; at least 3)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
rounds="${2:-3}"
if [ "$rounds" -lt 3 ]; then rounds=3; fi

if ! command -v sox >/dev/null; then
    echo "compare_effects: sox is missing; installing the Debian package sox" >&2
    if [ "$(id -u)" -eq 0 ]; then apt-get install -y sox >&2; else sudo apt-get install -y sox >&2; fi
fi
for program in effects_render audio_effects_bench; do
    if [ ! -x "$build/bench/$program" ]; then
        echo "compare_effects: $build/bench/$program is missing; build the project first" >&2
        exit 1
    fi
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$rounds" "$build/bench" "$work" <<'PY'
import json, os, resource, statistics, struct, subprocess, sys

rounds, bench, work = int(sys.argv[1]), sys.argv[2], sys.argv[3]

EQ = ["highpass", "1500", "1.5q", "bass", "-40", "500", "1q"] + ["equalizer", "1500", "1q", "-40"] * 4 + \
     ["treble", "-40", "5000", "1q", "lowpass", "500", "1.5q"]
# The runner's effect types by number, and sox's effects at the same settings.
SOX = {
    "bitcrusher": None,
    "delay": ["echo", "0.65", "1", "200", "0.35"],
    "gain": ["vol", "0.5"],
    "hpf2": ["highpass", "1500", "1.5q"],
    "lpf2": ["lowpass", "500", "1.5q"],
    "reverb": ["reverb", "70", "10", "100"],
    "tremolo": ["tremolo", "5", "100"],
    "peakeq": ["equalizer", "1500", "1q", "-40"],
    "hishelf": ["treble", "-40", "5000", "1q"],
    "loshelf": ["bass", "-40", "500", "1q"],
    "eq": EQ,
    "compressor": ["compand", "0.05,0.25", "-90,-90,-18,-18,0,-13.5"],
}
NAMES = list(SOX)
CHAIN = SOX["reverb"] + EQ + SOX["delay"] + SOX["compressor"] + SOX["lpf2"] + SOX["hpf2"] + SOX["tremolo"]


def samples(path):
    """The float samples of a 32-bit float WAV file."""
    data = open(path, "rb").read()
    at = 12
    while at + 8 <= len(data):
        kind, size = data[at:at + 4], struct.unpack_from("<I", data, at + 4)[0]
        if kind == b"data":
            return struct.unpack_from(f"<{size // 4}f", data, at + 8)
        at += 8 + size + (size & 1)
    sys.exit(f"compare_effects: no samples in {path}")


# The filters, sample by sample.
subprocess.run([f"{bench}/effects_render", work, "2"], check=True)
signal = os.path.join(work, "input.wav")
for name in ("hpf2", "lpf2", "peakeq", "hishelf", "loshelf"):
    out = os.path.join(work, f"sox_{name}.wav")
    subprocess.run(["sox", "-D", signal, "-e", "floating-point", "-b", "32", out] + SOX[name], check=True)
    ours, theirs = samples(os.path.join(work, f"{name}.wav")), samples(out)
    if len(ours) != len(theirs):
        sys.exit(f"compare_effects: {name}: {len(ours)} samples against sox's {len(theirs)}")
    worst = max(abs(a - b) for a, b in zip(ours, theirs))
    peak = max(abs(b) for b in theirs)
    print(f"{name}: largest difference from sox {worst:.3g} (sox's peak {peak:.3g}) over {len(ours)} samples")

# The CPU time.
subprocess.run([f"{bench}/effects_render", work, "60"], check=True)
frames = 60 * 48000


def runner():
    out = subprocess.run([f"{bench}/audio_effects_bench", "--benchmark_format=json"], check=True,
                         capture_output=True, text=True).stdout
    report = json.JSONDecoder().raw_decode(out[out.index('{\n  "context"'):])[0]
    times = {}
    for case in report["benchmarks"]:
        name = case["name"]
        key = "chain" if name.startswith("BM_EightSlotChain") else NAMES[int(name.split("type:")[1])]
        times[key] = case["ns/frame/ch"] * 1e9  # the counter is in seconds
    return times


def sox_cpu(effect):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(["sox", "-D", signal, "-n"] + effect, check=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def sox():
    base = sox_cpu([])
    times = {}
    for name, effect in list(SOX.items()) + [("chain", CHAIN)]:
        if effect is not None:
            times[name] = max(sox_cpu(effect) - base, 0.0) * 1e9 / (frames * 2)
    return times


results = {}
for round_ in range(rounds):
    for who, measure in (("runner", runner), ("sox", sox)):
        for name, ns in measure().items():
            results.setdefault((who, name), []).append(ns)
        print(f"round {round_ + 1}: {who} measured", flush=True)
print("effect: runner ns/frame/ch, sox ns/frame/ch (CPU, less reading), runner / sox")
for name in NAMES + ["chain"]:
    ours = statistics.median(results[("runner", name)])
    if ("sox", name) in results:
        theirs = statistics.median(results[("sox", name)])
        ratio = f"{ours / theirs:.2f}" if theirs > 0 else "-"
        print(f"{name}: {ours:.2f} {theirs:.2f} {ratio}")
    else:
        print(f"{name}: {ours:.2f} - -")
PY
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
