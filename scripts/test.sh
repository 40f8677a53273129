#!/usr/bin/env bash
# Builds and runs every test (the build checks that each shared-library header compiles on its
# own, target zvHeaderCheck, and that each source includes what it names, target
# zvIncludeCheck); prints CTest's summary. ZV_JOBS limits the parallel compile jobs and the
# tests run at once (default: one compile per core, two test programs per core, since the
# tests spend most of their time waiting on servers and events). The first run takes about 4
# minutes on four cores and about 7 on two, the tests themselves about a minute; later runs only
# rebuild what changed.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${ZV_BUILD_DIR:-build}
ZV_BUILD_NOTE="with the tests after it about 4 minutes on four cores, 7 on two; later runs only rebuild what changed" bash scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "${ZV_JOBS:-$((2 * $(nproc)))}" --timeout 900
