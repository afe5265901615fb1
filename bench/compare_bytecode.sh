#!/usr/bin/env bash
# Times the bytecode machine's 10-million-iteration arithmetic loop
# (build/bench/bytecode_bench) against the same loop in Lua 5.4
# (bench/lua_bytecode/loop.lua), taking turns, and prints every run, the
# medians and the machine's ratio.
#
#     bench/compare_bytecode.sh [BUILD_DIR] [ROUNDS]     (defaults: build, 9; at least 5)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
rounds="${2:-9}"
if [ "$rounds" -lt 5 ]; then rounds=5; fi

if ! command -v lua5.4 >/dev/null; then
    echo "compare_bytecode: Lua 5.4 is missing; installing the Debian package lua5.4" >&2
    if [ "$(id -u)" -eq 0 ]; then apt-get install -y lua5.4 >&2; else sudo apt-get install -y lua5.4 >&2; fi
fi
if [ ! -x "$build/bench/bytecode_bench" ]; then
    echo "compare_bytecode: $build/bench/bytecode_bench is missing; build the project first" >&2
    exit 1
fi

echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$rounds" "$build/bench/bytecode_bench" "$here/lua_bytecode/loop.lua" <<'PY'
import json, statistics, subprocess, sys

rounds, bench, script = int(sys.argv[1]), sys.argv[2], sys.argv[3]


def machine():
    out = subprocess.run([bench, "--benchmark_format=json", "--benchmark_repetitions=1"],
                         check=True, capture_output=True, text=True).stdout
    run = json.loads(out)["benchmarks"][0]
    return run["real_time"]  # milliseconds a loop


def lua():
    return float(subprocess.run(["lua5.4", script], check=True, capture_output=True, text=True).stdout)


results = {"bytecode": [], "lua5.4": []}
for round_ in range(rounds):
    for name, measure in (("bytecode", machine), ("lua5.4", lua)):
        ms = measure()
        results[name].append(ms)
        print(f"{name} round={round_ + 1} loop_ms={ms:.1f}", flush=True)
medians = {name: statistics.median(runs) for name, runs in results.items()}
for name, ms in medians.items():
    print(f"{name}: median {ms:.1f} ms for 10,000,000 iterations ({ms * 1e6 / 1e7:.1f} ns each)")
print(f"bytecode / Lua 5.4: {medians['bytecode'] / medians['lua5.4']:.2f}")
PY
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
