#!/bin/sh
# Builds the game for a phone processor with Debian's cross compilers and runs
# the test suite, and the game binary over the boot script, under qemu-user.
#
# usage: scripts/cross-test.sh arm64|armhf
#   armhf: 32-bit ARM, as the low-end phones: 32-bit pointers, size_t and long.
#   arm64: 64-bit ARM. Both have an unsigned char.
# Environment:
#   JOBS             parallel compile and test jobs (default: nproc)
#   CROSS_OPT        full: RelWithDebInfo, as the native build (the default);
#                    quick: -O2 without debug info, and without the tests that boot the whole
#                    game over and over (boot scenarios, screen flows, script runs, the widget
#                    gallery: most of the emulated test time); the boot step below still runs.
#                    The CI's choice, to keep its run short.
#   HOST_BUILD_DIR   the native build whose tools bake the content (default: build)
#
# The content is baked on the build machine by the native tools (built here
# if they are not yet), and the cross build runs on that asset folder.
set -eu
cd "$(dirname "$0")/.."

arch=${1:-}
case "$arch" in
arm64) qemu=qemu-aarch64-static ;;
armhf) qemu=qemu-arm-static ;;
*)
    echo "usage: $0 arm64|armhf" >&2
    exit 2
    ;;
esac
jobs=${JOBS:-$(nproc)}
if [ "${CI:-}" = "true" ]; then
    opt=${CROSS_OPT:-quick}
else
    opt=${CROSS_OPT:-full}
fi
case "$opt" in
# script.boot is left to the boot step below, which runs the same.
full)
    build_flags="-DCMAKE_BUILD_TYPE=RelWithDebInfo"
    skip='^script\.boot$'
    ;;
# Debug with its flags replaced: asserts stay on, as in every build the tests run in.
quick)
    build_flags="-DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG=-O2 -DCMAKE_CXX_FLAGS_DEBUG=-O2"
    # The screen flows (battle, cosplay, languages) play the whole game through frame by frame, and
    # the batched-frame check paints whole screens twice in software: their rules are covered here by
    # the game's own and the batching device's tests, and the flows natively and under ASan.
    skip='^script\.|^BootScenario\.|^Damages/DamagedDataBoot\.|^WidgetGalleryTest\.|^BattleScreens\.|^CosplayScreens\.|^LanguageScenario\.|^BatchedFrames\.'
    ;;
*)
    echo "cross-test.sh: CROSS_OPT is full or quick, not '$opt'" >&2
    exit 2
    ;;
esac
host_dir=${HOST_BUILD_DIR:-build}
cross_dir=build-$arch

step_start=$(date +%s)
step() {
    now=$(date +%s)
    echo "cross-test $arch: $1 ($((now - step_start)) s)"
    step_start=$now
    # CPU time so far (user, system; of this shell, then of the programs it ran)
    times
}

./scripts/install-deps.sh "$arch"
step "packages ready"

# Same configuration as `make build`, so a tree it made is reused as it is.
cmake -S . -B "$host_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$host_dir" -j "$jobs" --target content_assets
step "content baked by the native tools"

cmake -S . -B "$cross_dir" -G Ninja --toolchain cmake/toolchain-$arch.cmake \
    $build_flags -DDOLL_BUILD_BENCH=OFF \
    -DDOLL_HOST_ASSET_DIR="$PWD/$host_dir/assets" > /dev/null
cmake --build "$cross_dir" -j "$jobs"
step "built for $arch ($opt)"

ctest --test-dir "$cross_dir" -j "$jobs" --output-on-failure -E "$skip"
step "tests passed under $qemu"

# The game itself boots to home on the target's code over the boot script, with
# its log kept.
boot="$cross_dir/boot-run"
rm -rf "$boot"
mkdir -p "$boot/data"
if ! "$qemu" "$cross_dir/dollatelier" --headless --data-dir "$boot/data" \
    --script tests/scenarios/scripts/boot.json > "$boot/run.log" 2>&1; then
    cat "$boot/run.log" >&2
    echo "cross-test $arch: the game did not boot to home under $qemu (log: $boot/run.log)" >&2
    exit 1
fi
step "the game boots to home under $qemu"
