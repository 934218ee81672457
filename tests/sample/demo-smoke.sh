#!/bin/sh
# The real demo on a real X server: it starts, draws while keys are pressed
# and the mouse drags, and ends on Escape with a clean log. A screenshot with
# stencil shadows must differ from one in the standard path on the ground.
# With "destroy", another X client destroys the window while the demo draws
# instead, and the demo must end as cleanly, by the close path.
# Usage: demo-smoke.sh SAMPLE DATA_DIR [destroy]
set -eu
sample=$1
data=$2
mode=${3:-keys}
for tool in Xvfb xdotool import compare; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
xvfb=""
demo=""
cleanup() {
  [ -n "$demo" ] && kill "$demo" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*"
  [ -f "$work/log.txt" ] && tail -n 40 "$work/log.txt"
  exit 1
}

# Xvfb picks a free display and writes its number.
Xvfb -displayfd 5 -screen 0 800x600x24 -nolisten tcp 5>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
DISPLAY=:$(cat "$work/display")
export DISPLAY

ln -s "$data" "$work/data"
cd "$work"
# Under the sanitizers, keep the GL driver mapped to the end so the leak
# checker can name (and its suppressions skip) the driver's allocations.
if [ -n "${TS_PRELOAD:-}" ]; then
  LD_PRELOAD="$TS_PRELOAD" ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" "$sample" >console.txt 2>&1 &
else
  "$sample" >console.txt 2>&1 &
fi
demo=$!

window=$(timeout 60 xdotool search --sync --name '^Tessaront Sample$' | head -n 1) || fail "no window"
xdotool windowfocus --sync "$window" 2>/dev/null || true

# The end of every run: the demo returned 0 and its log tells of a whole shutdown.
check_clean_end() {
  status=0
  for _ in $(seq 100); do kill -0 "$demo" 2>/dev/null || break; sleep 0.1; done
  wait "$demo" || status=$?
  demo=""
  [ "$status" -eq 0 ] || { cat console.txt | tail -n 30; fail "the demo returned $status"; }

  previous=0
  for line in "Create Core Engine..." "Create Graphics Engine..." "Create Input Engine..." \
      "Create Geometries..." "Main Loop..." "Average FPS == " "End Of the App; Release..." \
      "Graphics Engine correctly shutdown" "Input Engine correctly shutdown" \
      "Tessaront Engine correctly shutdown" "[main()] EOF"; do
    at=$(grep -nF -- "$line" log.txt | head -n 1 | cut -d: -f1)
    [ -n "$at" ] || fail "log.txt lacks: $line"
    [ "$at" -gt "$previous" ] || fail "log.txt has out of order: $line"
    previous=$at
  done
  if grep -q "Error : " log.txt; then fail "log.txt holds an error entry"; fi
  if grep -q "ERROR: \(Address\|Leak\)Sanitizer" console.txt; then cat console.txt | tail -n 40; fail "sanitizer report"; fi
}

if [ "$mode" = destroy ]; then
  sleep 3
  # xdotool destroys the window (XDestroyWindow, on its own connection) while
  # the demo draws into it.
  xdotool windowclose "$window"
  check_clean_end
  if grep -qF "Average FPS == 0.000000" log.txt; then fail "the demo drew no frame before its window went"; fi
  echo "passed: the demo ended cleanly after its window was destroyed"
  exit 0
fi

# A key held for a few frames; toggles act on the second frame they see it.
hold() {
  xdotool keydown "$1"
  sleep 0.25
  xdotool keyup "$1"
  sleep 0.4
}
ground() { import -window "$window" -crop 640x260+0+130 "$1"; }

sleep 2
hold l                    # freeze the light, so only the lighting path changes
sleep 0.5
ground shadows.png
hold s                    # standard lighting
sleep 0.5
ground standard.png
difference=$(compare -metric AE -fuzz 5% shadows.png standard.png null: 2>&1 || true)
[ "${difference%%.*}" -gt 500 ] 2>/dev/null || fail "shadows and standard lighting look alike ($difference pixels differ)"

for key in F1 s f f; do hold "$key"; done
for key in Up Down Left Right; do hold "$key"; done
xdotool mousemove --window "$window" 320 240 mousedown 1 mousemove --window "$window" 360 220 \
  mousemove --window "$window" 300 260 mouseup 1
sleep 0.5
hold Escape

check_clean_end
echo "passed: $difference ground pixels differ between the two lighting paths"
