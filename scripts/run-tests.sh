#!/usr/bin/env bash
# Runs every test through CTest. Tests labelled "x11" get a virtual X server. Every test carries its
# own timeout; --timeout only covers a test that has none. The sources' format is checked first.
set -euo pipefail
bash "$(dirname "$0")/check-format.sh"
build=${1:-build}
jobs=$(nproc)
cd "$build"
# Both groups run even when the first has failures, so one run shows every failing test.
status=0
ctest --output-on-failure -j "$jobs" -LE x11 --timeout 300 || status=$?
if ctest -N -L x11 | grep -q 'Total Tests: [1-9]'; then
  # One at a time: several of them time real key and clipboard round trips on a loaded machine.
  xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure -j 1 -L x11 --timeout 300 || status=$?
fi
exit "$status"
