#!/usr/bin/env bash
# Runs the sprite scene through the runner (build/bench/sprites), the bare
# OpenGL program (build/bench/glbase, straight into the window and through a
# texture) and LOVE 11.4 (bench/love_sprites) on the same machine, for each
# sprite size (2 x 2, where each program's own cost per sprite shows, and
# 32 x 32, where the fill shows) and each count, the programs taking turns
# round after round. Prints every line, then for each size and count the
# medians and the runner's ratios against each of the others.
#
#     bench/compare_sprites.sh [BUILD_DIR] [ROUNDS]     (defaults: build, 3)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
rounds="${2:-3}"
sizes="${SPRITE_SIZES:-2 32}"
counts="${SPRITE_COUNTS:-1000 10000 50000}"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

if ! command -v love >/dev/null; then
    echo "compare_sprites: LOVE is missing; installing the Debian package love" >&2
    if [ "$(id -u)" -eq 0 ]; then apt-get install -y love >&2; else sudo apt-get install -y love >&2; fi
fi

echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
for round in $(seq "$rounds"); do
    for size in $sizes; do
        # shellcheck disable=SC2086
        "$build/bench/sprites" --size "$size" $counts 2>/dev/null | grep "^sprites " | tee -a "$out"
        # shellcheck disable=SC2086
        "$build/bench/glbase" --size "$size" $counts | tee -a "$out"
        for n in $counts; do
            love "$here/love_sprites" "$n" "$size" 2>/dev/null | grep '^love ' | tee -a "$out"
        done
    done
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"

# The median fps of one program at one size and count.
median() {
    sed -n "s/^$1 N=$2 size=$3 fps=\([0-9.]*\).*/\1/p" "$out" | sort -g |
        awk '{ v[NR] = $1 } END { if (NR) print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}
for size in $sizes; do
    for n in $counts; do
        runner="$(median sprites "$n" "$size")" bare="$(median glbase "$n" "$size")"
        texture="$(median glbase_texture "$n" "$size")" peer="$(median love "$n" "$size")"
        if [ -n "$runner" ] && [ -n "$bare" ] && [ -n "$texture" ] && [ -n "$peer" ]; then
            awk -v s="$size" -v n="$n" -v r="$runner" -v g="$bare" -v t="$texture" -v l="$peer" 'BEGIN {
                printf "size=%d N=%d: runner %.1f fps, %.2f x glbase (%.1f), %.2f x glbase_texture (%.1f), %.2f x LOVE (%.1f)\n",
                       s, n, r, r / g, g, r / t, t, r / l, l }'
        fi
    done
done
