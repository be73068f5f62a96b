#!/bin/sh
# Runs the fuzz targets.   run.sh BUILD DATA WORK SECONDS [TARGET...]
#   SECONDS 0: every target once over each input of its seed corpus (what `make test` does);
#   otherwise: each target fuzzes for that long, new inputs kept in WORK/corpus, findings in WORK/findings,
#   and a line of figures per target.
# The seeds: fuzz/corpus/TARGET (small hand-made files and the inputs of past findings) and the game's
# own data built into DATA.
set -u
build=$1 data=$2 work=$3 seconds=$4
shift 4
here=$(cd "$(dirname "$0")" && pwd)
targets=${*:-$(cd "$here" && ls *_fuzz.cpp | sed 's/_fuzz\.cpp$//')}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# The frame records of an FLI file: each a 16-byte header and its payload, as the frame decoder sees them.
fli_frames() {
    file=$1 out=$2 at=128 n=0
    total=$(wc -c <"$file")
    while [ "$n" -lt 12 ] && [ $((at + 16)) -le "$total" ]; do
        size=$(od -An -tu4 -j"$at" -N4 "$file" | tr -d ' ')
        [ "$size" -ge 16 ] 2>/dev/null || break
        tail -c +$((at + 1)) "$file" | head -c "$size" >"$out/frame-$n"
        at=$((at + size)) n=$((n + 1))
    done
}

seeds() {
    name=$1 dir=$work/seeds/$1
    rm -rf "$dir"
    mkdir -p "$dir"
    [ -d "$here/corpus/$name" ] && cp "$here/corpus/$name"/* "$dir"/ 2>/dev/null
    case $name in
        pcx) cp "$data"/*.pcx "$dir"/ ;;
        vsp) cp "$data"/*.vsp "$dir"/ ;;
        gmp) cp "$data"/*.gmp "$dir"/ ;;
        pal) cp "$data"/*.pal "$dir"/ ;;
        voice|sample) cp "$data"/*.voc "$dir"/ ;;
        fli_frame) fli_frames "$data/zmrlo.fls" "$dir" ;;
        fli_play) cp "$data"/*.fls "$dir"/ ;;
        font) for f in /usr/share/consolefonts/Lat15-VGA16.psf.gz /usr/share/consolefonts/Lat2-VGA16.psf.gz; do
                  [ -f "$f" ] && gzip -dc "$f" >"$dir/$(basename "$f" .gz)"
              done ;;
        export) k=0
                for ext in pcx vsp gmp pal fls voc; do
                    for f in "$data"/*."$ext"; do
                        [ -f "$f" ] || continue
                        { printf "\\$(printf %03o "$k")"; cat "$f"; } >"$dir/$ext-$(basename "$f")"
                    done
                    k=$((k + 1))
                done ;;
    esac
}

status=0
for name in $targets; do
    exe=$build/fuzz_$name
    [ -x "$exe" ] || { echo "fuzz: no target $exe"; status=1; continue; }
    seeds "$name"
    if [ "$seconds" = 0 ]; then
        count=$(ls "$work/seeds/$name" | wc -l)
        if "$exe" -rss_limit_mb=2048 "$work/seeds/$name"/* >"$work/$name.log" 2>&1; then
            echo "fuzz $name: $count seed inputs pass"
        else
            echo "fuzz $name: FAILED over its seeds (see $work/$name.log)"
            tail -n 40 "$work/$name.log"
            status=1
        fi
        continue
    fi
    mkdir -p "$work/corpus/$name" "$work/findings/$name"
    # Short inputs keep the slow ones to many runs a second: the export writes pictures for every image it
    # finds, and a picture or a frame of 64 KB is decoded whole each time. (The full-size seeds and past
    # findings still run whole in the corpus runs of `make test`.)
    case $name in
        export) extra=-max_len=2048 ;;
        pcx|fli_frame|fli_play) extra=-max_len=8192 ;;
        *) extra= ;;
    esac
    "$exe" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=2048 -timeout=10 $extra \
        -artifact_prefix="$work/findings/$name/" "$work/corpus/$name" "$work/seeds/$name" \
        >"$work/$name.log" 2>&1
    rc=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$name.log" | tail -n 1)
    time=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/$name.log" | tail -n 1)
    found=$(ls "$work/findings/$name" | wc -l)
    echo "fuzz $name: ${runs:-?} inputs in ${seconds} s, ${time:-?} a second, $found findings (exit $rc)"
    [ "$rc" = 0 ] && [ "$found" = 0 ] || status=1
done
exit $status
