#!/bin/bash
# program_e2e.sh -- starts the real program on an X server of its own and plays with it:
# both windows appear, the fire burns, keys and clicks change the picture, F12 goes full
# screen and back, the dialog stays in view through resolution changes and takes clicks
# after drags in the fire window, Escape ends the program with exit code 0.
# Usage: program_e2e.sh PATH-TO-cinderwick
set -euo pipefail

program=$1
. "$(dirname "$0")/../lib/e2e_lib.sh"
e2e_native_begin
require_tools Xvfb xdpyinfo xdotool xwininfo xprop import convert

# An X server of our own, so that keys and focus belong to this test alone.
start_xvfb 1280x1024x24 "$work/xvfb.log" || fail "no Xvfb of our own: $(tail -3 "$work/xvfb.log")"
export SDL_VIDEODRIVER=x11

"$program" >"$work/app.log" 2>&1 &
app_pid=$!

# Fraction of a window's pixels in the "Fiery Orange" flame colours: red high, blue low.
flame_share() {
  timeout 20 import -window "$1" "$work/shot.png" || fail "no screenshot of window $1"
  convert "$work/shot.png" -fx '(r > 0.6 && b < 0.2 && g < r) ? 1 : 0' -format '%[fx:mean]' info:
}
checksum() { timeout 20 import -window "$1" rgb:- 2>/dev/null | md5sum | cut -d' ' -f1; }
size_of() { xwininfo -id "$1" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
has_size() { [ "$(size_of "$1")" = "$2" ]; }
# Waits for a window to take a size (given up after 100 frames without it); prints the size
# it has in the end.
wait_for_geometry() {
  wait_until 10 has_size "$1" "$2"
  local status=$?
  size_of "$1"
  return $status
}
more_than() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

wait_for_window "Cinderwick" >/dev/null || fail "no window \"Cinderwick\""
wait_for_window "Cinderwick Controls - Have Fun!" >/dev/null || fail "no dialog \"Cinderwick Controls - Have Fun!\""

wait_for_frames 1 0 || fail "the program drew nothing"
grep -q '^Average burn in .* ms, fire kindle in .* ms, particles in .* ms, blit in .* ms\.$' "$work/app.log" ||
  fail "no statistics line on standard error"

# Start-up may replace the first X windows while it sets the display mode: take the ids
# once the frames run, and the fire has risen.
wait_for_frames 12 || fail "the program stopped drawing"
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
  wait_for_frames 2 || fail "the program stopped drawing after $key"
  after=$(checksum "$main")
  [ "$after" != "$before" ] || fail "the picture did not change after $key"
  before=$after
done
xdotool mousemove --window "$main" 320 240 click 3
wait_for_frames 2 || fail "the program stopped drawing after a right click"
[ "$(checksum "$main")" != "$before" ] || fail "the picture did not change after a right click"

# F12: full screen hides the dialog and covers the display; F12 again brings both back.
xdotool key --window "$main" F12
geometry=$(wait_for_geometry "$main" 1280x1024) || fail "full screen did not cover the display (window $geometry)"
wait_for_frames 2 || fail "the program stopped drawing in full screen"
xwininfo -id "$dialog" | grep -q 'IsUnMapped' || fail "the dialog stayed visible in full screen"
share=$(flame_share "$main")
more_than "$share" 0.005 || fail "full screen shows no fire (flame share $share)"
echo "full screen: $geometry, flame share $share"

xdotool key --window "$main" F12
geometry=$(wait_for_geometry "$main" 640x480) || fail "F12 again did not bring the 640 x 480 window back (window $geometry)"
wait_for_window "Cinderwick Controls - Have Fun!" >/dev/null || fail "the dialog did not come back"
wait_for_frames 6 || fail "the program stopped drawing after full screen"
share=$(flame_share "$main")
more_than "$share" 0.01 || fail "the window shows no fire after full screen (flame share $share)"
echo "windowed again: $geometry, flame share $share"

# The resolution list: the dialog stays uncovered after each change (beside the window where
# there is room, above it where there is none), and the fire window takes F12 right after.
# Geometry: the list's face at (15, 16) 165 x 21, its rows 13 pixels from y 38.
geometry_of() {  # id -> "x y width height"
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}
# The dialog lies clear of the fire window, or above it: xwininfo lists the root's children
# from the top of the stack down.
uncovered() {
  local mx my mw mh dx dy dw dh first
  read -r mx my mw mh < <(geometry_of "$main")
  read -r dx dy dw dh < <(geometry_of "$dialog")
  [ $((dx + dw)) -le "$mx" ] || [ $((mx + mw)) -le "$dx" ] || [ $((dy + dh)) -le "$my" ] ||
    [ $((my + mh)) -le "$dy" ] && return 0
  first=$(xwininfo -root -children | awk -v a="$(printf '0x%x' "$main")" -v b="$(printf '0x%x' "$dialog")" \
    '$1 == a || $1 == b { print $1; exit }')
  [ "$first" = "$(printf '0x%x' "$dialog")" ]
}
has_map_state() { xwininfo -id "$dialog" | grep -q "Map State: $1"; }
dialog_mapped() { wait_until 10 has_map_state "$1"; }  # state -> waits for the dialog's map state
# row size -> waits for the window to take that row's size, and for the dialog to be placed
# beside it again (two statistics lines later)
choose_resolution() {
  xdotool mousemove --window "$dialog" 80 26 click 1
  wait_for_frames 1 || fail "the program stopped drawing with the list open"  # drawn open
  xdotool mousemove --window "$dialog" 80 $((38 + $1 * 13 + 6)) click 1
  wait_for_geometry "$main" "$2" >/dev/null || fail "row $1 of the list did not give a $2 window"
  wait_for_frames 2 || fail "the program stopped drawing after the change to $2"
}
for change in "6 1600x1200" "2 800x600" "1 640x480"; do
  read -r row size <<<"$change"
  choose_resolution "$row" "$size"
  read -r mx my mw mh < <(geometry_of "$main")
  read -r dx dy dw dh < <(geometry_of "$dialog")
  echo "resolution $size: window at $mx,$my ${mw}x$mh, dialog at $dx,$dy ${dw}x$dh"
  [ "$dx" -ge 0 ] && [ "$dy" -ge 0 ] && [ $((dx + dw)) -le 1280 ] && [ $((dy + dh)) -le 1024 ] ||
    fail "the dialog left the screen after the change to $size"
  uncovered || fail "the fire window covers the dialog after the change to $size"
  # F12 to the window the user focuses: full screen hides the dialog (a 1600 x 1200 mode
  # does not fit this screen, but the dialog goes all the same), F12 again shows it.
  xdotool windowfocus "$main"
  xdotool key F12
  dialog_mapped IsUnMapped || fail "F12 right after the change to $size was lost"
  xdotool key F12
  dialog_mapped IsViewable || fail "the second F12 after the change to $size was lost"
  wait_for_frames 2 || fail "the program stopped drawing after F12 twice"
  # A display mode may leave the window with another X window: take the ids again.
  main=$(wait_for_window "Cinderwick") || fail "the window \"Cinderwick\" went away"
done
# At 640 x 480 the dialog lies below the window, clear of it.
[ "$dy" -ge $((my + mh)) ] || fail "at 640 x 480 the dialog is not below the window"

# A click on a check box right after a left-button drag in the fire window reaches the box.
gravity_box() { timeout 20 import -window "$dialog" -crop 13x13+15+124 rgb:- 2>/dev/null | md5sum; }
xdotool windowfocus "$main"
for round in 1 2; do
  before=$(gravity_box)
  xdotool mousemove --window "$main" 100 100 mousedown 1 mousemove --window "$main" 200 150 \
    mousemove --window "$main" 250 200 mouseup 1
  wait_for_frames 1 || fail "the program stopped drawing after a drag"
  xdotool mousemove --window "$dialog" 22 130 click 1
  wait_for_frames 1 || fail "the program stopped drawing after a click on Gravity"
  [ "$(gravity_box)" != "$before" ] || fail "the click on Gravity after a drag in the fire window was lost (round $round)"
done
echo "the dialog stayed uncovered through three resolution changes; F12 and clicks after drags arrived"
main=$(wait_for_window "Cinderwick") || fail "the window \"Cinderwick\" went away"

xdotool windowfocus --sync "$main" 2>/dev/null || true
# The window may be gone before xdotool sends the key's release: the exit code tells.
xdotool key --window "$main" Escape 2>/dev/null || true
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
