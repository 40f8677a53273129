#!/usr/bin/env bash
# Builds the tree with the sanitizers in a build folder of its own and runs the tests there; a
# sanitizer report stops the test that made it, and the test fails. Run it before resolving
# work that touches object lifetimes, threads or parsers.
#   bash scripts/sanitize.sh [clang|gcc]   AddressSanitizer and UBSan, every test suite
#                                          (folder build-asan-clang or build-asan-gcc)
#   bash scripts/sanitize.sh thread        ThreadSanitizer (clang): the suites of the code that
#                                          runs threads, broker, imaging, test kit and the demo
#                                          host's scenarios (build-tsan)
# Installs the packages as scripts/setup.sh does; later runs only rebuild what changed.
# ZV_JOBS limits the parallel compile jobs and the suites run at once.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-clang}
targets=()
tests=()
case "$mode" in
  clang | gcc)
    [ "$mode" = gcc ] && compiler=g++ || compiler=clang++
    BUILD_DIR=build-asan-$mode
    options="-DZV_SANITIZE=ON -DZV_BUILD_BENCH=OFF"
    [ "$mode" = gcc ] && took="35 minutes on four cores" || took="25 minutes on four cores, 30 on two"
    note="a second full build: about $took" ;;
  thread)
    compiler=clang++
    BUILD_DIR=build-tsan
    options="-DZV_TSAN=ON -DZV_BUILD_BENCH=OFF"
    targets=(brokerTests imagingTests testkitTests demoHostTests)
    tests=(-R '^(brokerTests|imagingTests|testkitTests|demoHostTests)(\.[0-9]+)?$')
    note="the four suites and what they link" ;;
  *)
    echo "usage: bash scripts/sanitize.sh [clang|gcc|thread]" >&2
    exit 2 ;;
esac

# A folder keeps the compiler it was first configured with.
if [ -f "$BUILD_DIR/CMakeCache.txt" ]; then
  configured=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$BUILD_DIR/CMakeCache.txt")
  case "$configured" in *clang*) was=clang++ ;; *) was=g++ ;; esac
  if [ "$was" != "$compiler" ]; then
    echo "sanitize: $BUILD_DIR was configured with $configured; remove it first" >&2
    exit 1
  fi
fi
CXX=$compiler ZV_BUILD_DIR=$BUILD_DIR ZV_CONFIGURE_OPTIONS=$options ZV_BUILD_NOTE=$note \
  bash scripts/setup.sh "${targets[@]}"

jobs=${ZV_JOBS:-$(nproc)}
export QT_QPA_PLATFORM=offscreen
# The sanitizer options and the time bounds each test runs with are the build's (CMakeLists.txt,
# ZV_SANITIZE and ZV_TSAN).
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$jobs" "${tests[@]}"
