#!/bin/sh
# Kills the game with SIGKILL at random times during its first boot on an
# empty data folder, then boots it again on what was left, ROUNDS times, and
# counts the rounds whose second boot found damage (a file kept aside or a
# store that "cannot be read") or did not end cleanly. Half the kills fall in
# the first eighth of the boot, where the stores are created.
#   bench/boot_kill.sh [ROUNDS] [BUILD_DIR] [JOBS]
set -eu
ROUNDS=${1:-1000}
BUILD=${2:-build}
JOBS=${3:-2}
BIN="$BUILD/dollatelier"
ASSETS="$BUILD/assets"
[ -x "$BIN" ] || { echo "no game binary at $BIN (make build first)" >&2; exit 2; }
WORK=$(mktemp -d "${TMPDIR:-/tmp}/doll-bootkill-XXXXXX")
trap 'rm -rf "$WORK"' EXIT INT TERM
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy

run() { "$BIN" --headless --frames 1 --assets "$ASSETS" --data-dir "$1" >"$2" 2>&1; }

# How long a whole first boot takes: kills fall anywhere in it.
start=$(date +%s%N)
run "$WORK/measure" "$WORK/measure.log"
span_us=$(( ($(date +%s%N) - start) / 1000 ))
echo "a first boot takes ${span_us} us; $ROUNDS rounds on $JOBS jobs"

# One job's share of the rounds; it writes "killed bad" to its result file.
rounds() {
    job=$1
    count=$2
    bad=0
    killed=0
    i=0
    while [ "$i" -lt "$count" ]; do
        dir="$WORK/job$job"
        rm -rf "$dir"
        mkdir -p "$dir"
        range=$span_us
        [ $((i % 2)) -eq 0 ] && range=$((span_us / 8))
        delay_us=$(( $(od -An -N4 -tu4 /dev/urandom) % (range + 1) ))
        "$BIN" --headless --frames 1 --assets "$ASSETS" --data-dir "$dir" >/dev/null 2>&1 &
        pid=$!
        sleep "$(printf '%d.%06d' $((delay_us / 1000000)) $((delay_us % 1000000)))"
        if kill -KILL "$pid" 2>/dev/null; then killed=$((killed + 1)); fi
        wait "$pid" 2>/dev/null || true
        if ! run "$dir" "$WORK/next$job.log" || grep -q "cannot be read" "$WORK/next$job.log" ||
            ls "$dir" | grep -q '\.corrupt-'; then
            bad=$((bad + 1))
            echo "job $job round $i (kill at ${delay_us} us): the next boot found damage" >&2
            grep -E "\[E\]|cannot" "$WORK/next$job.log" | head -3 >&2 || true
        fi
        i=$((i + 1))
    done
    echo "$killed $bad" > "$WORK/result$job"
}

j=0
while [ "$j" -lt "$JOBS" ]; do
    share=$((ROUNDS / JOBS))
    [ "$j" -lt $((ROUNDS % JOBS)) ] && share=$((share + 1))
    rounds "$j" "$share" &
    j=$((j + 1))
done
wait
killed=0
bad=0
for f in "$WORK"/result*; do
    read -r k b < "$f"
    killed=$((killed + k))
    bad=$((bad + b))
done
echo "rounds: $ROUNDS, killed before the end: $killed, next boots with damage: $bad"
[ "$bad" -eq 0 ]
