#!/bin/bash
# weston_e2e.sh -- the real program in a Wayland session: headless weston with Xwayland, on
# a runtime folder of its own. The program runs through Xwayland as an X11 client. Headless
# weston has no keyboard or pointer to drive, so only what needs none is checked:
#   - the program starts on the display weston's Xwayland listens on;
#   - both windows are shown and wholly on the screen (weston's shell decides where an X11
#     window goes: it takes no position from the client and publishes no frames or work
#     area, so beside each other cannot be asked for there);
#   - fire in weston's own screenshot of its output (weston-screenshooter, which needs
#     --debug);
#   - SIGTERM ends the program, by that signal.
# Usage: weston_e2e.sh PATH-TO-cinderwick PATH-TO-x_desktop_probe
set -euo pipefail

program=$1 probe=$2
here=$(dirname "$0")
. "$here/../lib/e2e_lib.sh"
e2e_native_begin
require_tools weston weston-screenshooter Xwayland xdotool xwininfo convert
weston_pid=""
stop_weston() {
  [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null || true
  weston_pid=""
}
trap 'stop_weston; e2e_cleanup' EXIT
fail() {
  echo "FAIL: $*" >&2
  grep -v '^Average burn in' "$work/app.log" 2>/dev/null | tail -20 >&2 || true
  tail -5 "$work/weston.log" >&2 || true
  exit 1
}
screen_w=1280 screen_h=1024

# weston's sockets and Xwayland's lock files go under a runtime folder that is the test's.
export XDG_RUNTIME_DIR=$work/runtime HOME=$work/home
mkdir -m 700 "$XDG_RUNTIME_DIR" "$HOME"
socket=cinderwick-test-$$
unset WAYLAND_DISPLAY DISPLAY
weston --backend=headless-backend.so --use-pixman --xwayland --debug --idle-time=0 \
  --width=$screen_w --height=$screen_h --socket="$socket" >"$work/weston.log" 2>&1 &
weston_pid=$!
display=""
for _ in $(seq 300); do
  display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$work/weston.log" | head -1)
  [ -n "$display" ] && break
  kill -0 "$weston_pid" 2>/dev/null || fail "weston ended: $(tail -3 "$work/weston.log")"
  sleep 0.1
done
[ -n "$display" ] || fail "weston's Xwayland did not listen within 30 s"
export DISPLAY=$display
echo "weston $(weston --version | awk '{print $2}'), Xwayland on $DISPLAY"

# The program on Xwayland, as a desktop's session starts it: nothing says which driver.
env --default-signal=TERM "$program" >"$work/app.log" 2>&1 &
app_pid=$!
main=$(wait_for_window "Cinderwick") || fail "no window \"Cinderwick\""
dialog=$(wait_for_window "Cinderwick Controls - Have Fun!") || fail "no dialog"
wait_for_frames 2 0 || fail "no frames drawn"

on_screen() {  # x y w h -> wholly inside the screen
  [ "$1" -ge 0 ] && [ "$2" -ge 0 ] && [ $(($1 + $3)) -le $screen_w ] && [ $(($2 + $4)) -le $screen_h ]
}
shown() {
  local mx my mw mh dx dy dw dh
  xwininfo -id "$main" | grep -q 'Map State: IsViewable' && xwininfo -id "$dialog" | grep -q 'Map State: IsViewable' || return 1
  read -r mx my mw mh < <("$probe" frame "$main")
  read -r dx dy dw dh < <("$probe" frame "$dialog")
  placement="fire $mx,$my ${mw}x$mh, dialog $dx,$dy ${dw}x$dh"
  [ "$mw" -eq 640 ] && [ "$mh" -eq 480 ] && on_screen "$mx" "$my" "$mw" "$mh" && on_screen "$dx" "$dy" "$dw" "$dh"
}
placement=""
wait_until 500 shown || fail "the windows are not both shown on the screen at their sizes: $placement"
echo "shown: $placement"

# Fire in weston's picture of its output: orange and yellow, which nothing else on weston's
# desktop (grey background, grey dialog, dark panel) is. Taken until fire shows, as the
# flame takes a moment to rise.
shots=$work/shots
mkdir "$shots"
fire_share() {
  local shot
  rm -f "$shots"/*.png
  (cd "$shots" && WAYLAND_DISPLAY=$socket weston-screenshooter >/dev/null 2>&1) || return 1
  shot=$(ls "$shots"/*.png 2>/dev/null | head -1)
  [ -n "$shot" ] || return 1
  convert "$shot" -fx '(r > 0.5 && g < 0.9 * r && b < 0.3) ? 1 : 0' -format '%[fx:mean]' info:
}
fire_shown() { awk -v f="$(fire_share || echo 0)" 'BEGIN { exit !(f > 0.01) }'; }
wait_until 500 fire_shown || fail "no fire in weston's screenshot (share of fire pixels $(fire_share || echo none))"
echo "fire in weston's screenshot: $(fire_share) of the output"

kill -TERM "$app_pid"
wait_for_exit "SIGTERM did not end the program"
[ "$app_status" -eq 143 ] || fail "SIGTERM ended the program with status $app_status, not 143 (by the signal)"
echo "weston_e2e: all checks passed"
