#!/bin/sh
# The Windows build's default start under Wine on a virtual X display without a graphics card, beside a
# program keeping a core busy: Direct3D is drawn by the CPU there, so the game says once that it draws with
# the software renderer from now on, then holds 35 pictures a second with no interval over 50 ms (its own
# frame-time log). On a machine that other work keeps busier than its cores, a pace short of that is left
# unjudged (skipped, exit 77).
# usage: wine_pace.sh WINE_GAME DATA WORK
set -u
wine_game=$1 data=$2 work=$3
command -v Xvfb >/dev/null || { echo "Xvfb is missing (make test installs it)"; exit 77; }
. "$(dirname "$0")/../virtual_display.sh"
busy=
trap 'finish; [ -n "$busy" ] && kill "$busy" 2>/dev/null' EXIT

start_x 1280x1024x24
sh -c 'while :; do :; done' &
busy=$!
env -u SDL_RENDER_DRIVER XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=dummy ZMARLO_FRAME_TIMES="$work/times" \
  "$wine_game" --skip-intro --nosound --fps 35 --window 1280x960 --data "$data" >"$work/out" 2>"$work/err" &
gpid=$!
for _ in $(seq 1200); do
  grep -q 'the software renderer draws them from now on' "$work/err" 2>/dev/null && break
  kill -0 "$gpid" 2>/dev/null || fail "the game ended"
  sleep 0.05
done
grep -q 'the software renderer draws them from now on' "$work/err" || fail "no switch to the software renderer within 60 s"
sleep 2
start=$(tail -n 1 "$work/times")
sleep 8
set -- $(awk -v start="$start" '$1 > start { if (n++) { d = ($1 - last) / 1000; s += d; if (d > max) max = d; if (d > 50) over++ } last = $1 }
  END { if (n < 2) print 0, 0, 0; else printf "%.1f %.1f %d\n", 1000 * (n - 1) / s, max, over }' "$work/times")
echo "$(grep -o 'through the [a-z0-9]* renderer took [0-9]* ms of CPU' "$work/err"); then beside a busy core: $1 pictures a second, longest interval $2 ms, $3 over 50 ms"
if ! awk -v fps="$1" -v over="$3" 'BEGIN { exit !(fps >= 34 && fps <= 36 && over == 0) }'; then
  # Beside other work than the busy core (a load above what the busy core and the game make, on this
  # machine's cores), the pace says nothing of the game's.
  load=$(cut -d' ' -f1 /proc/loadavg) cores=$(nproc)
  if awk -v load="$load" -v cores="$cores" 'BEGIN { exit !(load - 1.5 > cores - 1) }'; then
    echo "the machine is busy with other work (load $load on $cores cores): the pace cannot be judged"
    exit 77
  fi
  fail "$1 pictures a second, $3 intervals over 50 ms (the longest $2 ms), not 35 a second with none"
fi
echo "wine pace: ok"
