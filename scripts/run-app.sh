#!/usr/bin/env bash
# Starts one bundle of the suite. Without a display it runs under Xvfb (or Qt's offscreen platform).
set -euo pipefail
build=${1:-build}
role=${2:-suite}
case "$role" in
  suite) exe="$build/bundles/Tovrika.app/Contents/MacOS/Tovrika" ;;
  switcher) exe="$build/bundles/Quorrin.app/Contents/MacOS/Quorrin" ;;
  calculator) exe="$build/bundles/Ostrevan Calculator.app/Contents/MacOS/Ostrevan Calculator" ;;
  *) echo "unknown ROLE '$role' (suite, switcher or calculator)" >&2; exit 2 ;;
esac
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  if command -v xvfb-run >/dev/null; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- "$exe"
  fi
  export QT_QPA_PLATFORM=offscreen
fi
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null; then
  exec dbus-run-session -- "$exe"
fi
exec "$exe"
