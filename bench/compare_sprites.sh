#!/usr/bin/env bash
# Runs the sprite scene through the runner (build/bench/sprites), the bare
# OpenGL program (build/bench/glbase, straight into the window and through a
# texture) and LOVE 11.4 (bench/love_sprites) one after the other on the same
# machine, each count in each, and prints every line and the runner's ratios
# at N=10000.
#
#     bench/compare_sprites.sh [BUILD_DIR]        (default: build)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

if ! command -v love >/dev/null; then
    echo "compare_sprites: LOVE is missing; installing the Debian package love" >&2
    if [ "$(id -u)" -eq 0 ]; then apt-get install -y love >&2; else sudo apt-get install -y love >&2; fi
fi

out="$(mktemp)"
trap 'rm -f "$out"' EXIT
"$build/bench/sprites" 2>/dev/null | grep "^sprites " | tee -a "$out"
"$build/bench/glbase" | tee -a "$out"
for n in 1000 10000 50000; do
    love "$here/love_sprites" "$n" 2>/dev/null | grep '^love ' | tee -a "$out"
done

fps() { sed -n "s/^$1 N=10000 fps=\([0-9.]*\).*/\1/p" "$out"; }
runner="$(fps sprites)" bare="$(fps glbase)" texture="$(fps glbase_texture)" peer="$(fps love)"
if [ -n "$runner" ] && [ -n "$bare" ] && [ -n "$texture" ] && [ -n "$peer" ]; then
    awk -v r="$runner" -v g="$bare" -v t="$texture" -v l="$peer" 'BEGIN {
        printf "N=10000: runner %.1f fps, %.2f x glbase (target 0.95), %.2f x glbase_texture, %.2f x LOVE (target 1.25)\n",
               r, r / g, r / t, r / l }'
fi
