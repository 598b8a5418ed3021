#!/bin/bash
# desktop_e2e.sh -- the real program under a real window manager, on an X server and a session
# bus of its own: the same script for every window manager.
#   - both windows wholly inside the work area and apart, frames included;
#   - a click on the fire window gives it the keys: Enter sends the swarm off as one body,
#     Backspace releases it from the middle of the picture;
#   - ten F12 round trips: each full screen covers the screen (_NET_WM_STATE_FULLSCREEN, the
#     screen's geometry, fire in a screenshot), each way back gives the window its size and
#     place again, and the fire window has the keys after every change;
#   - 320 x 240 chosen in the dialog: the fire window takes it, the dialog beside it again;
#   - closing the fire window through the window manager ends the program with exit code 0.
# Under a tiling window manager (i3) the fire window keeps the tile it is given and the
# picture stretches into it: there the dialog floats wholly on screen, and the resolution
# change is checked in the picture F11 keeps, not in the tile.
# The Windows build (a program ending in .exe) runs under Wine, from a copy of the Wine
# prefix given after the probe, on a 1280 x 960 screen of depth 8 as the other Wine live
# tests use (Wine refuses every full screen on a 24-bit one).
# Usage: desktop_e2e.sh WINDOW-MANAGER PATH-TO-cinderwick PATH-TO-x_desktop_probe
#        desktop_e2e.sh WINDOW-MANAGER PATH-TO-cinderwick.exe PATH-TO-x_desktop_probe WINE-PREFIX
set -euo pipefail

wm=$1 program=$2 probe=$3
wine_prefix=""
case "$program" in *.exe) wine_prefix=${4:?"desktop_e2e.sh: a .exe needs the Wine prefix to copy"} ;; esac
here=$(dirname "$0")
# e2e_lib.sh runs the script again under a session bus of its own: window managers and SDL's
# desktop services talk over it, and nothing they start outlives the test.
. "$here/../lib/e2e_lib.sh"
e2e_native_begin
. "$here/window_managers.sh"
trap 'stop_window_manager; e2e_cleanup' EXIT
# The program's own lines, without its statistics, and the window manager's.
fail() {
  echo "FAIL: $*" >&2
  grep -v 'Average burn in' "$work/app.log" | tail -20 >&2
  tail -5 "$work/wm.log" >&2
  exit 1
}
require_tools Xvfb xdpyinfo xdotool xwininfo xprop
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_PICTURES_DIR=$work/pictures
mkdir -p "$HOME" "$XDG_PICTURES_DIR"
export SDL_VIDEODRIVER=x11
screen_w=1280 screen_h=1024 screen_depth=24
[ -n "$wine_prefix" ] && screen_h=960 screen_depth=8
tiling=0
[ "$wm" = i3 ] && tiling=1

start_xvfb ${screen_w}x${screen_h}x$screen_depth "$work/xvfb.log" || fail "no Xvfb of our own: $(tail -3 "$work/xvfb.log")"
start_window_manager "$wm" "$work/wm.log" || fail "$wm did not start"
echo "$wm manages the screen (check window $(supporting_wm_window))"

if [ -n "$wine_prefix" ]; then
  # Its statistics lines reach the log through Wine's debugger-output channel.
  cp -a "$wine_prefix" "$work/wineprefix"
  WINEPREFIX=$work/wineprefix WINEDEBUG=fixme-all,warn+debugstr "$here/../../tools/wine-run.sh" "$program" \
    >"$work/app.log" 2>&1 &
else
  "$program" >"$work/app.log" 2>&1 &
fi
app_pid=$!
# What there is instead of a window that never showed: whether the program and the window
# manager still run, what the program drew, and the program's X windows as the server has them.
missing() {
  local program_state=running wm_state=running
  kill -0 "$app_pid" 2>/dev/null || program_state=ended
  kill -0 "$wm_pid" 2>/dev/null || wm_state=ended
  echo "$1 (the program $program_state, $(drawn) statistics lines; $wm $wm_state;" \
    "its windows: $(xwininfo -root -tree 2>/dev/null | grep -i 'cinderwick' | sed 's/^ *//' | tr '\n' ';'))"
}
main=$(wait_for_window "Cinderwick") || fail "$(missing "no window \"Cinderwick\"")"
dialog=$(wait_for_window "Cinderwick Controls - Have Fun!") || fail "$(missing "no dialog")"
for _ in $(seq 100); do [ "$(drawn)" -gt 0 ] && break; sleep 0.1; done

alive() { kill -0 "$app_pid" 2>/dev/null || fail "the program ended: $(grep -v 'Average burn in' "$work/app.log" | tail -3)"; }
frame() { "$probe" frame "$1"; }
size_of() { xwininfo -id "$1" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
full_screen_state() { xprop -id "$main" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_FULLSCREEN; }
mapped() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
# What the windows are doing, for a failure's message: the fire window's frame and state,
# whether the dialog is shown (the program hides it in full screen) and who has the keys.
state_now() {
  local shown=hidden
  mapped "$dialog" && shown=shown
  echo "fire $(frame "$main") $(xprop -id "$main" _NET_WM_STATE 2>/dev/null | sed 's/.*= *//'), dialog $shown," \
    "keys with $("$probe" focus "$main" "$dialog") (fire $((main)), dialog $((dialog)))"
}
# Waits for a check to hold, asking the server again every 0.1 s; fails with WHAT once the
# program has drawn 5000 frames without it (a window manager answers within a few), ended,
# or stopped drawing (frame_waits.sh, through e2e_lib.sh).
expect() {
  local what=$1
  shift
  frames_pid=$app_pid
  frames_wait_until 500 "$@" || { alive; fail "$what ($(state_now))"; }
}
# Both frames wholly inside the work area; apart, unless the window manager tiles.
inside() {  # x y w h -> within the work area
  [ "$1" -ge "$wx" ] && [ "$2" -ge "$wy" ] && [ $(($1 + $3)) -le $((wx + ww)) ] && [ $(($2 + $4)) -le $((wy + wh)) ]
}
placed() {
  local mx my mw mh dx dy dw dh
  read -r wx wy ww wh < <("$probe" workarea)
  read -r mx my mw mh < <(frame "$main")
  read -r dx dy dw dh < <(frame "$dialog")
  placement="fire $mx,$my ${mw}x$mh, dialog $dx,$dy ${dw}x$dh, work area $wx,$wy ${ww}x$wh"
  inside "$dx" "$dy" "$dw" "$dh" || return 1
  [ "$tiling" -eq 1 ] && return 0
  inside "$mx" "$my" "$mw" "$mh" || return 1
  [ $((dx + dw)) -le "$mx" ] || [ $((mx + mw)) -le "$dx" ] || [ $((dy + dh)) -le "$my" ] || [ $((my + mh)) -le "$dy" ]
}
keys_with_fire() { [ "$("$probe" focus "$main" "$dialog")" = "$((main))" ]; }

if [ -n "$wine_prefix" ]; then
  # The Windows program opens its dialog over the top-left of the fire window, as it does on
  # Windows; the user moves it aside, below the fire window, and so does the test (through
  # the window manager, as a drag would).
  dialog_inside() {
    local dx dy dw dh
    read -r wx wy ww wh < <("$probe" workarea)
    read -r dx dy dw dh < <(frame "$dialog")
    inside "$dx" "$dy" "$dw" "$dh"
  }
  expect "the dialog is not inside the work area: $(frame "$dialog")" dialog_inside
  read -r mx my mw mh < <(frame "$main")
  # A request's place is the frame's (ICCCM's north-west gravity).
  xdotool windowmove "$dialog" "$mx" $((my + mh + 8))
fi
expect "the windows are not both inside the work area and apart: $(placed; echo "$placement")" placed
echo "placed: $placement"

# A click on the fire window gives it the keys; the keys' effects on the swarm show that each
# arrived. (A left click only steers the leaders towards the pointer.)
# (Low on the left, where the Windows program's dialog never lies.)
read -r _ main_h < <(size_of "$main" | tr x ' ')
xdotool mousemove --window "$main" 30 $((main_h - 30)) click 1
expect "a click on the fire window did not give it the keys" keys_with_fire
# The fresh trails above the kindled rows: "count centre-x centre-y spread middle".
hot() { "$probe" hot "$main"; }
spread_below() { local n cx cy spread middle; read -r n cx cy spread middle < <(hot); [ "$n" -gt 20 ] && awk -v s="$spread" -v l="$1" 'BEGIN { exit !(s < l) }'; }
middle_empty() { local n cx cy spread middle; read -r n cx cy spread middle < <(hot); [ "$middle" -eq 0 ]; }
middle_lit() { local n cx cy spread middle; read -r n cx cy spread middle < <(hot); [ "$middle" -ge 20 ]; }
# Under a tiling window manager the picture lies in a tile of another size: the keys' effects
# are checked where the picture is the window.
if [ "$tiling" -eq 0 ]; then
spread_above() { local n cx cy spread middle; read -r n cx cy spread middle < <(hot); awk -v s="$spread" -v l="$1" 'BEGIN { exit !(s > l) }'; }
# Enter: the whole swarm leaves one point as one body, within half the spread it had (first
# spread out, should an event of its own have gathered it). The fire its trails left behind
# fades over a second or so, and with it the old spread.
expect "the swarm never spread out before Enter: $(hot)" spread_above 0.2
read -r _ _ _ before _ < <(hot)
limit=0.1
# The comet starts at a random point with a random speed: from the bottom rows, or nearly
# still, its body is hidden among the kindled rows or shrinks to a few pixels, so a user
# would press again, and the test does, three times at most.
for press in 1 2 3; do
  xdotool key Return
  frames_pid=$app_pid
  frames_wait_until 100 spread_below "$limit" && break
  alive
  echo "Enter $press: no body seen ($(hot)); again"
done
expect "Enter did not send the swarm off as one body (spread under $limit; before $before): $(hot); keys with $("$probe" focus "$main" "$dialog")" spread_below "$limit"
echo "Enter: one body (spread $before before; now $(hot))"
# Backspace: the swarm leaves the middle of the picture, where nothing was.
expect "the middle of the picture never went dark before Backspace: $(hot)" middle_empty
xdotool key BackSpace
expect "Backspace did not release the swarm from the middle: $(hot)" middle_lit
echo "Backspace: from the middle ($(hot))"
fi

wine_keys_on_dialog=0
read -r home_x home_y home_w home_h < <(frame "$main")
home_size=$(size_of "$main")
for round in $(seq 10); do
  xdotool key F12
  covers() { full_screen_state && [ "$(frame "$main")" = "0 0 $screen_w $screen_h" ] && ! mapped "$dialog"; }
  expect "F12 $round gave no full screen" covers
  flames() { awk -v f="$("$probe" flame "$main")" 'BEGIN { exit !(f > 0.005) }'; }
  expect "full screen $round shows no fire" flames
  expect "the fire window has not the keys in full screen $round" keys_with_fire
  xdotool key F12
  # Its size and place again (a tiling window manager gives it its tile again).
  home() { [ "$tiling" -eq 1 ] && [ "$(size_of "$main")" = "$home_size" ] || [ "$(frame "$main")" = "$home_x $home_y $home_w $home_h" ]; }
  back() { ! full_screen_state && home && mapped "$dialog" && placed; }
  expect "F12 $round did not give the window back: $(frame "$main") ($home_x $home_y $home_w $home_h before), $(placed; echo "$placement")" back
  if [ -n "$wine_prefix" ] && ! frames_wait_until 100 keys_with_fire; then
    # Wine maps the dialog it shows again only after the program's SetFocus of the fire
    # window, and takes the focus openbox then offers the new dialog: the keys are on the
    # dialog, where Windows leaves them with the fire window. A click gives them back.
    echo "Wine: the keys on the dialog after full screen $round; a click gives them to the fire window"
    wine_keys_on_dialog=$((wine_keys_on_dialog + 1))
    for click in 1 2 3; do
      xdotool mousemove --window "$main" 30 $((main_h - 30)) click 1
      frames_wait_until 100 keys_with_fire && break
    done
  fi
  expect "the fire window has not the keys after full screen $round" keys_with_fire
done
echo "ten full screens and back"
[ -n "$wine_prefix" ] && echo "Wine: the keys on the dialog after $wine_keys_on_dialog of the ten"

if [ -n "$wine_prefix" ]; then
  # Windows draws the dialog by its own font, with its caption inside the window: the
  # places below are the portable dialog's, so the change is not driven there.
  echo "Wine: the change to 320 x 240 through the dialog is not driven"
else
  # 320 x 240 from the dialog's list (its face at (15, 16), rows 13 pixels apart from y 38),
  # once a click on the dialog has given it the keys.
  keys_with_dialog() { [ "$("$probe" focus "$main" "$dialog")" = "$((dialog))" ]; }
  # A window manager that has just framed the dialog anew may take a click meant for it while
  # the frame is being made: a user clicks again, and so does the test, three times at most.
  for click in 1 2 3; do
    xdotool mousemove --window "$dialog" 4 4 click 1
    for _ in $(seq 20); do keys_with_dialog && break; sleep 0.1; done
    keys_with_dialog && break
    echo "click $click on the dialog did not give it the keys (under the pointer: $(xdotool getmouselocation))"
  done
  keys_with_dialog || fail "three clicks on the dialog did not give it the keys"
  xdotool mousemove --window "$dialog" 80 26 click 1
  sleep 0.5
  xdotool mousemove --window "$dialog" 80 $((38 + 6)) click 1
  if [ "$tiling" -eq 0 ]; then
    small() { [ "$(size_of "$main")" = 320x240 ] && placed; }
    expect "the resolution change gave no 320 x 240 window beside the dialog: $(size_of "$main"), $(placed; echo "$placement")" small
  else
    # The picture F11 keeps has the resolution's size, whatever the tile.
    expect "the fire window has not the keys after the resolution change" keys_with_fire
    sleep 1
    xdotool key F11
    picture() { ls "$XDG_PICTURES_DIR"/cinderwick-*.png >/dev/null 2>&1; }
    expect "F11 kept no picture" picture
    size=$(identify -format '%wx%h' "$(ls "$XDG_PICTURES_DIR"/cinderwick-*.png | head -1)")
    [ "$size" = 320x240 ] || fail "the picture after the resolution change is $size, not 320x240"
  fi
  expect "the fire window has not the keys after the resolution change" keys_with_fire
  echo "320 x 240: $(placed; echo "$placement")"
fi

"$probe" close "$main" >/dev/null
wait_for_exit "closing through $wm did not end the program"
[ "$app_status" -eq 0 ] || fail "closing through $wm ended the program with exit code $app_status"
if [ -n "$wine_prefix" ]; then
  echo "desktop_e2e $wm (Wine): passed, with the departures above"
else
  echo "desktop_e2e $wm: all checks passed"
fi
