#!/bin/sh
# The Windows build in a real window under Wine on a virtual X display: the first text screen shows as the
# native game's window shows it (the same picture of the window, the same text on standard output), and the
# settings file is written under %APPDATA%\zmarlo; both windows show the game's icon. Skipped when Xvfb,
# xdotool, xprop or ImageMagick is missing.
# usage: wine_window.sh WINE_GAME NATIVE_GAME DATA WINEPREFIX WORK
set -u
wine_game=$1 native_game=$2 data=$3 prefix=$4 work=$5
for tool in Xvfb xdotool xprop import compare; do
  command -v $tool >/dev/null || { echo "$tool is missing (make test installs it)"; exit 77; }
done
. "$(dirname "$0")/../virtual_display.sh"

start_x 1280x1024x24

# One side: the game in a 640 x 480 window on SDL's own software renderer (the same drawing on both sides),
# until its first text screen is on standard output and in the window; then the window's picture.
shoot() {
  side=$1
  shift
  env XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software \
    "$@" --nosound --window 640x480 --data "$data" >"$work/$side.out" 2>"$work/$side.err" &
  gpid=$!
  for _ in $(seq 1200); do
    [ -s "$work/$side.out" ] && break
    kill -0 "$gpid" 2>/dev/null || fail "$side: the game ended"
    sleep 0.05
  done
  [ -s "$work/$side.out" ] || fail "$side: no text screen within 60 s"
  sleep 2
  find_window 1 || fail "$side: no game window"
  import -window "$wid" "$work/$side.png" || fail "$side: no picture of the window"
  xprop -id "$wid" _NET_WM_ICON >"$work/$side.icon" 2>&1
  kill "$gpid" 2>/dev/null
  wait "$gpid" 2>/dev/null
  gpid=
}

shoot native "$native_game"
rm -rf "$prefix"/drive_c/users/*/AppData/Roaming/zmarlo
shoot windows "$wine_game"

cmp -s "$work/native.out" "$work/windows.out" || fail "the text screen's text differs from the native game's"
size_native=$(identify -format '%wx%h' "$work/native.png")
size_windows=$(identify -format '%wx%h' "$work/windows.png")
[ "$size_native" = "$size_windows" ] || fail "the window is $size_windows, the native one $size_native"
differ=$(compare -metric AE "$work/native.png" "$work/windows.png" "$work/difference.png" 2>&1)
# The cursor blinks, so the two pictures may differ by its underline (one cell wide, two scan lines: 24 pixels
# in this window); a glyph drawn otherwise differs by more.
case $differ in *[!0-9]*|'') fail "cannot compare the pictures: $differ" ;; esac
[ "$differ" -le 24 ] || fail "$differ pixels of the window differ from the native window's (difference.png)"
# The text is there: the picture is not one colour.
colours=$(identify -format '%k' "$work/windows.png")
[ "$colours" -gt 1 ] || fail "the window shows no text"
ls "$prefix"/drive_c/users/*/AppData/Roaming/zmarlo/zmarlo.conf >/dev/null 2>&1 ||
  fail "no settings file under %APPDATA%\\zmarlo"
# README.txt names every setting the settings file the native game wrote has: its lines, the pad's and mod's
# settings and key.ACTION in its comments, and every action.
readme="$(dirname "$0")/../../dist/windows/README.txt"
conf="$work/config/zmarlo/zmarlo.conf"
[ -s "$conf" ] || fail "the native game wrote no settings file"
names=$(sed -n 's/^\([a-z.]*\) = .*/\1/p' "$conf"; grep -o 'pad\.[a-z0-9]*\|key\.ACTION\|mod = ' "$conf" | sed 's/ = //';
        sed -n '/Actions:/,/An action not named/p' "$conf" | sed 's/.*Actions://; s/\. An action.*//; s/^# //' | tr ' ' '\n')
for name in $names; do
  grep -q -- "$name" "$readme" || fail "README.txt does not name the setting $name"
done
# The game's own icon on both windows, 32 pixels square as the game hands it over.
for side in native windows; do
  grep -q 'Icon (32 x 32)' "$work/$side.icon" || fail "the $side window shows no icon of the game's: $(head -c 200 "$work/$side.icon")"
done
echo "the first text screen is the same in both windows ($size_windows), both with the game's icon"
