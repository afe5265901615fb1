#!/usr/bin/env bash
# Runs the particle workload through the runner (build/bench/particles) and
# LOVE 11.4's ParticleSystem (bench/love_particles) on the same machine, the
# two taking turns round after round, at each count of live particles.
# Prints every line, then for each count the medians of the frames a second
# and of the CPU milliseconds a frame of the whole process (all_ms), and the
# runner's ratios against LOVE.
#
#     bench/compare_particles.sh [BUILD_DIR] [ROUNDS]     (defaults: build, 3)
#
# PARTICLE_COUNTS narrows the run (default "10000 50000"); PARTICLE_OPTIONS
# is passed to the runner's program (--sprite draws a sprite in place of the
# built-in disc shape). The runner runs with the C library's default heap
# settings; LOVE is given its best, its heap kept (MALLOC_TRIM_THRESHOLD_,
# MALLOC_MMAP_THRESHOLD_), as in bench/compare_sprites.sh.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
rounds="${2:-3}"
counts="${PARTICLE_COUNTS:-10000 50000}"
options="${PARTICLE_OPTIONS:-}"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
unset MALLOC_TRIM_THRESHOLD_ MALLOC_MMAP_THRESHOLD_ GLIBC_TUNABLES
love_heap=(env MALLOC_TRIM_THRESHOLD_=268435456 MALLOC_MMAP_THRESHOLD_=33554432)
out="$(mktemp)"
trap 'rm -f "$out"' EXIT

if ! command -v love >/dev/null; then
    echo "compare_particles: LOVE is missing; installing the Debian package love" >&2
    if [ "$(id -u)" -eq 0 ]; then apt-get install -y love >&2; else sudo apt-get install -y love >&2; fi
fi

echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
for round in $(seq "$rounds"); do
    for n in $counts; do
        # shellcheck disable=SC2086
        "$build/bench/particles" $options "$n" 2>/dev/null | grep "^particles " | tee -a "$out"
        "${love_heap[@]}" love "$here/love_particles" "$n" 2>/dev/null | grep '^love_particles ' | tee -a "$out"
    done
    echo "load after round $round: $(cut -d' ' -f1-3 /proc/loadavg)"
done

# The median of one field of one program's lines at one count.
median() {
    sed -n "s/^$1 N=$2 .*$3=\([0-9.]*\).*/\1/p" "$out" | sort -g |
        awk '{ v[NR] = $1 } END { if (NR) print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}
for n in $counts; do
    runner="$(median particles "$n" fps)" peer="$(median love_particles "$n" fps)"
    runner_ms="$(median particles "$n" all_ms)" peer_ms="$(median love_particles "$n" all_ms)"
    if [ -n "$runner" ] && [ -n "$peer" ] && [ -n "$runner_ms" ] && [ -n "$peer_ms" ]; then
        awk -v n="$n" -v r="$runner" -v l="$peer" -v rm="$runner_ms" -v lm="$peer_ms" 'BEGIN {
            printf "N=%d: runner %.1f fps, LOVE %.1f: %.2f x LOVE; CPU ms a frame runner %.2f, LOVE %.2f: runner / LOVE %.2f\n",
                   n, r, l, r / l, rm, lm, rm / lm }'
    fi
done
