#!/usr/bin/env bash
# Ogg Vorbis decoding: the runner's stream decoder (build/bench/ogg_stream_bench)
# beside Debian's oggdec (package vorbis-tools) on the same file, the ten
# seconds of 44100 Hz stereo the build encodes.
#   bench/compare_ogg.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
build=${1:-build}
rounds=${2:-5}
file="$build/tests/ogg_fixtures/tone_2ch_44100_441000.ogg"
[ -f "$file" ] || { echo "missing $file: build the ogg_fixtures target" >&2; exit 1; }
"$build/bench/ogg_stream_bench" --benchmark_repetitions="$rounds" --benchmark_report_aggregates_only=true
if ! command -v oggdec >/dev/null; then
  echo "oggdec not found: install the Debian package vorbis-tools to compare" >&2
  exit 0
fi
pcm=$((441000 * 4))
best=""
for _ in $(seq "$rounds"); do
  start=$(date +%s.%N)
  oggdec -Q -o /dev/null "$file"
  end=$(date +%s.%N)
  t=$(echo "$end - $start" | bc -l)
  if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
done
echo "oggdec: best of $rounds: $(echo "$pcm / $best / 1048576" | bc -l | cut -c1-6) MiB/s of PCM (process start included)"
