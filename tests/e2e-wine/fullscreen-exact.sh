#!/bin/sh
# fullscreen-exact.sh -- cinderwick.exe under Wine on a 1024 x 768 screen of depth 8: the
# dialog's list picks 1024 x 768, F12 takes the exclusive 8-bit mode of exactly that size,
# the frame fills the screen one to one with the cursor hidden; F12 leaves it, Escape ends.
# Usage: fullscreen-exact.sh cinderwick.exe x_screen source-prefix work-folder
set -eu
. "$(dirname "$0")/../lib/e2e_lib.sh"
e2e_begin fullscreen-exact 1024x768x8 "$@"

e2e_start_program
main=$(e2e_find_window '^Cinderwick$' 90)
[ -n "$main" ] || e2e_fail "no main window \"Cinderwick\""
dialog=$(e2e_find_window '^Cinderwick Controls - Have Fun!$' 30)
[ -n "$dialog" ] || e2e_fail "no control dialog \"Cinderwick Controls - Have Fun!\""
e2e_wait_stat_lines 2 60

# The resolution list is the dialog's first control and has the focus when the dialog is
# activated: open it, move two rows down from 640 x 480 to 1024 x 768, close it.
e2e_click "$dialog" 100 8
sleep 0.3
e2e_keys F4 Down Down Return
# Wider than the screen with its frame, the window sits at the top-left corner and Wine
# keeps it within the screen: the width tells.
deadline=$(($(date +%s) + 15))
while e2e_geometry "$main" && [ "$win_w" -ne 1024 ] && [ "$(date +%s)" -le "$deadline" ]; do sleep 0.2; done
[ "$win_w" -eq 1024 ] || e2e_fail "the window does not take the 1024-pixel width (${win_w}x$win_h)"
e2e_log "1024 x 768 chosen in the dialog: window ${win_w}x$win_h at $win_x,$win_y"
e2e_wait_stat_lines $(($(e2e_stat_lines) + 2)) 20

# F12 in the main window (clicked below the dialog, which sits over its top-left part):
# full screen at the screen's own size and depth.
e2e_enter_fullscreen "$main" 800 600 1024 768 "1024 x 768 x 8"

# The fire over the whole screen, one frame pixel to one screen pixel. The X server's
# fixed colour map shows the palette's colours as the nearest of its own.
sleep 1
e2e_screenshot fullscreen
e2e_measure 0 0 1024 768
e2e_log "screen: $m_warm fire-coloured pixels, kindled band over $m_band_columns columns," \
    "lit from x $m_lit_left to $m_lit_right, down to row $m_lit_bottom"
[ $((m_warm * 100)) -ge "$m_pixels" ] || e2e_fail "hardly any fire on the screen"
[ "$m_band_columns" -ge 900 ] || e2e_fail "the kindled band spans only $m_band_columns columns"
[ "$m_lit_left" -le 16 ] && [ "$m_lit_right" -ge 1000 ] || e2e_fail "the frame does not span the screen"
[ "$m_lit_bottom" -ge 760 ] || e2e_fail "the fire does not reach the bottom of the screen"

# F12 again: the window and the dialog come back, the cursor shows over the window.
e2e_keys F12
dialog=$(e2e_find_window '^Cinderwick Controls - Have Fun!$' 15)
[ -n "$dialog" ] || e2e_fail "the dialog does not come back after leaving full screen"
e2e_wait_stat_lines $(($(e2e_stat_lines) + 3)) 20
e2e_geometry "$main"
[ "$win_x" -ne 0 ] || [ "$win_y" -ne 0 ] || e2e_fail "the window keeps the full-screen place"
e2e_log "windowed again: ${win_w}x$win_h at $win_x,$win_y"
xdotool mousemove --window "$main" 800 600
sleep 0.3
e2e_cursor
[ "$c_cursor_opaque" -gt 0 ] || e2e_fail "no cursor over the window after leaving full screen"

# Escape ends the program with code 0.
e2e_click "$main" 800 600
e2e_keys Escape
e2e_expect_exit 0 30 "Escape"
