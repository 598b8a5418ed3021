#!/bin/bash
# outputs_e2e.sh -- one run's files are all or nothing, on tmpfs mounts of the test's own:
# a full disk, standard output that cannot be written, every way a run can end, what a
# replaced file carries, targets that cannot be replaced whole, the order of the syncs, and
# rc_to_data's source file alike; each with nameless temporaries (O_TMPFILE) and with the
# named ones (forced by CINDER_NAMED_TEMPORARIES=1). Needs root (tmpfs and bind mounts,
# setpriv): exit code 77, ctest's skip, otherwise.
# With --limits also memory and worker threads that cannot be had (the release tree only:
# the sanitizers cannot start under an address-space limit).
# Usage: outputs_e2e.sh PATH-TO-cinderwick-render PATH-TO-rc_to_data SCRIPT.rc [--limits]
set -euo pipefail

render=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
rc_to_data=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
script=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
limits=${4:-}
work=$(mktemp -d)
mounts=()
cleanup() {
  local i
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount -l "${mounts[$i]}" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: tmpfs and bind mounts and setpriv need root"
  exit 77
fi
chmod 755 "$work"  # the unprivileged user's case reaches the renderer's folder through it

# A tmpfs of that size at a new folder, unmounted at the end whatever happens.
mount_tmpfs() {
  mkdir -p "$1"
  mount -t tmpfs -o "size=$2" tmpfs "$1" || { echo "SKIP: cannot mount a tmpfs here"; exit 77; }
  mounts+=("$1")
}
# Runs "$@" expecting exit code $1; standard error lands in $work/err, standard output in
# $work/out unless the command redirects it.
expect() {
  local want=$1 status=0
  shift
  "$@" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" -eq "$want" ] || fail "'$*' gave exit code $status, not $want: $(head -c 300 "$work/err")"
}
# The folder's entries and each one's bytes, to compare before and after.
snapshot() {
  (cd "$1" && for f in $(ls -A); do
    if [ -f "$f" ] && [ ! -L "$f" ]; then echo "$f $(md5sum <"$f")"; else echo "$f $(stat -c %F "$f")"; fi
  done)
}
expect_unchanged() {
  [ "$(snapshot "$1")" = "$2" ] || fail "$3: the folder holds $(ls -A "$1" | tr '\n' ' ')"
}

for mode in nameless named; do
  export CINDER_NAMED_TEMPORARIES=$([ "$mode" = named ] && echo 1 || echo 0)

  # --- A full disk: the run fails at its largest file and replaces none of them. The disk
  # holds the three old files and the two smaller new ones, not the raw frame.
  probe=$work/probe-$mode
  mkdir "$probe"
  "$render" --quiet --seed 3 --frames 1 --resolution 1 --raw "$probe/f.raw" --png "$probe/f.png" --gif "$probe/f.gif"
  pages() { echo $((($(stat -c %s "$1") + 4095) / 4096)); }
  room=$((3 + $(pages "$probe/f.png") + $(pages "$probe/f.gif") + 2))
  [ "$room" -lt "$(pages "$probe/f.raw")" ] || fail "the raw frame is no larger than the other outputs"
  disk=$work/disk-$mode
  mount_tmpfs "$disk" "$((room * 4))k"
  for f in f.raw f.png f.gif; do echo old >"$disk/$f"; done
  before=$(snapshot "$disk")
  expect 1 "$render" --quiet --seed 3 --frames 1 --resolution 1 --raw "$disk/f.raw" --png "$disk/f.png" --gif "$disk/f.gif"
  grep -q "cannot write '.*f.raw': No space left on device" "$work/err" || fail "$mode: no cause: $(cat "$work/err")"
  expect_unchanged "$disk" "$before" "$mode: a full disk"

  # --- Standard output that cannot be written (a full disk, closed): exit code 1 with the
  # cause, and the run's file stays as it was.
  full=$work/full-$mode
  mount_tmpfs "$full" 8k
  dd if=/dev/zero of="$full/filler" bs=4k count=2 2>/dev/null || true
  kept=$work/kept-$mode
  mkdir "$kept"
  echo old >"$kept/f.png"
  before=$(snapshot "$kept")
  stdout_cases=(
    "No space left on device|--quiet --frames 2 --hash --png $kept/f.png|$full/h.txt"
    "No space left on device|--help|$full/help.txt"
    "No space left on device|--quiet --frames 2 --resolution 0 --raw /dev/stdout --png $kept/f.png|$full/r.raw"
    "Bad file descriptor|--quiet --frames 2 --hash --png $kept/f.png|closed"
  )
  for case in "${stdout_cases[@]}"; do
    IFS='|' read -r cause args into <<<"$case"
    status=0
    # shellcheck disable=SC2086
    if [ "$into" = closed ]; then "$render" $args >&- 2>"$work/err" || status=$?
    else "$render" $args >"$into" 2>"$work/err" || status=$?; fi
    [ "$status" -eq 1 ] || fail "$mode: '$args' into $into gave exit code $status, not 1"
    grep -q "$cause" "$work/err" || fail "$mode: '$args' into $into gave no cause: $(cat "$work/err")"
    expect_unchanged "$kept" "$before" "$mode: '$args' into $into"
  done

  # --- Every way a run can end: no temporary stays, no target changes. A pipe or FIFO
  # whose reader leaves and a file-size limit are a message and exit code 1; a signal
  # ends the run as it would (128 + its number), SIGKILL too where temporaries have no name.
  ends=$work/ends-$mode
  mount_tmpfs "$ends" 64m
  for f in f.raw f.png f.gif; do echo old >"$ends/f.$f"; done
  mkfifo "$ends/fifo"
  before=$(snapshot "$ends")
  expect 1 bash -c "'$render' --quiet --frames 5 --raw /dev/stdout --png '$ends/f.png' | head -c 10 >/dev/null; exit \${PIPESTATUS[0]}"
  grep -q "cannot write '/dev/stdout': Broken pipe" "$work/err" || fail "$mode: head -c 10 gave no cause"
  (head -c 10 "$ends/fifo" >/dev/null) &
  expect 1 "$render" --quiet --frames 50 --resolution 6 --gif "$ends/fifo" --png "$ends/f.png"
  wait
  grep -q "Broken pipe" "$work/err" || fail "$mode: a FIFO read 10 bytes gave no cause"
  expect 1 bash -c "ulimit -f 100 && exec '$render' --quiet --frames 3 --resolution 6 --raw '$ends/f.raw' --png '$ends/f.png'"
  grep -q "cannot write '.*f.raw': File too large" "$work/err" || fail "$mode: ulimit -f gave no cause: $(cat "$work/err")"
  expect_unchanged "$ends" "$before" "$mode: a reader or a limit that ends the run"
  signals=(QUIT USR1 ALRM TERM HUP INT PIPE XFSZ)
  [ "$mode" = nameless ] && signals+=(KILL)
  set -m  # so that a background run does not start with SIGINT and SIGQUIT ignored
  for signal in "${signals[@]}"; do
    "$render" --frames 100000000 --raw "$ends/f.raw" --gif "$ends/f.gif" --png "$ends/f.png" 2>"$work/err" &
    pid=$!
    # Should the signal not end it: a minute, then SIGKILL.
    (for _ in $(seq 600); do kill -0 "$pid" || exit 0; sleep 0.1; done; kill -KILL "$pid") >/dev/null 2>&1 &
    until grep -q "frame 1 of" "$work/err"; do
      kill -0 "$pid" 2>/dev/null || fail "$mode: the run ended before its first frame: $(cat "$work/err")"
      sleep 0.05
    done
    if [ "$mode" = named ]; then
      # Its three temporaries, made as it starts (on a busy machine after its first line).
      until [ "$(ls -A "$ends" | grep -c '\.part$')" -eq 3 ]; do
        kill -0 "$pid" 2>/dev/null || fail "$mode: the run ended without its 3 temporaries: $(cat "$work/err")"
        sleep 0.05
      done
    fi
    kill -s "$signal" "$pid"
    status=0
    wait "$pid" 2>/dev/null || status=$?
    [ "$status" -eq $((128 + $(kill -l "$signal"))) ] || fail "$mode: SIG$signal gave exit code $status"
    expect_unchanged "$ends" "$before" "$mode: SIG$signal"
  done
  set +m

  # --- What a replaced file carries: its mode, its ACL and its user. attributes; one without
  # an ACL takes none from the folder's default.
  carry=$work/carry-$mode
  mount_tmpfs "$carry" 4m
  echo old >"$carry/acl.png"
  chmod 640 "$carry/acl.png"
  echo old >"$carry/plain.png"
  chmod 600 "$carry/plain.png"
  if setfacl -m u:daemon:rw "$carry/acl.png" 2>/dev/null && setfattr -n user.note -v kept "$carry/acl.png" 2>/dev/null &&
    setfacl -d -m u:daemon:rwx "$carry" 2>/dev/null; then
    for f in acl.png plain.png; do
      was="$(cd "$carry" && stat -c %a "$f" && getfacl -c "$f" 2>/dev/null && getfattr -d "$f")"
      expect 0 "$render" --quiet --frames 2 --resolution 0 --png "$carry/$f"
      [ "$(head -c 4 "$carry/$f" | od -An -tx1 | tr -d ' \n')" = 89504e47 ] || fail "$mode: $f got no PNG"
      now="$(cd "$carry" && stat -c %a "$f" && getfacl -c "$f" 2>/dev/null && getfattr -d "$f")"
      [ "$now" = "$was" ] || fail "$mode: $f carried $(echo "$now" | tr '\n' ' ') instead of $(echo "$was" | tr '\n' ' ')"
    done
  else
    echo "SKIP (part): this tmpfs takes no ACL or user. attribute"
  fi

  # --- Targets that cannot be replaced whole are refused before the first frame (a run of
  # 10^8 frames would not end otherwise), with exit code 2 and the reason.
  refuse=$work/refuse-$mode
  mount_tmpfs "$refuse" 4m  # a tmpfs's root is a sticky folder, open to all
  for f in linked.png bound.png foreign.png source.png; do echo old >"$refuse/$f"; done
  ln "$refuse/linked.png" "$refuse/other-name.png"
  mount --bind "$refuse/source.png" "$refuse/bound.png"
  mounts+=("$refuse/bound.png")
  chmod 666 "$refuse/foreign.png"
  before=$(snapshot "$refuse")
  refusals=(
    "linked.png|other hard links|"
    "bound.png|a mount point|"
    "foreign.png|another user's file in a folder with the sticky bit|setpriv --reuid=nobody --regid=nogroup --clear-groups"
  )
  # The unprivileged user must be able to run the renderer where the build lies (a build
  # under root's own home is out of its reach): otherwise that row is skipped, visibly.
  nobody="setpriv --reuid=nobody --regid=nogroup --clear-groups"
  if ! $nobody "$render" --help >/dev/null 2>"$work/err"; then
    echo "SKIP (part): the unprivileged user cannot run $render here: $(head -1 "$work/err")"
    unset 'refusals[2]'
  fi
  for case in "${refusals[@]}"; do
    IFS='|' read -r target cause as <<<"$case"
    # shellcheck disable=SC2086
    expect 2 $as "$render" --quiet --frames 100000000 --png "$refuse/$target"
    grep -q "cannot write '.*$target': it .*$cause" "$work/err" || fail "$mode: $target gave no reason: $(cat "$work/err")"
  done
  expect_unchanged "$refuse" "$before" "$mode: refused targets"

  # --- rc_to_data on a full disk: the old source file stays, with the cause.
  rc=$work/rc-$mode
  mount_tmpfs "$rc" 8k
  echo old >"$rc/out.cpp"
  before=$(snapshot "$rc")
  expect 1 "$rc_to_data" "$script" "$rc/out.cpp"
  grep -q "cannot write .*out.cpp: No space left on device" "$work/err" || fail "$mode: rc_to_data gave no cause: $(cat "$work/err")"
  expect_unchanged "$rc" "$before" "$mode: rc_to_data on a full disk"
done
unset CINDER_NAMED_TEMPORARIES

# The file on the disk before its name, and the name on the disk after it: the file's
# descriptor synced, then the rename, then the folder's descriptor synced.
command -v strace >/dev/null || fail "strace is missing (tools/install-deps.sh installs it)"
synced=$work/synced
mkdir "$synced"
# (LeakSanitizer cannot run under a tracer: the sanitizer tree's renderer goes without it here.)
ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 strace -f -o "$work/trace" \
  -e trace=fsync,renameat,renameat2,rename "$render" --quiet --frames 1 --resolution 0 --png "$synced/f.png" ||
  fail "the traced run failed"
order=$(grep -Eo 'fsync\([0-9]+\)|rename[a-z0-9]*\(.*"f.png"' "$work/trace" | sed 's/(.*"f.png"/(f.png/' | tr '\n' ' ')
folder_fd=$(grep -Eo 'renameat2?\([0-9]+' "$work/trace" | head -1 | grep -Eo '[0-9]+$')
file_fd=$(grep -Eo 'fsync\([0-9]+\)' "$work/trace" | head -1 | grep -Eo '[0-9]+')
[ "$order" = "fsync($file_fd) renameat(f.png fsync($folder_fd) " ] && [ "$file_fd" != "$folder_fd" ] ||
  fail "the syncs and the rename came as: $order"

if [ "$limits" = --limits ]; then
  # --- A worker thread that cannot start: with 1 GiB thread stacks under a limit that
  # holds a run on one thread but not the stacks of three more.
  lim=$work/limits
  mount_tmpfs "$lim" 64m
  for f in f.raw f.png f.gif; do echo old >"$lim/$f"; done
  before=$(snapshot "$lim")
  args=(--quiet --frames 5 --resolution 6 --particles 10000 --raw "$lim/f.raw" --png "$lim/f.png" --gif "$lim/f.gif")
  # The least address space (in KiB, to 256 KiB) in which "$@" runs to the end, found by halving.
  least_space() {
    local low=1024 high=4194304 middle
    while [ $((high - low)) -gt 256 ]; do
      middle=$(((low + high) / 2))
      if (ulimit -v "$middle" && exec "$@") >/dev/null 2>&1; then high=$middle; else low=$middle; fi
    done
    echo "$high"
  }
  one=$(least_space "$render" --threads 1 "${args[@]/#$lim/$work}")
  expect 1 bash -c "ulimit -s 1048576 && ulimit -v $((one + 262144)) && exec '$render' --threads 4 ${args[*]}"
  grep -q -E "a worker thread could not (be )?start" "$work/err" || fail "a thread that cannot start gave no cause: $(cat "$work/err")"
  expect_unchanged "$lim" "$before" "a worker thread that cannot start"

  # --- Memory that cannot be had once the program has started: between the least space
  # that takes its start-up and frames and the least that takes the whole run (its outputs'
  # encoders and buffers: a 1600 x 1200 frame in colours is 5.5 MiB), every run fails with
  # a message and exit code 1 and leaves every target as it was. (Below that the start-up's
  # own failures begin.)
  started=$(least_space "$render" --threads 1 "${args[@]:0:7}")
  whole=$(least_space "$render" --threads 1 "${args[@]/#$lim/$work}")
  [ $((whole - started)) -ge 1024 ] || fail "the outputs took no memory of their own: $started and $whole KiB"
  echo "address space: $started KiB for the start-up and frames, $whole KiB for the whole run"
  for ((space = whole - 256; space >= started; space -= 256)); do
    expect 1 bash -c "ulimit -v $space && exec '$render' --threads 1 ${args[*]}"
    grep -q "^cinderwick-render: " "$work/err" || fail "$space KiB gave no message"
    expect_unchanged "$lim" "$before" "$space KiB of address space"
  done
else
  echo "SKIP (part): memory and threads that cannot be had are tried in the release tree only"
fi
echo "outputs_e2e: all checks passed"
