#!/usr/bin/env bash
# Runs every test through CTest. Tests labelled "xvfb" or "x11" get a virtual X server (the x11 ones start
# their own, with a window manager, as well).
set -euo pipefail
build=${1:-build}
jobs=$(nproc)
cd "$build"
ctest --output-on-failure -j "$jobs" -LE "xvfb|x11" --timeout 300
if ctest -N -L "xvfb|x11" | grep -q 'Total Tests: [1-9]'; then
  xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure -j 2 -L "xvfb|x11" --timeout 300
fi
