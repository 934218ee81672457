#!/bin/sh
# Runs the stencil-shadow demo from build/ (which holds data/). With a display
# it simply opens the window; without one it runs under Xvfb for a while,
# saves a screenshot to build/demo.png, ends the demo with Escape and prints
# the end of its log.
set -eu
cd "$(dirname "$0")/../build"

if [ -n "${DISPLAY:-}" ]; then
  exec ./tessaront-sample
fi

SECONDS_TO_RUN=${DEMO_SECONDS:-10}
# The X server picks a free display itself and writes its number once it
# accepts clients, so another server on the machine is never used by mistake.
number_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -f "$number_file"' EXIT INT TERM
for _ in $(seq 100); do
  [ -s "$number_file" ] && break
  sleep 0.1
done
[ -s "$number_file" ] || { echo "Xvfb did not start."; exit 1; }
display=:$(head -n 1 "$number_file")

DISPLAY=$display ./tessaront-sample > demo-console.txt 2>&1 &
demo=$!
sleep "$SECONDS_TO_RUN"
window=$(DISPLAY=$display xdotool search --name "Tessaront Sample" 2>/dev/null | head -n 1 || true)
DISPLAY=$display import -window "${window:-root}" demo.png 2>/dev/null ||
  echo "No screenshot taken (ImageMagick import failed)."
if [ -n "$window" ]; then
  # Xvfb runs no window manager: focus the window itself, then press Escape
  # as a real key (SDL ignores keys sent to a window as synthetic events).
  DISPLAY=$display xdotool windowfocus --sync "$window" 2>/dev/null || true
  DISPLAY=$display xdotool keydown Escape
  sleep 0.3
  DISPLAY=$display xdotool keyup Escape
fi
status=0
wait "$demo" || status=$?
echo "Demo exited with $status; screenshot: build/demo.png. End of log.txt:"
tail -n 15 log.txt 2>/dev/null || true
exit "$status"
