#!/usr/bin/env bash
# The validation's criteria measured on real renderers: the worst figure of each correct
# renderer on each criterion at each size (the headroom the defaults leave), and which
# faults preloaded into the tested process (tests/support/gl_faults.cpp) each catches.
#   bench/validation_criteria.sh [MOMENTS_PER_SCENE [SIZE...]]   (after scripts/build;
#   default 2 moments a scene at 160x120 320x240 800x600 1280x1024)
# One validation a renderer or fault and size, at the default thresholds. The faults run at
# the sizes up to 800x600 (FAULT_SIZES="..." to change): their failing moments' pictures take
# long to write at larger sizes. ONLY=renderers or ONLY=faults measures one half,
# FAULTS="NAME..." only those faults.
set -uo pipefail
cd "$(dirname "$0")/.."
per=${1:-2}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(160x120 320x240 800x600 1280x1024)
read -r -a faultSizes <<<"${FAULT_SIZES:-$(printf '%s\n' "${sizes[@]}" | grep -v 1280x1024 | tr '\n' ' ')}"
only=${ONLY:-}
build=${DOZAR_BUILD:-$PWD/build}  # DOZAR_BUILD: another build folder, e.g. a copy
for file in "$build/dozar" "$build/tests/libgl_faults.so"; do
    [ -e "$file" ] || { echo "missing $file: run scripts/build first" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$build/textures" "$work/textures"

# Validates at $1 with the environment after it; prints its output's file.
validate() {
    local size=$1 out
    shift
    out=$work/run-$RANDOM$RANDOM.txt
    (cd "$work" && exec env "$@" "$build/dozar" --validate "$work/pictures" --size "$size" \
        --moments-per-scene "$per" >"$out" 2>&1)
    echo "$out"
}

# The worst figures of one validation's output: lowest PSNR, largest share off (%), densest
# clump, the run's largest |bias| (levels) and largest |balance|, failing moments of all.
figures() {
    awk '/^scene / {
            n++
            psnr = ($6 == "equal") ? 999 : $6
            if (n == 1 || psnr < low) low = psnr
            off = $8 + 0; if (off > worstOff) worstOff = off
            for (i = 1; i < NF; i++) if ($i == "clump" && $(i + 1) > dense) dense = $(i + 1)
            if ($0 ~ /FAIL/) failed++
         }
         /^Run bias/ {
            for (i = 4; i <= 8; i += 2) { b = $i < 0 ? -$i : $i; if (b > bias) bias = b }
            t = 0
            for (i = 1; i <= NF; i++) if ($i == "balance") { for (j = i + 1; j <= i + 3; j++) { v = $j + 0; v = v < 0 ? -v : v; if (v > t) t = v } }
            if ($0 ~ /FAIL/) biasFailed = 1
         }
         END {
            if (n == 0) { print "-"; exit }
            printf "%s %.3f %d %.3f %.2f %d %d %d\n", (low == 999 ? "equal" : low), worstOff, dense, bias, t, failed, n, biasFailed
         }' "$1"
}

echo "Validation criteria at $per moments a scene, default thresholds ($(date -u +%Y-%m-%d), $("$build/dozar" --version 2>/dev/null | head -1))"
if [ "$only" != faults ]; then
echo
echo "Correct renderers against the llvmpipe reference (worst moment on each criterion; bias: the run's largest |mean| and |balance|):"
printf "%-26s %-10s %9s %9s %6s %10s %6s %s\n" renderer size "PSNR dB" "off %" clump "bias lvl" "|bal|" "verdict"
for entry in "llvmpipe 128-bit vectors|LP_NATIVE_VECTOR_WIDTH=128" "softpipe|GALLIUM_DRIVER=softpipe" \
             "zink over lavapipe|GALLIUM_DRIVER=zink"; do
    label=${entry%%|*}
    setting=${entry#*|}
    for size in "${sizes[@]}"; do
        out=$(validate "$size" "$setting")
        read -r psnr off dense bias t failed n biasFailed < <(figures "$out")
        if [ "$psnr" = "-" ]; then
            printf "%-26s %-10s %s\n" "$label" "$size" "did not start: $(grep -m1 '^dozar:' "$out")"
            continue
        fi
        verdict="pass"
        [ "$failed" -gt 0 ] && verdict="$failed of $n moments FAIL"
        [ "$biasFailed" = 1 ] && verdict="$verdict, bias FAIL"
        printf "%-26s %-10s %9s %9s %6s %10s %6s %s\n" "$label" "$size" "$psnr" "$off" "$dense" "$bias" "$t" "$verdict"
    done
done

fi
[ "$only" = renderers ] && exit 0
echo
echo "Faults (failing moments, and the criteria that failed them; bias: the run's verdict):"
printf "%-16s %-10s %8s %6s %6s %6s %6s %s\n" fault size failing PSNR off clump bias caught
for fault in ${FAULTS:-blend cull-front shift-1 light-80 nearest drop-50 light-95 swap-128 diffuse-95 min-nearest \
             blend-contrail drop-stores shift-draken}; do
    for size in "${faultSizes[@]}"; do
        out=$(validate "$size" LD_PRELOAD="$build/tests/libgl_faults.so" DOZAR_GL_FAULT=$fault)
        read -r psnr off dense bias t failed n biasFailed < <(figures "$out")
        byPsnr=$(grep -c 'FAIL (.*PSNR' "$out")
        byOff=$(grep -c 'FAIL (.*% off' "$out")
        byClump=$(grep -c 'FAIL (.*clump of' "$out")
        biasVerdict=$([ "$biasFailed" = 1 ] && echo FAIL || echo pass)
        caught=$([ "$failed" -gt 0 ] || [ "$biasFailed" = 1 ] && echo yes || echo MISSED)
        printf "%-16s %-10s %8s %6d %6d %6d %6s %s\n" "$fault" "$size" "$failed/$n" "$byPsnr" "$byOff" "$byClump" \
            "$biasVerdict" "$caught"
    done
done
