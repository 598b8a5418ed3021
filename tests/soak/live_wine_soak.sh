#!/bin/sh
# live_wine_soak.sh -- the Windows build under Wine for a long while, played with as
# live_soak.sh plays with the Linux one: every round full screen (F12) and back, a
# resolution through the dialog's list and back to 640 x 480, a colour scheme, a particle
# count typed in, keys and clicks; after each round a sample of what the Windows process
# holds. After the first minute the samples stay flat; the fire still burns at the end;
# Escape ends the program with exit code 0. The screen is 8-bit and 1280 x 960, twice
# 640 x 480: Wine on Xvfb offers only the screen's own mode, and there F12 from 640 x 480
# is a full screen that is drawn.
# Usage: live_wine_soak.sh cinderwick.exe x_screen source-prefix work-folder SECONDS
set -eu
seconds=$5
here=$(dirname "$0")
CINDER_E2E_TIME_LIMIT=$((seconds + 600))
. "$here/../lib/e2e_lib.sh"
e2e_begin live-wine-soak 1280x960x8 "$1" "$2" "$3" "$4"
live_work=$e2e_work
. "$here/live_lib.sh"
live_fail() { e2e_fail "$*"; }
live_wine_start
RANDOM_STATE=${LIVE_SEED:-7}

e2e_log "live soak under Wine: $seconds s, samples in $live_work/samples.txt"
round=0
while [ $(($(date +%s) - live_start_time)) -lt "$seconds" ]; do
    round_start=$(date +%s)
    round=$((round + 1))
    live_toggle_full_screen
    sleep 0.5
    live_play
    live_toggle_full_screen
    live_next_random 6
    row=$live_random
    live_wine_choose_row resolution 0 "$row"
    live_expect_resolution "$row"
    live_next_random 10001
    live_set_particles "$live_random"
    live_play
    live_wine_choose_row resolution 0 1
    live_expect_resolution 1
    if [ $((round % 6)) -eq 0 ]; then
        live_wine_choose_row scheme 0 0
        live_set_particles 300
    else
        live_next_random 3
        live_wine_choose_row scheme 0 "$live_random"
    fi
    live_actions=$((live_actions + 1))
    rest=$((10 - ($(date +%s) - round_start)))
    [ "$rest" -gt 0 ] && sleep "$rest"
    live_find_windows
    size=$(live_size "$live_main")
    [ "$size" = 640x480 ] || e2e_fail "the fire window is $size after round $round"
    live_sample 640x480-windowed
done

live_wine_end
e2e_log "rounds $round, frames about $live_frames, resolution changes seen $live_resolution_changes, missed $live_resolution_misses, F12 presses lost $live_lost_f12"
live_check_flat 60 || e2e_fail "what the program holds grew after the first minute"
