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
#
# SPRITE_WINDOW=x11 draws on a real X window (SDL's x11 driver) on a virtual
# X server started for the run (Xvfb), where a present does not keep the
# window's picture; the default is SDL's offscreen driver. The runner and the
# bare program run with the C library's default heap settings; LOVE is given
# its best, its heap kept (MALLOC_TRIM_THRESHOLD_, MALLOC_MMAP_THRESHOLD_),
# so that page faults do not decide the comparison. Beside the fps, the CPU
# milliseconds a frame of the whole process (all_ms) are compared.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
rounds="${2:-3}"
sizes="${SPRITE_SIZES:-2 32}"
counts="${SPRITE_COUNTS:-1000 10000 50000}"
window="${SPRITE_WINDOW:-offscreen}"
export SDL_AUDIODRIVER=dummy
unset MALLOC_TRIM_THRESHOLD_ MALLOC_MMAP_THRESHOLD_ GLIBC_TUNABLES
love_heap=(env MALLOC_TRIM_THRESHOLD_=268435456 MALLOC_MMAP_THRESHOLD_=33554432)
xvfb_pid=""
cleanup() {
    rm -f "${out:-}"
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT
if [ "$window" = x11 ]; then
    if ! command -v Xvfb >/dev/null; then
        echo "compare_sprites: Xvfb is missing (Debian package xvfb)" >&2
        exit 1
    fi
    display=99
    while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
    Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
        [ -e "/tmp/.X11-unix/X$display" ] && break
        sleep 0.1
    done
    export DISPLAY=":$display" SDL_VIDEODRIVER=x11
else
    export SDL_VIDEODRIVER=offscreen
fi

if ! command -v love >/dev/null; then
    echo "compare_sprites: LOVE is missing; installing the Debian package love" >&2
    if [ "$(id -u)" -eq 0 ]; then apt-get install -y love >&2; else sudo apt-get install -y love >&2; fi
fi

echo "window: $window; load: $(cut -d' ' -f1-3 /proc/loadavg)"
out="$(mktemp)"
for round in $(seq "$rounds"); do
    for size in $sizes; do
        # shellcheck disable=SC2086
        "$build/bench/sprites" --size "$size" $counts 2>/dev/null | grep "^sprites " | tee -a "$out"
        # shellcheck disable=SC2086
        "$build/bench/glbase" --size "$size" $counts | tee -a "$out"
        for n in $counts; do
            "${love_heap[@]}" love "$here/love_sprites" "$n" "$size" 2>/dev/null | grep '^love ' | tee -a "$out"
        done
    done
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"

# The median fps (or, with a fourth argument, the median all_ms) of one
# program at one size and count.
median() {
    if [ -n "${4:-}" ]; then
        sed -n "s/^$1 N=$2 size=$3 .*all_ms=\([0-9.]*\).*/\1/p" "$out"
    else
        sed -n "s/^$1 N=$2 size=$3 fps=\([0-9.]*\).*/\1/p" "$out"
    fi | sort -g |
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
        runner_ms="$(median sprites "$n" "$size" cpu)" peer_ms="$(median love "$n" "$size" cpu)"
        if [ -n "$runner_ms" ] && [ -n "$peer_ms" ]; then
            awk -v s="$size" -v n="$n" -v r="$runner_ms" -v l="$peer_ms" 'BEGIN {
                printf "size=%d N=%d: runner %.2f CPU ms a frame, LOVE %.2f: runner / LOVE %.2f\n", s, n, r, l, r / l }'
        fi
    done
done
