#!/bin/sh
# Dress-up in a real window on a virtual X display, played with real mouse
# clicks: boot, Dress Up, choose a front hair, take the photo and save the look. The
# stored player outfit must change from nothing to an outfit wearing that hair.
#
# usage: scripts/window-dressup.sh [BUILD_DIR] [OUT_DIR]
# Needs Xvfb and xdotool (scripts/install-deps.sh installs them). A headless
# run of the same size first finds where each button is (the "locate" step),
# so the clicks follow the layout.
set -eu

BUILD=${1:-build}
OUT=${2:-$(mktemp -d)}
BIN="$BUILD/dollatelier"
SIZE=540x960
ITEM=Main/GamePlay/Items/Item02
[ -x "$BIN" ] || { echo "window-dressup.sh: no game at $BIN (build first)" >&2; exit 2; }
for tool in Xvfb xdotool python3; do
    command -v "$tool" >/dev/null || { echo "window-dressup.sh: $tool is missing (scripts/install-deps.sh)" >&2; exit 2; }
done
mkdir -p "$OUT"

# 1. Where the buttons are, from a headless run of the same window size.
cat >"$OUT/locate.json" <<JSON
{"steps": [
 {"wait": 11}, {"locate": "Main/Home/BtnDressUp"}, {"tap": "Main/Home/BtnDressUp"}, {"wait": 2.5},
 {"locate": "Main/GamePlay/TabBar/Tab_FRONT_HAIR"}, {"tap": "Main/GamePlay/TabBar/Tab_FRONT_HAIR"}, {"wait": 0.5},
 {"locate": "$ITEM"}, {"tap": "$ITEM"}, {"wait": 0.5},
 {"locate": "Main/GamePlay/BtnPhoto"}, {"tap": "Main/GamePlay/BtnPhoto"}, {"wait": 1},
 {"locate": "Main/Capture/BtnSaveAvatar"}
]}
JSON
"$BIN" --headless --window "$SIZE" --ads nofill --data-dir "$OUT/locate-data" --album "$OUT/locate-album" \
    --script "$OUT/locate.json" --screenshots "$OUT" >"$OUT/locate.txt"
at() { awk -v p="$1" '$1 == "locate" && $2 == p { print $3, $4 }' "$OUT/locate.txt"; }

# 2. The real window.
DISPLAY_NUM=${DISPLAY_NUM:-97}
Xvfb ":$DISPLAY_NUM" -screen 0 720x1280x24 -nolisten tcp >"$OUT/xvfb.log" 2>&1 &
XVFB=$!
GAME=""
cleanup() {
    [ -n "$GAME" ] && kill "$GAME" 2>/dev/null || true
    kill "$XVFB" 2>/dev/null || true
}
trap cleanup EXIT INT TERM
export DISPLAY=":$DISPLAY_NUM"
i=0
until xdotool getmouselocation >/dev/null 2>&1; do
    i=$((i + 1)); [ $i -lt 50 ] || { echo "window-dressup.sh: the X display did not start" >&2; exit 1; }
    sleep 0.1
done

"$BIN" --window "$SIZE" --ads nofill --data-dir "$OUT/data" --album "$OUT/album" >"$OUT/game.log" 2>&1 &
GAME=$!
WINDOW=$(xdotool search --sync --onlyvisible --name "Doll Atelier" | head -n 1)
stored() {
    python3 - "$OUT/data/prefs.sqlite" <<'PY'
import sqlite3, sys
try:
    row = sqlite3.connect(sys.argv[1]).execute("SELECT value FROM prefs WHERE key = 'playerSkin'").fetchone()
except sqlite3.Error:
    row = None
print(row[0] if row and row[0] is not None else "")
PY
}
click() {
    set -- $(at "$1") "$1"
    [ $# -eq 3 ] || { echo "window-dressup.sh: the headless run did not find $1" >&2; exit 1; }
    xdotool mousemove --window "$WINDOW" "$1" "$2" click 1
    echo "clicked $3 at $1,$2"
}

sleep 12  # the first loading cover
BEFORE=$(stored)
click Main/Home/BtnDressUp
sleep 3
click Main/GamePlay/TabBar/Tab_FRONT_HAIR
sleep 1
click "$ITEM"
sleep 1
click Main/GamePlay/BtnPhoto
sleep 2
click Main/Capture/BtnSaveAvatar
sleep 3
AFTER=$(stored)
xdotool windowclose "$WINDOW" 2>/dev/null || kill "$GAME"
wait "$GAME" || true
GAME=""

echo "player outfit before: '$BEFORE'"
echo "player outfit after:  '$AFTER'"
# The outfit string holds two characters per item type; front hair (type 7) is the eighth pair.
HAIR=$(printf '%s' "$AFTER" | cut -c15-16)
if [ "$BEFORE" != "" ] || [ -z "$AFTER" ] || [ "$HAIR" != "02" ]; then
    echo "window-dressup.sh: FAILED: the stored outfit did not change to one with front hair 02" >&2
    exit 1
fi
echo "window-dressup.sh: passed"
