#!/bin/sh
# fullscreen-twice.sh -- cinderwick.exe under Wine on a 1280 x 960 screen of depth 8: F12
# asks for 640 x 480, which the display refuses, and gets the mode of twice that size; the
# frame is scaled by two over the whole screen. F12 leaves it; the dialog's close box ends.
# Usage: fullscreen-twice.sh cinderwick.exe x_screen source-prefix work-folder
set -eu
. "$(dirname "$0")/../lib/e2e_lib.sh"
e2e_begin fullscreen-twice 1280x960x8 "$@"

e2e_start_program
main=$(e2e_find_window '^Cinderwick$' 90)
[ -n "$main" ] || e2e_fail "no main window \"Cinderwick\""
dialog=$(e2e_find_window '^Cinderwick Controls - Have Fun!$' 30)
[ -n "$dialog" ] || e2e_fail "no control dialog \"Cinderwick Controls - Have Fun!\""
e2e_geometry "$main"
main_x=$win_x main_y=$win_y
e2e_wait_stat_lines 2 60

# F12 in the main window, clicked to the right of the dialog that covers its top-left part.
e2e_enter_fullscreen "$main" 560 400 1280 960 "640 x 480 in the 1280 x 960 mode"

# The 640 x 480 frame fills the screen, every frame pixel a 2 x 2 block: its columns 4 to
# 635 become screen columns 8 to 1271, its kindling row 478 the rows 956 and 957.
sleep 1
e2e_screenshot fullscreen
e2e_measure 0 0 1280 960
e2e_log "screen: $m_warm fire-coloured pixels, $m_uniform_blocks of $m_blocks lit 2x2 blocks of one colour," \
    "lit from x $m_lit_left to $m_lit_right, down to row $m_lit_bottom"
[ $((m_warm * 100)) -ge "$m_pixels" ] || e2e_fail "hardly any fire on the screen"
[ $((m_uniform_blocks * 1000)) -ge $((m_blocks * 995)) ] || e2e_fail "the frame is not scaled by two"
[ "$m_lit_left" -le 32 ] && [ "$m_lit_right" -ge 1240 ] || e2e_fail "the frame does not span the screen"
[ "$m_lit_bottom" -ge 940 ] || e2e_fail "the frame does not reach the bottom of the screen"
[ "$m_band_columns" -ge 1100 ] || e2e_fail "the kindled band spans only $m_band_columns columns"

# F12 again: the 640 x 480 window comes back centred in the desktop's mode, with its dialog
# and the cursor.
e2e_keys F12
dialog=$(e2e_find_window '^Cinderwick Controls - Have Fun!$' 15)
[ -n "$dialog" ] || e2e_fail "the dialog does not come back after leaving full screen"
e2e_wait_geometry "$main" 640 480 "$main_x" "$main_y" 10 ||
    e2e_fail "the window is ${win_w}x$win_h at $win_x,$win_y after leaving full screen"
e2e_wait_stat_lines $(($(e2e_stat_lines) + 3)) 20
xdotool mousemove --window "$main" 560 400
sleep 0.3
e2e_cursor
[ "$c_cursor_opaque" -gt 0 ] || e2e_fail "no cursor over the window after leaving full screen"
e2e_stat_lines_well_formed || e2e_fail "a statistics line does not have the expected form"

# The dialog's close box closes the main window too: exit code 0.
e2e_geometry "$dialog"
e2e_click "$dialog" $((win_w - 13)) 10
e2e_expect_exit 0 30 "the dialog's close box"
