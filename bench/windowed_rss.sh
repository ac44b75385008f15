#!/bin/sh
# Peak resident memory of the game in a real window on an X server without a
# screen (Xvfb), run until the loading overlay is gone and the home screen has
# settled.
#   bench/windowed_rss.sh [BUILD_DIR] [SECONDS]
set -eu
BUILD=${1:-build}
SECONDS_ON=${2:-16}
BIN="$BUILD/dollatelier"
[ -x "$BIN" ] || { echo "no game binary at $BIN (make build first)" >&2; exit 2; }
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (apt-get install xvfb)" >&2; exit 2; }
WORK=$(mktemp -d "${TMPDIR:-/tmp}/doll-rss-XXXXXX")
trap 'rm -rf "$WORK"' EXIT INT TERM
export SDL_AUDIODRIVER=dummy
# A window runs at 60 frames a second on the real clock. A first start asks for consent over the
# loading screen and would wait there for a tap: answered at once, the run reaches home.
FRAMES=$((SECONDS_ON * 60))
xvfb-run -a -s "-screen 0 1080x1920x24" /usr/bin/time -f "%M" -o "$WORK/game" \
    "$BIN" --window 540x960 --frames "$FRAMES" --data-dir "$WORK/data" --assets "$BUILD/assets" --consent accept \
    >"$WORK/game.log" 2>&1 || { cat "$WORK/game.log" >&2; exit 1; }
echo "game on home after ${SECONDS_ON} s: peak RSS $(( $(tail -1 "$WORK/game") / 1024 )) MiB"
