#!/usr/bin/env bash
# Start-up time to the first window and resident memory after a settle time, for each role.
# Runs each bundle in its own Xvfb + openbox session with a throw-away HOME and session bus; the
# only processes it reads or ends are the ones it started.
#
#   bash bench/scripts/role-footprint.sh [build-dir] [settle-seconds]   (defaults: build, 30)
#
# Start-up: from the exec to the first mapped top-level window whose _NET_WM_PID is the started
# process, as the X server reports it (tovrika_first_window waits on its events). Each role starts
# once unmeasured first, so the figure is a warm start. Memory: VmRSS of that process after the
# settle time, with whether it maps the web engine or a GL driver. "suite+taskbar" is the suite
# started with its taskbar on. tint2, when installed, is the tray host the status items show in.
set -u
build=${1:-build}
settle=${2:-30}
bundles="$build/bundles"
first_window="$build/bench/tovrika_first_window"
[ -x "$first_window" ] || { echo "missing $first_window (cmake --build $build --target tovrika_first_window)" >&2; exit 1; }

# One private session: Xvfb, openbox (waited for), a session bus. Sets display, xvfb, wm, home.
session_start() {
    home=$(mktemp -d)
    Xvfb -displayfd 5 -screen 0 1920x1080x24 -nolisten tcp 5>"$home/.display" >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 300); do [ -s "$home/.display" ] && break; sleep 0.1; done
    display=":$(tr -d '\n' <"$home/.display")"
    DISPLAY=$display openbox --sm-disable >/dev/null 2>&1 &
    wm=$!
    # openbox names its check window on the root once it manages the screen.
    DISPLAY=$display timeout 30 xprop -root -spy _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q -m1 "window id"
    eval "$(DISPLAY=$display dbus-launch --sh-syntax)"
    # A tray host, so that a menu-bar agent has a place to show its item: its first window.
    tray=
    if command -v tint2 >/dev/null; then
        DISPLAY=$display HOME="$home" tint2 >/dev/null 2>&1 &
        tray=$!
        DISPLAY=$display timeout 30 xdotool search --sync --class "^tint2$" >/dev/null 2>&1
    fi
}

session_end() {
    [ -n "$tray" ] && kill "$tray" 2>/dev/null
    kill "$wm" "$DBUS_SESSION_BUS_PID" 2>/dev/null
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" "$wm" 2>/dev/null
    rm -rf "$home"
}

# Starts the role under the watcher; sets app (its pid) and ms (start-up to the first window).
start_role() {
    local exe=$1
    exec 3< <(DISPLAY=$display HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        XDG_CACHE_HOME="$home/.cache" "$first_window" 60 "$exe" 2>/dev/null)
    local word title
    read -r word app <&3
    read -r word ms _ title <&3
    first_title=$title
}

stop_role() {
    kill "$app" 2>/dev/null
    for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$app" 2>/dev/null
    exec 3<&-
}

measure() {
    local role=$1 exe=$2 taskbar=${3:-}
    session_start
    # Warm-up: the same start once, so libraries and caches are in memory as on a second start.
    # With the taskbar, the warm-up turns it on and the measured start finds it on in the settings.
    start_role "$exe"
    if [ -n "$taskbar" ]; then
        DISPLAY=$display HOME="$home" XDG_CONFIG_HOME="$home/.config" timeout 20 "$exe" \
            "tovrika:?key=taskbarEnabled&value=1" >/dev/null 2>&1
        DISPLAY=$display timeout 20 xdotool search --sync --name "^Tovrika taskbar$" >/dev/null 2>&1
    fi
    stop_role
    start_role "$exe"
    if [ -n "$taskbar" ]; then
        DISPLAY=$display timeout 20 xdotool search --sync --name "^Tovrika taskbar$" >/dev/null 2>&1 ||
            echo "note: the taskbar did not show" >&2
    fi
    sleep "$settle"
    local rss web gl
    rss=$(awk '/VmRSS/ {print int($2 / 1024)}' "/proc/$app/status" 2>/dev/null)
    web=$(grep -c libQt6WebEngineCore "/proc/$app/maps" 2>/dev/null)
    gl=$(grep -cE 'swrast|llvmpipe|libgallium|_dri\.so|libGLX_mesa' "/proc/$app/maps" 2>/dev/null)
    printf '%-14s start-up %5s ms (first window "%s")   RSS after %ss %4s MB   web engine: %s   GL driver: %s\n' \
        "$role" "$ms" "$first_title" "$settle" "${rss:-?}" "$([ "${web:-0}" -gt 0 ] && echo yes || echo no)" \
        "$([ "${gl:-0}" -gt 0 ] && echo yes || echo no)"
    stop_role
    session_end
}

suite="$bundles/Tovrika.app/Contents/MacOS/Tovrika"
measure suite "$suite"
measure suite+taskbar "$suite" taskbar
measure switcher "$bundles/Quorrin.app/Contents/MacOS/Quorrin"
measure calculator "$bundles/Ostrevan Calculator.app/Contents/MacOS/Ostrevan Calculator"
