#!/bin/bash
# picture_e2e.sh -- the real program on an X server of its own: F11 keeps a picture of the
# frame in the pictures folder that xdg-user-dir names (a home of the test's own), says so
# on standard error, and the program draws on; a held F11 keeps one picture.
# Usage: picture_e2e.sh PATH-TO-cinderwick
set -euo pipefail

program=$1
. "$(dirname "$0")/../lib/e2e_lib.sh"
e2e_native_begin
require_tools Xvfb xdpyinfo xdotool xdg-user-dir identify convert

# A home, a configuration and a pictures folder of the test's own; the pictures folder
# does not exist yet: the program makes it.
export HOME=$work/home XDG_CONFIG_HOME=$work/config
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
echo 'XDG_PICTURES_DIR="$HOME/Fire Shots"' >"$XDG_CONFIG_HOME/user-dirs.dirs"
pictures=$HOME/Fire\ Shots
[ "$(xdg-user-dir PICTURES)" = "$pictures" ] || fail "xdg-user-dir does not read the test's configuration"

start_xvfb 1280x1024x24 "$work/xvfb.log" || fail "no Xvfb of our own: $(tail -3 "$work/xvfb.log")"
export SDL_VIDEODRIVER=x11
"$program" >"$work/app.log" 2>&1 &
app_pid=$!

main=$(wait_for_window Cinderwick) || {
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended at start-up"
  fail "no window \"Cinderwick\""
}
# The fire rises; start-up may replace the first window while it sets the mode.
wait_for_frames 12 0 || fail "the program drew too little"
main=$(wait_for_window Cinderwick) || fail "the window \"Cinderwick\" went away"
xdotool windowfocus --sync "$main" 2>/dev/null || xdotool windowfocus "$main"

# Waits for the pictures folder to hold $1 PNG files (given up after 100 frames without).
holds_pictures() { [ "$(find "$pictures" -name '*.png' 2>/dev/null | wc -l)" -eq "$1" ]; }
wait_for_pictures() { wait_until 10 holds_pictures "$1"; }

xdotool key --window "$main" F11
wait_for_pictures 1 || fail "no picture in $pictures after F11"
picture=$(find "$pictures" -name '*.png')
name=$(basename "$picture")
[[ $name =~ ^cinderwick-[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{6}\.png$ ]] || fail "the picture's name is $name"
grep -qxF "Saved the picture as $picture" "$work/app.log" || fail "standard error does not say where the picture went"
[ "$(identify -format '%m %wx%h' "$picture")" = "PNG 640x480" ] || fail "the picture is not a 640 x 480 PNG"
# Fire in the "Fiery Orange" colours: red high, blue low.
share=$(convert "$picture" -fx '(r > 0.6 && b < 0.2 && g < r) ? 1 : 0' -format '%[fx:mean]' info:)
awk -v s="$share" 'BEGIN { exit !(s > 0.01) }' || fail "the picture shows no fire (flame share $share)"
echo "F11: $name, 640 x 480, flame share $share"

# Held down for a second, F11 repeats (through the server's own auto-repeat, so the keys go
# to the focused window); the repeats keep no more pictures.
xdotool windowfocus --sync "$main" 2>/dev/null || xdotool windowfocus "$main"
xdotool keydown F11
sleep 1
xdotool keyup F11
wait_for_pictures 2 || fail "a held F11 kept $(find "$pictures" -name '*.png' | wc -l) pictures in all, not 2"
[ -z "$(find "$pictures" -name '*.part')" ] || fail "a partial file was left behind"

# The program draws on, and Escape still ends it with exit code 0.
wait_for_frames 2 || fail "no frames drawn after the pictures"
xdotool key --window "$main" Escape 2>/dev/null || true  # its release may find the window gone
wait_for_exit "Escape did not end the program"
[ "$app_status" -eq 0 ] || fail "the program ended with exit code $app_status"
echo "two pictures, no partial file, frames drawn on, exit code 0"
