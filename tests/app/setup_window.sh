#!/bin/sh
# The player's keys and volume, with real key events in a window on a virtual X display (the setup screen's
# pages, messages and saving are tested headless in setup_screen_test.cpp):
# 1. the setup screen, worked with real keys, gives fire to Left Ctrl and saves over a hand-written file,
#    keeping its comments and unknown line;
# 2. the next game reads that file: it fires on Left Ctrl (the demo takes the game's fire key, the trace
#    shows the shot) and no longer on Space;
# 3. the demo recorded with fire on Left Ctrl replays exactly with the defaults;
# 4. volume = 50 halves the peak of the game's sounds on SDL's disk driver against volume = 100.
# usage: setup_window.sh GAME DATA WORK
set -u
game=$1 data=$2 work=$3
if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
  echo "Xvfb or xdotool is missing (make test installs them)"
  exit 77
fi
. "$(dirname "$0")/../virtual_display.sh"

start_x

# Built with the sanitizers, leaks of the desktop's libraries are not the game's.
lsan="${LSAN_OPTIONS:+$LSAN_OPTIONS:}fast_unwind_on_malloc=0:suppressions=$(dirname "$0")/../platform/window_ends.supp"

# The game in a window with its settings in $1/zmarlo/zmarlo.conf; the rest are its options.
start_game() {
  config=$1
  shift
  env XDG_CONFIG_HOME="$config" SDL_AUDIODRIVER="${audio:-dummy}" ${diskfile:+SDL_DISKAUDIOFILE="$diskfile"} \
    LSAN_OPTIONS="$lsan" "$game" --data "$data" "$@" >"$work/out" 2>"$work/err" &
  gpid=$!
}

keys() {
  for k in "$@"; do
    xdotool key --clearmodifiers "$k"
    sleep 0.15
  done
}

hold() {
  xdotool keydown "$1"
  sleep 0.3
  xdotool keyup "$1"
  sleep 0.7
}

# The setup screen is up: the window shows its blue, and has the focus. A game built with the sanitizers takes
# seconds to get there, keys sent before it listens are lost, and the window found first may be the one the
# game lets go of while it picks a renderer: the window is looked for afresh each time.
wait_setup_screen() {
  for _ in $(seq 400); do
    if find_window 1; then
      set -- $(xdotool getwindowgeometry "$wid" 2>/dev/null | sed -n 's/^ *Geometry: \([0-9]*\)x\([0-9]*\)$/\1 \2/p')
      if [ $# -eq 2 ]; then
        pixel=$(timeout 10 import -window "$wid" -crop "1x1+$(($1 / 20))+$(($2 / 2))" -depth 8 txt:- 2>/dev/null | tail -1)
        case $pixel in *"#0000AA"*) timeout 10 xdotool windowfocus --sync "$wid" 2>/dev/null; sleep 0.3; return 0 ;; esac
      fi
    fi
    sleep 0.05
  done
  fail "the setup screen did not show"
}

# Play begins (the demo has its first frame); walking left, against the level's edge (a shot needs Dude to
# face a way, and nothing there can blow him up), Space, then
# Left Ctrl, then Escape. With fire on Left Ctrl the
# demo holds exactly one press of the game's fire key (Space sent none), and the trace a shot: one more
# object on the level in the frame of the press.
play_and_fire() {
  for _ in $(seq 600); do
    grep -q '^0 ' "$work/$1.dem" 2>/dev/null && break
    sleep 0.05
  done
  grep -q '^0 ' "$work/$1.dem" 2>/dev/null || fail "$1: play did not begin"
  focus
  sleep 0.5
  xdotool keydown Left
  sleep 0.5
  hold space
  hold Control_L
  xdotool keyup Left
  keys Escape
  wait_game 20
  [ "$rc" -eq 0 ] || fail "$1: exit code $rc"
  presses=$(grep -c ' down space$' "$work/$1.dem")
  [ "$presses" -eq 1 ] || fail "$1: the game's fire key was pressed $presses times, not once"
  # Space sent the game nothing; Left Ctrl sent its fire key, and the shot is on the level in that frame.
  at=$(sed -n 's/^\([0-9][0-9]*\) down space$/\1/p' "$work/$1.dem")
  before=$(sed -n "s/^frame=$((at - 1)) .* objects=\([0-9]*\)$/\1/p" "$work/$1.trace")
  after=$(sed -n "s/^frame=$at .* objects=\([0-9]*\)$/\1/p" "$work/$1.trace")
  [ -n "$before" ] && [ -n "$after" ] && [ "$after" -gt "$before" ] ||
    fail "$1: no shot in the trace at frame $at (objects $before, then $after)"
}

# 1. The setup screen over a hand-written file.
conf=$work/setup/zmarlo/zmarlo.conf
mkdir -p "$(dirname "$conf")"
printf '# my notes\nfps = 35   # the pace\ncolour = mauve\nsound = off\n' >"$conf"
start_game "$work/setup" --setup
wait_setup_screen
# Controls; down to Fire; a new key: Left Ctrl; back; down to "Save and quit".
keys Return Down Down Down Down Down Down Return Control_L Escape Down Down Down Down Down Down Return
wait_game 20
[ "$rc" -eq 0 ] || fail "setup: exit code $rc"
printf '# my notes\nfps = 35   # the pace\ncolour = mauve\nsound = off\nkey.fire = Left Ctrl\n' >"$work/wanted.conf"
cmp -s "$conf" "$work/wanted.conf" || { diff "$work/wanted.conf" "$conf"; fail "the save did not keep the file's lines"; }
grep -q "unknown setting 'colour'" "$work/err" || fail "the unknown line was not named"

# 2. The next game, with the saved file.
start_game "$work/setup" --skip-intro --seed 7 --record "$work/setup.dem" --trace "$work/setup.trace"
play_and_fire setup

# 3. The demo, replayed with the defaults (no settings file at all), parts from nothing.
env XDG_CONFIG_HOME="$work/defaults" SDL_AUDIODRIVER=dummy LSAN_OPTIONS="$lsan" "$game" --data "$data" --fps 0 --nosound \
  --playdemo "$work/setup.dem" --trace "$work/setup.replay" >/dev/null 2>"$work/err" || fail "the replay failed"
cmp -s "$work/setup.trace" "$work/setup.replay" || fail "the replay's trace is not the recording's"

# 4. The volume: the shipped demo's first 8 seconds (its first shots), played to SDL's disk driver at two volumes.
peak() {
  od -An -v -td2 -w2 "$1" | awk 'BEGIN { m = 0 } { v = $1 < 0 ? -$1 : $1; if (v > m) m = v } END { print m }'
}
for v in 100 50; do
  mkdir -p "$work/vol$v/zmarlo"
  printf 'volume = %s\n' "$v" >"$work/vol$v/zmarlo/zmarlo.conf"
  audio=disk diskfile=$work/vol$v.raw
  start_game "$work/vol$v" --playdemo "$(dirname "$0")/../../demos/minute.dem" --frames 280
  wait_game 60
  [ "$rc" -eq 0 ] || fail "volume $v: exit code $rc"
done
audio= diskfile=
full=$(peak "$work/vol100.raw") half=$(peak "$work/vol50.raw")
echo "peak at volume 100: $full, at volume 50: $half"
[ "$full" -gt 1000 ] || fail "no sound reached the disk driver (peak $full)"
# Sounds start to the sample on the device's clock, so each run resamples them a little differently: within 1%.
[ $((2 * half - full)) -le $((full / 100)) ] && [ $((full - 2 * half)) -le $((full / 100)) ] ||
  fail "volume 50 gives peak $half, not half of $full"
echo "setup window: ok"
