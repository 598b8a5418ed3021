#!/bin/sh
# scr_wine.sh -- cinderwick.scr under Wine on a 24-bit screen: /s covers the screen with fire
# and ends on a key; /s again stays through a move of the pointer of 3 pixels and ends on one
# of 40; /c is the settings dialog, whose OK keeps the scheme chosen in the registry, and the
# next /s burns in it; a bad argument gives the settings too; /s ends when another program's
# window takes the activation.
# Usage: scr_wine.sh cinderwick.scr x_screen source-prefix work-folder
set -eu
. "$(dirname "$0")/../lib/e2e_lib.sh"
e2e_begin scr 1024x768x24 "$@"

# Starts the saver with its arguments; the exit code lands in the work folder.
start_saver() {
    rm -f "$e2e_work/exit-code"
    (
        wine "$e2e_exe" "$@" </dev/null >"$e2e_work/wine.out" 2>>"$e2e_work/wine.log"
        echo $? >"$e2e_work/exit-code"
    ) &
    e2e_wine_pid=$!
}
# The full-screen saver: its window over the whole screen and fire drawn, waited for by frames.
full_screen_shown() {
    start_saver /s
    saver=$(e2e_find_window '^Cinderwick Screen Saver$' 90)
    [ -n "$saver" ] || e2e_fail "no window \"Cinderwick Screen Saver\" for /s"
    e2e_wait_geometry "$saver" 1024 768 0 0 20 || e2e_fail "/s covers ${win_w}x$win_h at $win_x,$win_y, not the screen"
    e2e_wait_stat_lines $(($(e2e_stat_lines) + 3)) 60
    e2e_measure 0 0 1024 768
    e2e_log "/s: $m_pixels pixels, $m_palette in the orange palette, $m_hot hot"
}
pressed_ends() {
    e2e_keys "$1"
    e2e_expect_exit 0 20 "$2"
}

# /s: fire over the screen, ended by a key.
xdotool mousemove 500 400
full_screen_shown
[ $((m_hot * 200)) -ge "$m_pixels" ] || e2e_fail "hardly any flame on the screen"
[ $((m_palette * 1000)) -ge $((m_pixels * 995)) ] || e2e_fail "the screen shows colours outside the palette"
pressed_ends a "a key"

# /s again: a move of 3 pixels is the pointer's slack, one of 40 ends the saver.
xdotool mousemove 500 400
full_screen_shown
xdotool mousemove 503 402
e2e_wait_stat_lines $(($(e2e_stat_lines) + 3)) 30
[ ! -f "$e2e_work/exit-code" ] || e2e_fail "a move of 3 pixels ended the saver"
xdotool mousemove 540 400
e2e_expect_exit 0 20 "a move of 40 pixels"

# /c: the settings dialog. The colour scheme's list has the focus; Down chooses the next
# scheme, Enter is OK.
start_saver /c
dialog=$(e2e_find_window '^Cinderwick Screen Saver Settings$' 90)
[ -n "$dialog" ] || e2e_fail "no settings dialog for /c"
e2e_click "$dialog" 5 5
sleep 0.5
e2e_keys Down Return
e2e_expect_exit 0 20 "OK in the settings"
stored=$(wine reg query 'HKCU\Software\Cinderwick\Screen Saver' /v scheme 2>/dev/null | tr -d '\r' |
    awk '$1 == "scheme" {print $3}')
[ "$stored" = 0x1 ] || e2e_fail "the settings kept scheme \"$stored\", not 0x1 (Skyish Teal)"

# The next /s burns in that scheme: no pixel of the orange fire, many of another colour.
xdotool mousemove 500 400
full_screen_shown
[ "$m_hot" -eq 0 ] && [ $(((m_pixels - m_palette) * 200)) -ge "$m_pixels" ] ||
    e2e_fail "/s does not burn in the scheme /c kept"
pressed_ends Escape "Escape"

# A bad argument gives the settings, which Escape leaves without keeping anything.
start_saver /x
dialog=$(e2e_find_window '^Cinderwick Screen Saver Settings$' 90)
[ -n "$dialog" ] || e2e_fail "no settings dialog for a bad argument"
e2e_click "$dialog" 5 5
sleep 0.5
e2e_keys Escape
e2e_expect_exit 0 20 "Escape in the settings"

# /s loses the activation to another program's window (Wine's notepad): it ends with 0.
xdotool mousemove 500 400
full_screen_shown
wine notepad </dev/null >/dev/null 2>&1 &
e2e_expect_exit 0 30 "notepad took the activation"
e2e_log "PASS"
