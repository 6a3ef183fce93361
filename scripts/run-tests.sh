#!/usr/bin/env bash
# Runs every test through CTest. Tests labelled "xvfb" get a virtual X server.
set -euo pipefail
build=${1:-build}
jobs=$(nproc)
cd "$build"
ctest --output-on-failure -j "$jobs" -LE xvfb --timeout 300
if ctest -N -L xvfb | grep -q 'Total Tests: [1-9]'; then
  xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure -j 2 -L xvfb --timeout 300
fi
