#!/usr/bin/env bash
# What paced play costs: runs the game in a 1280 x 960 window on a virtual X display (Xvfb, no acceleration)
# at 35 frames a second and prints the game process's share of one core, once per SDL renderer, and the
# pacing of the pictures it showed (the game writes their times where ZMARLO_FRAME_TIMES says).
#
#   tools/measure-cpu.sh [--game PATH] [--data DIR] [--seconds N] [--warmup N] [--size WxH] [RENDERER...]
#
# RENDERER is "default" (SDL's own choice) or an SDL_RENDER_DRIVER name (opengl, opengles2, software);
# without any, all four are measured. Only the game process is counted, not the X server.
set -u
game=build/zmarlo data=build/data seconds=20 warmup=3 size=1280x960
renderers=()
while [ $# -gt 0 ]; do
  case $1 in
    --game) game=$2; shift 2 ;;
    --data) data=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --warmup) warmup=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    -*) echo "measure-cpu: unknown option $1" >&2; exit 2 ;;
    *) renderers+=("$1"); shift ;;
  esac
done
[ ${#renderers[@]} -gt 0 ] || renderers=(default opengl opengles2 software)
command -v Xvfb >/dev/null || { echo "measure-cpu: needs Xvfb (apt-get install xvfb)" >&2; exit 1; }
[ -x "$game" ] || { echo "measure-cpu: no game at $game (build it first)" >&2; exit 1; }

work=$(mktemp -d)
. "$(dirname "$0")/../tests/virtual_display.sh"
trap 'finish; rm -rf "$work"' EXIT
start_x "${size}x24"
disp=$DISPLAY
times=$work/frame-times
: >"$times"

tck=$(getconf CLK_TCK)

# The intervals between the pictures shown from START (us): frames a second, mean / median / 95th percentile
# / max in ms, and how many exceed 50 ms.
pacing() {
  awk -v start="$2" '$1 >= start { if (n++) print ($1 - last) / 1000; last = $1 }' "$1" | sort -n |
    awk '{ g[NR] = $1; s += $1; if ($1 > 50) over++ }
         END { if (NR == 0) { print "no frames shown"; exit }
               p95 = g[int(0.95 * NR) + 1 > NR ? NR : int(0.95 * NR) + 1]
               med = NR % 2 ? g[(NR + 1) / 2] : (g[NR / 2] + g[NR / 2 + 1]) / 2
               printf "%.1f fps, intervals mean %.1f / median %.1f / 95th pct %.1f / max %.1f ms, %d of %d over 50 ms",
                      1000 * NR / s, s / NR, med, p95, g[NR], over, NR }'
}

printf '%-10s %s\n' renderer "CPU share of one core (${seconds} s of paced play at 35 fps, ${size}); frame pacing"
for r in "${renderers[@]}"; do
  if [ "$r" = default ]; then
    env -u SDL_RENDER_DRIVER DISPLAY="$disp" SDL_AUDIODRIVER=dummy ZMARLO_FRAME_TIMES="$times" \
      "$game" --skip-intro --fps 35 --window "$size" --data "$data" >/dev/null 2>&1 &
  else
    env DISPLAY="$disp" SDL_RENDER_DRIVER="$r" SDL_AUDIODRIVER=dummy ZMARLO_FRAME_TIMES="$times" \
      "$game" --skip-intro --fps 35 --window "$size" --data "$data" >/dev/null 2>&1 &
  fi
  gpid=$!
  sleep "$warmup"
  if ! kill -0 "$gpid" 2>/dev/null; then
    printf '%-10s %s\n' "$r" "did not run"
    gpid=
    continue
  fi
  t0=$(cpu_ticks "$gpid") s0=$(date +%s.%N) start=$(tail -n 1 "$times")
  sleep "$seconds"
  t1=$(cpu_ticks "$gpid") s1=$(date +%s.%N)
  kill "$gpid" 2>/dev/null
  wait "$gpid" 2>/dev/null
  gpid=
  printf '%-10s %5.1f%%  %s\n' "$r" "$(echo "100 * ($t1 - $t0) / $tck / ($s1 - $s0)" | bc -l)" \
    "$(pacing "$times" "${start:-0}")"
done
