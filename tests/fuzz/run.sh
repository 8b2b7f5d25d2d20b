#!/bin/sh
# Builds the fuzz targets with clang in build-fuzz/ and runs each for a share of a bounded
# time: the texture loader, the runner's result-file reader and its frame-log reader, the
# stress-log reader with its writers, and the sensor reader on generated trees.
# Usage: tests/fuzz/run.sh [seconds], 60 by default, split between the five.
# Needs the Debian packages clang and libclang-rt-dev.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build-fuzz"
seconds=${1:-60}
share=$((seconds / 5))
[ "$share" -ge 1 ] || share=1

if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz: clang++ not found (apt-get install clang libclang-rt-dev)" >&2
    exit 1
fi
CXX=clang++ cmake -S "$root/tests/fuzz" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 >/dev/null

# Texture seeds: the first two bytes are the width and height, then the file.
corpus="$build/corpus"
mkdir -p "$corpus"
header() { head -c 138 /dev/zero; }
{ printf '\001\001'; header; printf '\012\024\036\050'; } >"$corpus/seed_pixel"
{ printf '\002\002'; header; printf '\001\002\003\004\005\006'; } >"$corpus/seed_short"
{ printf '\001\002'; header; printf '\001\002\003\004\005\006\007\010\011\012'; } >"$corpus/seed_trailing"
{ printf '\020\020'; header; } >"$corpus/seed_header_only"
printf '\004\004' >"$corpus/seed_empty"

# Result-file seeds: a file as --json writes it, cut short, and one with an invalid run.
results="$build/corpus-results"
mkdir -p "$results"
run() { printf '{"run": %s, "score": %s, "average_fps": %s, "measured_fps": %s, "invalid_reason": %s, "frames": 30, "scenes": [{"scene": 1, "frames": 20, "average_fps": 40.5}, {"scene": 2, "frames": 10, "average_fps": 20.25}]}' "$@"; }
{ printf '{"schema_version": 3, "resolution": "800x600", "machine": {"renderer": "GPU"}, "runs": ['
  run 1 3440 32.0 31.99 null; printf ', '; run 2 3450 32.1 32.08 null; printf ', '
  run 3 3300 30.7 30.69 '"the window was hidden"'; printf ']}\n'; } >"$results/seed_runs"
head -c 120 "$results/seed_runs" >"$results/seed_cut"
printf '{"schema_version": 2, "resolution": "fullscreen", "runs": []}' >"$results/seed_empty"
printf '{"schema_version": 3, "resolution": "800x600", "runs": [{"score": 5, "scenes": [{"scene": 1e10, "average_fps": 1}]}]}' \
    >"$results/seed_big_scene"

# Frame-log seeds: a short log, and one that ran out of room.
logs="$build/corpus-logs"
mkdir -p "$logs"
log_header() { printf 'dozar-frame-log 1\nvendor V\nrenderer R\nversion 1.1\nwindow 800 600\nswap-control none\nswap-interval-0 no\nlength %s\nstatus %s\nframes %s\n' "$@"; }
{ log_header 107510000 complete 4; printf '16000 1\n33000 1\n18200000 2\n107505000 9\n'; } >"$logs/seed_log"
{ log_header 5000 overflow 2; printf '10 1\n20 1\n'; } >"$logs/seed_overflow"

# Stress-log seeds: a log as the program writes it, one cut mid-line, one of version 1.
stress="$build/corpus-stress"
mkdir -p "$stress"
{ printf 'dozar-stress-log 2\nrenderer R \377\nsize 64 48\nduration-ms 400000\nsensors GPU card0 (amdgpu)\nmissing gpu-fan\n'
  printf 'memory 500 90000\nsample 1000 71 30 nan 1900 55 2 2400 nan\nload 1000 3.5 45\nrefused 1000 gpu-power -5\n'
  for n in 1 2 3; do
      printf 'pass %s %s000000 %s107510000 complete 4300 40 20 13 60 40 41 42 43 44 45 46 47 48\n' $n $((n * 110 - 110)) $((n * 110 - 110))
      printf 'rate %s 1 39 40 41\nload %s108000000 40 50\ncheck %s %s108000000 18 0 0\n' $n $((n * 110 - 110)) $n $((n * 110 - 110))
  done
  printf 'artifact 2 218000000 4 49500 first-pass 38.5 0.004\nsample 300000000 5e15 nan nan nan nan 0\nend 330000000 time-up\n'; } >"$stress/seed_log"
head -c 300 "$stress/seed_log" >"$stress/seed_cut"
printf 'dozar-stress-log 1\npass 1 0 10 partial 5 1 1 1 1 1 1 1 1 1 1 1 1 1\nend 10 stopped\n' >"$stress/seed_v1"

# Sensor-tree seeds: entries of a kind byte (path and what it is) and a length byte.
trees="$build/corpus-trees"
mkdir -p "$trees"
printf '\000\007amdgpu\n\001\0062500\n\005\021junk\n1: 800Mhz *\n\017\010240000\n' >"$trees/seed_amdgpu"
printf '\011\011coretemp\n\012\015Package id 0\n\013\006-5000\n\045\000\066\000\051\000' >"$trees/seed_odd"

# The plot's text reaches fontconfig, which keeps its configuration until exit.
export LSAN_OPTIONS="suppressions=$root/tests/fuzz/leak-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

fuzz() {  # name, target, corpus
    log="$build/$1.log"
    if "$build/$2" -max_total_time="$share" -timeout=10 -rss_limit_mb=1024 -artifact_prefix="$build/$2-" "$3" \
        >"$log" 2>&1; then
        echo "fuzz: $1, $share s, no failure ($(ls "$3" | wc -l) inputs in the corpus)"
    else
        tail -n 40 "$log" >&2
        echo "fuzz: $1 failed; the input is in $build/$2-crash-*" >&2
        exit 1
    fi
}
fuzz "texture loader" texture_fuzz "$corpus"
fuzz "result-file reader" result_file_fuzz "$results"
fuzz "frame-log reader" frame_log_fuzz "$logs"
fuzz "stress-log reader and writers" stress_log_fuzz "$stress"
fuzz "sensor reader on generated trees" sensor_tree_fuzz "$trees"
