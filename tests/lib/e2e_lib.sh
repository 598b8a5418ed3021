# e2e_lib.sh -- what the live end-to-end scripts share: a work folder, the program's process,
# the cleanup of both and of their Xvfb, and a failure that shows the program's log.
# Sourced by the scripts after they read their arguments; sets work and app_pid. Each
# script runs on a session bus of its own (session_bus.sh).
. "$(dirname "${BASH_SOURCE[0]}")/session_bus.sh"
work=$(mktemp -d)
app_pid=""
. "$(dirname "${BASH_SOURCE[0]}")/../../tools/xvfb.sh"
e2e_cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  stop_xvfb
  rm -rf "$work"
}
trap e2e_cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/app.log" ] && tail -20 "$work/app.log" >&2; exit 1; }

# Stops with a message when one of the named programs is missing.
require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is missing (tools/install-deps.sh installs it)"
  done
}

# Statistics lines in the program's log so far, one every ten drawn frames (under Wine they
# come through its debugger-output channel, after its own prefix).
drawn() {
  local lines
  lines=$(grep -c 'Average burn in' "$work/app.log" 2>/dev/null) || true
  echo "${lines:-0}"
}

# Waits by the program's frames (frame_waits.sh): wait_until LINES COMMAND... runs COMMAND
# until it succeeds, and gives up (1) once the program has drawn LINES statistics lines
# more without it, ended, or drawn none for 30 s; wait_for_frames N [FROM] waits for N
# statistics lines more than FROM (default: now).
. "$(dirname "${BASH_SOURCE[0]}")/frame_waits.sh"
frame_lines() { drawn; }
wait_until() { frames_pid=$app_pid; frames_wait_until "$@" || return 1; }
wait_for_frames() { frames_pid=$app_pid; frames_wait_for "$@" || return 1; }

# Waits up to 10 s for the program to end; fails with WHAT when it still runs, else sets
# app_status to its exit status and forgets its process.
wait_for_exit() {
  for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app_pid" 2>/dev/null && fail "$1"
  app_status=0
  wait "$app_pid" || app_status=$?
  app_pid=""
}

# The id of the visible window with exactly that name, waited for up to 60 s (a start-up on
# a machine busy with other tests can take many seconds); fails (1) at once when the program
# has ended.
wait_for_window() {
  local id=""
  for _ in $(seq 600); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1) || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$app_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
