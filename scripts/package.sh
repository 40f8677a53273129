#!/usr/bin/env bash
# Builds the programs and libraries (no tests or benchmarks, in a build folder of its own) and
# makes the Debian packages from them: build-package/packages/zv-*.deb. Install them with
#   sudo apt install ./build-package/packages/zv-*.deb
# ZV_JOBS limits the parallel compile jobs; ZV_PACKAGE_BUILD_DIR picks another build folder.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${ZV_PACKAGE_BUILD_DIR:-build-package}
ZV_BUILD_DIR=$BUILD_DIR ZV_CONFIGURE_OPTIONS="-DZV_BUILD_TESTS=OFF -DZV_BUILD_BENCH=OFF" \
  ZV_BUILD_NOTE="without the tests and benchmarks: about 5 minutes on three cores" bash scripts/setup.sh
rm -rf "$BUILD_DIR/packages"
(cd "$BUILD_DIR" && cpack -G DEB >/dev/null)
ls -1 "$BUILD_DIR"/packages/zv-*.deb
