#!/bin/bash
# signal_e2e.sh -- SIGTERM and SIGINT to the real program in full screen: each ends it soon,
# by that signal (exit status 128 + N), and the X server has everything back afterwards: no
# window of the program, the screen at its size and mode showing the root's own pixels, the
# root's cursor, and the keyboard and the pointer free for another client to grab. Only the
# program's own X clients are counted (by its process id), on a session bus of the test's
# own: a window another client keeps is none of the program's.
# Usage: signal_e2e.sh PATH-TO-cinderwick PATH-TO-x_grab_probe
#
# The program catches neither signal (the portable layer turns SDL's handlers off), and it
# need not: everything it changes lives in the X server, which frees a client's windows,
# cursors, colour maps and grabs when its connection closes. Full screen changes no display
# mode: the layer asks SDL for SDL_WINDOW_FULLSCREEN_DESKTOP, for which SDL's X11 driver
# only asks a window manager for _NET_WM_STATE_FULLSCREEN and keeps the desktop's mode
# (XRandR or XVidMode are used only for SDL_WINDOW_FULLSCREEN at another size), and the
# program's own modes are pictures scaled into that window. A mode set through XRandR would
# stay after its client died; the checks below see the screen's RandR state unchanged
# before, during and after full screen, so a handler would have nothing to give back.
# The program grabs neither the keyboard nor the pointer in full screen either (SDL grabs
# only when asked, and the layer never asks): the probe got both while it ran, and each run
# prints what it got. That the probe can be refused is shown first, by a second probe
# holding both grabs.
set -euo pipefail

program=$1
probe=$2
. "$(dirname "$0")/../lib/e2e_lib.sh"
e2e_native_begin
require_tools Xvfb xdotool xwininfo xrestop
export SDL_VIDEODRIVER=x11
holder_pid=""
signal_cleanup() {
  [ -n "$holder_pid" ] && kill "$holder_pid" 2>/dev/null || true
  e2e_cleanup
}
trap signal_cleanup EXIT

# A background job of a non-interactive shell starts with SIGINT and SIGQUIT ignored, and
# an ignored signal stays ignored across exec: env puts the default actions back.
env --default-signal=INT,TERM true 2>/dev/null || {
  echo "SKIP: env cannot reset signal actions (coreutils 9 has --default-signal)"
  exit 77
}
[ -x "$probe" ] || fail "no probe at $probe"

geometry_of() {  # id -> "x y width height map-state"
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} /Map State:/ {m=$3} END {print x, y, w, h, m}'
}
find_main() { wait_for_window Cinderwick; }
# The X clients of a process, as "resource-base resource-mask" lines (xrestop; the program
# has a second connection while full screen is set).
clients_of() {
  xrestop -b -m 1 2>/dev/null </dev/null | awk -v pid="$1" '
    /^[0-9]+ - / { mine = ($0 ~ "PID: *" pid " *\\)") }
    mine && /res_base/ { base = $3 } mine && /res_mask/ { print base, $3 }'
}
# The windows anywhere in the tree whose ids belong to the client of that base and mask.
windows_of_client() {
  local id
  for id in $(xwininfo -root -tree | grep -oE '^ +0x[0-9a-f]+'); do
    [ $((id & ~$2)) -eq $(($1)) ] && echo "$id"
  done
  return 0
}
# The SysV shared memory segments a process created, as "id perms" (perms in octal).
segments_of() { awk -v pid="$1" 'NR > 1 && $5 == pid {print $2, $3}' /proc/sysvipc/shm; }
# Whether bit N-1 of a mask in /proc/PID/status (SigIgn, SigCgt, ...) is set.
signal_in_mask() {
  local mask
  mask=$(awk -v f="$2:" '$1 == f {print $2}' "/proc/$1/status")
  [ -n "$mask" ] || fail "no $2 line in /proc/$1/status"
  [ $(((16#$mask >> ($3 - 1)) & 1)) -eq 1 ]
}

screen_size=1280x1024
for signal in TERM INT; do
  number=$(kill -l "$signal")
  start_xvfb "${screen_size}x24" "$work/xvfb.log" || fail "no Xvfb of our own: $(tail -3 "$work/xvfb.log")"

  # The screen with no client on it: what the program has to leave behind.
  mode_before=$("$probe" mode) || fail "the probe cannot read the screen's mode"
  screen_before=$("$probe" screen) || fail "the probe cannot read the root window's pixels"
  cursor_before=$("$probe" cursor) || fail "the root's cursor is blank before the program ran: $cursor_before"

  # The probe can fail: while another client holds both grabs it gets neither.
  # (The file is made first: a background job opens its output only once it has started.)
  : >"$work/hold.out"
  "$probe" hold >"$work/hold.out" 2>&1 &
  holder_pid=$!
  # Its line says what it got; on a busy machine it may be long in coming.
  while [ "$(wc -l <"$work/hold.out")" -eq 0 ] && kill -0 "$holder_pid" 2>/dev/null; do sleep 0.1; done
  grep -q '^keyboard=GrabSuccess pointer=GrabSuccess$' "$work/hold.out" ||
    fail "the holding probe got no grabs: $(cat "$work/hold.out")"
  refused=$("$probe" grab) && fail "the probe grabbed what another client held: $refused"
  [ "$refused" = "keyboard=AlreadyGrabbed pointer=AlreadyGrabbed" ] || fail "the probe said '$refused' under a held grab"
  kill "$holder_pid"
  wait "$holder_pid" 2>/dev/null || true
  holder_pid=""
  "$probe" grab >/dev/null || fail "the grabs were not free again after the holding probe was killed"

  env --default-signal=INT,TERM "$program" >"$work/app.log" 2>&1 &
  app_pid=$!
  find_main >/dev/null || fail "no window \"Cinderwick\" (SIG$signal run)"
  wait_for_frames 2 0 || fail "no frames drawn (SIG$signal run)"
  [ "$(readlink "/proc/$app_pid/exe")" = "$(readlink -f "$program")" ] ||
    fail "process $app_pid is not the program but $(readlink "/proc/$app_pid/exe")"
  ! signal_in_mask "$app_pid" SigIgn "$number" || fail "the program started with SIG$signal ignored"

  # Start-up may replace the first X windows while it sets the display mode: take the id
  # once frames run; full screen may as well, so again after F12.
  main=$(find_main) || fail "the window \"Cinderwick\" went away"
  xdotool key --window "$main" F12
  geometry=""
  for _ in $(seq 50); do
    main=$(find_main) || fail "the window \"Cinderwick\" went away after F12"
    geometry=$(geometry_of "$main")
    [ "$geometry" = "0 0 ${screen_size/x/ } IsViewable" ] && break
    sleep 0.1
  done
  [ "$geometry" = "0 0 ${screen_size/x/ } IsViewable" ] ||
    fail "F12 did not cover the screen: window at $geometry (SIG$signal run)"
  wait_for_frames 2 || fail "no frames drawn in full screen (SIG$signal run)"

  # In full screen: the screen covered, the cursor hidden, the display's mode as it was.
  mode_during=$("$probe" mode) || fail "the probe cannot read the screen's mode in full screen"
  [ "$mode_during" = "$mode_before" ] ||
    fail "full screen changed the screen's mode ($mode_before -> $mode_during): a signal would leave it so"
  screen_during=$("$probe" screen) || fail "the probe cannot read the root window's pixels in full screen"
  [ "$screen_during" != "$screen_before" ] || fail "the root's pixels show through the full-screen window"
  cursor_during=$("$probe" cursor) && fail "the cursor shows in full screen: $cursor_during"
  grabs_during=$("$probe" grab) || true
  # Window surfaces shared with the server (MIT-SHM) live in SysV segments, which outlive
  # both sides unless marked for removal once both have attached them.
  shared=0
  if [ -r /proc/sysvipc/shm ]; then
    while read -r id perms; do
      [ $((8#$perms & 8#1000)) -ne 0 ] || fail "shared memory segment $id of the program would outlive it"
      shared=$((shared + 1))
    done < <(segments_of "$app_pid")
  fi
  clients=$(clients_of "$app_pid")
  [ -n "$clients" ] || fail "no X client of process $app_pid"
  windows=$(while read -r base mask; do windows_of_client "$base" "$mask"; done <<<"$clients")
  [ -n "$windows" ] || fail "no window of the program's X clients ($clients)"
  echo "SIG$signal: full screen ${screen_size}, cursor hidden ($cursor_during), probe's grabs:" \
    "$grabs_during, $shared shared memory segments marked for removal," \
    "$(wc -l <<<"$clients") X clients with $(wc -w <<<"$windows") windows"

  kill -s "$signal" "$app_pid"
  for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app_pid" 2>/dev/null && fail "the program still runs 10 s after SIG$signal"
  status=0
  ended_pid=$app_pid
  wait "$app_pid" || status=$?
  app_pid=""
  [ "$status" -eq $((128 + number)) ] ||
    fail "after SIG$signal the program ended with status $status, not $((128 + number))"

  # The server frees a closed client's resources all at once, when it sees the connection
  # closed: the clients of the program's process leaving the list are the sign.
  for _ in $(seq 50); do [ -z "$(clients_of "$ended_pid")" ] && break; sleep 0.1; done
  [ -z "$(clients_of "$ended_pid")" ] || fail "X clients of the program are still connected after SIG$signal"
  for id in $windows; do
    xwininfo -id "$id" >/dev/null 2>&1 && fail "window $id of the program is left after SIG$signal"
  done
  left=$(xdotool search --name 'Cinderwick' 2>/dev/null) && fail "a window of the program is left after SIG$signal: $left"
  root=$(xwininfo -root | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
  [ "$root" = "$screen_size" ] || fail "the root window is $root after SIG$signal, not $screen_size"
  mode_after=$("$probe" mode) || fail "the probe cannot read the screen's mode after SIG$signal"
  [ "$mode_after" = "$mode_before" ] || fail "the screen's mode is $mode_after after SIG$signal, not $mode_before"
  screen_after=$("$probe" screen) || fail "the probe cannot read the root window's pixels after SIG$signal"
  [ "$screen_after" = "$screen_before" ] ||
    fail "the screen does not show the root's pixels after SIG$signal ($screen_after, not $screen_before)"
  cursor_after=$("$probe" cursor) || fail "the cursor is blank after SIG$signal: $cursor_after"
  [ "$cursor_after" = "$cursor_before" ] || fail "the cursor after SIG$signal is $cursor_after, not the root's $cursor_before"
  grabs_after=$("$probe" grab) || fail "the keyboard or the pointer is still held after SIG$signal: $grabs_after"
  if [ -r /proc/sysvipc/shm ]; then
    kept=$(segments_of "$ended_pid")
    [ -z "$kept" ] || fail "shared memory of the program is left after SIG$signal: $kept"
  fi
  echo "SIG$signal: exit status $status; screen, mode, cursor, grabs and shared memory given back"
  stop_xvfb
done
echo "signal_e2e: all checks passed"
