#!/usr/bin/env bash
# Start-up time to the first window and resident memory after a settle time, for each role.
# Runs each bundle in its own Xvfb + openbox session with a throw-away HOME and session bus; the
# only processes it reads or ends are the ones it started.
#
#   bash bench/scripts/role-footprint.sh [build-dir] [settle-seconds]   (defaults: build, 30)
#
# Start-up: from the exec to the first mapped top-level window of the started process (xdotool
# --sync waits for the window's map event). Memory: VmRSS of that process after the settle time,
# with whether it maps the web engine or a GL driver. Run it twice and quote the second (warm) run.
set -u
build=${1:-build}
settle=${2:-30}
bundles="$build/bundles"

measure() {
    local role=$1 exe=$2
    local home display
    home=$(mktemp -d)
    # A free display number, told by the server itself.
    Xvfb -displayfd 5 -screen 0 1920x1080x24 -nolisten tcp 5>"$home/.display" >/dev/null 2>&1 &
    local xvfb=$!
    for _ in $(seq 300); do [ -s "$home/.display" ] && break; sleep 0.1; done
    display=$(tr -d '\n' <"$home/.display")
    DISPLAY=":$display" openbox >/dev/null 2>&1 &
    local wm=$!
    eval "$(dbus-launch --sh-syntax)"
    local start end
    start=$(date +%s%N)
    DISPLAY=":$display" HOME="$home" XDG_CONFIG_HOME="$home/.config" "$exe" >/dev/null 2>&1 &
    local app=$!
    DISPLAY=":$display" timeout 60 xdotool search --sync --onlyvisible --pid "$app" >/dev/null 2>&1
    end=$(date +%s%N)
    sleep "$settle"
    local rss web gl
    rss=$(awk '/VmRSS/ {print int($2 / 1024)}' "/proc/$app/status" 2>/dev/null)
    web=$(grep -c libQt6WebEngineCore "/proc/$app/maps" 2>/dev/null)
    gl=$(grep -cE 'swrast|llvmpipe|libgallium|_dri\.so|libGLX_mesa' "/proc/$app/maps" 2>/dev/null)
    printf '%-12s start-up %5d ms   RSS after %ss %4s MB   web engine mapped: %s   GL driver mapped: %s\n' \
        "$role" $(((end - start) / 1000000)) "$settle" "${rss:-?}" "$([ "${web:-0}" -gt 0 ] && echo yes || echo no)" \
        "$([ "${gl:-0}" -gt 0 ] && echo yes || echo no)"
    kill "$app" 2>/dev/null; wait "$app" 2>/dev/null
    kill "$wm" "$DBUS_SESSION_BUS_PID" 2>/dev/null
    kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null
    rm -rf "$home"
}

measure suite "$bundles/Tovrika.app/Contents/MacOS/Tovrika"
measure switcher "$bundles/Quorrin.app/Contents/MacOS/Quorrin"
measure calculator "$bundles/Ostrevan Calculator.app/Contents/MacOS/Ostrevan Calculator"
