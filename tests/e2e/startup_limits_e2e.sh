#!/bin/bash
# startup_limits_e2e.sh -- the real program under an address-space limit found at run time:
# with room for its worker threads' stacks it runs and Escape ends it with exit code 0;
# with thread stacks larger than the room left, a worker cannot start, and start-up stops
# as its other failures do: exit code 0 and one line on standard error saying why.
# Usage: startup_limits_e2e.sh PATH-TO-cinderwick plain|sanitized
#
# The limit is the address space the program reaches on one core (no workers: a round
# pool of one thread), plus HEADROOM. A thread's stack is as large as the stack limit
# (ulimit -s), so the limit alone decides whether a worker fits.
set -euo pipefail

program=$1 tree=$2
if [ "$tree" = sanitized ]; then
  echo "SKIP: the sanitizers reserve their shadow memory at start and cannot start under an address-space limit"
  exit 77
fi
. "$(dirname "$0")/../lib/e2e_lib.sh"
e2e_native_begin
require_tools Xvfb xdotool taskset
export SDL_VIDEODRIVER=x11
[ "$(nproc)" -ge 2 ] || { echo "SKIP: one core to run on: the program starts no worker thread"; exit 77; }

HEADROOM_KIB=65536
# The exit status after Escape to the fire window, in quit_status (empty when the program
# still runs 10 s on). Not to be called in $(...), whose subshell cannot wait for it.
quit_program() {
  local main
  quit_status=""
  main=$(wait_for_window Cinderwick) || fail "no window \"Cinderwick\""
  # Typed as on a keyboard (XTEST), to the window with the focus: a key sent to a window
  # (XSendEvent) is now and then dropped by SDL in the first seconds.
  xdotool windowfocus --sync "$main" 2>/dev/null || true
  xdotool key Escape
  for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app_pid" 2>/dev/null && return 0
  wait "$app_pid" && quit_status=0 || quit_status=$?
  app_pid=""
}

start_xvfb 1280x1024x24 "$work/xvfb.log" || fail "no Xvfb of our own: $(tail -3 "$work/xvfb.log")"

# What the program needs on one core, once it draws.
first_core=$(awk '/^Cpus_allowed_list:/ {print $2}' /proc/self/status | grep -o '^[0-9]*')
taskset -c "$first_core" "$program" >"$work/app.log" 2>&1 &
app_pid=$!
wait_for_frames 2 0 || fail "no frames drawn on one core"
peak=$(awk '/^VmPeak:/ {print $2}' "/proc/$app_pid/status")
quit_program
[ "$quit_status" = 0 ] || fail "Escape ended the program on one core with '$quit_status', not exit code 0"
limit=$((peak + HEADROOM_KIB))
echo "address space on one core: $peak KiB; limit $limit KiB on $(nproc) cores"

# thread stack (KiB)    what the program does under the limit
cases="8192             runs
$((4 * HEADROOM_KIB))   stops"
while read -r stack outcome; do
  (ulimit -s "$stack" && ulimit -v "$limit" && exec "$program") >"$work/app.log" 2>&1 &
  app_pid=$!
  if [ "$outcome" = runs ]; then
    wait_for_frames 2 0 || fail "with $stack KiB thread stacks the program drew nothing"
    quit_program
    [ "$quit_status" = 0 ] || fail "with $stack KiB thread stacks Escape ended the program with '$quit_status', not 0"
    echo "$stack KiB thread stacks: the program ran, Escape gave exit code 0"
    continue
  fi
  wait_for_exit "with $stack KiB thread stacks the program still runs after 10 s"
  [ "$app_status" -eq 0 ] || fail "with $stack KiB thread stacks the program ended with status $app_status, not 0"
  [ "$(wc -l <"$work/app.log")" -eq 1 ] || fail "standard error holds $(wc -l <"$work/app.log") lines, not one"
  grep -qE '^Cinderwick: start-up stopped: a worker thread could not be started: .+$' "$work/app.log" ||
    fail "standard error does not say that a worker could not start: $(cat "$work/app.log")"
  echo "$stack KiB thread stacks: $(cat "$work/app.log"), exit code 0"
done <<<"$cases"
echo "startup_limits_e2e: all checks passed"
