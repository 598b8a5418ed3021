# live_lib.sh -- what the live soaks share: driving the program through its windows, and
# sampling what it holds; sourced by live_soak.sh (Linux), live_wine_soak.sh and
# wine_storm.sh (Wine), after tests/lib/e2e_lib.sh.
#
# The caller sets live_pid (the process to sample), live_work (a folder for samples and
# screenshots) and live_log (the statistics lines), and has DISPLAY pointing at its own X
# server. Samples are lines of samples.txt:
#   seconds rss-KiB descriptors threads x-windows x-GCs x-pixmaps x-pictures x-cursors state
# where state names the resolution and full screen the program was left in.

live_fail() {
    echo "FAIL: $*" >&2
    [ -f "$live_work/samples.txt" ] && tail -5 "$live_work/samples.txt" >&2
    exit 1
}

live_start_time=$(date +%s)
live_lost_f12=0
live_actions=0

# Statistics lines so far, one every ten drawn frames: the clock the waits below go by.
# From live_log, or under Wine from e2e_stat_lines (wine_runs.sh).
live_stat_lines() {
    if [ -n "${live_log:-}" ]; then grep -c '^Average burn in' "$live_log" || true; else e2e_stat_lines; fi
}

# Runs COMMAND... until it succeeds; gives up (1) once LINES statistics lines came without
# it (frame_waits.sh). Fails when the program ends, or draws none for 30 s.
frames_count=live_stat_lines
live_wait_until() {
    local status=0
    frames_pid=$live_pid
    frames_wait_until "$@" || status=$?
    [ "$status" -ne 2 ] || live_fail "the program ended or stopped drawing (step $live_actions)"
    return "$status"
}

# Waits for N more statistics lines than there are now.
live_wait_frames() { live_wait_until 1000000000 frames_has_lines $(($(live_stat_lines) + $1)); }

# How many statistics lines the program may write after an action before the action is
# taken for lost: a hundred frames.
LIVE_LOST_AFTER_LINES=10
# A window the X server has yet to map (the dialog at start, after full screen) is waited
# for longer: mapping it is the server's work, and a busy one takes its time.
LIVE_SHOWN_AFTER_LINES=300

# The window ids now (start-up and mode changes may make new X windows); the fire window is
# waited for up to 10 s.
live_ended() { ! kill -0 "$live_pid" 2>/dev/null; }
live_find_windows() {
    local status=0
    live_dialog=""
    live_main=$(e2e_wait_window '^Cinderwick$' 10 live_ended) || status=$?
    [ "$status" -ne 2 ] || live_fail "the program ended (step $live_actions)"
    [ -n "$live_main" ] || live_fail "no window \"Cinderwick\""
    live_dialog=$(e2e_window '^Cinderwick Controls - Have Fun!$')
    live_aim
}

# With LIVE_AIM_X and LIVE_AIM_Y set (a point of the screen), the play point follows the
# fire window so as to stay on that point.
live_aim() {
    local pos
    [ -n "${LIVE_AIM_X:-}" ] || return 0
    pos=$(xwininfo -id "$live_main" 2>/dev/null |
        awk '/Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4} END {print x + 0, y + 0}')
    PLAY_X=$((LIVE_AIM_X - ${pos% *})) PLAY_Y=$((LIVE_AIM_Y - ${pos#* }))
}

# (xwininfo without a window id waits for a click: no id gives an empty size at once.)
live_size() {
    [ -n "$1" ] || { echo x; return 0; }
    xwininfo -id "$1" 2>/dev/null | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'
}
# Whether the fire window, found again, has (is) or has not (isnt) the size given; whether
# the dialog is shown.
live_main_size() {
    live_find_windows
    if [ "$1" = is ]; then [ "$(live_size "$live_main")" = "$2" ]; else [ "$(live_size "$live_main")" != "$2" ]; fi
}
live_dialog_shown() { live_find_windows; [ -n "$live_dialog" ]; }
# The program's windows as the X server has them, name, geometry and map state, for a failure.
live_server_windows() {
    local id
    for id in $(xdotool search --name '^Cinderwick' 2>/dev/null); do
        xwininfo -id "$id" 2>/dev/null | awk -v id="$id" '/xwininfo: Window id/ {n = substr($0, index($0, "\""))}
            /Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} /Width:/ {w = $2} /Height:/ {h = $2}
            /Map State/ {m = $3} END {printf "%s %s %sx%s+%s+%s %s; ", id, n, w, h, x, y, m}'
    done
}

# X resources the server holds for the program (xrestop's counts for its process id).
live_x_resources() {
    xrestop -b -m 1 2>/dev/null | awk -v pid="$live_x_pid" '
        /^[0-9]+ - / { mine = ($0 ~ "PID: *" pid " *\\)") }
        mine && /windows/ {w=$3} mine && /GCs/ {g=$3} mine && /pixmaps  / {p=$3}
        mine && /pictures/ {q=$3} mine && /cursors/ {c=$3}
        END { if (w == "") print "- - - - -"; else print w, g, p, q, c }'
}

# One sample line, in the state given.
live_sample() {
    local now rss fds threads
    [ -d "/proc/$live_pid" ] || live_fail "the program ended before a sample (step $live_actions)"
    now=$(($(date +%s) - live_start_time))
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$live_pid/status")
    threads=$(awk '/^Threads:/ {print $2}' "/proc/$live_pid/status")
    fds=$(ls "/proc/$live_pid/fd" | wc -l)
    echo "$now $rss $fds $threads $(live_x_resources) $1" >>"$live_work/samples.txt"
}

# Fraction of the window's pixels in flame colours (red high, blue low); screenshots kept.
live_flame_share() {
    local shot="$live_work/shot-$(($(date +%s) - live_start_time)).png"
    timeout 20 import -window "$1" "$shot" 2>/dev/null || { echo 0; return; }
    convert "$shot" -fx '(r > 0.6 && b < 0.2 && g < r) ? 1 : 0' -format '%[fx:mean]' info: 2>/dev/null || echo 0
}

live_more_than() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

# Keys to a window. Wine reads only keys typed on the keyboard (XTEST), not keys sent to a
# window: with LIVE_TYPED_KEYS set, the window is clicked (the fire window at the play
# point) and the keys typed.
live_keys() {
    local target=$1
    shift
    if [ -n "${LIVE_TYPED_KEYS:-}" ]; then
        [ "$target" = "$live_main" ] && xdotool mousemove --window "$live_main" "$PLAY_X" "$PLAY_Y" click 1
        xdotool key --delay 40 "$@"
    else
        [ "$target" = "$live_main" ] && { xdotool windowfocus "$live_main" 2>/dev/null || true; }
        xdotool key --window "$target" "$@"
    fi
}

live_type() {
    if [ -n "${LIVE_TYPED_KEYS:-}" ]; then xdotool type --delay 40 "$2"; else xdotool type --delay 20 --window "$1" "$2"; fi
}

# F12 on the fire window until its size says it changed (a press can be lost while the
# focus moves); a press is lost when LIVE_LOST_AFTER_LINES statistics lines came after it
# and no change, and the lost ones are counted. Returns five statistics lines after the
# change, once the change (and the dialog's coming back beside the window) is through and
# has held.
live_toggle_full_screen() {
    local before tries
    live_find_windows
    before=$(live_size "$live_main")
    for tries in 1 2 3 4 5; do
        # The layer takes the server's focus at its next pump of events.
        [ -n "${LIVE_TYPED_KEYS:-}" ] || { xdotool windowfocus --sync "$live_main" 2>/dev/null && live_wait_frames 1; } || true
        live_keys "$live_main" F12
        if live_wait_until "$LIVE_LOST_AFTER_LINES" live_main_size isnt "$before"; then
            # A press taken for lost may have been late only, and the one after it turns
            # the mode back: the change is asked for again, and the late press counted.
            live_wait_frames 5
            live_main_size isnt "$before" && return 0
        fi
        live_lost_f12=$((live_lost_f12 + 1))
    done
    live_fail "F12 did not change the fire window ($before) in five presses"
}

# The dialog's client origin on its X window (its frame, when the window has one drawn in).
live_dialog_origin() {
    local size w h
    size=$(live_size "$live_dialog")
    w=${size%x*} h=${size#*x}
    live_ox=$(((w - DIALOG_CLIENT_W) / 2))
    [ "$live_ox" -ge 0 ] || live_ox=0
    live_oy=$((h - DIALOG_CLIENT_H - live_ox))
    [ "$live_oy" -ge 0 ] || live_oy=0
}

# A click at a point of the dialog's client area, with the keyboard focus given to the
# dialog first, as a user's first click gives it.
live_dialog_click() {
    # The dialog comes a moment after the fire window: at start, after full screen.
    [ -n "$live_dialog" ] || live_wait_until "$LIVE_SHOWN_AFTER_LINES" live_dialog_shown ||
        live_fail "the dialog is not shown (step $live_actions; the server has: $(live_server_windows))"
    xdotool windowfocus "$live_dialog" 2>/dev/null || true
    # Without a window manager nothing keeps Wine's dialog above a grown fire window.
    [ -n "${LIVE_TYPED_KEYS:-}" ] && { xdotool windowraise "$live_dialog" 2>/dev/null || true; sleep 0.2; }
    live_dialog_origin
    xdotool mousemove --window "$live_dialog" $((live_ox + $1)) $((live_oy + $2)) click 1
    # Taken and drawn (a list opened by it shows its rows) before the next action.
    live_wait_frames 1
}

# The dialog's client size, and its controls' centres in its client area (the template's
# dialog units at 6 x 13 pixels per 4 x 8 units).
DIALOG_CLIENT_W=351 DIALOG_CLIENT_H=211
PARTICLES_X=87 PARTICLES_Y=189
# Where keys and clicks on the fire window go (a caller may move it off a covering dialog).
PLAY_X=100 PLAY_Y=100

# Types a particle count into the Particles field: its old text goes first.
live_set_particles() {
    live_dialog_click "$PARTICLES_X" "$PARTICLES_Y"
    live_keys "$live_dialog" End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
    live_type "$live_dialog" "$1"
    live_wait_frames 1
}

# The resolutions of the dialog's list, by row.
RESOLUTIONS="320x240 640x480 800x600 1024x768 1152x864 1280x1024 1600x1200"
live_resolution_changes=0 live_resolution_misses=0
# Waits for the fire window to take the size of resolution ROW (every row: those larger than
# the screen too), then for two statistics lines more, once the dialog is placed beside
# the window again: the next action must not race with a change still in flight. Counts a
# miss when LIVE_LOST_AFTER_LINES statistics lines came and not the size.
live_expect_resolution() {
    local want
    want=$(echo "$RESOLUTIONS" | cut -d' ' -f$(($1 + 1)))
    if live_wait_until "$LIVE_LOST_AFTER_LINES" live_main_size is "$want"; then
        live_resolution_changes=$((live_resolution_changes + 1))
        live_wait_frames 2
        return 0
    fi
    live_resolution_misses=$((live_resolution_misses + 1))
    echo "resolution row $1: the fire window is $(live_size "$live_main"), not $want" >>"$live_work/misses.txt"
}

# Keys and clicks on the fire window: freeze, comet, emitter, explosions, a drag.
live_play() {
    local w h
    live_find_windows
    for key in space space Return BackSpace; do
        live_keys "$live_main" "$key"
        sleep 0.1
    done
    xdotool mousemove --window "$live_main" "$PLAY_X" "$PLAY_Y" click 3
    xdotool mousemove --window "$live_main" $((PLAY_X + 100)) $((PLAY_Y + 50)) mousedown 1 \
        mousemove --window "$live_main" $((PLAY_X + 200)) $((PLAY_Y + 150)) \
        mousemove --window "$live_main" $((PLAY_X + 150)) $((PLAY_Y + 100)) mouseup 1
    sleep 0.2
}

# The samples after the first minute, grouped by state: resident size within 1 MiB of the
# group's first, descriptors, threads and X resources the same as its first. Prints the
# figures and fails on a difference.
live_check_flat() {
    local warm=$1
    awk -v warm="$warm" '
        $1 < warm { next }
        {
            s = $10
            if (!(s in first)) { first[s] = $0; lo[s] = $2; hi[s] = $2; n[s] = 0; order[++k] = s }
            n[s]++
            if ($2 < lo[s]) lo[s] = $2
            if ($2 > hi[s]) hi[s] = $2
            split(first[s], f, " ")
            base = f[2]
            if ($2 - base > 1024 || base - $2 > 1024) { bad = bad sprintf("RSS %d KiB at %d s against %d KiB (%s)\n", $2, $1, base, s) }
            for (i = 3; i <= 9; i++)
                if ($i != f[i]) bad = bad sprintf("column %d is %s at %d s against %s (%s)\n", i, $i, $1, f[i], s)
        }
        END {
            for (j = 1; j <= k; j++) {
                s = order[j]; split(first[s], f, " ")
                printf "state %s: %d samples, RSS %d..%d KiB, descriptors %s, threads %s, X windows %s GCs %s pixmaps %s pictures %s cursors %s\n", s, n[s], lo[s], hi[s], f[3], f[4], f[5], f[6], f[7], f[8], f[9]
            }
            if (bad != "") { printf "%s", bad; exit 1 }
        }' "$live_work/samples.txt"
}

# ---- Under Wine (live_wine_soak.sh, wine_storm.sh), after e2e_begin (tests/lib/wine_runs.sh) ----

# Starts cinderwick.exe and waits for its windows and first statistics lines; sets live_pid
# and the places Wine gives the dialog's controls and keys.
live_wine_start() {
    command -v xrestop >/dev/null || e2e_fail "xrestop is missing (tools/install-deps.sh installs it)"
    rm -f "$live_work/samples.txt"
    e2e_start_program
    [ -n "$(e2e_find_window '^Cinderwick$' 90)" ] || e2e_fail "no main window \"Cinderwick\""
    e2e_wait_stat_lines 2 60
    # Other runs may have a cinderwick.exe of their own: ours is the child of our wine.
    live_pid=$(pgrep -x -P "$e2e_wine_pid" cinderwick.exe) || e2e_fail "no process cinderwick.exe"
    live_x_pid=$live_pid
    live_start_time=$(date +%s)
    # Wine's dialog lies over the fire window's top-left part: play right of and below the
    # screen's centre, which every fire window covers (it is centred, or full screen).
    LIVE_AIM_X=$(($(xdpyinfo | awk '/dimensions:/ {print $2}' | cut -dx -f1) / 2 + 80))
    LIVE_AIM_Y=$(($(xdpyinfo | awk '/dimensions:/ {print $2}' | cut -dx -f2) / 2 + 80))
    LIVE_TYPED_KEYS=1
    live_find_windows
    # Wine lays the dialog out with its own font's units and draws its frame and caption
    # into the window: the places here are measured on its window.
    DIALOG_CLIENT_W=357 DIALOG_CLIENT_H=217 PARTICLES_X=89 PARTICLES_Y=193
}

# A row of a drop-down list through the keyboard, as on Windows: the list opened by a
# click on its face, the top row, ROW rows down, Return (which closes it and makes it act).
live_wine_choose_row() {  # resolution|scheme unused row
    live_find_windows
    if [ "$1" = resolution ]; then live_dialog_click 100 43; else live_dialog_click 100 104; fi
    sleep 0.2
    xdotool key --delay 40 Up Up Up Up Up Up Up
    [ "$3" -gt 0 ] && xdotool key --delay 40 $(yes Down | head -n "$3" | tr '\n' ' ')
    xdotool key Return
    sleep 0.3
}

# live_next_random N sets live_random to 0 .. N-1, from RANDOM_STATE (a plain linear
# congruential sequence). Not to be called in $(...): the subshell's step would be lost.
live_next_random() {
    RANDOM_STATE=$(((RANDOM_STATE * 1103515245 + 12345) % 2147483648))
    live_random=$(((RANDOM_STATE / 65536) % $1))
}

# The end of a run: the orange scheme and 300 particles, fire in the 640 x 480 window, then
# Escape and exit code 0. Sets live_frames (ten a statistics line).
live_wine_end() {
    live_wine_choose_row scheme 0 0
    live_set_particles 300
    sleep 1
    e2e_screenshot end
    live_find_windows
    e2e_geometry "$live_main"
    e2e_measure "$win_x" "$win_y" 640 480
    e2e_log "at the end: $m_hot hot of $m_pixels pixels"
    [ $((m_hot * 200)) -ge "$m_pixels" ] || e2e_fail "hardly any fire at the end"
    live_frames=$(($(e2e_stat_lines) * 10))
    live_keys "$live_main" Escape
    e2e_expect_exit 0 30 Escape
}
# ---- end of the Wine part ----
