#!/bin/sh
# A demo records the game that was played, or the run says it could not: keys held when play begins, checks
# of the state that catch a replay going another way, ends by signal that leave a whole demo, writes that
# fail, one file named twice, empty names, scripts and demos from pipes, files that are neither regular files
# nor pipes, and outside text echoed safely.
# Usage: records.sh GAME DATA OUT
game=$1 data=$2 out=$3
rm -rf "$out" && mkdir -p "$out" || exit 1
cd "$out" || exit 1
failed=0

run() {  # run NAME ARGS...: the game headless and unpaced; exit code in $rc, stderr in NAME.err
  name=$1; shift
  "$game" --headless --fps 0 --data "$data" "$@" >"$name.out" 2>"$name.err"
  rc=$?
}
fail() {
  echo "FAILED $name: $*"; echo "--- stderr:"; head -c 2000 "$name.err"; echo
  failed=1
}
# expect RC REGEX: the exit code, and standard error as one line matching the regex (empty: no line at all)
expect() {
  if [ "$rc" != "$1" ]; then fail "exit $rc, not $1"; return; fi
  if [ -z "$2" ]; then
    [ -s "$name.err" ] && fail "said something"
  elif [ "$(wc -l <"$name.err")" -ne 1 ] || ! grep -Eq "^zmarlo: $2" "$name.err"; then
    fail "wanted one line 'zmarlo: $2'"
  fi
}
# same_trace RECORDED DEMO: the demo replays to the recorded trace
same_trace() {
  demo=$2
  "$game" --headless --fps 0 --data "$data" --playdemo "$demo" --trace "$demo.trace" 2>"$demo.err"
  replay_rc=$?
  if [ "$replay_rc" != 0 ] || ! cmp -s "$1" "$demo.trace"; then
    fail "$demo: replay exit $replay_rc, traces $(cmp "$1" "$demo.trace" 2>&1)"; cat "$demo.err"
  fi
}

# Keys held when play begins: Right held through the start and Space tapped (Right no longer repeats), or a
# key that the wait before play would hang on, released only in a later frame.
printf '@0 down right\n@5 tap space\n100 up right\n' >held.txt
printf '@0 down right\n40 up right\n' >held_late.txt
printf '@2 down plus\n' >plus.txt
for s in held held_late plus; do
  run $s --skip-intro --seed 5 --script $s.txt --frames 300 --record $s.dem --trace $s.trace
  expect 0 ""
  same_trace $s.trace $s.dem
done
grep -q '^held right$' held.dem || { name=held; fail "no 'held right' line in the demo"; }
grep -Eq '^299 check [0-9a-f]{8}$' held.dem || { name=held; fail "no check at the demo's last frame"; }

# A replay that goes another way says by which frame, and exits 1.
sed 's/^256 check .*/256 check 00000000/' held.dem >parted.dem
run parted --playdemo parted.dem; expect 1 "parted.dem: the replay parted from the recording by frame 256 \(it matched at frame 0\)"
# A demo without checks (version 1) still plays.
grep -v ' check ' held.dem | sed 's/^version 2$/version 1/; /^held /d' >old.dem
run old --playdemo old.dem; expect 0 ""

# Ends by signal: the demo is whole and replays to the trace written up to there.
for sig in HUP TERM; do
  name=$sig
  "$game" --headless --skip-intro --seed 9 --fps 35 --data "$data" --script held.txt --record $sig.dem \
          --trace $sig.trace 2>$sig.err &
  pid=$!; n=0
  while [ ! -s $sig.trace ] && [ $n -lt 600 ]; do sleep 0.05; n=$((n+1)); done
  sleep 0.3; kill -$sig $pid; wait $pid; rc=$?
  if [ $sig = HUP ]; then expect 129 ""; else expect 143 ""; fi
  same_trace $sig.trace $sig.dem
done
# A closed pipe: the reader of the trace went away.
name=pipe
( "$game" --headless --skip-intro --seed 9 --fps 0 --data "$data" --script held.txt --frames 100000 \
          --record pipe.dem --trace /dev/stdout 2>pipe.err; echo $? >pipe.rc ) | head -1 >/dev/null
rc=$(cat pipe.rc); expect 141 ""
"$game" --headless --fps 0 --data "$data" --playdemo pipe.dem 2>pipe.replay.err || fail "the demo cut by the pipe does not replay"
# Ended before play: nothing to replay, and it says so.
printf '@50 quit\n' >quit.txt
run before --seed 9 --script quit.txt --record before.dem; expect 1 "no demo written to before.dem: no frame was played"
[ -e before.dem ] && fail "an empty demo was left behind"

# Writes that fail say why and exit 1.
run full_demo --skip-intro --frames 5 --record /dev/full; expect 1 "no demo written to /dev/full: No space left on device"
run full_trace --skip-intro --frames 5 --trace /dev/full; expect 1 "cannot write the trace to /dev/full: No space left on device"
name=full_stdout; "$game" --headless --fps 0 --data "$data" --timedemo held.dem >/dev/full 2>$name.err; rc=$?
expect 1 "cannot write to standard output"
run no_dir --skip-intro --frames 10 --screenshot 5:/no/such/dir/a.png; expect 1 "cannot write /no/such/dir/a.png: No such file or directory"

# One file twice, empty names.
run twice --skip-intro --frames 5 --trace same.txt --record ./same.txt; expect 2 "--trace and --record name the same file"
run twice_in --playdemo held.dem --record held.dem; expect 2 "--playdemo and --record name the same file"
for opt in --record --trace --script --playdemo; do
  run empty $opt ""; sed -i '2,$d' empty.err; expect 2 "$opt needs a file name"  # the usage follows
done

# Scripts and demos from a pipe or standard input play as from a file; no device, nothing over the cap (known
# from the size before a byte is read), and a pipe that never ends gives way to a signal.
run zero --script /dev/zero; expect 2 "cannot read /dev/zero: it is neither a regular file nor a pipe"
mkfifo fifo.txt
cat held.txt >fifo.txt &
feeder=$!
run fifo --skip-intro --seed 5 --script fifo.txt --frames 300 --trace fifo.trace; expect 0 ""
kill $feeder 2>/dev/null  # left waiting only when the game never opened the pipe
cmp -s held.trace fifo.trace || fail "the script from a FIFO played another game"
name=stdin; "$game" --headless --fps 0 --data "$data" --skip-intro --seed 5 --script - --frames 300 \
  --trace stdin.trace <held.txt 2>$name.err; rc=$?; expect 0 ""
cmp -s held.trace stdin.trace || fail "the script from standard input played another game"
name=demo_pipe; cat held.dem | "$game" --headless --fps 0 --data "$data" --playdemo - --trace demo_pipe.trace \
  2>$name.err; rc=$?; expect 0 ""
cmp -s held.trace demo_pipe.trace || fail "the demo from a pipe replayed another game"
name=bad_pipe; printf '0 hold space\n' | "$game" --headless --fps 0 --data "$data" --script - 2>$name.err; rc=$?
expect 2 "standard input: line 1: unknown action 'hold'"
truncate -s 300M big.dem
run big --playdemo big.dem; expect 2 "cannot read big.dem: it is larger than 268435456 bytes"
name=big_stdin; "$game" --headless --fps 0 --data "$data" --playdemo - <big.dem 2>$name.err; rc=$?
expect 2 "cannot read standard input: it is larger than 268435456 bytes"
mkfifo silent.txt
exec 3<>silent.txt  # a writer that never writes (opened both ways, so the open waits for nobody)
name=silent; "$game" --headless --fps 0 --data "$data" --script silent.txt 2>$name.err 3>&- &
pid=$!; sleep 0.5; kill -TERM $pid; wait $pid; rc=$?
exec 3>&-
[ "$rc" = 143 ] || fail "a pipe that never ends held the game past SIGTERM (exit $rc)"
mkdir fifo_data && for f in "$data"/*; do ln -s "$f" fifo_data/; done && rm fifo_data/zmarlo.pal && mkfifo fifo_data/zmarlo.pal
name=fifo_data; "$game" --headless --skip-intro --fps 0 --data fifo_data --frames 5 >/dev/null 2>$name.err; rc=$?
expect 0 "warning: zmarlo.pal in .*fifo_data cannot be read"

# Outside text: a byte-order mark is no part of line 1; a NUL or a huge name is echoed cut and safe.
printf '\357\273\2770 tap space\n' >bom.txt
run bom --skip-intro --frames 5 --script bom.txt; expect 0 ""
printf '0 down a\000b\n' >nul.txt
run nul --skip-intro --script nul.txt; expect 2 "nul.txt: line 1: unknown key 'a\\\\x00b'$"
head -c 10000000 /dev/zero | tr '\0' k | sed 's/^/0 down /' >huge.txt
run huge --skip-intro --script huge.txt; expect 2 "huge.txt: line 1: unknown key 'k{60}\.\.\.'$"

exit $failed
