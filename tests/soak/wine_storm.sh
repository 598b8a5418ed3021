#!/bin/sh
# wine_storm.sh -- the Windows build under Wine through storms of mode changes: sequences of
# 3 to 8 random steps driven through the keyboard and the dialog (F12, two F12 in quick
# succession, the dialog's full-screen box, a row of the resolution list, a row followed at
# once by F12, a colour scheme, a particle count typed, keys and clicks on the fire). Every
# step is checked by the windows: the dialog is hidden exactly while full screen is set, a
# windowed fire window has the size of the row chosen, a full screen the display has a mode
# for covers it and draws. After each sequence the program goes back to 640 x 480 windowed,
# must still draw and is sampled; at the end the samples at 640 x 480 are flat, the fire
# burns and Escape gives exit code 0.
# Usage: wine_storm.sh cinderwick.exe x_screen source-prefix work-folder SEQUENCES
# STORM_SEED (7) picks the steps; sequence N draws from STORM_SEED and N alone, and
# STORM_FIRST=N (1) starts at it, so "STORM_FIRST=N ... 1" replays sequence N by itself.
# STORM_SCREEN (1280x960x8) is the Xvfb: Wine offers only the screen's own mode, which is
# twice 640 x 480 here, so F12 from the 640 x 480 window is a real full screen.
set -eu
count=$5
seed=${STORM_SEED:-7} first=${STORM_FIRST:-1} screen=${STORM_SCREEN:-1280x960x8}
here=$(dirname "$0")
CINDER_E2E_TIME_LIMIT=$((120 + count * 60))
. "$here/../lib/e2e_lib.sh"
e2e_begin wine-storm "$screen" "$1" "$2" "$3" "$4"
live_work=$e2e_work
. "$here/live_lib.sh"

screen_w=${screen%%x*} screen_h=${screen#*x}
screen_h=${screen_h%%x*}
# The dialog's "Full-Screen?  (F12)" box, measured on Wine's dialog window.
FULL_SCREEN_BOX_X=40 FULL_SCREEN_BOX_Y=64

seq_no=0 seq_steps="" cur_row=1 cur_fs=0 res_unchecked=0
lost_box=0 fs_drawn=0 fs_refused=0 steps_done=0
n_f12=0 n_double=0 n_box=0 n_res=0 n_res_f12=0 n_scheme=0 n_particles=0 n_click=0

storm_fail() {
    [ "$seq_no" = end ] || echo "[wine-storm] sequence $seq_no failed (reproduce: STORM_SEED=$seed STORM_FIRST=$seq_no," \
        "1 sequence); its steps:$seq_steps" >&2
    e2e_fail "$*"
}
live_fail() { storm_fail "$*"; }

row_size() { echo "$RESOLUTIONS" | cut -d' ' -f$(($1 + 1)); }

# Whether the display has a mode for full screen at ROW: the screen's own size, or twice it.
fs_real() {
    local size w h
    size=$(row_size "$1")
    w=${size%x*} h=${size#*x}
    { [ "$w" -eq "$screen_w" ] && [ "$h" -eq "$screen_h" ]; } ||
        { [ $((2 * w)) -eq "$screen_w" ] && [ $((2 * h)) -eq "$screen_h" ]; }
}

# What the windows show now: seen_fs (1 while the dialog is hidden) and seen_size.
storm_look() {
    live_find_windows
    seen_size=$(live_size "$live_main")
    if [ -n "$live_dialog" ]; then seen_fs=0; else seen_fs=1; fi
}

# Whether the windows show cur_row and cur_fs: full screen hides the dialog, and covers the
# screen when the display has the mode; a window has its row's size (the two largest rows,
# wider than the screen with the frame, are only seen to reach its width).
storm_matches() {
    storm_look
    [ "$seen_fs" -eq "$cur_fs" ] || return 1
    if [ "$cur_fs" -eq 1 ]; then
        fs_real "$cur_row" || return 0
        [ "$seen_size" = "${screen_w}x$screen_h" ]
    elif [ "$cur_row" -le 4 ]; then
        [ "$seen_size" = "$(row_size "$cur_row")" ]
    else
        [ "${seen_size%x*}" -ge "$screen_w" ]
    fi
}

# Waits up to SECONDS for the windows to show the state expected.
storm_settle() {
    local deadline=$(($(date +%s) + $1))
    until storm_matches; do
        [ "$(date +%s)" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# Waits for N statistics lines more than there are now: frames are being drawn.
storm_expect_lines() {
    local want=$(($(e2e_stat_lines) + $1)) deadline=$(($(date +%s) + $2))
    until [ "$(e2e_stat_lines)" -ge "$want" ]; do
        [ -f "$e2e_work/exit-code" ] && storm_fail "the program ended with code $(cat "$e2e_work/exit-code")"
        [ "$(date +%s)" -lt "$deadline" ] || storm_fail "no frames drawn for $2 s ($3)"
        sleep 0.2
    done
}

storm_state() {
    if [ "$cur_fs" -eq 1 ]; then echo "full screen at $(row_size "$cur_row")"; else echo "windowed $(row_size "$cur_row")"; fi
}

# The window is settled in the state expected; a full screen with a mode must draw, and a
# resolution chosen just before F12 is counted once it is seen in a window.
storm_arrived() {
    if [ "$cur_fs" -eq 1 ]; then
        if fs_real "$cur_row"; then
            fs_drawn=$((fs_drawn + 1))
            storm_expect_lines 1 10 "full screen at $(row_size "$cur_row")"
        else
            fs_refused=$((fs_refused + 1))
        fi
    elif [ "$res_unchecked" -eq 1 ]; then
        res_unchecked=0
        live_resolution_changes=$((live_resolution_changes + 1))
    fi
}

# Keys typed to the fire window, after a click on it gives it the keyboard.
storm_keys() { xdotool mousemove "$AIM_X" "$AIM_Y" click 1 key --delay 40 "$@"; }

# Full screen switched by F12 (key) or by the dialog's box (box); a press that changed
# nothing is counted and repeated, as a user would.
storm_toggle() {
    local tries
    cur_fs=$((1 - cur_fs))
    for tries in 1 2 3 4 5; do
        if [ "$1" = key ]; then storm_keys F12; else live_dialog_click "$FULL_SCREEN_BOX_X" "$FULL_SCREEN_BOX_Y"; fi
        if storm_settle 5; then storm_arrived; return 0; fi
        [ "$seen_fs" -ne "$cur_fs" ] || storm_fail "after $1 the fire window is $seen_size, expected $(storm_state)"
        if [ "$1" = key ]; then live_lost_f12=$((live_lost_f12 + 1)); else lost_box=$((lost_box + 1)); fi
        e2e_log "sequence $seq_no: $1 changed nothing (try $tries)"
        [ "$1" = key ] || { live_find_windows; [ -n "$live_dialog" ] || storm_fail "the dialog is gone"; }
    done
    storm_fail "$1 did not switch to $(storm_state) in five tries"
}

# Two F12 presses with no pause between: back in the same state once both are served.
storm_double_f12() {
    storm_keys F12 F12
    sleep 1
    if ! storm_settle 6; then
        [ "$seen_fs" -ne "$cur_fs" ] || storm_fail "after F12 F12 the fire window is $seen_size, expected $(storm_state)"
        # One of the two was lost: the state is the other one.
        live_lost_f12=$((live_lost_f12 + 1))
        cur_fs=$seen_fs
        e2e_log "sequence $seq_no: one of F12 F12 changed nothing"
        storm_settle 6 || storm_fail "after F12 F12 the fire window is $seen_size, expected $(storm_state)"
    fi
    sleep 0.5
    storm_settle 2 || storm_fail "after F12 F12 the fire window moved on to $seen_size, expected $(storm_state)"
    storm_arrived
}

# A row of the resolution list; a choice that changed nothing is counted and made again.
storm_resolution() {
    local tries old_row=$cur_row
    for tries in 1 2 3; do
        live_wine_choose_row resolution 0 "$1"
        cur_row=$1
        if storm_settle 6; then
            live_resolution_changes=$((live_resolution_changes + 1))
            return 0
        fi
        live_resolution_misses=$((live_resolution_misses + 1))
        cur_row=$old_row
        storm_matches || storm_fail "row $1 chosen: the fire window is $seen_size, expected $(row_size "$1")"
        e2e_log "sequence $seq_no: row $1 chosen, the window stays $seen_size (try $tries)"
    done
    storm_fail "row $1 chosen three times: the fire window stays $seen_size"
}

# Before the dialog is used: the program draws again after the last mode change.
storm_dialog_ready() { storm_expect_lines 2 10 "windowed $(row_size "$cur_row"), before the dialog"; }

# Keys and clicks on the fire: freeze, comet, emitter, an explosion, a drag.
storm_click() {
    storm_keys space Return BackSpace
    xdotool mousemove "$AIM_X" "$AIM_Y" click 3
    xdotool mousemove $((AIM_X - 40)) $((AIM_Y - 40)) mousedown 1 mousemove $((AIM_X + 30)) $((AIM_Y + 20)) \
        mousemove "$AIM_X" "$AIM_Y" mouseup 1
    sleep 0.2
}

# One step picked from those the state allows: with the dialog hidden in full screen, only
# the keys and the fire window are there.
storm_step() {
    local kind row
    if [ "$cur_fs" -eq 1 ]; then live_next_random 3; else live_next_random 8; fi
    kind=$live_random
    case $kind in
        0) seq_steps="$seq_steps F12"; n_f12=$((n_f12 + 1)); storm_toggle key ;;
        1) seq_steps="$seq_steps F12-F12"; n_double=$((n_double + 1)); storm_double_f12 ;;
        2) seq_steps="$seq_steps click"; n_click=$((n_click + 1)); storm_click ;;
        3) seq_steps="$seq_steps box"; n_box=$((n_box + 1)); storm_dialog_ready; storm_toggle box ;;
        4 | 5)
            storm_dialog_ready
            # Now and then the row already chosen again.
            live_next_random 4
            if [ "$live_random" -eq 0 ]; then row=$cur_row; else live_next_random 7; row=$live_random; fi
            if [ "$kind" -eq 4 ]; then
                seq_steps="$seq_steps res:$row"; n_res=$((n_res + 1))
                storm_resolution "$row"
            else
                seq_steps="$seq_steps res:$row+F12"; n_res_f12=$((n_res_f12 + 1))
                live_wine_choose_row resolution 0 "$row"
                cur_row=$row res_unchecked=1
                storm_toggle key
            fi ;;
        6)
            live_next_random 3
            row=$live_random
            seq_steps="$seq_steps scheme:$row"; n_scheme=$((n_scheme + 1))
            storm_dialog_ready
            live_wine_choose_row scheme 0 "$row" ;;
        7)
            live_next_random 4
            case $live_random in
                0) row=0 ;;
                1) row=1 ;;
                2) row=10000 ;;
                *) live_next_random 10001; row=$live_random ;;
            esac
            seq_steps="$seq_steps particles:$row"; n_particles=$((n_particles + 1))
            storm_dialog_ready
            live_set_particles "$row" ;;
    esac
    steps_done=$((steps_done + 1))
    live_actions=$steps_done
}

# Back to the known state, 640 x 480 windowed, drawing; then a sample.
storm_reset() {
    seq_steps="$seq_steps | back:"
    [ "$cur_fs" -eq 0 ] || storm_toggle key
    storm_dialog_ready
    storm_resolution 1
    [ "$seen_size" = 640x480 ] || storm_fail "back at row 1 the fire window is $seen_size"
    storm_expect_lines 3 20 "640 x 480 windowed after the sequence"
    live_sample 640x480-windowed
}

live_wine_start
# Keys and clicks for the fire window go to the point live_wine_start aims at.
AIM_X=$LIVE_AIM_X AIM_Y=$LIVE_AIM_Y
storm_look
[ "$seen_size" = 640x480 ] && [ "$seen_fs" -eq 0 ] || e2e_fail "at the start the fire window is $seen_size"
live_sample 640x480-windowed
storm_start=$(date +%s)
e2e_log "storm under Wine: $count sequences from $first, seed $seed, samples in $live_work/samples.txt"
seq_no=$first
while [ "$seq_no" -lt $((first + count)) ]; do
    seq_start=$(date +%s)
    RANDOM_STATE=$((seed * 7919 + seq_no))
    live_next_random 2
    seq_steps=""
    live_next_random 6
    steps=$((3 + live_random))
    i=0
    while [ "$i" -lt "$steps" ]; do
        storm_step
        i=$((i + 1))
    done
    storm_reset
    e2e_log "sequence $seq_no ($(($(date +%s) - seq_start)) s):$seq_steps"
    seq_no=$((seq_no + 1))
done
seq_no=end seq_steps=" (after the last sequence)"

live_wine_end
e2e_log "$count sequences, $steps_done steps in $(($(date +%s) - storm_start)) s: F12 $n_f12, F12 F12 $n_double," \
    "box $n_box, row $n_res, row then F12 $n_res_f12, scheme $n_scheme, particles $n_particles, clicks $n_click"
e2e_log "full screens drawn $fs_drawn, refused by the display $fs_refused; resolution changes seen" \
    "$live_resolution_changes, missed $live_resolution_misses; F12 presses lost $live_lost_f12," \
    "box clicks lost $lost_box; frames about $live_frames"
e2e_log "first and last sample: $(head -n 1 "$live_work/samples.txt") / $(tail -n 1 "$live_work/samples.txt")"
live_check_flat "${STORM_WARM:-60}" || e2e_fail "what the program holds at 640 x 480 grew"
# Every sample, the first minute's too, at the first one's descriptors, threads and X resources.
awk 'NR == 1 { first = $3 " " $4 " " $5 " " $6 " " $7 " " $8 " " $9 }
    { now = $3 " " $4 " " $5 " " $6 " " $7 " " $8 " " $9
      if (now != first) { print "at " $1 " s: " now ", at the first sample: " first; bad = 1 } }
    END { exit bad }' "$live_work/samples.txt" || e2e_fail "descriptors, threads or X resources differ from the first sample"
