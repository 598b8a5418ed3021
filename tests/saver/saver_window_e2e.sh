#!/bin/bash
# saver_window_e2e.sh -- cinderwick-saver on the root window (--root), and drawing into a
# window another process made, named by --window-id or by XSCREENSAVER_WINDOW: at a
# preview's size, at a window's and near a screen's, fire fills the window and nothing is
# drawn outside it; the saver neither maps, moves nor resizes the window; a size change of the
# window is followed; SIGTERM and SIGINT end it with exit code 0 and leave the window as it
# was; what another window over it bares is drawn again; the window destroyed under it ends
# it quietly with exit code 0; starts that cannot draw say why and end with 1 or 2.
# Usage: saver_window_e2e.sh PATH-TO-cinderwick-saver PATH-TO-saver_window_probe
set -euo pipefail

saver=$1
probe=$2
. "$(dirname "$0")/../lib/e2e_lib.sh"
e2e_native_begin
require_tools Xvfb xdotool xwininfo
export SDL_VIDEODRIVER=x11
maker_pid=""
saver_cleanup() {
  [ -n "$maker_pid" ] && kill "$maker_pid" 2>/dev/null || true
  e2e_cleanup
}
trap saver_cleanup EXIT
[ -x "$probe" ] || fail "no probe at $probe"
start_xvfb 1600x1200x24 "$work/xvfb.log" || fail "no Xvfb of our own: $(tail -3 "$work/xvfb.log")"

# Makes the other process's window (its id in $window), then starts the saver in it.
make_window() {
  : >"$work/window.id"
  "$probe" make "$1" >"$work/window.id" &
  maker_pid=$!
  while [ ! -s "$work/window.id" ]; do
    kill -0 "$maker_pid" 2>/dev/null || fail "the probe made no window $1"
    sleep 0.1
  done
  window=$(cat "$work/window.id")
}
start_saver() {
  "$saver" --stats --window-id "$window" "$@" >"$work/app.log" 2>&1 &
  app_pid=$!
  wait_for_frames 2 0 || fail "the saver drew no frames into $window: $(tail -3 "$work/app.log")"
}
# The window's pixels: flames in at least one in 200 of them and none of the window's own
# background left (the frame is scaled over all of it).
filled() {
  local seen
  seen=$("$probe" look "$window") || return 1
  set -- $seen
  [ "$2" -gt $((($2 + $4 + $6) / 200)) ] && [ "$4" -eq 0 ]
}
# ... and nothing but the root's green within 16 pixels around the window.
check_fire() {
  wait_until 20 filled || fail "$1: no fire filling the window ($("$probe" look "$window"))"
  local around
  around=$("$probe" around "$window")
  [ "$around" = "outside 0" ] || fail "$1: drawn outside the window: $around"
  [ "$("$probe" size "$window")" = "$2 viewable" ] ||
    fail "$1: the window is $("$probe" size "$window"), not $2 viewable as it was made"
}
no_window_of_the_saver() {
  # Only the probe's window lies on the root: the saver made none of its own.
  local children
  children=$(xwininfo -root -children | grep -cE '^ +0x') || true
  [ "$children" = 1 ] || fail "$1: $children windows on the root, the saver made some"
}
# Nothing on standard error but the statistics lines: no X error, no complaint at the end.
quiet_log() {
  if grep -v '^Average burn in' "$work/app.log" | grep -q .; then
    fail "$1: the saver said: $(grep -v '^Average burn in' "$work/app.log" | head -3)"
  fi
}
stop_maker() {
  kill "$maker_pid" 2>/dev/null || true
  wait "$maker_pid" 2>/dev/null || true
  maker_pid=""
}

# Starts that cannot draw: exit code and the one line that says why (no window is made).
bad_starts=(
  "1|no window 0x7fffff on the display|--window-id 0x7fffff"
  "1|cannot open display: DISPLAY is not set|--root|-u SDL_VIDEODRIVER -u DISPLAY"
  "2|unknown option \"--fps\"|--root --fps"
  "2|no window to draw into|--scheme teal"
)
for row in "${bad_starts[@]}"; do
  IFS='|' read -r code said args environment <<<"$row"
  status=0
  env $environment "$saver" $args >"$work/app.log" 2>&1 || status=$?
  [ "$status" -eq "$code" ] || fail "'$args' ($environment) ended with $status, not $code"
  grep -qF -- "$said" "$work/app.log" || fail "'$args' did not say '$said': $(head -3 "$work/app.log")"
done
[ "$(xwininfo -root -children | grep -cE '^ +0x')" = 0 ] || fail "a start that cannot draw left a window"

# --root with no daemon's window named: the screen's root window, the whole screen lit.
window=$(xwininfo -root | awk '/Window id:/ {print $4}')
env -u XSCREENSAVER_WINDOW "$saver" --root --stats --resolution 320x240 >"$work/app.log" 2>&1 &
app_pid=$!
wait_for_frames 2 0 || fail "the saver drew no frames on the root window: $(tail -3 "$work/app.log")"
wait_until 20 filled || fail "no fire on the root window ($("$probe" look "$window"))"
kill -TERM "$app_pid"
wait_for_exit "SIGTERM did not end the saver on the root window"
[ "$app_status" -eq 0 ] || fail "SIGTERM ended the saver on the root window with $app_status"
quiet_log "the root window"

# Three sizes, each ended by a signal: the window stays as it was, exit code 0. Without
# --stats (the last) the saver writes nothing at all: the fire is waited for by its pixels.
sizes=("150x110+40+40:TERM:--stats" "800x600+100+80:INT:--stats" "1500x1100+50+50:TERM:")
for row in "${sizes[@]}"; do
  IFS=: read -r geometry signal stats <<<"$row"
  size=${geometry%%+*}
  make_window "$geometry"
  if [ -n "$stats" ]; then
    start_saver
  else
    "$saver" --window-id "$window" >"$work/app.log" 2>&1 &
    app_pid=$!
    # Frames seen by their pixels: fifteen different pictures are many more than ten frames.
    seen="" changes=0
    for _ in $(seq 600); do
      kill -0 "$app_pid" 2>/dev/null || break
      now=$("$probe" look "$window")
      [ "$now" = "$seen" ] || changes=$((changes + 1))
      seen=$now
      [ "$changes" -lt 15 ] || break
      sleep 0.05
    done
    [ "$changes" -ge 15 ] || fail "the saver without --stats drew no frames into $window"
  fi
  check_fire "$size" "$size"
  no_window_of_the_saver "$size"
  kill -"$signal" "$app_pid"
  wait_for_exit "SIG$signal did not end the saver at $size"
  [ "$app_status" -eq 0 ] || fail "SIG$signal ended the saver at $size with $app_status"
  [ "$("$probe" size "$window")" = "$size viewable" ] || fail "the window is $("$probe" size "$window") after the saver"
  quiet_log "SIG$signal at $size"
  [ -n "$stats" ] || [ ! -s "$work/app.log" ] || fail "without --stats the saver wrote: $(head -3 "$work/app.log")"
  stop_maker
done

# The size change followed: grown, the new part shows fire too, not the window's background.
# (This one finds its window as a daemon names it, with --root and XSCREENSAVER_WINDOW.)
make_window 640x480+100+100
XSCREENSAVER_WINDOW=$window "$saver" --root --stats --resolution 640x480 --scheme teal --particles 0 \
  --no-random-events >"$work/app.log" 2>&1 &
app_pid=$!
wait_for_frames 2 0 || fail "the saver drew no frames into XSCREENSAVER_WINDOW: $(tail -3 "$work/app.log")"
check_fire "640x480 in teal" "640x480"
xdotool windowsize "$window" 1000 700
wait_until 40 filled || fail "the saver did not follow the window to 1000x700 ($("$probe" look "$window"))"
[ "$("$probe" size "$window")" = "1000x700 viewable" ] || fail "the window is $("$probe" size "$window") after the resize"

# Another window over it, then gone: the server fills the part it bared with the window's
# background, and the saver mends it though its own rows have not changed there.
saver_window=$window saver_maker=$maker_pid
make_window 300x200+200+150
cover_pid=$maker_pid
window=$saver_window maker_pid=$saver_maker
kill "$cover_pid"
wait "$cover_pid" 2>/dev/null || true
wait_until 30 filled || fail "the saver did not mend what a window over it left ($("$probe" look "$window"))"

# The window destroyed under it (its maker's connection closes): exit code 0, nothing said.
stop_maker
wait_for_exit "the saver still runs after its window was destroyed"
[ "$app_status" -eq 0 ] || fail "the destroyed window ended the saver with $app_status"
quiet_log "the destroyed window"
echo "PASS: the root window, XSCREENSAVER_WINDOW, 150x110, 800x600 and 1500x1100, the signals, a window over it, the resize and the lost window"
