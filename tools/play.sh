#!/usr/bin/env bash
# Builds the game and starts it. Extra arguments go to the runner.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVELLAN_UNITY=ON >/dev/null
cmake --build build --target corvellan corvellan_game_data
exec build/corvellan "$@"
