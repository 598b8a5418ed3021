#!/bin/bash
# deb-check.sh -- the Debian package on a clean Debian 12: a new minimal chroot from this
# machine's package mirror (as ../shared/tools/fresh-machine.sh makes one), the package
# installed there with apt-get and its dependencies, the installed renderer drawing the
# recorded run, the screensaver's --help when the package has it, then the package purged
# with what it pulled in, and nothing of it left behind.
# Usage: tools/deb-check.sh cinderwick_VERSION-1_amd64.deb   (make deb-check; root)
# DEB_CHECK_KEEP=1 keeps the chroot for a look inside.
set -euo pipefail

fail() { echo "deb-check: FAIL: $*" >&2; exit 1; }
[ $# -eq 1 ] || { echo "usage: deb-check.sh PACKAGE.deb" >&2; exit 2; }
deb=$(realpath "$1")
src=$(cd "$(dirname "$0")/.." && pwd)
[ -f "$deb" ] || fail "no package $deb (make deb builds it)"
[ "$(id -u)" -eq 0 ] || fail "needs root (debootstrap, chroot, mounts)"
command -v debootstrap >/dev/null || fail "debootstrap is missing (tools/install-deps.sh deb-check installs it)"
mirror=$(awk '/^URIs:/ { print $2; exit }' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
[ -n "$mirror" ] || mirror=$(awk '/^deb / { print $2; exit }' /etc/apt/sources.list 2>/dev/null || true)
[ -n "$mirror" ] || fail "no package mirror in this machine's apt sources"

root=$(mktemp -d -t deb-check.XXXX)
mounts=()
cleanup() {
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount -l "$root/${mounts[i]}" 2>/dev/null || true; done
  if [ "${DEB_CHECK_KEEP:-0}" = 1 ]; then echo "deb-check: the chroot stays at $root"
  # The mount table read whole: with pipefail, grep -q leaving early could fail the pipe and
  # let a chroot that is still mounted be removed.
  elif ! grep -q " $root/" <<<"$(mount)"; then rm -rf "$root"; fi
}
trap cleanup EXIT
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin:/usr/games \
  HOME=/root DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8 "$@"; }

start=$(date +%s)
echo "deb-check: debootstrap bookworm from $mirror into $root"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.debootstrap.log" 2>&1 ||
  fail "debootstrap failed: $(tail -5 "$root.debootstrap.log")"
rm -f "$root.debootstrap.log"
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
# The machine's own suites (updates, security), as a new machine would have them.
if [ -f /etc/apt/sources.list.d/debian.sources ]; then
  cp /etc/apt/sources.list.d/debian.sources "$root/etc/apt/sources.list.d/"
  rm -f "$root/etc/apt/sources.list"
fi
for m in proc sys dev dev/pts; do mount --bind "/$m" "$root/$m"; mounts+=("$m"); done
in_root apt-get update -q >"$root/tmp/update.log" 2>&1 || fail "apt-get update failed: $(tail -5 "$root/tmp/update.log")"
echo "deb-check: a clean chroot in $(($(date +%s) - start)) s"

# What the machine holds before: its files (but what changes by itself: caches, logs,
# apt's and dpkg's own records, and the backups that shadow's tools leave of /etc/passwd and
# its kin when a dependency adds a system user) and its packages.
snapshot() {
  in_root find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /run -o -path /tmp \
    -o -path /var/cache -o -path /var/log -o -path /var/lib/apt -o -path /var/lib/dpkg -o -path /root \) -prune \
    -o ! -regex '/etc/g?shadow-' ! -regex '/etc/passwd-' ! -regex '/etc/group-' -print | LC_ALL=C sort
}
snapshot >"$root/tmp/before.files"
in_root dpkg-query -W -f '${Package}\n' | LC_ALL=C sort >"$root/tmp/before.packages"

cp "$deb" "$root/tmp/"
in_root apt-get install -y -q "/tmp/$(basename "$deb")" >"$root/tmp/install.log" 2>&1 ||
  fail "apt-get install failed: $(tail -10 "$root/tmp/install.log")"
pulled=$(($(in_root dpkg-query -W -f '${Package}\n' | wc -l) - $(wc -l <"$root/tmp/before.packages")))
echo "deb-check: installed with apt-get, with $((pulled - 1)) packages it depends on"

# Every library the programs need is there: the package's dependencies are complete.
for program in /usr/games/cinderwick /usr/bin/cinderwick-render; do
  missing=$(in_root ldd "$program" | grep 'not found' || true)
  [ -z "$missing" ] || fail "$program lacks libraries: $missing"
done
# The installed renderer, found on the path, draws the recorded run.
. "$src/tests/e2e/golden_run.sh"
got=$(in_root cinderwick-render --quiet --hash "${golden_args[@]}" | tr '\n' ' ') || fail "the installed renderer failed"
[ "$got" = "$golden_expected" ] || fail "the installed renderer drew other bytes: $got"
echo "deb-check: the installed renderer draws the recorded digest"
saver=/usr/libexec/xscreensaver/cinderwick-saver
# The listing is read whole first: grep -q would stop at the first match and, with
# pipefail, dpkg-deb's broken pipe would count as no screensaver.
contents=$(dpkg-deb -c "$deb")
if grep -q " \.$saver\$" <<<"$contents"; then
  in_root "$saver" --help >"$root/tmp/saver-help.txt" 2>&1 || fail "$saver --help failed: $(cat "$root/tmp/saver-help.txt")"
  [ -s "$root/tmp/saver-help.txt" ] || fail "$saver --help printed nothing"
  echo "deb-check: the installed screensaver's --help: $(wc -l <"$root/tmp/saver-help.txt") lines"
else
  echo "deb-check: the package has no screensaver; its --help is not run"
fi

in_root apt-get purge -y -q --autoremove cinderwick >"$root/tmp/purge.log" 2>&1 ||
  fail "apt-get purge failed: $(tail -10 "$root/tmp/purge.log")"
in_root dpkg-query -W -f '${Package}\n' | LC_ALL=C sort >"$root/tmp/after.packages"
cmp -s "$root/tmp/before.packages" "$root/tmp/after.packages" ||
  fail "other packages after the purge: $(diff "$root/tmp/before.packages" "$root/tmp/after.packages" || true)"
snapshot >"$root/tmp/after.files"
cmp -s "$root/tmp/before.files" "$root/tmp/after.files" ||
  fail "files differ after the purge: $(diff "$root/tmp/before.files" "$root/tmp/after.files" | head -20 || true)"
echo "deb-check: purged with what it pulled in; the machine's files and packages as before ($(($(date +%s) - start)) s in all)"
