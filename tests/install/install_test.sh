#!/bin/bash
# install_test.sh -- installs a build into a temporary DESTDIR, as `make install` does, and
# checks the tree: exactly the files a user gets, a menu entry and manual pages that their
# own checkers pass, icons of the theme's sizes, and the installed programs running.
# Usage: install_test.sh BUILD-FOLDER
set -euo pipefail

build=$1
work=$(mktemp -d)
app_pid=""
. "$(dirname "$0")/../../tools/xvfb.sh"
trap '[ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null; stop_xvfb; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

for tool in cmake desktop-file-validate man identify xmllint; do
  command -v "$tool" >/dev/null || fail "$tool is missing (tools/install-deps.sh all installs it)"
done

prefix=/usr/local
stage=$work/stage
DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  fail "cmake --install failed: $(tail -5 "$work/install.log")"
root=$stage$prefix

# Exactly these files, all under the prefix.
expected=$(sort <<LIST
usr/local/bin/cinderwick
usr/local/bin/cinderwick-render
usr/local/libexec/xscreensaver/cinderwick-saver
usr/local/share/applications/cinderwick.desktop
usr/local/share/applications/screensavers/cinderwick-saver.desktop
usr/local/share/icons/hicolor/16x16/apps/cinderwick.png
usr/local/share/icons/hicolor/32x32/apps/cinderwick.png
usr/local/share/icons/hicolor/48x48/apps/cinderwick.png
usr/local/share/icons/hicolor/256x256/apps/cinderwick.png
usr/local/share/man/man1/cinderwick-render.1
usr/local/share/man/man6/cinderwick-saver.6
usr/local/share/man/man6/cinderwick.6
usr/local/share/metainfo/org.example.cinderwick.metainfo.xml
usr/local/share/xscreensaver/config/cinderwick-saver.xml
LIST
)
installed=$(cd "$stage" && find . ! -type d | sed 's|^\./||' | sort)
[ "$installed" = "$expected" ] || fail "the installed files differ from the list:
$(diff <(echo "$expected") <(echo "$installed") || true)"
for program in cinderwick cinderwick-render; do
  [ -x "$root/bin/$program" ] || fail "bin/$program is not executable"
done
echo "installed: $(echo "$installed" | wc -l) files under $prefix"

# The menu entry: valid by the desktop's own checker (no error, warning or hint), starting
# a program and naming an icon that the tree holds.
entry=$root/share/applications/cinderwick.desktop
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate refuses the entry: $report"
[ -z "$report" ] || fail "desktop-file-validate has remarks: $report"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
[ -x "$root/bin/$exec_name" ] || fail "Exec=$exec_name names no installed program"
icon_name=$(sed -n 's/^Icon=//p' "$entry")
[ "$icon_name" = cinderwick ] || fail "Icon=$icon_name is not the installed icon's name"

# Each icon is a PNG of its folder's size with an alpha channel.
for size in 16 32 48 256; do
  icon=$root/share/icons/hicolor/${size}x$size/apps/$icon_name.png
  [ "$(identify -format '%m %wx%h' "$icon")" = "PNG ${size}x$size" ] ||
    fail "$icon is not a ${size} x $size PNG: $(identify "$icon" 2>&1)"
  [ "$(identify -format '%A' "$icon")" != False ] || fail "$icon has no transparency"
done

# The manual pages: formatted without a warning, and the renderer's page names every option
# that its --help lists.
for page in "$root/share/man/man6/cinderwick.6" "$root/share/man/man1/cinderwick-render.1" \
  "$root/share/man/man6/cinderwick-saver.6"; do
  MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" >/dev/null 2>"$work/man.err" ||
    fail "man cannot format $page: $(cat "$work/man.err")"
  [ ! -s "$work/man.err" ] || fail "man warns about $page: $(cat "$work/man.err")"
done
sed 's/\\-/-/g' "$root/share/man/man1/cinderwick-render.1" >"$work/render-page.txt"
options=$("$root/bin/cinderwick-render" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
[ "$(echo "$options" | wc -l)" -ge 20 ] || fail "the renderer's --help lists only: $options"
for option in $options; do
  grep -qE -- "(^|[^a-z-])$option([^a-z-]|\$)" "$work/render-page.txt" ||
    fail "cinderwick-render(1) does not describe $option"
done
grep -qE -- '(^|[^a-z-])F11([^0-9]|$)' "$root/share/man/man6/cinderwick.6" || fail "cinderwick(6) does not describe F11"
echo "manual pages: no warnings; the renderer's page has all $(echo "$options" | wc -l) options of --help"

# The screensaver: its entry valid for the managers that read it (a reserved category has
# no main one: that hint alone is allowed) and starting the installed saver on the root
# window; its settings description well-formed, each option it gives taken by the saver's
# --help and described on its page, each option of --help but the window's in it.
saver=$root/libexec/xscreensaver/cinderwick-saver
[ -x "$saver" ] || fail "the screensaver is not executable"
entry=$root/share/applications/screensavers/cinderwick-saver.desktop
report=$(desktop-file-validate "$entry" 2>&1 | grep -v 'does not contain a registered main category') || true
[ -z "$report" ] || fail "desktop-file-validate has remarks on the screensaver's entry: $report"
[ "$(sed -n 's/^Exec=//p' "$entry")" = "$prefix/libexec/xscreensaver/cinderwick-saver -root" ] ||
  fail "the screensaver's entry starts $(sed -n 's/^Exec=//p' "$entry")"
grep -qx 'Categories=Screensaver;' "$entry" || fail "the screensaver's entry is no Screensaver"
xml=$root/share/xscreensaver/config/cinderwick-saver.xml
xmllint --noout "$xml" 2>"$work/xml.err" || fail "the screensaver's XML is not well-formed: $(cat "$work/xml.err")"
"$saver" --help >"$work/saver-help.txt" || fail "the installed screensaver's --help failed"
sed 's/\\-/-/g' "$root/share/man/man6/cinderwick-saver.6" >"$work/saver-page.txt"
xml_options=$(grep -oE -- '--[a-z][a-z-]*' "$xml" | sort -u)
[ "$(echo "$xml_options" | wc -l)" -ge 9 ] || fail "the XML gives only: $xml_options"
for option in $xml_options; do
  grep -qE -- "(^|[^a-z-])(--\[no-\]${option#--no-}|--\[no-\]${option#--}|$option)([^a-z-]|\$)" "$work/saver-help.txt" ||
    fail "the XML gives $option, which the screensaver's --help does not list"
done
help_options=$(grep -oE -- '--(\[no-\])?[a-z][a-z-]*' "$work/saver-help.txt" | sed 's/\[no-\]//' | sort -u)
for option in $help_options; do
  grep -qE -- "(^|[^a-z-])$option([^a-z-]|\$)" "$work/saver-page.txt" ||
    fail "cinderwick-saver(6) does not describe $option"
  case $option in --root|--window-id|--stats|--help|--version) continue ;; esac
  grep -qE -- "(^|[^a-z])(--no-)?${option#--}([^a-z-]|\$)" "$xml" ||
    fail "the screensaver's XML has no setting for $option"
done
echo "screensaver: entry, XML ($(echo "$xml_options" | wc -l) options) and page agree with its --help"

# The installed renderer draws what the build's own does, and writes a picture.
"$root/bin/cinderwick-render" --seed 7 --frames 60 --hash --quiet >"$work/installed.hash" ||
  fail "the installed renderer failed"
"$build/tools/render/cinderwick-render" --seed 7 --frames 60 --hash --quiet >"$work/built.hash"
grep -q '^buffer_sha256 ' "$work/installed.hash" || fail "the installed renderer printed no digest"
cmp -s "$work/installed.hash" "$work/built.hash" || fail "the installed renderer draws another picture"
"$root/bin/cinderwick-render" --seed 5 --frames 30 --png "$work/fire.png" --quiet ||
  fail "the installed renderer wrote no PNG"
[ "$(identify -format '%m %wx%h' "$work/fire.png")" = "PNG 640x480" ] || fail "the installed renderer's PNG is not 640 x 480"
echo "installed renderer: $(cut -c1-30 "$work/installed.hash" | head -1)..., the build's own digest"

# The installed program starts and draws on an X server of its own, and its home is a folder
# of its own.
mkdir "$work/home"
start_xvfb 1280x1024x24 "$work/xvfb.log" || fail "no Xvfb of our own: $(tail -3 "$work/xvfb.log")"
HOME=$work/home XDG_CONFIG_HOME=$work/home/.config SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
  "$root/bin/cinderwick" </dev/null >/dev/null 2>"$work/program.err" &
app_pid=$!
for _ in $(seq 200); do
  grep -q '^Average burn in ' "$work/program.err" && break
  kill -0 "$app_pid" 2>/dev/null || fail "the installed program ended by itself: $(tail -3 "$work/program.err")"
  sleep 0.1
done
grep -q '^Average burn in ' "$work/program.err" || fail "the installed program drew no frame: $(tail -3 "$work/program.err")"
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""
echo "installed program: drawing, $(grep -c '^Average burn in ' "$work/program.err") statistics lines"
