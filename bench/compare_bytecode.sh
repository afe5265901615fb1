#!/usr/bin/env bash
# Times the bytecode machine's two workloads (build/bench/bytecode_bench)
# against the same work in Lua 5.4 (bench/lua_bytecode/), taking turns, and
# prints every run, the medians and the machine's ratios: the
# 10-million-iteration arithmetic loop (loop.lua) and the million script
# calls with member access and string joins (calls.lua). Lua times itself by
# its CPU clock; the bench's CPU time is printed beside its wall time.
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
python3 - "$rounds" "$build/bench/bytecode_bench" "$here/lua_bytecode" <<'PY'
import json, os, statistics, subprocess, sys, tempfile

rounds, bench, scripts = int(sys.argv[1]), sys.argv[2], sys.argv[3]
# name: (the bench's benchmark, the Lua script, what one run does)
workloads = {
    "loop": ("BytecodeLoop", "loop.lua", "10,000,000 iterations"),
    "calls": ("BytecodeCalls", "calls.lua", "1,000,000 calls"),
}


def machine(benchmark):
    # The report goes to a file of its own: loading the calls' game prints to stdout.
    with tempfile.NamedTemporaryFile(suffix=".json") as report:
        subprocess.run([bench, "--benchmark_repetitions=1", f"--benchmark_filter=^{benchmark}$",
                        f"--benchmark_out={report.name}", "--benchmark_out_format=json"],
                       check=True, capture_output=True, text=True)
        run = json.load(open(report.name))["benchmarks"][0]
    cpu[benchmark].append(run["cpu_time"])
    return run["real_time"]  # milliseconds a run


def lua(script):
    return float(subprocess.run(["lua5.4", os.path.join(scripts, script)], check=True, capture_output=True,
                                text=True).stdout)


results = {(work, peer): [] for work in workloads for peer in ("bytecode", "lua5.4")}
# The bench's CPU time beside its wall time: Lua's own clock (os.clock) is its
# CPU time, so on a loaded machine only these two compare like with like.
cpu = {benchmark: [] for benchmark, _, _ in workloads.values()}
for round_ in range(rounds):
    for work, (benchmark, script, _) in workloads.items():
        for peer, measure in (("bytecode", lambda: machine(benchmark)), ("lua5.4", lambda: lua(script))):
            ms = measure()
            results[(work, peer)].append(ms)
            print(f"{work} {peer} round={round_ + 1} ms={ms:.1f}", flush=True)
for work, (benchmark, _, what) in workloads.items():
    medians = {peer: statistics.median(results[(work, peer)]) for peer in ("bytecode", "lua5.4")}
    for peer, ms in medians.items():
        print(f"{work} {peer}: median {ms:.1f} ms for {what}")
    print(f"{work} bytecode / Lua 5.4: {medians['bytecode'] / medians['lua5.4']:.2f}")
    cpu_median = statistics.median(cpu[benchmark])
    print(f"{work} bytecode CPU: median {cpu_median:.1f} ms; CPU / Lua 5.4: {cpu_median / medians['lua5.4']:.2f}")
PY
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
