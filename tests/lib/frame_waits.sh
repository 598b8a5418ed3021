# frame_waits.sh -- waits that go by the live program's frames (part of e2e_lib.sh)
#
# The sourcing script sets frames_count (a command that prints the statistics lines the
# program has written so far, one every ten drawn frames) and frames_pid (the program's
# process). The program takes its input between frames and applies a change at the next
# one, so what it has not done some frames after an action it will not do: waits that
# count frames, not seconds, only grow longer on a busy machine.

# Runs COMMAND... every 0.1 s until it succeeds (0). 1 once LINES statistics lines came
# without it; 2 when the program ended, or drew none for 30 s.
frames_wait_until() {
  local lines=$1 start last now idle=0
  shift
  start=$($frames_count) last=$start
  until "$@"; do
    now=$($frames_count)
    [ "$now" -lt $((start + lines)) ] || return 1
    kill -0 "$frames_pid" 2>/dev/null || return 2
    if [ "$now" -eq "$last" ]; then idle=$((idle + 1)); else idle=0 last=$now; fi
    [ "$idle" -lt 300 ] || return 2
    sleep 0.1
  done
}

# Waits until there are N statistics lines more than FROM (default: now); 2 as above.
frames_has_lines() { [ "$($frames_count)" -ge "$1" ]; }
frames_wait_for() { frames_wait_until 1000000000 frames_has_lines $((${2:-$($frames_count)} + $1)); }
