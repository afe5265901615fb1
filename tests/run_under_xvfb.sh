#!/bin/sh
# Runs a test program on a real X window: SDL's x11 driver on a virtual X
# server, where a present does not keep the back buffer's picture. Exits 77
# (skipped) where no virtual X server is installed.
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "xvfb-run is not installed: skipped"
    exit 77
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24" env SDL_VIDEODRIVER=x11 "$@"
