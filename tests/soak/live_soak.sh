#!/bin/bash
# live_soak.sh -- the live program on an X server of its own for a long while, played with
# the whole time: every 10 s a round of full screen (F12) and back, a resolution through
# the dialog and back to 640 x 480, a colour scheme, a particle count typed in, keys and
# clicks on the fire; after each round a sample of what it holds. After the first minute
# the resident size stays within 1 MiB, and descriptors, threads and X resources stay at
# the same counts; the fire still burns at the end; Escape ends it with exit code 0.
# Usage: live_soak.sh PATH-TO-cinderwick SECONDS [WORK-FOLDER]
set -euo pipefail

program=$1 seconds=$2
. "$(dirname "$0")/../lib/e2e_lib.sh"
live_work=${3:-$(mktemp -d)}
mkdir -p "$live_work"
rm -f "$live_work/samples.txt"
here=$(dirname "$0")
. "$here/live_lib.sh"
live_pid=""
cleanup() {
    [ -n "$live_pid" ] && kill "$live_pid" 2>/dev/null || true
    stop_xvfb
}
trap cleanup EXIT

for tool in Xvfb xdpyinfo xdotool xwininfo xrestop import convert; do
    command -v "$tool" >/dev/null || live_fail "$tool is missing (tools/install-deps.sh installs it)"
done
start_xvfb 1280x1024x24 "$live_work/xvfb.log" || live_fail "no Xvfb of our own"
export SDL_VIDEODRIVER=x11
live_log="$live_work/app.log"
"$program" >"$live_log" 2>&1 &
live_pid=$!
live_x_pid=$live_pid
live_find_windows
live_wait_frames 2

# A row of one of the dialog's drop-down lists: the face opened, the row clicked (which
# closes the list and makes it act). The lists' faces are 21 pixels high, rows 13.
RESOLUTION_FACE_Y=26 RESOLUTION_LIST_TOP=37 SCHEME_FACE_Y=91 SCHEME_LIST_TOP=102 LIST_X=97
live_choose_row() {  # face-y list-top row
    live_find_windows
    live_dialog_click "$LIST_X" "$1"
    live_dialog_click "$LIST_X" $(($2 + 1 + 13 * $3 + 6))
}

RANDOM=${LIVE_SEED:-7}
echo "live soak: $seconds s, seed ${LIVE_SEED:-7}, samples in $live_work/samples.txt"
round=0
fire_checks=0
while [ $(($(date +%s) - live_start_time)) -lt "$seconds" ]; do
    round_start=$(date +%s)
    round=$((round + 1))
    live_toggle_full_screen
    sleep 0.5
    live_play
    live_toggle_full_screen
    row=$((RANDOM % 7))
    live_choose_row "$RESOLUTION_FACE_Y" "$RESOLUTION_LIST_TOP" "$row"
    live_expect_resolution "$row"
    live_set_particles $((RANDOM % 10001))
    live_play
    live_choose_row "$RESOLUTION_FACE_Y" "$RESOLUTION_LIST_TOP" 1
    live_expect_resolution 1
    # Every sixth round ends in the orange scheme with 300 particles and looks for fire.
    if [ $((round % 6)) -eq 0 ]; then
        live_choose_row "$SCHEME_FACE_Y" "$SCHEME_LIST_TOP" 0
        live_set_particles 300
        live_wait_frames 3  # the fire rises in the scheme chosen
        live_find_windows
        share=$(live_flame_share "$live_main")
        live_more_than "$share" 0.01 || live_fail "no fire after $(($(date +%s) - live_start_time)) s (flame share $share)"
        fire_checks=$((fire_checks + 1))
    else
        live_choose_row "$SCHEME_FACE_Y" "$SCHEME_LIST_TOP" $((RANDOM % 3))
    fi
    live_actions=$((live_actions + 1))
    rest=$((10 - ($(date +%s) - round_start)))
    [ "$rest" -gt 0 ] && sleep "$rest"
    live_find_windows
    [ "$(live_size "$live_main")" = 640x480 ] || live_fail "the fire window is $(live_size "$live_main") after round $round"
    live_sample 640x480-windowed
done

# The end: the fire burns, Escape ends the program with exit code 0.
live_choose_row "$SCHEME_FACE_Y" "$SCHEME_LIST_TOP" 0
live_wait_frames 3
share=$(live_flame_share "$live_main")
live_more_than "$share" 0.01 || live_fail "no fire at the end (flame share $share)"
frames=$(($(grep -c '^Average burn in' "$live_log") * 10))
live_find_windows
xdotool windowfocus --sync "$live_main" 2>/dev/null || true
# The program may be gone before the key's release is sent, which xdotool reports.
xdotool key --window "$live_main" Escape 2>/dev/null || true
status=""
for _ in $(seq 100); do
    if ! kill -0 "$live_pid" 2>/dev/null; then
        wait "$live_pid" && status=0 || status=$?
        break
    fi
    sleep 0.1
done
live_pid_done=$live_pid
live_pid=""
[ -n "$status" ] || { kill "$live_pid_done"; live_fail "Escape did not end the program"; }
[ "$status" -eq 0 ] || live_fail "the program ended with exit code $status"
echo "rounds $round, frames about $frames, fire seen $((fire_checks + 1)) times (last share $share)," \
    "resolution changes seen $live_resolution_changes, missed $live_resolution_misses, F12 presses lost $live_lost_f12, exit code 0"
live_check_flat 60 || live_fail "what the program holds grew after the first minute"
