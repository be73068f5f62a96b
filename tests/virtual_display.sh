# Sourced by the window tests, with $work set: empties the work folder, and when the script ends kills the
# game ($gpid) and the display ($xpid) it started. What the window tests share:
#   start_x [SCREEN]   starts a fresh virtual display (Xvfb picks a free number and writes it once it is
#                      ready), sets xpid and exports DISPLAY. -noreset: by default the server starts itself
#                      afresh whenever its last client leaves, and a game that connects in that moment finds
#                      no display.
#   fail MESSAGE...    says what failed, shows the game's standard error ($work/err, $work/*.err), exits 1.
#   wait_game SECONDS  waits for the game ($gpid) to end and leaves its exit code in rc.
#   find_window [SECONDS]  waits for the game's window (10 s by default) and leaves its id in wid, or fails
#                      (returns 1); the game may make its window twice while it picks a renderer.
#   focus              the game's window found (within 20 s), given a moment to settle, and focused.
#   cpu_ticks PID...   the user and system time the processes have taken, in clock ticks (gone ones count 0).
# A script that needs its own fail or wait_game defines it after sourcing this file.
rm -rf "$work"
mkdir -p "$work"
xpid= gpid=

finish() {
  [ -n "$gpid" ] && kill -9 "$gpid" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
}
trap finish EXIT

fail() {
  echo "FAIL: $*"
  for f in "$work"/err "$work"/*.err; do
    [ -f "$f" ] || continue
    echo "--- the game's standard error ($(basename "$f")):"
    cat "$f"
  done
  exit 1
}

start_x() {
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 "${1:-1024x768x24}" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
  xpid=$!
  for _ in $(seq 200); do
    [ -s "$work/display" ] && break
    sleep 0.05
  done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  DISPLAY=:$(cat "$work/display")
  export DISPLAY
}

wait_game() {
  n=0
  while kill -0 "$gpid" 2>/dev/null; do
    n=$((n + 1))
    [ "$n" -gt $(($1 * 20)) ] && fail "the game did not end within $1 s"
    sleep 0.05
  done
  wait "$gpid"
  rc=$?
  gpid=
}

find_window() {
  wid=
  for _ in $(seq $((${1:-10} * 20))); do
    wid=$(xdotool search --onlyvisible --name '^Zmarlo$' 2>/dev/null | head -1)
    [ -n "$wid" ] && break
    sleep 0.05
  done
  [ -n "$wid" ]
}

focus() {
  find_window 20 || fail "no game window"
  sleep 1
  timeout 10 xdotool windowfocus --sync "$wid" 2>/dev/null
}

cpu_ticks() {
  _ticks=0
  for _pid in "$@"; do
    [ -r "/proc/$_pid/stat" ] && _ticks=$((_ticks + $(awk '{ print $14 + $15 }' "/proc/$_pid/stat")))
  done
  echo "$_ticks"
}
