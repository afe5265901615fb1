#!/usr/bin/env bash
# Builds the game and starts it. Extra arguments go to the game; file names
# among them are taken from the folder the script was started in.
set -euo pipefail
root="$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)"
"$root/tools/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVELLAN_UNITY=ON >/dev/null
cmake --build "$root/build" --target corvellan corvellan_game_data
exec "$root/build/corvellan" "$@"
