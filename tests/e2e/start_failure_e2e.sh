#!/bin/bash
# start_failure_e2e.sh -- every way the program's start can find no display to show itself on:
# exit code 1 and one line saying what was tried, before any frame, never a run unseen.
# Usage: start_failure_e2e.sh PATH-TO-cinderwick
set -euo pipefail

program=$1
. "$(dirname "$0")/../lib/e2e_lib.sh"
e2e_native_begin
# In the sanitizer tree the leak checker lists the suppressions it used (D-Bus's one lasting
# allocation) after the program's line; a real leak is still reported.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0"

# A display number with no server: one past the highest socket there is.
free=$(ls /tmp/.X11-unix 2>/dev/null | tr -dc '0-9\n' | sort -n | tail -1)
free=$(( ${free:-0} + 100 ))

# case | environment | the line on standard error
cases=(
  "no DISPLAY|env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER|cannot open display: DISPLAY is not set"
  "a DISPLAY with no server|env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:$free|cannot open display \":$free\""
  "SDL's offscreen driver|env SDL_VIDEODRIVER=offscreen|the video driver \"offscreen\" shows nothing"
  "SDL's dummy driver|env SDL_VIDEODRIVER=dummy|the video driver \"dummy\" shows nothing"
  "a driver SDL does not have|env SDL_VIDEODRIVER=bogus|cannot start the video driver \"bogus\": bogus not available"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name environment line <<<"$row"
  status=0
  # shellcheck disable=SC2086
  timeout 20 $environment "$program" >"$work/app.log" 2>&1 || status=$?
  [ "$status" -ne 124 ] || fail "$name: the program still ran after 20 s"
  [ "$status" -eq 1 ] || fail "$name: exit code $status, not 1"
  [ "$(wc -l <"$work/app.log")" -eq 1 ] || fail "$name: not one line: $(head -5 "$work/app.log")"
  grep -qF "portable layer: $line" "$work/app.log" || fail "$name: the line was \"$(cat "$work/app.log")\""
  echo "$name: exit code 1, \"$(cat "$work/app.log")\""
done
echo "start_failure_e2e: all checks passed"
