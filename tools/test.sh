#!/usr/bin/env bash
# Builds everything and runs every test twice: in the normal build, each
# test suite in a process of its own, and in a build whose runner and game are
# checked by AddressSanitizer and UndefinedBehaviorSanitizer, each test
# program in one process (see tests/CMakeLists.txt). The test code is
# compiled alike in both builds, so the compiler cache, told to take paths
# relative to the project and to leave the build folder out, makes it once.
# Then the collector thread's tests run once more under ThreadSanitizer,
# unoptimised, which compiles fastest; only that program is built there.
# The runner's libraries and the test programs are compiled as unity builds
# (batches of 64 and 32 sources), which keeps a cold build short on small
# machines; every header, and the sources a batch could hide a missing
# include from, are then compiled on their own (tools/check_includes.py), so
# the plain build (CORVELLAN_UNITY off) compiles too. The headers alone cost
# about as much as a quarter of the build, so on fewer than four cores they
# go with the sanitizer stages and only the suspect sources are compiled.
#
# The sanitizer stages compile the runner and the game a second time and run
# the tests slowly; they run where the machine has four cores or more, as
# does the benchmarks' compile, so that two cores still finish in about a
# quarter of an hour. --sanitize runs
# them anyway, --no-sanitize never. Their build, unoptimised with a section a
# function, also shows which functions of the runner, the platform layer and
# the game no shipped program reaches (tools/check_reachability.py, against
# tools/reachability_kept.txt). With them goes the fuzz stage, last
# (tools/fuzz/run_fuzz.sh): the libFuzzer targets built with clang in
# build-fuzz, each run over its seeds and its committed regressions, then
# for a fixed number of mutations from a fixed seed, in parallel, so that
# the same tree gives the same answer; a crash, leak or sanitizer report
# fails the run, its reproducer kept under build-fuzz/fuzz/findings.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
sanitize=auto
case "${1:-}" in
  --sanitize) sanitize=yes ;;
  --no-sanitize) sanitize=no ;;
  "") ;;
  *) echo "usage: tools/test.sh [--sanitize | --no-sanitize]" >&2; exit 2 ;;
esac
if [ "$sanitize" = auto ]; then
  if [ "$jobs" -ge 4 ]; then sanitize=yes; else sanitize=no; fi
fi

tools/install-deps.sh
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

# No test runs the benchmarks; where the sanitizer stages run, they are
# compiled too, so that they keep building.
bench=OFF
[ "$sanitize" = no ] || bench=ON
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVELLAN_UNITY=ON -DCORVELLAN_BENCH=$bench >/dev/null
cmake --build build -j "$jobs"
# The batches hide a missing include; the build without them would fail.
headers_alone=()
[ "$sanitize" = yes ] || headers_alone=(--no-headers)
python3 tools/check_includes.py --root . --build build --jobs "$jobs" "${headers_alone[@]}"
ctest --test-dir build -j "$jobs" --output-on-failure

if [ "$sanitize" = no ]; then
  echo "The sanitizer stages were left out (tools/test.sh --sanitize runs them)."
  exit 0
fi

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVELLAN_SANITIZE=ON -DCORVELLAN_UNITY=ON \
  -DCORVELLAN_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs"
reachability_status=0
python3 tools/check_reachability.py --root . --build build-asan --kept tools/reachability_kept.txt \
  --jobs "$jobs" || reachability_status=$?
# What tools/sanitizer_rerun.sh had to do about LeakSanitizer's own crashes.
export SANITIZER_RERUN_NOTES="$PWD/build-asan/sanitizer_rerun_notes.txt"
rm -f "$SANITIZER_RERUN_NOTES"
asan_status=0
ctest --test-dir build-asan -j "$jobs" --output-on-failure || asan_status=$?
if [ -s "$SANITIZER_RERUN_NOTES" ]; then
  echo "Notes of the sanitizer build's test launcher:"
  cat "$SANITIZER_RERUN_NOTES"
fi
[ "$asan_status" -eq 0 ] || exit "$asan_status"
[ "$reachability_status" -eq 0 ] || exit "$reachability_status"

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVELLAN_TSAN=ON -DCORVELLAN_UNITY=ON \
  -DCORVELLAN_BENCH=OFF >/dev/null
cmake --build build-tsan -j "$jobs" --target gc_thread_tests
TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/gc_thread_tests

tools/fuzz/run_fuzz.sh "$jobs"
