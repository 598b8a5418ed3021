#!/bin/sh
# preview_wine.sh -- cinderwick.scr's preview under Wine, in a stand-in parent window
# (preview_parent.exe): made, filling the parent, painted, and ended with exit code 0 when
# the parent goes, for /p HWND and /p:HWND; /p naming no window gives the settings, and
# /c:HWND gives them owned by that window.
# Usage: preview_wine.sh cinderwick.scr preview_parent.exe source-prefix work-folder
set -eu
scr=$1 parent=$2
. "$(dirname "$0")/../lib/e2e_lib.sh"
# The stand-in parent does the looking, in the place of the screen tool.
e2e_begin preview 800x600x24 "$scr" "$parent" "$3" "$4"
scr_path=$(winepath -w "$scr" 2>/dev/null)
for form in space colon missing owner; do
    wine "$parent" "$scr_path" "$form" </dev/null >"$e2e_work/$form.out" 2>>"$e2e_work/wine.log" ||
        e2e_fail "the preview with /p ($form): $(cat "$e2e_work/$form.out"; grep '^preview_parent' "$e2e_work/wine.log")"
    e2e_log "$form: $(tr '\n' ';' <"$e2e_work/$form.out")"
done
e2e_log "PASS"
