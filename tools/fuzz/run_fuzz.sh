#!/usr/bin/env bash
# The fuzz stage of the test command: the libFuzzer targets of tools/fuzz
# built with clang and -fsanitize=fuzzer,address,undefined in a build folder
# of their own (build-fuzz), their seeds written by the project's own
# writers, as many targets at once as there are jobs. A crash, a leak, a
# hang, a sanitizer report or a target that runs out of memory fails the
# stage; its reproducer is kept under build-fuzz/fuzz/findings/<target>/ and
# its log under build-fuzz/fuzz/logs/.
#
#   tools/fuzz/run_fuzz.sh [jobs]
#
# runs every target over its seeds and the inputs that once failed it
# (tools/fuzz/regressions/<target>/), then for a fixed number of mutations
# (the table below) from a fixed seed, so that the same tree gives the same
# answer on every run: nothing a run grew is read by the next, the inputs go
# in by name, each target has a home and temporary folder of its own made
# afresh, a target sees no variable of the caller's environment but the few
# it is given, the targets run an input the same way each time
# (repeatable_runs.cpp), and the hang limit is far beyond any input's time
# on a busy machine. Each target's line shows its runs and the coverage it
# ended on; two runs of the same checkout print the same lines.
#
#   tools/fuzz/run_fuzz.sh --minutes N [jobs]
#
# is the open-ended campaign instead: every target for N minutes from a
# random seed, over its seeds, its regressions and what earlier campaigns
# found new (build-fuzz/fuzz/corpus/<target>, which it grows).
#
# A reproducer runs again with build-fuzz/tools/fuzz/<target>_fuzzer <file>;
# once its fault is mended, it goes into tools/fuzz/regressions/<target>/.
set -euo pipefail
cd "$(dirname "$0")/../.."

minutes=
if [ "${1:-}" = --minutes ]; then
  minutes=${2:-}
  if ! [[ "$minutes" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: tools/fuzz/run_fuzz.sh [--minutes N] [jobs]" >&2
    exit 2
  fi
  shift 2
fi
jobs=${1:-$(nproc)}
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

# Mutations after the seeds and regressions, about twenty seconds of an idle
# core each (the targets' speeds differ a thousandfold); a target missing
# here runs the default.
declare -A mutations=(
  [game_data]=8000 [image_png]=30000 [image_gif]=40000 [image_jpeg]=4000 [image_fioq]=20000
  [text_reader]=500000 [ini_reader]=300000 [json_parse]=250000 [vm_unit]=20000 [ds_text]=8000
  [memory_stream]=600000 [sound_chunks]=20000 [wallpaper_messages]=20000 [ogg_data]=120000
  [program_reader]=1500 [macro_reader]=1500 [asset_chunks]=1500 [art_blocks]=80000 [net_framing]=12000
  [buffer_file]=20000 [load_csv]=25000 [sprite_add]=12000 [audio_group_file]=8000 [zrc_playback]=20000
  [saved_game]=2000 [zip_extract]=20000 [secure_map]=250000 [rollback_state]=3000
)
default_mutations=5000

rm -rf "$work/logs" "$work/inputs"
mkdir -p "$work/logs" "$work/findings" "$work/inputs" "$work/corpus"
# Reproducers of earlier runs stay; this run's are the ones newer than this.
touch "$work/inputs/started"
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
mapfile -t targets <"$programs/fuzzers.txt"
runs=()
for target in "${targets[@]}"; do
  # By name, whatever order the file system lists them in: libFuzzer's
  # seeded shuffle then puts them in the same order every time.
  find "$seeds/$target" "tools/fuzz/regressions/$target" -type f 2>/dev/null | LC_ALL=C sort \
    >"$work/inputs/$target.txt" || true
  runs+=("$target" $(($(wc -l <"$work/inputs/$target.txt") + ${mutations[$target]:-$default_mutations})))
  mkdir -p "$work/findings/$target"
done

# The hang limit: no input of the runner takes more than a few seconds, even
# under the sanitizers on a loaded machine; only a real hang takes ten
# minutes. The number of runs counts the inputs given too.
run_target() {
  local target=$1 count=$2 inputs=$work/inputs/$1.txt
  local options=(-timeout=600 -rss_limit_mb=4096 -close_fd_mask=1 -print_final_stats=1 -reload=0)
  # -seed_inputs takes the files in the order listed.
  if [ -s "$inputs" ]; then
    paste -sd, "$inputs" | tr -d '\n' >"$inputs.list"
    options+=("-seed_inputs=@$inputs.list")
  fi
  # A home, data, cache and temporary folder of its own, made afresh: what
  # an earlier run, another target or another program left there is not
  # read. Their paths, which the runner hashes, are the same on every run
  # of the same checkout.
  local home=$PWD/$work/homes/$target
  rm -rf "$home"
  mkdir -p "$home/tmp"
  # Nothing else of the caller's environment: its size moves the stack, and
  # so where the runner's blocks lie and the paths some inputs take.
  local fixed=(env -i PATH=/usr/bin:/bin LANG=C.UTF-8 HOME="$home" XDG_DATA_HOME="$home/data"
    XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" TMPDIR="$home/tmp"
    ASAN_OPTIONS="$ASAN_OPTIONS" UBSAN_OPTIONS="$UBSAN_OPTIONS"
    SDL_VIDEODRIVER="$SDL_VIDEODRIVER" SDL_AUDIODRIVER="$SDL_AUDIODRIVER")
  if [ -n "$minutes" ]; then
    mkdir -p "$work/corpus/$target"
    options+=(-max_total_time=$((minutes * 60)) "$work/corpus/$target")
  else
    # Without address randomisation, and without the values and texts
    # libFuzzer sees compared or searched for: they feed its mutations, and
    # some differ between runs (in the games kept running from one input to
    # the next).
    # The software GL driver draws on the calling thread, so that a fence
    # the runner polls is signalled or not by the work done, not by how
    # far the driver's threads got.
    options+=(-seed=1 -runs="$count" -use_memmem=0 -use_cmp=0)
    fixed+=(LP_NUM_THREADS=0 setarch "$(uname -m)" -R)
  fi
  local log=$work/logs/$target.log
  if "${fixed[@]}" "$programs/${target}_fuzzer" "${options[@]}" -artifact_prefix="$work/findings/$target/" \
    >"$log" 2>&1; then
    echo "ok $target"
  else
    echo "FAILED $target"
  fi
}
export -f run_target
export programs work minutes

started=$(date +%s)
results=$(printf '%s %s\n' "${runs[@]}" | xargs -P "$jobs" -n 2 bash -c 'run_target "$@"' run_target)
status=0
for target in "${targets[@]}"; do
  log=$work/logs/$target.log
  if grep -qx "ok $target" <<<"$results"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
    # The coverage it ended on: the same inputs ran where it is the same.
    done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1 | grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [0-9]+' || true)
    # libFuzzer stops checking for leaks after each input when too many
    # inputs end with more blocks than they began with.
    leaks=
    if grep -q 'disabled leak detection' "$log"; then leaks='  (leak check after each input switched off)'; fi
    printf '%-20s %9s runs  %s%s\n' "$target" "${runs:-?}" "$done_line" "$leaks"
    continue
  fi
  status=1
  echo "Fuzz target $target failed; its log is $log:"
  grep -E 'ERROR|SUMMARY|runtime error|Test unit written' "$log" | head -n 8 || true
  find "$work/findings/$target" -type f -newer "$work/inputs/started" -printf '  reproducer: %p\n' || true
done
if [ -n "$minutes" ]; then
  echo "The fuzz campaign ran ${#targets[@]} targets for $minutes min each in $(($(date +%s) - started)) s."
else
  echo "The fuzz stage ran ${#targets[@]} targets over their seeds and regressions and a fixed number of" \
    "mutations in $(($(date +%s) - started)) s."
fi
exit "$status"
