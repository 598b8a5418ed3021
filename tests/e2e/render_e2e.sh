#!/bin/bash
# render_e2e.sh -- the headless renderer end to end: same arguments, same bytes; a seed, a
# script or a setting changes them; files come out in their formats; bad arguments give
# exit code 2 with a message.
# With --full-disk, instead: the outputs on a full disk and a full device, which needs root
# (exit code 77, a skip, otherwise).
# Usage: render_e2e.sh PATH-TO-cinderwick-render [--full-disk]
set -euo pipefail

render=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
mounted=""
trap '[ -z "$mounted" ] || umount -l "$mounted"; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Runs the renderer expecting exit code $1; its standard error lands in $work/err.
expect_exit() {
  local want=$1 status=0
  shift
  "$render" "$@" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" -eq "$want" ] || fail "'$*' gave exit code $status, not $want: $(head -c 300 "$work/err")"
}

if [ "${2:-}" = "--full-disk" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: a tmpfs mount and mknod need root"
    exit 77
  fi
  disk=$work/disk
  mkdir "$disk"
  # Four pages: the three kept files take one each, and what is left holds none of the outputs.
  mount -t tmpfs -o size=16k tmpfs "$disk" || { echo "SKIP: cannot mount a tmpfs here"; exit 77; }
  mounted=$disk
  for format in raw png gif; do echo kept >"$disk/kept.$format"; done
  for format in raw png gif; do
    expect_exit 1 --quiet --frames 30 --resolution 6 "--$format" "$disk/kept.$format"
    grep -q "cannot write '.*kept.$format': No space left on device" "$work/err" ||
      fail "a full disk gave no cause for --$format: $(cat "$work/err")"
    [ "$(cat "$disk/kept.$format")" = kept ] || fail "a full disk changed the existing $format file"
  done
  [ "$(ls -A "$disk" | tr '\n' ' ')" = "kept.gif kept.png kept.raw " ] || fail "a partial file stayed: $(ls -A "$disk")"
  # A device that is always full, made here (never /dev/full itself).
  mknod "$work/full" c 1 7
  for format in raw png gif; do
    expect_exit 1 --quiet --frames 2 "--$format" "$work/full"
    grep -q "No space left on device" "$work/err" || fail "a full device gave no cause for --$format"
    [ -c "$work/full" ] || fail "--$format removed the device it could not write"
  done
  # A read-only disk.
  mount -o remount,ro "$disk"
  expect_exit 1 --quiet --frames 2 --png "$disk/kept.png"
  grep -q "Read-only file system" "$work/err" || fail "a read-only disk gave no cause"
  echo "render_e2e --full-disk: all checks passed"
  exit 0
fi

hashes() { "$render" --quiet --hash "$@" 2>/dev/null | tr '\n' ' '; }
base=(--seed 7 --start-time 1000000 --frames 60)

a=$(hashes "${base[@]}")
b=$(hashes "${base[@]}")
[[ $a == buffer_sha256\ *\ particles_sha256\ * ]] || fail "unexpected --hash output: $a"
[ "$a" = "$b" ] || fail "the same arguments gave different bytes"
[ "$(hashes --seed 8 --start-time 1000000 --frames 60)" != "$a" ] || fail "another seed gave the same bytes"
[ "$(hashes "${base[@]}" --input '30:comet')" != "$a" ] || fail "a scripted comet changed nothing"
[ "$(hashes "${base[@]}" --perlin 1)" != "$a" ] || fail "noise kindling changed nothing"
echo "hashes: $a"

# Every cap on the kernel family draws the same bytes; unless quiet the tool names its kernels.
for cpu in scalar sse2 avx2 avx512 best; do
  [ "$(hashes "${base[@]}" --cpu "$cpu")" = "$a" ] || fail "--cpu $cpu drew other bytes"
done
# So does every count of threads sharing the frames.
for threads in 1 2 3 4 8 16; do
  [ "$(hashes "${base[@]}" --threads "$threads")" = "$a" ] || fail "--threads $threads drew other bytes"
done
# (Read whole first: grep -q leaving early would end the renderer by SIGPIPE, failing the pipe.)
said=$("$render" --frames 1 --cpu scalar 2>&1 >/dev/null)
grep -q 'kernels: burn scalar, palette rows plain, trig batches scalar' <<<"$said" ||
  fail "--cpu scalar did not report the scalar kernels"

# The recorded run (golden_run.sh), with the renderer's own thread count and with each
# count recorded there.
. "$(dirname "$0")/golden_run.sh"
golden=$(hashes "${golden_args[@]}")
[ "$golden" = "$golden_expected" ] || fail "the recorded run drew other bytes: $golden"
for threads in "${golden_thread_counts[@]}"; do
  golden=$(hashes --threads "$threads" "${golden_args[@]}")
  [ "$golden" = "${golden_expected_at_threads[$threads]}" ] ||
    fail "the recorded run on $threads thread(s) drew other bytes: $golden"
done

# No particles: the particle records stay where the scatter put them, whatever the frames.
p1=$("$render" --quiet --hash --seed 3 --frames 5 --input '0:count=0' | awk '/particles/ {print $2}')
p2=$("$render" --quiet --hash --seed 3 --frames 40 --input '0:count=0' | awk '/particles/ {print $2}')
[ "$p1" = "$p2" ] || fail "particles moved with a particle count of 0"

# The scheme list closed on a row before the first frame paints the frame as that scheme
# chosen before start-up does, and unlike the default's.
"$render" --quiet --seed 3 --frames 20 --input '0:scheme=2' --png "$work/listed.png"
"$render" --quiet --seed 3 --frames 20 --scheme 2 --png "$work/chosen.png"
"$render" --quiet --seed 3 --frames 20 --png "$work/default.png"
cmp -s "$work/listed.png" "$work/chosen.png" || fail "scheme=2 from the list paints other colours than --scheme 2"
! cmp -s "$work/listed.png" "$work/default.png" || fail "scheme=2 from the list left the default colours"

"$render" --quiet --seed 1 --frames 30 --resolution 0 --raw "$work/f.raw" --png "$work/f.png" \
  --gif "$work/f.gif" --every 10 2>/dev/null
[ "$(stat -c %s "$work/f.raw")" -eq $((320 * 240)) ] || fail "raw frame is not 320 x 240 bytes"
[ "$(head -c 8 "$work/f.png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "not a PNG"
[ "$(head -c 6 "$work/f.gif")" = "GIF89a" ] || fail "not a GIF"
command -v identify >/dev/null || fail "identify is missing (tools/install-deps.sh installs imagemagick)"
frames=$(identify "$work/f.gif" | wc -l)
[ "$frames" -eq 3 ] || fail "the GIF of 30 frames, every 10th, holds $frames frames, not 3"
[ "$(identify -format '%w x %h\n' "$work/f.png")" = "320 x 240" ] || fail "the PNG is not 320 x 240"
# The raw frame holds heat: something burns after 30 frames.
[ "$(tr -d '\000' <"$work/f.raw" | wc -c)" -gt 1000 ] || fail "the raw frame is cold"

for bad in "--frames -3" "--resolution 9" "--input 4:dance" "--nonsense" "--gravity" "--cpu avx" \
  "--threads 0" "--threads 17" "--threads"; do
  set +e
  # shellcheck disable=SC2086
  "$render" $bad >/dev/null 2>"$work/err"
  status=$?
  set -e
  [ "$status" -eq 2 ] || fail "'$bad' gave exit code $status, not 2"
  grep -q 'cinderwick-render: ' "$work/err" || fail "'$bad' gave no message"
done
"$render" --quiet --frames 1 --png /nonexistent/dir/x.png 2>"$work/err" && fail "writing into a missing folder succeeded"
grep -q 'cannot write' "$work/err" || fail "no message for an unwritable file"

# Numbers are plain decimals, an option comes once, a value is no option and not empty.
hostile=(
  "--seed|+5" "--seed| 5" "--seconds-per-frame|0x1p3" "--seconds-per-frame|1e1" "--frames|0x10"
  "--input|1:freeze|--input|2:comet" "--png|" "--gif|--quiet" "--hash|--hash" "--every|3"
  "--raw|$work/same|--png|$work/same" "--seconds-per-frame|3600|--frames|596530"
  "--frames|0|--gif|$work/z.gif" "--png|$work/z.png|--frames|0" "--help|--bogus" "-h|--frames|x"
)
for case in "${hostile[@]}"; do
  IFS='|' read -r -a args <<<"$case"
  [ "${case: -1}" = "|" ] && args+=("")
  (cd "$work" && expect_exit 2 "${args[@]}")
  grep -q '^cinderwick-render: ' "$work/err" || fail "'$case' gave no message"
done
[ ! -e "$work/--quiet" ] || fail "--gif --quiet made a file named --quiet"
[ ! -e "$work/z.gif" ] && [ ! -e "$work/z.png" ] || fail "--frames 0 wrote an image"

# Two names that lead to one file, by a path, a link or a descriptor, existing or not.
mkdir "$work/same-file" "$work/same-file/sub"
echo kept >"$work/same-file/a.gif"
ln -s a.gif "$work/same-file/link.gif"
ln -s missing.gif "$work/same-file/dangling.gif"
same_file=(
  "--gif|a.gif|--png|./a.gif" "--gif|a.gif|--png|link.gif" "--raw|sub/../new.raw|--png|new.raw"
  "--gif|dangling.gif|--raw|missing.gif" "--raw|/dev/stdout|--png|//proc/self/fd/1"
)
for case in "${same_file[@]}"; do
  IFS='|' read -r -a args <<<"$case"
  (cd "$work/same-file" && expect_exit 2 --quiet --frames 100000000 "${args[@]}")
  grep -q "lead to the same file" "$work/err" || fail "'$case' gave no cause: $(cat "$work/err")"
done
[ "$(cat "$work/same-file/a.gif")" = kept ] || fail "two names of one file changed it"
[ "$(ls -A "$work/same-file" | tr '\n' ' ')" = "a.gif dangling.gif link.gif sub " ] ||
  fail "two names of one file left $(ls -A "$work/same-file")"
# A message repeats at most 60 characters of what it refuses.
expect_exit 2 --input "5:$(head -c 131000 /dev/zero | tr '\0' x)"
[ "$(head -n 1 "$work/err" | wc -c)" -lt 200 ] || fail "the message repeats a 131 KB item"

# --help names every option; a run without output says so; statistics only with --stats.
expect_exit 0 --help
for option in --quiet --stats --hash --every --threads --cpu --input --start-time; do
  grep -q -- "$option" "$work/out" || fail "--help does not list $option"
done
expect_exit 0 --frames 25
grep -q 'no output asked for' "$work/err" || fail "a run without output said nothing"
grep -q 'Average burn' "$work/err" && fail "statistics lines without --stats"
expect_exit 0 --frames 25 --stats --quiet
[ "$(grep -c '^Average burn in' "$work/err")" -eq 2 ] || fail "--stats did not pass the statistics lines on"

# A GIF frame's delay is held at the field's most instead of wrapping (41943 gave 0).
for case in "64 100" "41943 65535" "1000000 65535"; do
  read -r every delay <<<"$case"
  "$render" --quiet --frames 1 --resolution 0 --gif "$work/d.gif" --every "$every" 2>/dev/null
  [ "$(identify -format '%T\n' "$work/d.gif" | head -n 1)" = "$delay" ] ||
    fail "--every $every gave a delay of $(identify -format '%T' "$work/d.gif"), not $delay"
done

# New files get 0666 less the umask, every format alike (the GIF came out 0600).
for mask in 022 077; do
  rm -f "$work"/m.*
  (umask "$mask" && "$render" --quiet --frames 2 --resolution 0 --raw "$work/m.raw" --png "$work/m.png" \
    --gif "$work/m.gif" 2>/dev/null)
  want=$(printf '%o' $((0666 & ~0$mask)))
  for f in m.raw m.png m.gif; do
    [ "$(stat -c %a "$work/$f")" = "$want" ] || fail "$f came out $(stat -c %a "$work/$f") under umask $mask"
  done
done
[ "$(ls -A "$work" | grep -c '\.part$' || true)" -eq 0 ] || fail "a temporary file stayed"

# Standard output, a pipe and a redirected file are written in place.
[ "$("$render" --quiet --frames 2 --resolution 0 --raw /dev/stdout | wc -c)" -eq $((320 * 240)) ] ||
  fail "--raw /dev/stdout into a pipe lost bytes"
"$render" --quiet --frames 2 --resolution 0 --png /dev/stdout >"$work/redirected.png"
[ "$(head -c 4 "$work/redirected.png" | od -An -tx1 | tr -d ' \n')" = "89504e47" ] ||
  fail "--png /dev/stdout into a file wrote no PNG"
# A descriptor's name writes to the descriptor as the process got it: appending appends.
for name in /dev/stdout //proc/self/fd/1 /dev/fd/1; do
  echo previous >"$work/appended"
  "$render" --quiet --frames 2 --resolution 0 --raw "$name" >>"$work/appended"
  [ "$(head -n 1 "$work/appended")" = previous ] || fail "--raw $name >> lost what the file held"
  [ "$(stat -c %s "$work/appended")" -eq $((9 + 320 * 240)) ] || fail "--raw $name >> wrote other than one frame"
  [ "$("$render" --quiet --frames 2 --resolution 0 --raw "$name" | wc -c)" -eq $((320 * 240)) ] ||
    fail "--raw $name into a pipe lost bytes"
done
# Standard output closed: what would go there fails with exit code 1, and a file of the run
# never takes its descriptor.
status=0
"$render" --quiet --frames 2 --hash --raw "$work/closed.raw" >&- 2>"$work/err" || status=$?
[ "$status" -eq 1 ] || fail ">&- gave exit code $status, not 1"
grep -q "cannot write standard output: Bad file descriptor" "$work/err" || fail ">&- gave no cause: $(cat "$work/err")"
[ ! -e "$work/closed.raw" ] || fail "a run that failed to write its digests kept its file"
mkfifo "$work/fifo"
cat "$work/fifo" >"$work/from-fifo" &
"$render" --quiet --frames 2 --resolution 0 --gif "$work/fifo"
wait
[ "$(head -c 6 "$work/from-fifo")" = "GIF89a" ] || fail "--gif into a pipe wrote no GIF"
[ -p "$work/fifo" ] || fail "the pipe is no pipe any more"

# What cannot be written says why, with exit code 1, before any frame; an existing file stays.
echo kept >"$work/kept.raw"
mkdir "$work/dir"
long=$work/$(head -c 300 /dev/zero | tr '\0' n)
# A path of 4,086 bytes that the shell can write is written too: the temporary's longer name
# never makes a path longer than the target's.
deep=$work/deep
while [ $((${#deep} + 256)) -lt 4086 ]; do deep=$deep/$(head -c 250 /dev/zero | tr '\0' d); done
mkdir -p "$deep"
deep=$deep/$(head -c $((4086 - ${#deep} - 1)) /dev/zero | tr '\0' f)
echo kept >"$deep" || fail "the shell cannot write a path of ${#deep} bytes"
expect_exit 0 --quiet --frames 2 --resolution 0 --raw "$deep"
[ "$(stat -c %s "$deep")" -eq $((320 * 240)) ] || fail "the path of ${#deep} bytes did not get the frame"
rm -rf "$work/deep"
for case in "$work/dir|Is a directory" "$work/missing/f|No such file or directory" "$long|File name too long"; do
  IFS='|' read -r target cause <<<"$case"
  expect_exit 1 --quiet --frames 100000000 --raw "$work/kept.raw" --png "$target"
  grep -q "cannot write '.*': $cause" "$work/err" || fail "no cause '$cause': $(cat "$work/err")"
  [ "$(head -n 1 "$work/err" | wc -c)" -lt 150 ] || fail "the message repeats the whole path"
  [ "$(cat "$work/kept.raw")" = kept ] || fail "a failed run changed an existing file"
done
if [ "$(id -u)" -ne 0 ]; then  # root writes anywhere; its read-only case is --full-disk's
  mkdir "$work/locked" && chmod 555 "$work/locked"
  expect_exit 1 --quiet --frames 1 --png "$work/locked/f.png"
  grep -q "Permission denied" "$work/err" || fail "an unwritable folder gave no cause"
fi
echo "render_e2e: all checks passed"
