#!/bin/sh
# Plays the daily reward, tasks, gift box and free diamonds over simulated days on one data folder:
# each run starts the wall clock (--now) at a later local time, as a phone opened on the next day.
# Usage: scripts/progression_days.sh [OUT]   (default /tmp/progression-days; needs a built ./build)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-/tmp/progression-days}
bin=${BIN:-$root/build/dollatelier}
rm -rf "$out"
mkdir -p "$out/data" "$out/shots"
run() {
    echo "== $1 at $2"
    "$bin" --headless --window "${WINDOW:-540x960}" --ads fill --data-dir "$out/data" --now "$2" \
        --script "$root/scripts/progression/$1.json" --screenshots "$out/shots"
}
run day1 2027-01-04T09:00:00        # days 1 and 2, tasks and the bonus, a gift box, free diamonds
run clock_back 2027-01-03T10:00:00  # the phone's date set back a day: nothing reopens, nothing is lost
run day2 2027-01-05T09:30:00        # 24 h after the claims: days 3 and 4
run day3 2027-01-06T10:00:00        # days 5 and 6
run day4 2027-01-07T11:00:00        # day 7: the final set, the calendar finished
run after 2027-01-09T08:00:00       # stays finished
echo "screenshots in $out/shots"
