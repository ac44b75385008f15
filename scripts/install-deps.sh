#!/bin/sh
# Installs the Debian packages the build, the content bake and the tests need.
# Safe to run again: packages already present are skipped.
set -eu

PACKAGES="build-essential cmake pkg-config ninja-build clang-format
libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
nlohmann-json3-dev libtweeny-dev libsqlite3-dev libspng-dev
librsvg2-dev librsvg2-bin libcairo2-dev libstb-dev libvorbis-dev libogg-dev
libcpp-httplib-dev libssl-dev
libgtest-dev libgmock-dev libbenchmark-dev
fonts-noto-core fonts-noto-cjk"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -z "$missing" ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
