#!/bin/sh
# Builds the game and plays a step script headless on one scene, writing its screenshots.
#   scripts/screenshots.sh SCENE SCRIPT OUT     e.g. scripts/screenshots.sh WidgetGallery \
#       tests/scenarios/scripts/widget_gallery.json /tmp/gallery
# BUILD_DIR (default build), WINDOW (default 540x960, the phone's portrait size) and ADS (how house
# ads fill: house, fill, nofill) and REMOTE_CONFIG (a remote configuration file) may be set.
set -eu
if [ $# -ne 3 ]; then
    echo "usage: $0 SCENE SCRIPT OUT" >&2
    exit 2
fi
scene=$1
script=$(realpath "$2")
out=$(realpath -m "$3")
remote=${REMOTE_CONFIG:+$(realpath "$REMOTE_CONFIG")}
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$build" --target dollatelier content_assets -j "$(nproc)"
# A fresh data folder each run, so saved state never changes what the shots show.
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
mkdir -p "$out"
"./$build/dollatelier" --headless --window "${WINDOW:-540x960}" --data-dir "$data" --scene "$scene" \
    --script "$script" --screenshots "$out" ${ADS:+--ads "$ADS"} \
    ${remote:+--remote-config "$remote"}
echo "screenshots in $out"
