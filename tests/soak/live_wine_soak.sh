#!/bin/sh
# live_wine_soak.sh -- the Windows build under Wine for a long while, played with as
# live_soak.sh plays with the Linux one: every round full screen (F12) and back, a
# resolution through the dialog's list and back to 640 x 480, a colour scheme, a particle
# count typed in, keys and clicks; after each round a sample of what the Windows process
# holds. After the first minute the samples stay flat; the fire still burns at the end;
# Escape ends the program with exit code 0. The screen is 8-bit, where Wine offers the
# program's 8-bit full-screen modes.
# Usage: live_wine_soak.sh cinderwick.exe x_screen source-prefix work-folder SECONDS
set -eu
seconds=$5
here=$(dirname "$0")
CINDER_E2E_TIME_LIMIT=$((seconds + 600))
. "$here/../e2e-wine/e2e-lib.sh"
e2e_begin live-wine-soak 1280x1024x8 "$1" "$2" "$3" "$4"
live_work=$e2e_work
. "$here/live_lib.sh"
live_fail() { e2e_fail "$*"; }
command -v xrestop >/dev/null || e2e_fail "xrestop is missing (tools/install-deps.sh installs it)"
rm -f "$live_work/samples.txt"

e2e_start_program
main=$(e2e_find_window '^Cinderwick$' 90)
[ -n "$main" ] || e2e_fail "no main window \"Cinderwick\""
e2e_wait_stat_lines 2 60
live_pid=$(pgrep -n -x cinderwick.exe) || e2e_fail "no process cinderwick.exe"
live_x_pid=$live_pid
live_start_time=$(date +%s)
live_find_windows
# Wine's dialog lies over the fire window's top-left part: play further in.
PLAY_X=420 PLAY_Y=300
LIVE_TYPED_KEYS=1

# Wine lays the dialog out with its own font's units and draws its frame and caption into
# the window: the places here are measured on its window.
DIALOG_CLIENT_W=357 DIALOG_CLIENT_H=217 PARTICLES_X=89 PARTICLES_Y=193
# A row of a drop-down list through the keyboard, as on Windows: the list opened by a
# click on its face, the top row, ROW rows down, Return (which closes it and makes it act).
live_choose_row() {  # resolution|scheme unused row
    live_find_windows
    if [ "$1" = resolution ]; then live_dialog_click 100 43; else live_dialog_click 100 104; fi
    sleep 0.2
    xdotool key --delay 40 Up Up Up Up Up Up Up
    [ "$3" -gt 0 ] && xdotool key --delay 40 $(yes Down | head -n "$3" | tr '\n' ' ')
    xdotool key Return
    sleep 0.3
}

RANDOM_STATE=${LIVE_SEED:-7}
next_random() {  # next_random N -> 0 .. N-1 (a plain linear congruential sequence)
    RANDOM_STATE=$(((RANDOM_STATE * 1103515245 + 12345) % 2147483648))
    echo $(((RANDOM_STATE / 65536) % $1))
}

e2e_log "live soak under Wine: $seconds s, samples in $live_work/samples.txt"
round=0
while [ $(($(date +%s) - live_start_time)) -lt "$seconds" ]; do
    round_start=$(date +%s)
    round=$((round + 1))
    live_toggle_full_screen
    sleep 0.5
    live_play
    live_toggle_full_screen
    row=$(next_random 6)
    live_choose_row resolution 0 "$row"
    live_expect_resolution "$row"
    live_set_particles "$(next_random 10001)"
    live_play
    live_choose_row resolution 0 1
    live_expect_resolution 1
    if [ $((round % 6)) -eq 0 ]; then
        live_choose_row scheme 0 0
        live_set_particles 300
    else
        live_choose_row scheme 0 "$(next_random 3)"
    fi
    live_actions=$((live_actions + 1))
    rest=$((10 - ($(date +%s) - round_start)))
    [ "$rest" -gt 0 ] && sleep "$rest"
    live_find_windows
    size=$(live_size "$live_main")
    [ "$size" = 640x480 ] || e2e_fail "the fire window is $size after round $round"
    live_sample 640x480-windowed
done

live_choose_row scheme 0 0
live_set_particles 300
sleep 1
e2e_screenshot end
live_find_windows
e2e_geometry "$live_main"
e2e_measure "$win_x" "$win_y" 640 480
e2e_log "at the end: $m_hot hot of $m_pixels pixels"
[ $((m_hot * 200)) -ge "$m_pixels" ] || e2e_fail "hardly any fire at the end"
frames=$(($(e2e_stat_lines) * 10))
live_keys "$live_main" Escape
e2e_expect_exit 0 30 Escape
e2e_log "rounds $round, frames about $frames, resolution changes seen $live_resolution_changes, missed $live_resolution_misses, F12 presses lost $live_lost_f12"
live_check_flat 60 || e2e_fail "what the program holds grew after the first minute"
