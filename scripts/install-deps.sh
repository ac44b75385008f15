#!/bin/sh
# Installs the Debian packages the build, the content bake and the tests need.
# Safe to run again: packages already present are skipped.
#
# usage: install-deps.sh [arm64|armhf]...
# Each architecture named also gets its cross compilers, the target's build of
# every library the game links (multiarch packages) and qemu-user to run it.
set -eu

PACKAGES="build-essential cmake pkg-config ninja-build clang-format
libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
nlohmann-json3-dev libtweeny-dev libsqlite3-dev libspng-dev
librsvg2-dev librsvg2-bin libcairo2-dev libstb-dev libvorbis-dev libogg-dev
libcpp-httplib-dev libssl-dev
libgtest-dev libgmock-dev libbenchmark-dev pngcheck sqlite3
xvfb xdotool xauth
fonts-noto-core fonts-noto-cjk"

# The game's libraries for a target; the tools' libraries (rsvg, cairo, vorbis
# encoding) are not among them, the bake stays on the build machine.
# libjack-dev: SDL_mixer's MIDI backend wants some JACK, and the target must
# take the same one as the build machine or apt removes the native one.
TARGET_LIBS="libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libjack-dev
libsqlite3-dev libspng-dev libcpp-httplib-dev libssl-dev libgtest-dev libgmock-dev"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

for arch in "$@"; do
    case "$arch" in
    arm64 | armhf) ;;
    *)
        echo "install-deps.sh: unknown architecture '$arch' (arm64 or armhf)" >&2
        exit 2
        ;;
    esac
    if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
        $SUDO dpkg --add-architecture "$arch"
    fi
    PACKAGES="$PACKAGES crossbuild-essential-$arch qemu-user-static"
    for p in $TARGET_LIBS; do
        PACKAGES="$PACKAGES $p:$arch"
    done
done

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -z "$missing" ]; then
    exit 0
fi

echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
