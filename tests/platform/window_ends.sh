#!/bin/sh
# The game in a window on a virtual X display, ended from outside: the X server killed, the window destroyed
# by another program. Each time: no crash, one line on standard error, exit code 1, and the demo being
# recorded is complete (the exit chain ran). Then a run-time error in a window: its line shows in a message
# box as well, and the game ends once the box is answered.
# usage: window_ends.sh GAME DATA WORK
set -u
game=$1 data=$2 work=$3
if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null || ! command -v xwininfo >/dev/null; then
  echo "Xvfb, xdotool or xwininfo is missing (make test installs them)"
  exit 77
fi
. "$(dirname "$0")/../virtual_display.sh"

# The game in a window, its settings kept in the work folder, recording a demo. Built with the sanitizers,
# leaks of the desktop's libraries are not the game's.
start_game() {
  rm -f "$work/x.dem"
  env XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=dummy \
    LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}fast_unwind_on_malloc=0:suppressions=$(dirname "$0")/window_ends.supp" \
    "$game" --skip-intro --nosound --data "$1" --record "$work/x.dem" >"$work/out" 2>"$work/err" &
  gpid=$!
}

# The window once play has begun (the demo has its first frame) and gone on a moment; the game may make its
# window twice while it picks a renderer.
game_window() {
  for _ in $(seq 600); do
    grep -q '^0 ' "$work/x.dem" 2>/dev/null && break
    sleep 0.05
  done
  grep -q '^0 ' "$work/x.dem" 2>/dev/null || fail "play did not begin"
  sleep 1
  kill -0 "$gpid" 2>/dev/null || fail "the game ended before it was ended from outside"
  find_window 1 || fail "no game window"
}

expect_lost_display() {
  [ "$rc" -eq 1 ] || fail "$1: exit code $rc, not 1"
  lines=$(wc -l <"$work/err")
  [ "$lines" -eq 1 ] && grep -q '^zmarlo: lost the display: ' "$work/err" ||
    fail "$1: not one line saying the display was lost"
  tail -1 "$work/x.dem" | grep -q '^frames [0-9][0-9]*$' || fail "$1: the demo was not finished"
}

# 1. The X server goes away.
start_x
start_game "$data"
game_window
kill "$xpid"
wait "$xpid" 2>/dev/null
xpid=
wait_game 20
expect_lost_display "X server killed"

# 2. Another program destroys the window.
start_x
start_game "$data"
game_window
xdotool windowclose "$wid"
wait_game 20
expect_lost_display "window destroyed"

# 3. A map cut short stops the game with run-time error 100 once the window is open: the same line in a box.
mkdir -p "$work/cut"
for f in "$data"/*; do ln -s "$f" "$work/cut/"; done
rm "$work/cut/zmarlo.gmp"
head -c 100 "$data/zmarlo.gmp" >"$work/cut/zmarlo.gmp"
start_game "$work/cut"
# The box carries its title as UTF-8 only, which xdotool's search does not read; xwininfo does.
box=
for _ in $(seq 600); do
  box=$(xwininfo -root -children 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "Zmarlo: error".*/\1/p')
  [ -n "$box" ] && break
  sleep 0.05
done
[ -n "$box" ] || fail "no message box"
kill -0 "$gpid" 2>/dev/null || fail "the game ended without waiting for its box"
timeout 10 xdotool windowfocus --sync "$box" key Return
wait_game 20
[ "$rc" -eq 100 ] || fail "run-time error in a window: exit code $rc, not 100"
grep -q '^zmarlo: zmarlo.gmp in .* is cut short (run-time error 100)$' "$work/err" ||
  fail "run-time error in a window: not its line on standard error"
echo "window ends: ok"
