#!/usr/bin/env bash
# What paced play costs: runs the game in a 1280 x 960 window on a virtual X display (Xvfb, no acceleration)
# at 35 frames a second and prints the game process's share of one core, once per SDL renderer.
#
#   tools/measure-cpu.sh [--game PATH] [--data DIR] [--seconds N] [--warmup N] [RENDERER...]
#
# RENDERER is "default" (SDL's own choice) or an SDL_RENDER_DRIVER name (opengl, opengles2, software);
# without any, all four are measured. Only the game process is counted, not the X server.
set -u
game=build/zmarlo data=build/data seconds=20 warmup=3
renderers=()
while [ $# -gt 0 ]; do
  case $1 in
    --game) game=$2; shift 2 ;;
    --data) data=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --warmup) warmup=$2; shift 2 ;;
    -*) echo "measure-cpu: unknown option $1" >&2; exit 2 ;;
    *) renderers+=("$1"); shift ;;
  esac
done
[ ${#renderers[@]} -gt 0 ] || renderers=(default opengl opengles2 software)
command -v Xvfb >/dev/null || { echo "measure-cpu: needs Xvfb (apt-get install xvfb)" >&2; exit 1; }
[ -x "$game" ] || { echo "measure-cpu: no game at $game (build it first)" >&2; exit 1; }

disp=
for n in $(seq 150 199); do [ -e /tmp/.X$n-lock ] || { disp=:$n; break; }; done
[ -n "$disp" ] || { echo "measure-cpu: no free display number" >&2; exit 1; }
Xvfb "$disp" -screen 0 1280x960x24 -nolisten tcp >/dev/null 2>&1 &
xpid=$!
gpid=
trap '[ -n "$gpid" ] && kill "$gpid" 2>/dev/null; kill "$xpid" 2>/dev/null' EXIT
sleep 1

tck=$(getconf CLK_TCK)
# user + system time of a process in clock ticks
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

printf '%-10s %s\n' renderer "CPU share of one core (${seconds} s of paced play at 35 fps, 1280x960)"
for r in "${renderers[@]}"; do
  if [ "$r" = default ]; then
    env -u SDL_RENDER_DRIVER DISPLAY="$disp" SDL_AUDIODRIVER=dummy \
      "$game" --skip-intro --fps 35 --data "$data" >/dev/null 2>&1 &
  else
    env DISPLAY="$disp" SDL_RENDER_DRIVER="$r" SDL_AUDIODRIVER=dummy \
      "$game" --skip-intro --fps 35 --data "$data" >/dev/null 2>&1 &
  fi
  gpid=$!
  sleep "$warmup"
  if ! kill -0 "$gpid" 2>/dev/null; then
    printf '%-10s %s\n' "$r" "did not run"
    gpid=
    continue
  fi
  t0=$(cpu_ticks "$gpid") s0=$(date +%s.%N)
  sleep "$seconds"
  t1=$(cpu_ticks "$gpid") s1=$(date +%s.%N)
  kill "$gpid" 2>/dev/null
  wait "$gpid" 2>/dev/null
  gpid=
  printf '%-10s %5.1f%%\n' "$r" "$(echo "100 * ($t1 - $t0) / $tck / ($s1 - $s0)" | bc -l)"
done
