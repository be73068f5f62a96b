#!/bin/sh
# The browser build's figures, in one run: the download (plain and gzip-compressed), page load to the first
# text screen in headless Chromium, and the share of one core that 20 s of paced play take in headless
# Chromium and, beside it, the native game in a window on a virtual display (tools/measure-cpu.sh).
# usage: web/measure.sh NATIVE_BUILD WEB_BUILD WEB_OUT
set -eu
native=$1 web=$2 site=$3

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
"$web/zmarlo-node" --headless --skip-intro --seed 7 --frames 2 --data "$native/data" \
  --screenshot "0:$web/measure/play-reference.png" >/dev/null
/usr/bin/python3 tests/web/page_test.py --site "$site" --out "$web/measure/page" \
  --play-reference "$web/measure/play-reference.png" --measure
tools/measure-cpu.sh --game "$native/zmarlo" --data "$native/data" default
