#!/bin/bash
# package_test.sh -- the Debian package as built by tools/build-deb.sh: built once, then its
# files, lintian, the AppStream metadata and menu entries, the flags it was compiled with, its
# renderer drawing the recorded run and its program drawing on an Xvfb; the screensaver's
# files on their own.
# Usage: package_test.sh build  SOURCE-FOLDER OUT        builds the package into OUT
#        package_test.sh check  SOURCE-FOLDER OUT        checks what is there but the screensaver
#        package_test.sh saver  SOURCE-FOLDER OUT yes|no the screensaver's files (77: skipped
#                                                        while the tree has no such target)
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_lib.sh"
e2e_native_begin
mode=$1 src=$2 out=$3
version=$("$src/tools/version.sh") || fail "no version"
deb=$out/cinderwick_$version-1_amd64.deb

# The files every package holds, and the screensaver's (SAVER_FILES), without folders.
PACKAGE_FILES="usr/bin/cinderwick-render
usr/games/cinderwick
usr/share/applications/cinderwick.desktop
usr/share/doc/cinderwick/changelog.Debian.gz
usr/share/doc/cinderwick/copyright
usr/share/icons/hicolor/16x16/apps/cinderwick.png
usr/share/icons/hicolor/32x32/apps/cinderwick.png
usr/share/icons/hicolor/48x48/apps/cinderwick.png
usr/share/icons/hicolor/256x256/apps/cinderwick.png
usr/share/lintian/overrides/cinderwick
usr/share/man/man1/cinderwick-render.1.gz
usr/share/man/man6/cinderwick.6.gz
usr/share/metainfo/org.example.cinderwick.metainfo.xml"
SAVER_FILES="usr/libexec/xscreensaver/cinderwick-saver
usr/share/applications/screensavers/cinderwick-saver.desktop
usr/share/man/man6/cinderwick-saver.6.gz
usr/share/xscreensaver/config/cinderwick-saver.xml"

unpack() {
  [ -f "$deb" ] || fail "no package $deb (the debian_package_build test makes it)"
  root=$work/root
  dpkg-deb -x "$deb" "$root" || fail "dpkg-deb cannot unpack $deb"
  files=$(cd "$root" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
}

# Each .desktop entry named has Keywords, which menus and launchers search.
check_entries() {
  local entry
  for entry in "$@"; do
    grep -q '^Keywords=.' "$entry" || fail "${entry#$root/} has no Keywords"
  done
}

case $mode in
build)
  require_tools dpkg-buildpackage dh
  start=$(date +%s)
  "$src/tools/build-deb.sh" "$out" 2 >"$work/build.out" 2>&1 || fail "build-deb.sh failed: $(tail -20 "$work/build.out")"
  [ -f "$deb" ] || fail "build-deb.sh made no $deb"
  echo "built $(basename "$deb") in $(($(date +%s) - start)) s"
  ;;
check)
  require_tools lintian appstreamcli desktop-file-validate readelf
  unpack
  package_files=$(grep -vxF -f <(echo "$SAVER_FILES") <<<"$files" || true)
  PACKAGE_FILES=$(LC_ALL=C sort <<<"$PACKAGE_FILES")
  [ "$package_files" = "$PACKAGE_FILES" ] || fail "the package's files differ from the list:
$(diff <(echo "$PACKAGE_FILES") <(echo "$package_files") || true)"
  [ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "the package is not in section games"
  echo "contents: $(echo "$package_files" | wc -l) files, section games"

  # lintian over the binary and the source package: nothing but the tags overridden in
  # debian/, each of which comes with its reason.
  (cd "$out" && lintian --pedantic --display-info --show-overrides \
    "cinderwick_${version}-1_amd64.changes" "cinderwick_${version}-1.dsc") >"$work/lintian.out" 2>/dev/null ||
    fail "lintian failed: $(cat "$work/lintian.out")"
  tags=$(grep -E '^[EWIPX]: ' "$work/lintian.out" || true)
  [ -z "$tags" ] || fail "lintian reports what no override covers:
$tags"
  overridden=$(grep -c '^O: ' "$work/lintian.out" || true)
  for override in "$src/debian/cinderwick.lintian-overrides" "$src/debian/source/lintian-overrides"; do
    awk '/^#/ { reason = 1; next } /^[^#[:space:]]/ { if (!reason) { print FILENAME ": " $0; bad = 1 } reason = 0 }
      END { exit bad }' "$override" || fail "an override without its reason (a comment above it)"
  done
  echo "lintian --pedantic: no tags but $overridden overridden ones"

  # Valid, and without a remark even at the pedantic level.
  appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/org.example.cinderwick.metainfo.xml" \
    >"$work/as.out" 2>&1 || fail "appstreamcli refuses the metadata: $(cat "$work/as.out")"
  ! grep -q '^[EWIP]: ' "$work/as.out" || fail "appstreamcli has remarks: $(cat "$work/as.out")"
  report=$(desktop-file-validate "$root/usr/share/applications/cinderwick.desktop" 2>&1) ||
    fail "desktop-file-validate refuses the menu entry: $report"
  [ -z "$report" ] || fail "desktop-file-validate has remarks: $report"
  check_entries "$root/usr/share/applications/cinderwick.desktop"
  echo "AppStream metadata and menu entry: valid, with Keywords"

  # The licence is named in the package: the copyright file is DEP-5, and its Expat text
  # is LICENSE's.
  copyright=$root/usr/share/doc/cinderwick/copyright
  head -1 "$copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the DEP-5 format"
  # The text after the last "License: Expat", the stand-alone paragraph, unindented.
  awk '/^License: Expat$/ { text = ""; next } { text = text $0 "\n" } END { printf "%s", text }' "$copyright" |
    sed 's/^ //; s/^\.$//' >"$work/expat.txt"
  sed -n '/^Permission is hereby granted/,$p' "$src/LICENSE" | cmp -s - "$work/expat.txt" ||
    fail "the copyright file's licence text is not LICENSE's"

  # Every compile had dpkg's hardening and the project's own flags (the build is verbose),
  # and the programs carry what the linker's hardening leaves.
  compiles=$(grep -E '(^|&& )/usr/bin/(c\+\+|cc) .* -c ' "$out/build.log" || true)
  [ -n "$compiles" ] || fail "the package's build log shows no compile commands"
  for flag in -D_FORTIFY_SOURCE=2 -fstack-protector-strong -ffp-contract=off -fno-fast-math -Werror; do
    missing=$(grep -cv -- " $flag " <<<"$compiles" || true)
    [ "$missing" -eq 0 ] || fail "$missing of the package's compiles lack $flag"
  done
  for program in usr/games/cinderwick usr/bin/cinderwick-render; do
    elf=$(readelf -hldW --dyn-syms "$root/$program") || fail "readelf cannot read $program"
    grep -q 'Type:.*DYN' <<<"$elf" || fail "$program is not position-independent"
    grep -q GNU_RELRO <<<"$elf" || fail "$program has no RELRO segment"
    grep -q 'FLAGS.*NOW' <<<"$elf" || fail "$program is not linked with -z now"
    grep -q ' __stack_chk_fail' <<<"$elf" || fail "$program has no stack protector"
    grep -qE ' __[a-z]+_chk@' <<<"$elf" || fail "$program calls no fortified function"
  done
  echo "flags: $(wc -l <<<"$compiles") compiles with dpkg's hardening and the project's flags; PIE, RELRO, BIND_NOW"

  # The packaged renderer draws the recorded run, byte for byte.
  . "$src/tests/e2e/golden_run.sh"
  renderer=$root/usr/bin/cinderwick-render
  [ "$("$renderer" --version)" = "cinderwick-render $version" ] || fail "the packaged renderer's --version: $("$renderer" --version)"
  golden=$("$renderer" --quiet --hash "${golden_args[@]}" | tr '\n' ' ')
  [ "$golden" = "$golden_expected" ] || fail "the packaged renderer drew other bytes: $golden"
  echo "packaged renderer: the recorded digest"

  # The packaged program, built with the fortified calls, starts and draws on an X server
  # of its own, with a home of its own.
  mkdir "$work/home"
  start_xvfb 1280x1024x24 "$work/xvfb.log" || fail "no Xvfb of our own: $(tail -3 "$work/xvfb.log")"
  HOME=$work/home XDG_CONFIG_HOME=$work/home/.config SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
    "$root/usr/games/cinderwick" </dev/null >/dev/null 2>"$work/app.log" &
  app_pid=$!
  wait_for_frames 1 0 || fail "the packaged program drew no frame"
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
  echo "packaged program: drawing on $DISPLAY"
  ;;
saver)
  if [ "$4" != yes ]; then
    echo "the screensaver's files are not checked: the tree has no cinderwick-saver target:"
    echo "$SAVER_FILES"
    exit 77
  fi
  unpack
  saver_files=$(grep -xF -f <(echo "$SAVER_FILES") <<<"$files" || true)
  SAVER_FILES=$(LC_ALL=C sort <<<"$SAVER_FILES")
  [ "$saver_files" = "$SAVER_FILES" ] || fail "the package lacks screensaver files:
$(diff <(echo "$SAVER_FILES") <(echo "$saver_files") || true)"
  saver=$root/usr/libexec/xscreensaver/cinderwick-saver
  [ -x "$saver" ] || fail "the screensaver is not executable"
  [ "$("$saver" --version)" = "cinderwick-saver $version" ] || fail "the packaged screensaver's --version: $("$saver" --version)"
  entry=$root/usr/share/applications/screensavers/cinderwick-saver.desktop
  check_entries "$entry"
  grep -qx 'Categories=Screensaver;\?' "$entry" || fail "the screensaver's entry is not in Categories=Screensaver"
  grep -q '^Exec=.* -root' "$entry" || fail "the screensaver's entry does not start it with -root"
  echo "screensaver: $(echo "$saver_files" | wc -l) files, --version $version, its entry with Keywords"
  ;;
*) fail "unknown mode '$mode' (build, check or saver)" ;;
esac
