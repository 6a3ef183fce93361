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
  # An X server of their own: it picks a display nobody holds and says which once it takes clients,
  # and does not reset between one test's last client and the next test's first.
  run_dir=$(mktemp -d)
  mkfifo "$run_dir/displayfd"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$run_dir/displayfd" 2>"$run_dir/Xvfb.log" &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null; rm -rf "$run_dir"' EXIT
  display=""
  read -r -t 120 display <"$run_dir/displayfd" || true
  if [ -z "$display" ] || ! kill -0 "$xvfb" 2>/dev/null; then
    echo "the tests' X server did not start:" >&2
    cat "$run_dir/Xvfb.log" >&2
    exit 1
  fi
  # One at a time: several of them time real key and clipboard round trips on a loaded machine.
  DISPLAY=":$display" ctest --output-on-failure -j 1 -L x11 --timeout 300 || status=$?
fi
exit "$status"
