#!/bin/sh
# Builds the texture loader's fuzz target with clang in build-fuzz/ and runs it for a
# bounded time. Usage: tests/fuzz/run.sh [seconds], 60 by default.
# Needs the Debian packages clang and libclang-rt-dev.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build-fuzz"
seconds=${1:-60}

if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz: clang++ not found (apt-get install clang libclang-rt-dev)" >&2
    exit 1
fi
CXX=clang++ cmake -S "$root/tests/fuzz" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 >/dev/null

# Seeds: the first two bytes are the width and height, then the file.
corpus="$build/corpus"
mkdir -p "$corpus"
header() { head -c 138 /dev/zero; }
{ printf '\001\001'; header; printf '\012\024\036\050'; } >"$corpus/seed_pixel"
{ printf '\002\002'; header; printf '\001\002\003\004\005\006'; } >"$corpus/seed_short"
{ printf '\001\002'; header; printf '\001\002\003\004\005\006\007\010\011\012'; } >"$corpus/seed_trailing"
{ printf '\020\020'; header; } >"$corpus/seed_header_only"
printf '\004\004' >"$corpus/seed_empty"

log="$build/fuzz.log"
if "$build/texture_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 \
    -artifact_prefix="$build/" "$corpus" >"$log" 2>&1; then
    echo "fuzz: texture loader, $seconds s, no failure ($(ls "$corpus" | wc -l) inputs in the corpus)"
else
    tail -n 40 "$log" >&2
    echo "fuzz: texture loader failed; the input is in $build/crash-*" >&2
    exit 1
fi
