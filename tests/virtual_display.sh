# Sourced by the window tests, with $work set: empties the work folder, and when the script ends kills the
# game ($gpid) and the display ($xpid) it started. start_x [SCREEN] starts a fresh virtual display (Xvfb picks
# a free number and writes it once it is ready), sets xpid and exports DISPLAY; the script's own fail()
# reports a failed start. -noreset: by default the server starts itself afresh whenever its last client
# leaves, and a game that connects in that moment finds no display.
rm -rf "$work"
mkdir -p "$work"
xpid= gpid=

finish() {
  [ -n "$gpid" ] && kill -9 "$gpid" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
}
trap finish EXIT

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
