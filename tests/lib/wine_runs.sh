# wine_runs.sh -- what the end-to-end runs of cinderwick.exe under Wine share (part of e2e_lib.sh)
#
# Each run gets its own X server of the size and depth it asks for (tools/xvfb.sh), its own
# Wine prefix (a hard-linked clone of the build's prefix, so that its wineserver and its
# idea of the screen belong to it alone) and its own work folder with the Wine log and
# screenshots.
# Everything it started is stopped on every way out.
# Usage in a run: . tests/lib/e2e_lib.sh; e2e_begin NAME WxHxD "$@"  (arguments: exe x_screen prefix work)

e2e_name="" e2e_work="" e2e_exe="" e2e_xs="" e2e_wine_pid="" e2e_watchdog_pid=""

e2e_log() { echo "[$e2e_name] $*"; }

e2e_fail() {
    echo "[$e2e_name] FAIL: $*" >&2
    if [ -n "$e2e_work" ] && [ -f "$e2e_work/wine.log" ]; then
        echo "[$e2e_name] last lines of $e2e_work/wine.log:" >&2
        grep -v ':debugstr:' "$e2e_work/wine.log" | tail -n 15 >&2 || true
    fi
    if [ -n "${DISPLAY:-}" ]; then
        echo "[$e2e_name] windows on $DISPLAY:" >&2
        xwininfo -root -tree 2>/dev/null | grep -i 'cinderwick' >&2 || true
    fi
    if [ -n "$e2e_work" ] && [ -f "$e2e_work/exit-code" ]; then
        echo "[$e2e_name] the program has ended with code $(cat "$e2e_work/exit-code")" >&2
    fi
    e2e_screenshot failure
    exit 1
}

e2e_wine_cleanup() {
    status=$?
    # Every step here is tried, whatever the one before it did.
    set +e
    [ -n "$e2e_watchdog_pid" ] && kill "$e2e_watchdog_pid" 2>/dev/null
    if [ -n "$e2e_wine_pid" ] && kill -0 "$e2e_wine_pid" 2>/dev/null; then
        kill "$e2e_wine_pid" 2>/dev/null || true
    fi
    if [ -n "$e2e_work" ] && [ -d "$e2e_work/prefix" ]; then
        WINEPREFIX="$e2e_work/prefix" wineserver -k 2>/dev/null || true
        WINEPREFIX="$e2e_work/prefix" wineserver -w 2>/dev/null || true
        rm -rf "$e2e_work/prefix"
    fi
    stop_xvfb
    exit "$status"
}

e2e_begin() {
    e2e_name=$1
    geometry=$2
    [ $# -eq 6 ] || { echo "usage: $0 cinderwick.exe x_screen source-prefix work-folder" >&2; exit 2; }
    e2e_exe=$3 e2e_xs=$4 source_prefix=$5 e2e_work=$6
    trap e2e_wine_cleanup EXIT
    trap 'echo "[$e2e_name] FAIL: stopped by a signal or the time limit" >&2; exit 1' INT TERM
    # ctest's own timeout would kill the run outright and leave its servers behind: stop
    # well before it, through the trap, which cleans up.
    (
        sleep "${CINDER_E2E_TIME_LIMIT:-180}" &
        nap=$!
        trap 'kill $nap 2>/dev/null; exit 0' TERM
        wait "$nap" && kill -TERM $$
    ) &
    e2e_watchdog_pid=$!
    for tool in Xvfb xdpyinfo xdotool xwininfo import wine wineserver; do
        command -v "$tool" >/dev/null || e2e_fail "$tool is missing (tools/install-deps.sh)"
    done
    [ -f "$e2e_exe" ] || e2e_fail "no program at $e2e_exe (make windows builds it)"
    [ -x "$e2e_xs" ] || e2e_fail "no screen tool at $e2e_xs"
    [ -f "$source_prefix/system.reg" ] || e2e_fail "no Wine prefix at $source_prefix"
    rm -rf "$e2e_work"
    mkdir -p "$e2e_work"
    # Wine takes only an absolute prefix, and the make targets pass folders of the tree.
    e2e_work=$(cd "$e2e_work" && pwd)
    # The clone shares the prefix's files; Wine replaces the registry files it saves rather
    # than writing into them, and those three are copied anyway.
    cp -al "$source_prefix" "$e2e_work/prefix" || e2e_fail "the Wine prefix could not be cloned"
    for reg in system.reg user.reg userdef.reg; do
        rm -f "$e2e_work/prefix/$reg"
        cp "$source_prefix/$reg" "$e2e_work/prefix/$reg"
    done
    export WINEPREFIX="$e2e_work/prefix" WINEARCH=win32
    # Wine finds a prefix's server by the folder's inode, which a new clone may share with
    # one deleted earlier: a server of an earlier run that was killed outright goes first.
    wineserver -k 2>/dev/null || true
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    # The debugger output reaches Wine's log through the debugstr channel.
    export WINEDEBUG="fixme-all,warn+debugstr"
    start_xvfb "$geometry" "$e2e_work/xvfb.log" ||
        e2e_fail "no Xvfb $geometry: $(tail -n 3 "$e2e_work/xvfb.log")"
    e2e_log "Xvfb $geometry on $DISPLAY, work folder $e2e_work"
}

e2e_start_program() {
    rm -f "$e2e_work/exit-code"
    (
        wine "$e2e_exe" </dev/null >"$e2e_work/wine.out" 2>"$e2e_work/wine.log"
        echo $? >"$e2e_work/exit-code"
    ) &
    e2e_wine_pid=$!
}

# The id of the viewable top-level window whose name matches the pattern, waiting up to the
# given seconds for it; empty on timeout, or at once when the program has ended.
e2e_program_ended() { [ -f "$e2e_work/exit-code" ]; }
e2e_find_window() { e2e_wait_window "$1" "$2" e2e_program_ended || true; }

e2e_window_visible() { [ -n "$(e2e_window "$1")" ]; }

# Sets win_x, win_y, win_w, win_h: the window's place on the screen and its size.
e2e_geometry() {
    info=$(xwininfo -id "$1" 2>/dev/null) || e2e_fail "window $1 is gone"
    win_x=$(echo "$info" | sed -n 's/^ *Absolute upper-left X: *//p')
    win_y=$(echo "$info" | sed -n 's/^ *Absolute upper-left Y: *//p')
    win_w=$(echo "$info" | sed -n 's/^ *Width: *//p')
    win_h=$(echo "$info" | sed -n 's/^ *Height: *//p')
}

# Number of statistics lines in the log so far, and the check of their form.
e2e_stat_lines() { grep -c 'OutputDebugStringA "Average burn in ' "$e2e_work/wine.log" 2>/dev/null || true; }

e2e_stat_lines_well_formed() {
    number='[0-9][0-9]*\.[0-9][0-9][0-9][0-9][0-9][0-9]'
    form="OutputDebugStringA \"Average burn in $number ms, fire kindle in $number ms, particles in $number ms, blit in $number ms\\.\\\\n\"\$"
    # The log grows meanwhile: judge one copy of it, without its last line, which may be
    # still half written.
    grep 'OutputDebugStringA "Average' "$e2e_work/wine.log" | sed '$d' >"$e2e_work/stat-lines.txt" || true
    all=$(grep -c '' "$e2e_work/stat-lines.txt" || true)
    good=$(grep -c "$form" "$e2e_work/stat-lines.txt" || true)
    [ "$all" -gt 0 ] && [ "$all" -eq "$good" ]
}

# Waits until the log holds at least the given number of statistics lines.
e2e_wait_stat_lines() {
    deadline=$(($(date +%s) + $2))
    while [ "$(date +%s)" -le "$deadline" ]; do
        [ "$(e2e_stat_lines)" -ge "$1" ] && return 0
        [ -f "$e2e_work/exit-code" ] && e2e_fail "the program ended early with code $(cat "$e2e_work/exit-code")"
        sleep 0.2
    done
    e2e_fail "fewer than $1 statistics lines after $2 seconds"
}

# Statistics lines written during the given seconds: ten frames drawn per line.
e2e_lines_during() {
    before=$(e2e_stat_lines)
    sleep "$1"
    echo $(($(e2e_stat_lines) - before))
}

e2e_screenshot() {
    if [ -n "${DISPLAY:-}" ] && [ -n "$e2e_work" ]; then
        import -window root "$e2e_work/$1.png" 2>/dev/null || true
    fi
}

# Colour counts of a screen rectangle (see x_screen.cpp), as m_pixels, m_hot, ...
e2e_measure() {
    out=$("$e2e_xs" measure "$@") || e2e_fail "x_screen measure $* failed"
    eval "$(echo "$out" | sed 's/^/m_/')"
}

# Activates a window the way a user does, with a click of the left button inside it.
e2e_click() { xdotool mousemove --window "$1" "$2" "$3" click "${4:-1}"; }

e2e_keys() { xdotool key --delay 60 "$@"; }

# Waits for the program to end; fails unless it ends with the given code in time.
e2e_expect_exit() {
    deadline=$(($(date +%s) + $2))
    while [ ! -f "$e2e_work/exit-code" ] && [ "$(date +%s)" -le "$deadline" ]; do sleep 0.2; done
    [ -f "$e2e_work/exit-code" ] || e2e_fail "the program still runs $2 seconds after $3"
    code=$(cat "$e2e_work/exit-code")
    [ "$code" = "$1" ] || e2e_fail "exit code $code after $3, expected $1"
    wait "$e2e_wine_pid" 2>/dev/null || true
    e2e_wine_pid=""
    e2e_log "ended with exit code $code after $3"
}

# The cursor now shown: sets c_cursor_opaque (pixels of it that can be seen) and its size.
e2e_cursor() {
    out=$("$e2e_xs" cursor) || e2e_fail "x_screen cursor failed"
    eval "$(echo "$out" | sed 's/^/c_/')"
}

# Waits until the window has the given size (and, with two more numbers, place); the last
# argument is the timeout in seconds. Leaves win_x ... win_h set either way.
e2e_wait_geometry() {
    id=$1 w=$2 h=$3
    if [ $# -eq 6 ]; then x=$4 y=$5 timeout=$6; else x="" y="" timeout=$4; fi
    deadline=$(($(date +%s) + timeout))
    while :; do
        e2e_geometry "$id"
        if [ "$win_w" -eq "$w" ] && [ "$win_h" -eq "$h" ] &&
            { [ -z "$x" ] || { [ "$win_x" -eq "$x" ] && [ "$win_y" -eq "$y" ]; }; }; then
            return 0
        fi
        [ "$(date +%s)" -gt "$deadline" ] && return 1
        sleep 0.2
    done
}

# Waits until no viewable window matches the pattern; false on timeout.
e2e_wait_hidden() {
    deadline=$(($(date +%s) + $2))
    while e2e_window_visible "$1"; do
        [ "$(date +%s)" -gt "$deadline" ] && return 1
        sleep 0.2
    done
}

# F12 after a click at ($2, $3) in the main window $1: full screen must hide the dialog,
# cover the whole $4 x $5 screen from its corner, keep drawing frames and hide the cursor.
# $6 names the mode in the log.
e2e_enter_fullscreen() {
    fs_main=$1 fs_width=$4 fs_height=$5
    e2e_click "$fs_main" "$2" "$3"
    e2e_keys F12
    e2e_wait_hidden '^Cinderwick Controls - Have Fun!$' 10 || e2e_fail "the dialog stays shown in full screen"
    e2e_wait_geometry "$fs_main" "$fs_width" "$fs_height" 0 0 10 ||
        e2e_fail "the window does not cover the screen in full screen (${win_w}x$win_h at $win_x,$win_y)"
    e2e_wait_stat_lines $(($(e2e_stat_lines) + 3)) 20
    fs_lines=$(e2e_lines_during 2)
    e2e_log "full screen $6: $((fs_lines * 5)) frames per second drawn"
    [ "$fs_lines" -ge 1 ] || e2e_fail "no frames drawn in full screen"
    xdotool mousemove $((fs_width / 2)) $((fs_height / 2))
    sleep 0.3
    e2e_cursor
    [ "$c_cursor_opaque" -eq 0 ] || e2e_fail "the cursor is shown in full screen"
}
