# e2e_lib.sh -- what the end-to-end scripts share: their X server, the window lookup, waits
# by frames, a session bus, and the runs of the live program and of cinderwick.exe under Wine
#
# Sourced by the scripts of tests/e2e, tests/e2e-wine, tests/soak, tests/desktops and bench.
# POSIX sh, for the Wine runs are sh; a bash script also runs on a session bus of its own
# (session_bus.sh, bash only). A run of the live program calls e2e_native_begin once it has
# read its arguments; a run under Wine calls e2e_begin (wine_runs.sh).

# This folder: bash names the file it sources; sh does not, and its scripts lie in folders
# beside this one (tests/e2e-wine, tests/soak).
if [ -n "${BASH_VERSION:-}" ]; then e2e_lib_dir=$(dirname "$BASH_SOURCE"); else e2e_lib_dir=$(dirname "$0")/../lib; fi
[ -z "${BASH_VERSION:-}" ] || . "$e2e_lib_dir/session_bus.sh"
. "$e2e_lib_dir/../../tools/xvfb.sh"
. "$e2e_lib_dir/frame_waits.sh"
. "$e2e_lib_dir/wine_runs.sh"

# The id of the first viewable window whose name matches the pattern; empty when none does.
e2e_window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true; }

# The id of the viewable window whose name matches PATTERN, looked for every 0.1 s for
# SECONDS at least; 1 when none came, 2 at once when COMMAND... says the program has ended.
e2e_wait_window() {
  local pattern="$1" tries=$(($2 * 10)) id
  shift 2
  while [ "$tries" -gt 0 ]; do
    id=$(e2e_window "$pattern")
    [ -z "$id" ] || { echo "$id"; return 0; }
    ! "$@" || return 2
    tries=$((tries - 1))
    sleep 0.1
  done
  return 1
}

# ---- A run of the live program ----

# Sets work (a folder of the run's own) and app_pid (the program's process, once started);
# both, and the Xvfb, go when the script ends.
e2e_native_begin() {
  work=$(mktemp -d)
  app_pid=""
  frames_count=drawn
  trap e2e_cleanup EXIT
}
e2e_cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  stop_xvfb
  rm -rf "$work"
}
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
app_ended() { ! kill -0 "$app_pid" 2>/dev/null; }
wait_for_window() { e2e_wait_window "^$1\$" 60 app_ended || return 1; }
