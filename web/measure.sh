#!/bin/sh
# The browser build's figures, in one run: the download (plain and gzip-compressed); then at the desktop's
# size and at a phone's (both ways up), in headless Chromium on this machine (no graphics card, so WebGL is
# drawn on the CPU) the page's start, the pacing of paced play as the page measures it and the browser's
# share of one core, with WebGL and without, beside the native game in a window of the same size on a
# virtual display (tools/measure-cpu.sh). "WebGL asked for" is SDL's WebGL renderer whatever it costs, as
# the page drew before it looked at the cost.
# usage: web/measure.sh NATIVE_BUILD WEB_BUILD WEB_OUT   (MEASURE_SECONDS: the play measured, 20 s)
set -eu
native=$1 web=$2 site=$3
seconds=${MEASURE_SECONDS:-20}

echo "download:"
total=0 total_gz=0
for f in zmarlo.wasm zmarlo.js zmarlo.data index.html; do
  plain=$(stat -c %s "$site/$f")
  gz=$(gzip -9 -c "$site/$f" | wc -c)
  total=$((total + plain)) total_gz=$((total_gz + gz))
  printf '  %-12s %9d bytes, %9d gzipped\n' "$f" "$plain" "$gz"
done
printf '  %-12s %9d bytes, %9d gzipped\n' all "$total" "$total_gz"

mkdir -p "$web/measure"
reference=$web/measure/play-reference.png
"$web/zmarlo-node" --headless --skip-intro --seed 7 --frames 2 --data "$native/data" \
  --screenshot "0:$reference" >/dev/null
page() {
  /usr/bin/python3 web/measure_page.py --site "$site" --play-reference "$reference" --seconds "$seconds" "$@"
}
for size in 1280x857 412x915 915x412; do
  echo
  echo "page at $size:"
  page --size "$size" | sed 's/^/  /'
  echo "page at $size, WebGL asked for:"
  page --size "$size" --renderer opengles2 | sed 's/^/  /'
  echo "page at $size, the browser without WebGL:"
  page --size "$size" --no-webgl | sed 's/^/  /'
  echo "native game in a window of $size:"
  tools/measure-cpu.sh --game "$native/zmarlo" --data "$native/data" --seconds "$seconds" --size "$size" default |
    sed 's/^/    /'
done
