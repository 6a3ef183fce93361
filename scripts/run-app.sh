#!/usr/bin/env bash
# Starts one bundle of the suite. Without a display it starts a virtual one (Xvfb) with a window
# manager and a tray host, so the suite's windows and status item can be seen in a screenshot, and
# ends them when the suite ends; without Xvfb it falls back to Qt's offscreen platform.
# A restart of the suite (its menu, a language change) ends it with status 75 and this script starts
# the next copy, which so stays in this session: Ctrl-C reaches it, and the display and bus stay up.
set -euo pipefail
build=${1:-build}
role=${2:-suite}
case "$role" in
  suite) name="Tovrika" ;;
  switcher) name="Quorrin" ;;
  calculator) name="Ostrevan Calculator" ;;
  *) echo "unknown ROLE '$role' (suite, switcher or calculator)" >&2; exit 2 ;;
esac
exe="$build/bundles/$name.app/Contents/MacOS/$name"
# TOVRIKA_RUN_DISPLAY=N starts the virtual display as :N even where a display exists, and =auto on
# the first display from :99 that no server holds;
# TOVRIKA_RUN_PIDS=FILE gets one line "what pid" for each process started here (for tests).
virtual=${TOVRIKA_RUN_DISPLAY:-}
pids_file=${TOVRIKA_RUN_PIDS:-}
restart_status=75
export TOVRIKA_RESTART_STATUS=$restart_status TOVRIKA_LAUNCHER_PID=$$

if [ -z "$virtual" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ] || ! command -v Xvfb >/dev/null; }; then
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
    echo "No display and no Xvfb: the suite runs on Qt's offscreen platform, where nothing can be seen."
    export QT_QPA_PLATFORM=offscreen
  fi
  # The bus lives as long as this script run inside it, restarts included.
  if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null; then
    exec dbus-run-session -- bash "$0" "$build" "$role"
  fi
  # In the foreground, where Ctrl-C reaches the suite as it reaches this script.
  while :; do
    status=0
    "$exe" || status=$?
    [ "$status" -eq "$restart_status" ] || exit "$status"
  done
fi

# Files of this run (the helpers' logs, the pipe the X server reports on), private to it.
run_dir=$(mktemp -d "${XDG_RUNTIME_DIR:-${TMPDIR:-/tmp}}/tovrika-run.XXXXXX")

# Everything started here is ended by id when the suite ends or the script is interrupted: the suite
# first, then the helpers in reverse order. Programs started with & by a script ignore Ctrl-C, so
# the trap has to end them; a second Ctrl-C during the clean-up must not cut it short, and a program
# that outlives its SIGTERM by 5 s is killed.
helpers=()
helper_names=()
app=""
record() { if [ -n "$pids_file" ]; then echo "$1 $2" >>"$pids_file"; fi; }
started() {
  helpers+=("$2")
  helper_names+=("$1")
  record "$1" "$2"
}
alive() {
  local stat
  kill -0 "$1" 2>/dev/null || return 1
  read -r stat <"/proc/$1/stat" 2>/dev/null || return 1
  [[ ${stat##*) } != Z* ]]
}
end() {
  kill "$1" 2>/dev/null
  for _ in $(seq 50); do alive "$1" || return 0; sleep 0.1; done
  kill -KILL "$1" 2>/dev/null
}
cleanup() {
  set +e
  trap '' INT TERM HUP
  trap - EXIT
  [ -n "$app" ] && end "$app"
  for ((i = ${#helpers[@]} - 1; i >= 0; i--)); do end "${helpers[i]}"; done
  wait 2>/dev/null
  rm -rf "$run_dir"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# Says that a helper could not start, with the end of what it wrote, and ends the run.
failed() {
  echo "$1" >&2
  if [ -s "$run_dir/$2.log" ]; then
    echo "what $2 wrote:" >&2
    tail -n 15 "$run_dir/$2.log" >&2
  fi
  exit 1
}
# Waits up to 30 s, in tenths, until the command succeeds; fails early once pid $1 has ended.
wait_for() {
  local pid=$1
  shift
  for _ in $(seq 300); do
    "$@" >/dev/null 2>&1 && return 0
    alive "$pid" || return 1
    sleep 0.1
  done
  return 1
}

# The X server, on a display it holds: it takes the display's lock itself and says on -displayfd
# when it accepts clients (or ends, when another server has the number, and the next is tried).
# -noreset: the server would otherwise reset whenever its last client leaves, and a short-lived
# client (a wait below) leaving before the window manager has connected drops the manager's
# connection with it.
mkfifo "$run_dir/displayfd"
n=${virtual:-99}
[ "$n" = auto ] && n=99
display=""
for _ in $(seq 50); do
  Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp -noreset -displayfd 3 \
    3>"$run_dir/displayfd" >"$run_dir/Xvfb.log" 2>&1 &
  xvfb=$!
  read -r -t 60 display <"$run_dir/displayfd" || true
  if [ -n "$display" ] && alive "$xvfb"; then
    started Xvfb "$xvfb"
    break
  fi
  wait "$xvfb" 2>/dev/null || true
  display=""
  # Only a number given by name is not searched past.
  if [ -n "$virtual" ] && [ "$virtual" != auto ]; then break; fi
  n=$((n + 1))
done
[ -n "$display" ] || failed "Xvfb could not start a display (from :$n)" Xvfb
export DISPLAY=":$display"
unset WAYLAND_DISPLAY

# The window manager, then the tray host; the suite looks for a tray once, at its start, so both
# must be up, and still up, before it starts.
managed() { xprop -root -notype _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
if command -v openbox >/dev/null; then
  openbox >"$run_dir/openbox.log" 2>&1 &
  started openbox $!
  if command -v xprop >/dev/null; then
    wait_for $! managed || failed "the window manager (openbox) did not start on $DISPLAY" openbox
  fi
fi
if command -v trayer >/dev/null; then
  trayer --edge top --align right --widthtype request --height 28 --SetDockType true \
    --SetPartialStrut true --transparent true --alpha 0 --tint 0x303030 >"$run_dir/trayer.log" 2>&1 &
  started trayer $!
  if command -v xdotool >/dev/null; then
    wait_for $! xdotool search --classname trayer || failed "the tray host (trayer) did not start on $DISPLAY" trayer
  fi
fi

# A session bus of its own, so that the suite's bus name and settings addresses work.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-daemon >/dev/null; then
  { read -r address; read -r bus; } < <(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1)
  export DBUS_SESSION_BUS_ADDRESS=$address
  started dbus-daemon "$bus"
fi

# Each helper is checked once more, after the last has started: one that ended in between would leave
# the suite a desktop without it.
for ((i = 0; i < ${#helpers[@]}; i++)); do
  alive "${helpers[i]}" || failed "${helper_names[i]} ended before the suite could start" "${helper_names[i]}"
done

shot="take a screenshot with: DISPLAY=$DISPLAY scrot shot.png"
command -v scrot >/dev/null || shot="no screenshot tool (scrot) is installed"
echo "$name runs on virtual display $DISPLAY; $shot"

status=$restart_status
while [ "$status" -eq "$restart_status" ]; do
  "$exe" &
  app=$!
  record "$role" "$app"
  status=0
  wait "$app" || status=$?
  app=""
done
exit "$status"
