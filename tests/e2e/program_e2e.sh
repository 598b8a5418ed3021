#!/bin/bash
# program_e2e.sh -- starts the real program on an X server of its own and plays with it:
# both windows appear, the fire burns, keys and clicks change the picture, F12 goes full
# screen and back, Escape ends the program with exit code 0.
# Usage: program_e2e.sh PATH-TO-cinderwick
set -euo pipefail

program=$1
work=$(mktemp -d)
app_pid=""
. "$(dirname "$0")/../../tools/xvfb.sh"
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/app.log" ] && tail -20 "$work/app.log" >&2; exit 1; }

for tool in Xvfb xdpyinfo xdotool xwininfo xprop import convert; do
  command -v "$tool" >/dev/null || fail "$tool is missing (tools/install-deps.sh installs it)"
done

# An X server of our own, so that keys and focus belong to this test alone.
start_xvfb 1280x1024x24 "$work/xvfb.log" || fail "no Xvfb of our own: $(tail -3 "$work/xvfb.log")"
export SDL_VIDEODRIVER=x11

"$program" >"$work/app.log" 2>&1 &
app_pid=$!

wait_for_window() {  # name -> window id of a visible window with exactly that name
  local id=""
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1) || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$app_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Fraction of a window's pixels in the "Fiery Orange" flame colours: red high, blue low.
flame_share() {
  timeout 20 import -window "$1" "$work/shot.png" || fail "no screenshot of window $1"
  convert "$work/shot.png" -fx '(r > 0.6 && b < 0.2 && g < r) ? 1 : 0' -format '%[fx:mean]' info:
}
checksum() { timeout 20 import -window "$1" rgb:- 2>/dev/null | md5sum | cut -d' ' -f1; }
# Waits up to 5 s for a window to take a size; prints the size it has in the end.
wait_for_geometry() {
  local geometry=""
  for _ in $(seq 50); do
    geometry=$(xwininfo -id "$1" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
    [ "$geometry" = "$2" ] && break
    sleep 0.1
  done
  echo "$geometry"
  [ "$geometry" = "$2" ]
}
more_than() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

wait_for_window "Cinderwick" >/dev/null || fail "no window \"Cinderwick\""
wait_for_window "Cinderwick Controls - Have Fun!" >/dev/null || fail "no dialog \"Cinderwick Controls - Have Fun!\""

for _ in $(seq 100); do grep -q '^Average burn in' "$work/app.log" && break; sleep 0.1; done
grep -q '^Average burn in .* ms, fire kindle in .* ms, particles in .* ms, blit in .* ms\.$' "$work/app.log" ||
  fail "no statistics line on standard error"

# Start-up may replace the first X windows while it sets the display mode: take the ids
# once the frames run.
sleep 2
main=$(wait_for_window "Cinderwick") || fail "the window \"Cinderwick\" went away"
dialog=$(wait_for_window "Cinderwick Controls - Have Fun!") || fail "the dialog went away"
echo "windows: main $main, dialog $dialog"
xprop -id "$main" _NET_WM_ICON | grep -q 'Icon (32 x 32)' || fail "the main window shows no 32 x 32 icon"
kill -0 "$xvfb_pid" || fail "the X server died"
kill -0 "$app_pid" || fail "the program died"
share=$(flame_share "$main")
echo "flame share after start: $share"
more_than "$share" 0.01 || fail "the window shows no fire (flame share $share)"

xdotool windowfocus --sync "$main" 2>/dev/null || xdotool windowfocus "$main"
before=$(checksum "$main")
for key in space Return BackSpace; do
  xdotool key --window "$main" "$key"
  sleep 0.5
  after=$(checksum "$main")
  [ "$after" != "$before" ] || fail "the picture did not change after $key"
  before=$after
done
xdotool mousemove --window "$main" 320 240 click 3
sleep 0.5
[ "$(checksum "$main")" != "$before" ] || fail "the picture did not change after a right click"

# F12: full screen hides the dialog and covers the display; F12 again brings both back.
xdotool key --window "$main" F12
geometry=$(wait_for_geometry "$main" 1280x1024) || fail "full screen did not cover the display (window $geometry)"
sleep 0.5
xwininfo -id "$dialog" | grep -q 'IsUnMapped' || fail "the dialog stayed visible in full screen"
share=$(flame_share "$main")
more_than "$share" 0.005 || fail "full screen shows no fire (flame share $share)"
echo "full screen: $geometry, flame share $share"

xdotool key --window "$main" F12
geometry=$(wait_for_geometry "$main" 640x480) || fail "F12 again did not bring the 640 x 480 window back (window $geometry)"
wait_for_window "Cinderwick Controls - Have Fun!" >/dev/null || fail "the dialog did not come back"
sleep 1
share=$(flame_share "$main")
more_than "$share" 0.01 || fail "the window shows no fire after full screen (flame share $share)"
echo "windowed again: $geometry, flame share $share"

xdotool windowfocus --sync "$main" 2>/dev/null || true
xdotool key --window "$main" Escape
status=""
for _ in $(seq 50); do
  if ! kill -0 "$app_pid" 2>/dev/null; then
    wait "$app_pid" && status=0 || status=$?
    break
  fi
  sleep 0.1
done
app_pid_done=$app_pid
app_pid=""
[ -n "$status" ] || { kill "$app_pid_done"; fail "Escape did not end the program"; }
[ "$status" -eq 0 ] || fail "the program ended with exit code $status"
echo "Escape ended the program with exit code 0"
