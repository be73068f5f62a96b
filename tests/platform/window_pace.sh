#!/bin/sh
# The game in a window on a virtual X display whose OpenGL is drawn by the CPU under a graphics card's name
# (Mesa's software rasteriser, renamed), so only what showing the pictures costs can tell. With another
# program keeping a core busy, the game says once that it draws with the software renderer from now on, then
# holds 35 pictures a second with no interval over 50 ms (its own frame-time log), the window shows the
# picture, and the demo it recorded meanwhile replays as it was played. F12 says in the window's title where
# the screenshot went, and the usual title comes back. A renderer the player names is kept. On a machine
# that other work keeps busier than its cores, a pace short of that is left unjudged (skipped, exit 77) once
# the rest has passed.
# usage: window_pace.sh GAME DATA WORK
set -u
game=$1 data=$2 work=$3
for tool in Xvfb xdotool xprop import identify; do
  command -v $tool >/dev/null || { echo "$tool is missing (make test installs it)"; exit 77; }
done
. "$(dirname "$0")/../virtual_display.sh"
busy= unjudged=
trap 'finish; [ -n "$busy" ] && kill "$busy" 2>/dev/null' EXIT

start_x 1280x1024x24
export force_gl_renderer="Virtual GPU"  # Mesa's own name would give it away at once
switched='^zmarlo: showing a picture through the opengl renderer took [0-9]* ms of CPU, more than the game.s own work; the software renderer draws them from now on'

# The game at 35 frames a second in a 1280 x 960 window, recording a demo; extra arguments go first (env).
start_game() {
  rm -f "$work/x.dem" "$work/times"
  env XDG_CONFIG_HOME="$work/config" XDG_PICTURES_DIR="$work/pictures" SDL_AUDIODRIVER=dummy \
    ZMARLO_FRAME_TIMES="$work/times" "$@" "$game" --skip-intro --nosound --fps 35 --window 1280x960 \
    --data "$data" --record "$work/x.dem" >"$work/out" 2>"$work/err" &
  gpid=$!
}

# The pictures shown after the one at START (us on the monotonic clock): "FPS MAX_MS OVER_50".
pacing() {
  awk -v start="$1" '$1 > start { if (n++) { d = ($1 - last) / 1000; s += d; if (d > max) max = d; if (d > 50) over++ } last = $1 }
       END { if (n < 2) print 0, 0, 0; else printf "%.1f %.1f %d\n", 1000 * (n - 1) / s, max, over }' "$work/times"
}

# 1. The renderer's own choice, beside a busy core.
sh -c 'while :; do :; done' &
busy=$!
start_game env -u SDL_RENDER_DRIVER
for _ in $(seq 600); do
  grep -q "$switched" "$work/err" 2>/dev/null && break
  kill -0 "$gpid" 2>/dev/null || fail "the game ended"
  sleep 0.05
done
grep -q "$switched" "$work/err" || fail "no switch to the software renderer within 30 s"
[ "$(grep -c "^zmarlo:" "$work/err")" -eq 1 ] || fail "more than the one line on standard error"
sleep 2
start=$(tail -n 1 "$work/times")
sleep 8
set -- $(pacing "$start")
echo "after the switch, beside a busy core: $1 pictures a second, longest interval $2 ms, $3 over 50 ms"
if ! awk -v fps="$1" -v over="$3" 'BEGIN { exit !(fps >= 34 && fps <= 36 && over == 0) }'; then
  # Beside other work than the busy core (a load above what the busy core and the game make, on this
  # machine's cores), the pace says nothing of the game's.
  load=$(cut -d' ' -f1 /proc/loadavg) cores=$(nproc)
  if awk -v load="$load" -v cores="$cores" 'BEGIN { exit !(load - 1.5 > cores - 1) }'; then
    unjudged="the machine is busy with other work (load $load on $cores cores): the pace cannot be judged"
  else
    fail "$1 pictures a second, $3 intervals over 50 ms (the longest $2 ms), not 35 a second with none"
  fi
fi
kill "$busy"
busy=

find_window 5 || fail "no game window"
import -window "$wid" "$work/window.png" || fail "no picture of the window"
[ "$(identify -format '%k' "$work/window.png")" -gt 16 ] || fail "the window does not show the game's picture"

# 2. F12: the title says where the screenshot went, for a few seconds.
timeout 10 xdotool windowfocus --sync "$wid" 2>/dev/null
xdotool key F12
title=
for _ in $(seq 100); do
  title=$(xprop -id "$wid" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p')
  case $title in "Zmarlo - screenshot saved to "*) break ;; esac
  sleep 0.05
done
shot=$(sed -n 's/^Screenshot saved to //p' "$work/out")
[ -n "$shot" ] && [ -f "$shot" ] || fail "F12 saved no screenshot (title: $title)"
[ "$title" = "Zmarlo - screenshot saved to $shot" ] || fail "the title says '$title' after F12"
for _ in $(seq 200); do
  title=$(xprop -id "$wid" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p')
  [ "$title" = Zmarlo ] && break
  sleep 0.05
done
[ "$title" = Zmarlo ] || fail "the title still says '$title' 10 s after F12"

# The switch and the note changed nothing of the game: the demo recorded meanwhile replays as it was played.
kill "$gpid"
wait_game 20
[ "$rc" -eq 143 ] || fail "ended by kill: exit code $rc, not 143"
tail -1 "$work/x.dem" | grep -q '^frames [0-9][0-9]*$' || fail "the demo was not finished"
"$game" --headless --fps 0 --data "$data" --playdemo "$work/x.dem" >"$work/replay.out" 2>"$work/replay.err" ||
  fail "the demo played across the switch does not replay as recorded"

# 3. A renderer named by the player is kept, whatever it costs.
start_game env SDL_RENDER_DRIVER=opengl
for _ in $(seq 1200); do
  [ -f "$work/times" ] && [ "$(wc -l <"$work/times")" -gt 100 ] && break
  kill -0 "$gpid" 2>/dev/null || fail "the game with SDL_RENDER_DRIVER=opengl ended"
  sleep 0.05
done
[ "$(wc -l <"$work/times")" -gt 100 ] || fail "the game with SDL_RENDER_DRIVER=opengl showed too few pictures"
! grep -q 'software renderer' "$work/err" || fail "the renderer the player named was given up"
if [ -n "$unjudged" ]; then
  echo "$unjudged (the rest: ok)"
  exit 77
fi
echo "window pace: ok"
