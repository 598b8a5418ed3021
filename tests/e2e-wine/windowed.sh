#!/bin/sh
# windowed.sh -- cinderwick.exe under Wine on a 24-bit screen: window, dialog, statistics,
# fire, mouse and keys, the refused full-screen mode and back, and the close request.
# Usage: windowed.sh cinderwick.exe x_screen source-prefix work-folder
set -eu
. "$(dirname "$0")/../lib/e2e_lib.sh"
e2e_begin windowed 1280x1024x24 "$@"

e2e_start_program
main=$(e2e_find_window '^Cinderwick$' 90)
[ -n "$main" ] || e2e_fail "no main window \"Cinderwick\""
dialog=$(e2e_find_window '^Cinderwick Controls - Have Fun!$' 30)
[ -n "$dialog" ] || e2e_fail "no control dialog \"Cinderwick Controls - Have Fun!\""

# The default 640 x 480 client area, centred on the screen.
e2e_geometry "$main"
[ "$win_w" -eq 640 ] && [ "$win_h" -eq 480 ] || e2e_fail "main window is ${win_w}x$win_h, not 640x480"
dx=$((win_x + 320 - 640)) dy=$((win_y + 240 - 512))
[ "${dx#-}" -le 8 ] && [ "${dy#-}" -le 24 ] || e2e_fail "main window at $win_x,$win_y is not centred"
main_x=$win_x main_y=$win_y
e2e_geometry "$dialog"
dlg_x=$win_x dlg_y=$win_y dlg_w=$win_w dlg_h=$win_h

e2e_wait_stat_lines 3 60
e2e_stat_lines_well_formed || e2e_fail "a statistics line does not have the expected form"
lines=$(e2e_lines_during 2)
e2e_log "statistics lines: $(e2e_stat_lines); $((lines * 5)) frames per second drawn"
[ "$lines" -ge 1 ] || e2e_fail "no statistics line during 2 seconds of running"

# The fire in the "Fiery Orange" colours, outside the part of the window the dialog covers.
e2e_screenshot windowed
e2e_measure "$main_x" "$main_y" 640 480 "$dlg_x" "$dlg_y" "$dlg_w" "$dlg_h"
e2e_log "window: $m_pixels pixels, $m_palette in the palette, $m_hot hot, kindled band over $m_band_columns columns"
[ $((m_palette * 1000)) -ge $((m_pixels * 995)) ] || e2e_fail "the window shows colours outside the palette"
[ $((m_hot * 200)) -ge "$m_pixels" ] || e2e_fail "hardly any flame in the window"
[ "$m_band_columns" -ge 540 ] || e2e_fail "the kindled band spans only $m_band_columns columns"

# The brightest moment of a square box, sampled for 1.5 s while the action happens.
# Arguments: the box's client-area centre and size, then the command that acts.
peak_around() {
    bx=$(($1 - $3 / 2)) by=$(($2 - $3 / 2)) size=$3
    shift 3
    "$e2e_xs" peak $((main_x + bx)) $((main_y + by)) "$size" "$size" 1500 >"$e2e_work/peak.out" &
    sampler=$!
    sleep 0.2
    "$@"
    wait "$sampler" || e2e_fail "x_screen peak failed"
    sed -n 's/^peak_hot=//p' "$e2e_work/peak.out"
}
# The swarm wanders: wait until it has kept away from the box for a while, so that what
# follows the action is the action's doing. Prints the quiet peak.
quiet_box() {
    tries=0
    while [ $tries -lt 10 ]; do
        peak=$(peak_around "$1" "$2" "$3" true)
        if [ "$peak" -le $(($3 * $3 / 10)) ]; then echo "$peak"; return 0; fi
        tries=$((tries + 1))
    done
    echo "never-quiet"
}
box_clear_of_dialog() {
    if [ $((main_x + $1 + $3 / 2)) -gt "$dlg_x" ] && [ $((main_x + $1 - $3 / 2)) -lt $((dlg_x + dlg_w)) ] &&
        [ $((main_y + $2 + $3 / 2)) -gt "$dlg_y" ] && [ $((main_y + $2 - $3 / 2)) -lt $((dlg_y + dlg_h)) ]; then
        e2e_fail "the dialog covers the measuring box at $1,$2"
    fi
}
box_clear_of_dialog 320 240 40
box_clear_of_dialog 520 90 80

# A left click activates the window; it only makes the leaders follow while held.
e2e_click "$main" 600 460
sleep 0.3

# Backspace: the emitter releases the particles from the centre, a few each frame.
before=$(quiet_box 320 240 40)
[ "$before" != never-quiet ] || e2e_fail "the swarm never left the centre alone"
after=$(peak_around 320 240 40 e2e_keys BackSpace)
e2e_log "Backspace: hot pixels of the 40x40 box at the centre: at most $before before, $after after"
[ "$after" -ge 400 ] && [ "$after" -ge $((before * 3)) ] || e2e_fail "no emitter after Backspace"

# Right click: the whole swarm bursts from the clicked point.
before=$(quiet_box 520 90 80)
[ "$before" != never-quiet ] || e2e_fail "the swarm never left the top right alone"
after=$(peak_around 520 90 80 e2e_click "$main" 520 90 3)
e2e_log "right click at 520,90: hot pixels of the 80x80 box there: at most $before before, $after after"
[ "$after" -ge 2400 ] && [ "$after" -ge $((before * 3)) ] || e2e_fail "no explosion at the right click"

# Space (freeze) and Enter (comet) change the swarm; the program goes on drawing.
e2e_keys space Return space Return
lines=$(e2e_lines_during 1)
[ "$lines" -ge 1 ] || e2e_fail "no frames drawn after Space and Enter"

# F12: full screen asked for; a 24-bit screen offers no 8-bit mode, so the mode is refused,
# the dialog is hidden and no frame is drawn.
e2e_keys F12
e2e_wait_hidden '^Cinderwick Controls - Have Fun!$' 10 || e2e_fail "the dialog stays shown after F12"
sleep 0.5
e2e_screenshot refused
lines=$(e2e_lines_during 2)
e2e_log "full screen refused: $lines statistics lines during 2 seconds"
[ "$lines" -eq 0 ] || e2e_fail "frames are still drawn after the full-screen mode was refused"

# F12 again: back in the window, with the dialog, frames and fire.
e2e_click "$main" 300 300
e2e_keys F12
dialog=$(e2e_find_window '^Cinderwick Controls - Have Fun!$' 15)
[ -n "$dialog" ] || e2e_fail "the dialog does not come back after the second F12"
e2e_wait_stat_lines $(($(e2e_stat_lines) + 3)) 20
e2e_wait_geometry "$main" 640 480 "$main_x" "$main_y" 10 ||
    e2e_fail "main window is ${win_w}x$win_h at $win_x,$win_y after leaving full screen"
main_x=$win_x main_y=$win_y
sleep 1
e2e_screenshot windowed-again
e2e_measure "$main_x" "$main_y" 640 480 "$dlg_x" "$dlg_y" "$dlg_w" "$dlg_h"
e2e_log "window again: $m_hot hot pixels, kindled band over $m_band_columns columns"
[ $((m_palette * 1000)) -ge $((m_pixels * 995)) ] || e2e_fail "colours outside the palette after leaving full screen"
[ $((m_hot * 300)) -ge "$m_pixels" ] || e2e_fail "no flame after leaving full screen"

# The close request that a window manager's close box sends ends the program with code 0.
"$e2e_xs" close "$main" || e2e_fail "the close request could not be sent"
e2e_expect_exit 0 30 "the close request"
