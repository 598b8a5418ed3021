#!/bin/bash
# hostile_x_e2e.sh -- the real program against a hostile display: its window resized to
# 1 x 1, 0 x 0 (the server keeps 1 x 1) and 8000 x 8000 and back, drawing on through each
# and ending on Escape with exit code 0; started again, its dialog put into frame windows of
# another client that destroys each as soon as it has a new one (as window managers do
# when a window is shown again), the program drawing on, and then its fire window destroyed
# by that client: a message and exit code 1; and started once more, its X server killed
# under it: a message and exit code 1, soon, not a hang.
# Usage: hostile_x_e2e.sh PATH-TO-cinderwick PATH-TO-x_desktop_probe
set -euo pipefail

program=$1 probe=$2
. "$(dirname "$0")/../lib/e2e_lib.sh"
e2e_native_begin
require_tools Xvfb xdotool xwininfo
export SDL_VIDEODRIVER=x11

start_program() {
  start_xvfb 1280x1024x24 "$work/xvfb.log" || fail "no Xvfb of our own: $(tail -3 "$work/xvfb.log")"
  "$program" >"$work/app.log" 2>&1 &
  app_pid=$!
  main=$(wait_for_window Cinderwick) || {
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended at start-up"
    fail "no window \"Cinderwick\""
  }
}

start_program
for size in "1 1" "0 0" "8000 8000" "640 480"; do
  before=$(drawn)
  xdotool windowsize "$main" $size 2>/dev/null || true
  wait_for_frames 2 "$before" || {
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended after the window became $size"
    fail "no frames drawn after the window became $size"
  }
done
xdotool key --window "$main" Escape 2>/dev/null || true
status=0
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "Escape after the resizes ended with exit code $status"
stop_xvfb

# Frames of another client that come and go under the dialog: requests the program makes about
# a frame already destroyed fail, and the program goes on. Then the fire window itself goes.
start_program
dialog=$(wait_for_window "Cinderwick Controls - Have Fun!") || fail "no dialog"
before=$(drawn)
"$probe" churn "$dialog" 3000 >/dev/null || fail "the probe could not move the dialog between frames"
for _ in $(seq 50); do [ "$(drawn)" -gt "$((before + 1))" ] && break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null || fail "the program ended while its dialog went from frame to frame: $(tail -3 "$work/app.log")"
"$probe" destroy "$main" || fail "the probe could not destroy the fire window"
wait_for_exit "the program still runs 10 s after its fire window was destroyed"
[ "$app_status" -eq 1 ] || fail "with its fire window destroyed the program ended with exit code $app_status, not 1"
grep -q 'the window "Cinderwick" was destroyed by another program' "$work/app.log" ||
  fail "no message said the fire window was destroyed: $(tail -3 "$work/app.log")"
stop_xvfb

# The X server goes away: Xlib's message and exit code 1 within a few seconds.
start_program
kill "$xvfb_pid"
wait_for_exit "the program still runs 10 s after its X server went away"
[ "$app_status" -eq 1 ] || fail "without its X server the program ended with exit code $app_status, not 1"
# Xlib words it by how the break was seen: "X connection to :N broken" when a read
# finds the socket closed, "XIO: fatal IO error 104 (Connection reset by peer)" when a
# write is refused first. Either is the message a user gets.
grep -q -E 'X connection to .* broken|XIO: +fatal IO error' "$work/app.log" \
  || fail "no message said the X connection broke: $(tail -3 "$work/app.log")"
echo "hostile_x_e2e: all checks passed"
