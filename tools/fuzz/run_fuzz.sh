#!/usr/bin/env bash
# The fuzz stage of the test command: the libFuzzer targets of tools/fuzz
# built with clang and -fsanitize=fuzzer,address,undefined in a build folder
# of their own (build-fuzz), their seeds written by the project's own
# writers, and every target run over its seeds and then for a short time
# (CORVELLAN_FUZZ_SECONDS, 20 by default), as many at once as there are
# jobs. A crash, a leak, a hang, a sanitizer report or a target that runs out
# of memory fails the stage; its reproducer is kept under
# build-fuzz/fuzz/findings/<target>/ and its log under build-fuzz/fuzz/logs/.
# What each run found new stays in build-fuzz/fuzz/corpus/<target>, so a later
# run starts from it.
#
#   tools/fuzz/run_fuzz.sh [jobs]
#
# A reproducer runs again with build-fuzz/tools/fuzz/<target>_fuzzer <file>.
set -euo pipefail
cd "$(dirname "$0")/../.."

jobs=${1:-$(nproc)}
seconds=${CORVELLAN_FUZZ_SECONDS:-20}
build=build-fuzz
work=$build/fuzz
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVELLAN_FUZZ=ON \
  -DCORVELLAN_TESTS=OFF -DCORVELLAN_BENCH=OFF -DCORVELLAN_UNITY=ON >/dev/null
cmake --build "$build" -j "$jobs" --target fuzzers

# The seeds, made afresh each run. The writers run the runner's code under
# the sanitizers too, but they are tools: a leak at their end is not a
# finding of the stage.
programs=$build/tools/fuzz
seeds=$work/seeds
rm -rf "$seeds"
mkdir -p "$seeds"/{game_data,art_blocks,asset_chunks}
# The Ogg files are the project's encoder's (target ogg_fixtures, built
# with the targets), so that the stage has them on a clean clone too.
ogg=("$build/tests/ogg_fixtures/tone_1ch_8000_800.ogg" "$build/tests/ogg_fixtures/tone_2ch_44100_22050.ogg")
(
  export ASAN_OPTIONS=detect_leaks=0
  "$programs/game_data_seeds" "$seeds/game_data"
  "$programs/art_block_seeds" "$seeds/art_blocks"
  "$programs/asset_chunk_seeds" "$seeds/asset_chunks"
  "$programs/make_image_seeds" "$seeds"
  "$programs/reader_seeds" "$seeds" "${ogg[@]:0:1}"
  "$programs/game_file_seeds" "$seeds"
  "$programs/text_seeds" "$seeds" "${ogg[@]}"
) >/dev/null

mkdir -p "$work/logs" "$work/findings" "$work/corpus"
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
run_target() {
  local target=$1
  mkdir -p "$seeds/$target" "$work/corpus/$target" "$work/findings/$target"
  if "$programs/${target}_fuzzer" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -close_fd_mask=1 \
    -print_final_stats=1 -artifact_prefix="$work/findings/$target/" "$work/corpus/$target" "$seeds/$target" \
    >"$work/logs/$target.log" 2>&1; then
    echo "ok $target"
  else
    echo "FAILED $target"
  fi
}
export -f run_target
export programs seeds work seconds

started=$(date +%s)
mapfile -t targets <"$programs/fuzzers.txt"
results=$(printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_target {}')
status=0
for target in "${targets[@]}"; do
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/logs/$target.log" | grep -o '[0-9]*$' || true)
  if grep -qx "ok $target" <<<"$results"; then
    printf '%-20s %8s runs\n' "$target" "${runs:-?}"
    continue
  fi
  status=1
  echo "Fuzz target $target failed; its log is $work/logs/$target.log:"
  grep -E 'ERROR|SUMMARY|runtime error|Test unit written' "$work/logs/$target.log" | head -n 8 || true
  find "$work/findings/$target" -type f -newer "$programs/fuzzers.txt" -printf '  reproducer: %p\n' || true
done
echo "The fuzz stage ran ${#targets[@]} targets for ${seconds} s each in $(($(date +%s) - started)) s."
exit "$status"
