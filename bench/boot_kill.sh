#!/bin/sh
# Kills the game with SIGKILL at random times during its first boot on an
# empty data folder, then boots it again on what was left, ROUNDS times. Half
# the kills fall in the first eighth of the boot, where the stores are created.
# Per round the next boot is judged on:
#   home      it reached the home screen (a script waits out the loading
#             screen, expects Main/Home and ends the run cleanly);
#   damage    it reported a store that "cannot be read" or kept a file aside;
#   lost      a preference the killed boot had committed was gone after it, or
#             it reported a first open for a profile already stored;
#   stray     files were left that two clean boots never leave.
#   bench/boot_kill.sh [ROUNDS] [BUILD_DIR] [JOBS]
# Needs the sqlite3 shell to read the stores.
set -eu
ROUNDS=${1:-1000}
BUILD=${2:-build}
JOBS=${3:-2}
BIN="$BUILD/dollatelier"
ASSETS="$BUILD/assets"
[ -x "$BIN" ] || { echo "no game binary at $BIN (make build first)" >&2; exit 2; }
command -v sqlite3 >/dev/null || { echo "the sqlite3 shell is needed (scripts/install-deps.sh)" >&2; exit 2; }
WORK=$(mktemp -d "${TMPDIR:-/tmp}/doll-bootkill-XXXXXX")
trap 'rm -rf "$WORK"' EXIT INT TERM
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
# Byte order for sort, comm and the store's keys alike.
export LC_ALL=C

# The loading screen takes ten seconds of game time; big virtual steps keep a
# round short without changing what the boot does.
cat > "$WORK/home.json" <<'EOF'
{"steps": [{"wait": 11}, {"expectHidden": "Main/LoadingUI"}, {"expectVisible": "Main/Home"}]}
EOF
first() { "$BIN" --headless --frames 1 --assets "$ASSETS" --data-dir "$1" >"$2" 2>&1; }
next() {
    "$BIN" --headless --window 270x480 --fixed-dt 0.1 --assets "$ASSETS" --data-dir "$1" \
        --script "$WORK/home.json" >"$2" 2>&1
}
files() { (cd "$1" && find . -type f | sort); }
keys() { [ -s "$1/prefs.sqlite" ] && sqlite3 "$1/prefs.sqlite" "SELECT key FROM prefs ORDER BY key" 2>/dev/null || true; }
new_user() { [ -s "$1/prefs.sqlite" ] && sqlite3 "$1/prefs.sqlite" "SELECT value FROM prefs WHERE key='isNewUser'" 2>/dev/null || true; }
first_opens() { grep -c '"name":"first_open"' "$1/analytics/events.jsonl" 2>/dev/null || true; }

# How long a whole first boot takes (kills fall anywhere in it), and what two
# clean boots leave in the folder.
start=$(date +%s%N)
first "$WORK/measure" "$WORK/measure.log"
span_us=$(( ($(date +%s%N) - start) / 1000 ))
next "$WORK/measure" "$WORK/measure-next.log" || { echo "a clean second boot does not reach home:" >&2; tail -5 "$WORK/measure-next.log" >&2; exit 2; }
files "$WORK/measure" > "$WORK/clean-files"
echo "a first boot takes ${span_us} us; $ROUNDS rounds on $JOBS jobs"

# One job's share of the rounds; it writes "killed home damage lost stray" to its result file.
rounds() {
    job=$1
    count=$2
    killed=0 home=0 damage=0 lost=0 stray=0
    i=0
    dir="$WORK/job$job"
    snap="$WORK/snap$job"
    log="$WORK/next$job.log"
    while [ "$i" -lt "$count" ]; do
        rm -rf "$dir" "$snap"
        mkdir -p "$dir"
        range=$span_us
        [ $((i % 2)) -eq 0 ] && range=$((span_us / 8))
        delay_us=$(( $(od -An -N4 -tu4 /dev/urandom) % (range + 1) ))
        "$BIN" --headless --frames 1 --assets "$ASSETS" --data-dir "$dir" >/dev/null 2>&1 &
        pid=$!
        sleep "$(printf '%d.%06d' $((delay_us / 1000000)) $((delay_us % 1000000)))"
        if kill -KILL "$pid" 2>/dev/null; then killed=$((killed + 1)); fi
        wait "$pid" 2>/dev/null || true
        # What the kill left, read from a copy so the reading changes nothing.
        cp -a "$dir" "$snap"
        keys "$snap" > "$WORK/before$job"
        stored_user=$(new_user "$snap")
        opens_before=$(first_opens "$snap")
        what="round $i (kill at ${delay_us} us)"

        if next "$dir" "$log"; then
            home=$((home + 1))
        else
            echo "job $job $what: the next boot did not reach home" >&2
            grep -E "\[E\]|Script" "$log" | tail -3 >&2 || true
        fi
        if grep -q "cannot be read" "$log" || find "$dir" -name '*.corrupt-*' | grep -q .; then
            damage=$((damage + 1))
            echo "job $job $what: the next boot found damage" >&2
            grep -E "\[E\]|cannot" "$log" | head -3 >&2 || true
        fi
        keys "$dir" > "$WORK/after$job"
        missing=$(comm -23 "$WORK/before$job" "$WORK/after$job" | tr '\n' ' ')
        reopened=0
        [ "$stored_user" = "0" ] && [ "$(first_opens "$dir")" -gt "${opens_before:-0}" ] && reopened=1
        if [ -n "$missing" ] || [ "$reopened" -eq 1 ]; then
            lost=$((lost + 1))
            echo "job $job $what: stored preferences lost (${missing:-first open reported again})" >&2
        fi
        extra=$(files "$dir" | comm -23 - "$WORK/clean-files" | tr '\n' ' ')
        if [ -n "$extra" ]; then
            stray=$((stray + 1))
            echo "job $job $what: stray files: $extra" >&2
        fi
        i=$((i + 1))
    done
    echo "$killed $home $damage $lost $stray" > "$WORK/result$job"
}

j=0
while [ "$j" -lt "$JOBS" ]; do
    share=$((ROUNDS / JOBS))
    [ "$j" -lt $((ROUNDS % JOBS)) ] && share=$((share + 1))
    rounds "$j" "$share" &
    j=$((j + 1))
done
wait
killed=0 home=0 damage=0 lost=0 stray=0
for f in "$WORK"/result*; do
    read -r k h d l s < "$f"
    killed=$((killed + k)) home=$((home + h)) damage=$((damage + d)) lost=$((lost + l)) stray=$((stray + s))
done
echo "rounds: $ROUNDS, killed before the end: $killed; next boots that reached home: $home," \
    "found damage: $damage, lost stored preferences: $lost, left stray files: $stray"
[ "$home" -eq "$ROUNDS" ] && [ "$damage" -eq 0 ] && [ "$lost" -eq 0 ] && [ "$stray" -eq 0 ]
