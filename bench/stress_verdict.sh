#!/usr/bin/env bash
# How the stress verdict reads on this machine: stress runs of a correct renderer (llvmpipe)
# must pass; a slowdown that begins late (the slow fault preloaded, each frame's clear 2 ms
# longer from DOZAR_GL_FAULT_AFTER on, as a GPU that throttles when hot) must fail with its
# reason; a run during whose third pass two busy loops take the CPU must name that pass as
# busy instead of failing. The film plays on the real clock (a run of 3 passes takes about
# 6 minutes): a pass measures frame times, and the sampling of the machine's load needs real
# seconds, so the tests' fast clock would measure itself. Each run is stopped as Ctrl-C does
# once its log has the checks of PASSES passes; KEEP=DIR keeps the logs there.
#   bench/stress_verdict.sh [RUNS [PASSES [SIZE]]]   (after scripts/build; default 2, 3, 320x240)
set -uo pipefail
cd "$(dirname "$0")/.."
runs=${1:-2}
passes=${2:-3}
size=${3:-320x240}
build=$PWD/build
for file in "$build/dozar" "$build/tests/libgl_faults.so"; do
    [ -e "$file" ] || { echo "missing $file: run scripts/build first" >&2; exit 1; }
done
work=$(mktemp -d)
hogs=()
trap 'kill "${hogs[@]}" 2>/dev/null; rm -rf "$work"' EXIT
ln -s "$build/textures" "$work/textures"

checks() {
    local n
    n=$(grep -c '^check' "$work/$1/stress-log.txt" 2>/dev/null)
    echo "${n:-0}"
}

# One stress run in $work/$1 with the environment after it; busy=yes starts two busy loops
# once the second pass's check is in the log and stops them once the third pass's is.
# Prints the summary's Busy, Stability and Result lines.
stress() {
    local name=$1
    shift
    (cd "$work" && exec env "$@" LD_PRELOAD="$build/tests/libgl_faults.so" \
        "$build/dozar" --stress 100h --size "$size" --stress-dir "$name" \
        --no-reference-check >"$work/$name.out" 2>&1) &
    local program=$!
    while kill -0 "$program" 2>/dev/null && [ "$(checks "$name")" -lt "$passes" ]; do
        if [ "${busy:-}" = yes ] && [ "$(checks "$name")" -eq 2 ] && [ ${#hogs[@]} -eq 0 ]; then
            for _ in 1 2; do (while :; do :; done) & hogs+=($!); done
        fi
        if [ ${#hogs[@]} -gt 0 ] && [ "$(checks "$name")" -ge 3 ]; then
            kill "${hogs[@]}" 2>/dev/null
            hogs=()
        fi
        sleep 1
    done
    kill -INT "$program" 2>/dev/null
    wait "$program"
    if [ ${#hogs[@]} -gt 0 ]; then kill "${hogs[@]}" 2>/dev/null; hogs=(); fi
    grep -E '^(Pass [0-9]|Busy machine:|Stability:|Scenes|Other processes:|Result:)' "$work/$name.out" | sed 's/^/    /'
    if [ -n "${KEEP:-}" ]; then mkdir -p "$KEEP" && cp "$work/$name/stress-log.txt" "$KEEP/$name.txt"; fi
}

echo "Stress verdicts at $size, $runs runs of $passes passes each, on the real clock ($(date -u +%Y-%m-%d))"
echo "Machine: $(nproc) cores; $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2-); load average $(cut -d' ' -f1-3 /proc/loadavg)"
for i in $(seq "$runs"); do
    echo "Correct renderer, run $i:"
    stress "correct-$i"
done
for i in $(seq "$runs"); do
    echo "Slowdown beginning in the third pass, run $i:"
    stress "slow-$i" DOZAR_GL_FAULT=slow DOZAR_GL_FAULT_AFTER=260
done
for i in $(seq "$runs"); do
    echo "Two busy loops during the third pass, run $i:"
    busy=yes stress "busy-$i"
done
