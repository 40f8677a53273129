#!/usr/bin/env bash
# Installs every Debian package the build and the tests need, then configures and builds.
# Safe to run twice: packages already present are skipped and the build is incremental.
#   scripts/setup.sh [target...]   builds only the given targets (and what they link);
#                                  without targets, everything: programs, tests, benchmarks.
# ZV_JOBS limits the parallel compile jobs; ZV_BUILD_DIR picks the build folder and
# ZV_CONFIGURE_OPTIONS adds CMake options when that folder is configured first.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake ninja-build pkgconf ccache clang lld clang-tools-14 libclang-rt-14-dev libfuzzer-14-dev
  qt6-base-dev libgl-dev
  qt6-webengine-dev libqt6webenginecore6-bin
  libgtest-dev libgmock-dev libbenchmark-dev
  libcurl4-openssl-dev zlib1g-dev libjpeg-dev
  dbus-daemon
  qt6-pdf-dev qt6-image-formats-plugins libtiff-dev libpng-dev libqpdf-dev
  lighttpd lighttpd-mod-webdav lighttpd-mod-openssl openssl
  desktop-file-utils appstream dpkg-dev binutils file
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "setup: installing ${missing[*]}"
  # The test image share runs lighttpd itself; the package must not start a system service.
  policy=/usr/sbin/policy-rc.d
  added_policy=""
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' | $SUDO tee "$policy" >/dev/null
    $SUDO chmod 755 "$policy"
    added_policy=1
  fi
  $SUDO apt-get update -qq >/dev/null
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  [ -z "$added_policy" ] || $SUDO rm -f "$policy"
fi

BUILD_DIR=${ZV_BUILD_DIR:-build}
first=""
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  first=1
  # shellcheck disable=SC2086 # the options are words
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release ${ZV_CONFIGURE_OPTIONS:-} >/dev/null
fi
# One compile a core: ninja's default of a job more made a two-core build slower (the
# compiles then compete for the caches).
jobs=(-j "${ZV_JOBS:-$(nproc)}")
if [ $# -gt 0 ]; then
  what="$* and what they link"
  targets=(--target "$@")
else
  what="everything (programs, libraries, tests and benchmarks)"
  targets=()
fi
if [ -n "$first" ]; then
  echo "setup: first build of $what in $BUILD_DIR${ZV_BUILD_NOTE:+ ($ZV_BUILD_NOTE)}"
else
  echo "setup: building $what in $BUILD_DIR (only what changed)"
fi
cmake --build "$BUILD_DIR" "${jobs[@]}" "${targets[@]}"
