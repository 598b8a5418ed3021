#!/bin/sh
# install-deps.sh -- installs the Debian packages the build and the tests need, if missing.
# Usage: tools/install-deps.sh [core|windows|desktops|web|package|deb-check|all]
#   (default: all: core, windows, web, the checks and the packaging)
set -eu

want=${1:-all}
# libstb-dev: the PNG encoder of F11's pictures and of the theme icons, in both builds;
# xdg-user-dirs: the pictures folder F11 writes to; libx11-dev and libxext-dev: the layer's
# own calls to Xlib and its full-screen hand-over through shared memory (MIT-SHM);
# libxfixes-dev and libxrandr-dev: the signal test's probe reads the cursor and the screen's
# modes. (libsdl2-dev brings all four today; they are named so that nothing leans on that.)
# dbus-daemon: dbus-run-session, a session bus of their own for the tests of the live program.
core="cmake make g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev libsdl2-dev libimgui-dev libpng-dev libgif-dev libmd-dev xvfb x11-utils xdotool imagemagick fonts-liberation libstb-dev xdg-user-dirs libx11-dev libxext-dev libxfixes-dev libxrandr-dev dbus-daemon"
# libx11-dev and libxfixes-dev: the screen tool of the Wine runs of the program.
# qemu-user: the tests run again on emulated lesser CPUs (SSE2 only, no AVX, no AVX-512).
# clang-14 and libclang-rt-14-dev: the fuzz targets (libFuzzer, ASan, UBSan); time: the
# renderer's resident-size checks (/usr/bin/time -v).
# desktop-file-utils and man-db: the install test checks the menu entry and the manual pages.
# libmpfr-dev: Sin, Cos and Atan2 checked against MPFR's correctly rounded values, and the
# trigonometry tables computed by tools/make_trig_tables.
# xrestop: the live soaks count the X resources the program holds.
# openbox, metacity and dbus: the live program's tests under window managers, each with a
# session bus of its own (all eight managers are the desktops set, for make test-desktops);
# weston and xwayland: the program in a Wayland session.
# acl and attr: the outputs test sets and reads a replaced file's ACL and user. attributes
# (setfacl, getfacl, setfattr, getfattr); strace: it checks the order of fsync and rename.
# clang-format-14: tools/format.sh and the format check (this version, another lays out code
# differently).
checks="qemu-user clang-14 libclang-rt-14-dev time desktop-file-utils man-db libmpfr-dev xrestop openbox metacity weston xwayland dbus acl attr strace clang-format-14"
# debhelper: the Debian package's build (make deb, and once in make test); lintian and
# appstream: the package's checks; zip: the Windows archive (make dist-windows), unzip: its test.
packaging="debhelper lintian appstream zip unzip"
# debootstrap: make deb-check's clean Debian 12 chroot, where the package is installed.
chroot="debootstrap"
# xscreensaver: the screensaver under the real daemon; libxml2-utils: xmllint, the install
# test reads the screensaver's settings XML.
checks="$checks xscreensaver libxml2-utils"
# The window managers of Debian's desktops, for the live program's tests under each
# (tests/desktops/), with the session bus they and SDL talk over.
desktops="openbox fluxbox icewm xfwm4 metacity mutter i3-wm kwin-x11 weston xwayland dbus"
# fonts-wine: Wine's Marlett, which draws the dialog's close box (without it, an "r").
windows="g++-mingw-w64-i686 binutils-mingw-w64-i686 googletest wine wine32:i386 libx11-dev libxfixes-dev fonts-wine"

# The browser build (make web): emscripten compiles it; its optimiser runs through node and
# needs node-acorn (nodejs comes with emscripten and runs the renderer's tests); libstb-dev:
# F11's PNG writer, built there too.
web="cmake make emscripten node-acorn libstb-dev"
# The page's test (tests/platform/portable/canvas/page/): headless Chromium, driven over its
# DevTools protocol by Debian's python3 with python3-websocket.
page_checks="chromium python3 python3-websocket"

case "$want" in
  core) pkgs="$core" ;;
  windows) pkgs="$windows" ;;
  desktops) pkgs="$core $desktops" ;;
  web) pkgs="$web" ;;
  package) pkgs="$core $packaging" ;;
  deb-check) pkgs="$core $packaging $chroot" ;;
  all) pkgs="$core $windows $web $checks $packaging $page_checks" ;;
  *) echo "install-deps.sh: unknown set '$want' (core, windows, desktops, web, package, deb-check or all)" >&2; exit 2 ;;
esac

missing=""
for p in $pkgs; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
echo "Installing:$missing"
case "$missing" in
  *":i386"*)
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
      $sudo dpkg --add-architecture i386
    fi ;;
esac
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
# shellcheck disable=SC2086
$sudo apt-get install -y -q $missing
# The font cache for every font folder the packages brought, now: otherwise the first program
# to draw text builds it (the X11 bitmap fonts took a window manager a minute on a busy new
# machine, with the program's first window waiting for it to be mapped).
if command -v fc-cache >/dev/null; then $sudo fc-cache -s; fi
