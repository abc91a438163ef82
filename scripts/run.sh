#!/usr/bin/env bash
# Sets up, builds and starts Kelvaro. Without a display it runs on a virtual X display,
# saves a screenshot of the main window and prints its path.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

scripts/build.sh -DKELVARO_TESTS=OFF
BUILD_DIR="${KELVARO_BUILD_DIR:-build}"
APP="$BUILD_DIR/Kelvaro.app/Contents/MacOS/Kelvaro"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$APP" "$@"
fi

echo "No display found: running Kelvaro on a virtual X display."
XVFB_LOG=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$XVFB_LOG" 2>&1 3>"$XVFB_LOG.fd" &
XVFB_PID=$!
trap 'kill $XVFB_PID 2>/dev/null || true; rm -f "$XVFB_LOG" "$XVFB_LOG.fd"' EXIT
for _ in $(seq 100); do [ -s "$XVFB_LOG.fd" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$XVFB_LOG.fd")"

"$APP" "$@" &
APP_PID=$!
# Wait for the main window to be mapped, then give it a moment to paint.
for _ in $(seq 100); do
    xdotool search --onlyvisible --name '^Kelvaro$' >/dev/null 2>&1 && break
    sleep 0.1
done
sleep 1
SHOT="$PWD/$BUILD_DIR/kelvaro-screenshot.png"
WIN=$(xdotool search --onlyvisible --name '^Kelvaro$' | head -n1)
import -window "$WIN" "$SHOT"
echo "Screenshot of the main window: $SHOT"
# Quit with Ctrl+W: a plain kill (SIGTERM) would open the crash report and wait for it.
xdotool windowfocus --sync "$WIN" key --clearmodifiers ctrl+w 2>/dev/null || true
for _ in $(seq 50); do kill -0 "$APP_PID" 2>/dev/null || break; sleep 0.1; done
kill -KILL "$APP_PID" 2>/dev/null || true
wait "$APP_PID" 2>/dev/null || true
