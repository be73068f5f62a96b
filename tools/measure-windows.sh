#!/usr/bin/env bash
# The Windows build's figures, in one run: the zip's size; --timedemo of the shipped demo under Wine beside
# the native game (headless, best of three each, taken in turns); and the share of one core that 20 s of paced
# play in a 1280 x 960 window on a virtual display take under Wine beside the native game, with the game's
# own choice of renderer and with SDL's software one, and the pacing of the pictures shown (the game's
# frame-time log): on an idle machine, and the default start again beside a program keeping a core busy.
# Under Wine the game's process is counted, and beside it the game with the Wine server, which does part of
# its work.
# usage: tools/measure-windows.sh NATIVE_BUILD WINDOWS_BUILD [SECONDS]
set -u
native=$1 win=$2 seconds=${3:-20} warmup=8
wine_game=$win/game/zmarlo-wine
demo=demos/minute.dem

zip=$(ls "$win"/zmarlo-*-windows-x64.zip | head -1)
printf 'zip: %s, %d bytes (%.2f MB)\n' "$(basename "$zip")" "$(stat -c %s "$zip")" \
  "$(echo "$(stat -c %s "$zip") / 1000000" | bc -l)"

echo "--timedemo $demo, headless (best of 3, taken in turns):"
best() { sort -t, -k3 -n | tail -1; }
: >/tmp/zm-td-native; : >/tmp/zm-td-wine
"$wine_game" --help >/dev/null 2>&1  # Wine's prefix and server up before the first timing
for _ in 1 2 3; do
  "$native/zmarlo" --headless --data "$native/data" --timedemo "$demo" | sed 's/ frames a second//' >>/tmp/zm-td-native
  "$wine_game" --headless --data "$native/data" --timedemo "$demo" | sed 's/ frames a second//' >>/tmp/zm-td-wine
done
n=$(awk -F', ' '{print $3}' /tmp/zm-td-native | sort -n | tail -1)
w=$(awk -F', ' '{print $3}' /tmp/zm-td-wine | sort -n | tail -1)
printf '  native %s frames a second, Windows build under Wine %s (%.2f of native)\n' "$n" "$w" "$(echo "$w / $n" | bc -l)"

command -v Xvfb >/dev/null || { echo "needs Xvfb for the CPU share" >&2; exit 1; }
work=$(mktemp -d)
. "$(dirname "$0")/../tests/virtual_display.sh"
trap 'finish; rm -rf "$work"' EXIT
start_x 1280x960x24
disp=$DISPLAY
tck=$(getconf CLK_TCK)
share() { echo "100 * ($2 - $1) / $tck / $3" | bc -l; }

# The intervals between the pictures shown from START (us): frames a second, the longest in ms, how many
# exceed 50 ms.
pacing() {
  awk -v start="$2" '$1 >= start { if (n++) { d = ($1 - last) / 1000; s += d; if (d > max) max = d; if (d > 50) over++ } last = $1 }
       END { if (n < 2) print "no pictures shown"; else printf "%.1f pictures a second, longest interval %.1f ms, %d of %d over 50 ms", 1000 * (n - 1) / s, max, over, n - 1 }' "$1"
}
times=$work/frame-times

echo "CPU share of one core, $seconds s of paced play at 35 fps in a 1280x960 window, and its pacing:"
busy=
trap 'finish; [ -n "$busy" ] && kill "$busy" 2>/dev/null; rm -rf "$work"' EXIT
for r in default software busy; do
  for side in native windows; do
    game=$native/zmarlo
    [ $side = windows ] && game=$wine_game
    if [ $r = software ]; then set -- env SDL_RENDER_DRIVER=$r; else set -- env -u SDL_RENDER_DRIVER; fi
    if [ $r = busy ] && [ -z "$busy" ]; then
      sh -c 'while :; do :; done' &
      busy=$!
    fi
    : >"$times"
    "$@" DISPLAY="$disp" SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=/tmp/zm-measure-config ZMARLO_FRAME_TIMES="$times" \
      "$game" --skip-intro --nosound --fps 35 --window 1280x960 --data "$native/data" >/dev/null 2>"$work/err" &
    gpid=$!
    sleep "$warmup"
    server=$(pgrep -x wineserver | head -1)
    others=$gpid
    [ $side = windows ] && others="$gpid $server"
    start=$(tail -n 1 "$times")
    t0=$(cpu_ticks $gpid) a0=$(cpu_ticks $others) s0=$(date +%s.%N)
    sleep "$seconds"
    t1=$(cpu_ticks $gpid) a1=$(cpu_ticks $others) s1=$(date +%s.%N)
    kill "$gpid" 2>/dev/null
    wait "$gpid" 2>/dev/null
    gpid=
    el=$(echo "$s1 - $s0" | bc -l)
    label=$r
    [ $r = busy ] && label="default, a core busy"
    if [ $side = windows ]; then
      printf '  %-20s %-8s %5.1f%% (with the Wine server %5.1f%%); %s\n' "$label" "$side" "$(share "$t0" "$t1" "$el")" \
        "$(share "$a0" "$a1" "$el")" "$(pacing "$times" "${start:-0}")"
    else
      printf '  %-20s %-8s %5.1f%%; %s\n' "$label" "$side" "$(share "$t0" "$t1" "$el")" "$(pacing "$times" "${start:-0}")"
    fi
    grep -q 'software renderer draws them' "$work/err" && echo "    (it switched to the software renderer: $(grep -o '[0-9]* ms of CPU' "$work/err"))"
  done
done
