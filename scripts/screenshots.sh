#!/usr/bin/env bash
# Retakes the README's pictures from the real program: both menus and the middle of each of
# the film's nine scenes, at 800 x 600, through dozar-run (on $DISPLAY, or its own Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
# DOZAR_BUILD names another, already built, build directory.
build=${DOZAR_BUILD:-build}
if [ "$build" = build ]; then
    scripts/deps
    scripts/build
fi

out=docs/screens
shots=$(mktemp -d /tmp/dozar-screens-XXXXXX)
trap 'rm -rf "$shots"' EXIT

# Scene ends: 18100 28400 48000 51000 57000 65500 90000 104000 107500 ms after the click;
# each picture is taken half-way through its scene. The main menu is taken after the run,
# with its score and the dial's hands at the run's size.
middles=(9000 23250 38200 49500 54000 61250 77750 97000 105750)
"$build/dozar-run" --menu-shots --screenshot-dir "$shots" --screenshot-at "${middles[@]}" 110000

mkdir -p "$out"
for i in "${!middles[@]}"; do
    cp "$shots/at-${middles[$i]}ms.png" "$out/scene-$((i + 1)).png"
done
cp "$shots/at-110000ms.png" "$out/menu-main.png"
cp "$shots/menu-settings.png" "$out/menu-settings.png"
echo "Pictures written to $out/"
