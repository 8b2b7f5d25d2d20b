#!/usr/bin/env bash
# How often a stress run's checks are wrong, measured on real renderers: the checks of
# correct renderers (false alarms: a moment not byte-equal to the first check's, or failing
# against the llvmpipe reference), and faults preloaded into the tested process that begin
# after the first pass (found: moments changed in each later check). The film plays on a
# preloaded clock 50 times as fast, so a pass takes about 2 s; the checks draw stepped
# moments and do not depend on the clock.
#   bench/stress_checks.sh [SIZE [PASSES]]   (after scripts/build; default 320x240, 10)
set -uo pipefail
cd "$(dirname "$0")/.."
size=${1:-320x240}
passes=${2:-10}
build=$PWD/build
for file in "$build/dozar" "$build/tests/libfast_clock.so" "$build/tests/libgl_faults.so"; do
    [ -e "$file" ] || { echo "missing $file: run scripts/build first" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$build/textures" "$work/textures"
scale=50

# Runs one stress run in $work/$1 with the environment given after it until it has made
# $passes checks (a slow renderer's checks take long on the fast clock too), then stops it
# as Ctrl-C does; prints the sums of its checks: checks, changed moments, moments off the
# reference (-1: none), moments a check, checks with a changed moment.
stress() {
    local name=$1
    shift
    (cd "$work" && exec env "$@" LD_PRELOAD="$build/tests/libfast_clock.so:$build/tests/libgl_faults.so" \
        DOZAR_CLOCK_SCALE=$scale "$build/dozar" --stress 100h --size "$size" --stress-dir "$name" \
        ${extra:-} >"$work/$name.out" 2>&1) &
    local program=$!
    while kill -0 "$program" 2>/dev/null &&
        [ "$(grep -c '^check' "$work/$name/stress-log.txt" 2>/dev/null)" != "$passes" ]; do
        sleep 0.5
    done
    kill -INT "$program" 2>/dev/null
    wait "$program"
    awk '$1 == "check" { n++; changed += $5; moments = $4; if ($6 >= 0) off += $6; else off = -1; seen += $5 > 0 }
         END { printf "%d %d %d %d %d\n", n, changed, off, moments, seen }' "$work/$name/stress-log.txt" 2>/dev/null ||
        echo "0 0 0 0 0"
}

echo "Stress checks at $size, $passes passes and checks each, on a clock $scale times as fast ($(date -u +%Y-%m-%d))"
echo
echo "Correct renderers (the reference is llvmpipe):"
printf "%-28s %7s %26s %24s\n" "renderer" "checks" "changed since the first" "off the reference"
for entry in "llvmpipe|" "llvmpipe, 128-bit vectors|LP_NATIVE_VECTOR_WIDTH=128" "softpipe|GALLIUM_DRIVER=softpipe" \
             "zink over lavapipe|GALLIUM_DRIVER=zink"; do
    label=${entry%%|*}
    setting=${entry#*|}
    read -r checks changed off moments seen < <(stress "${label//[^a-z0-9]/-}" ${setting:+"$setting"})
    if [ "$checks" -eq 0 ]; then
        printf "%-28s %7s %26s %24s\n" "$label" "-" "did not start" ""
        continue
    fi
    printf "%-28s %7d %26s %24s\n" "$label" "$checks" "$changed of $(((checks - 1) * moments))" \
        "$off of $((checks * moments))"
done

echo
echo "Faults that begin 150 s in, after the first pass (self-check alone, --no-reference-check):"
printf "%-14s %7s %32s %22s\n" "fault" "checks" "changed in the checks after it" "checks that found it"
for fault in blend cull-front drop-50; do
    read -r checks changed off moments seen < <(extra=--no-reference-check stress "late-$fault" DOZAR_GL_FAULT=$fault \
        DOZAR_GL_FAULT_AFTER=150)
    printf "%-14s %7d %32s %22s\n" "$fault" "$checks" "$changed of $(((checks - 1) * moments))" \
        "$seen of $((checks - 1))"
done
