#!/usr/bin/env bash
# Builds every fuzz target with clang, AddressSanitizer and UBSan, then runs each one for a
# bounded time. Exits non-zero when a target crashes, hangs or trips a sanitizer.
#   scripts/fuzz.sh [seconds per target, default 30] [target...]   (default: every target)
# A run that takes more than 1 GiB fails: outside input that makes the code allocate that much
# is a fault found, not a slow input.
# ZV_FUZZ_BUILD_DIR picks another build folder; ZV_JOBS limits the parallel compile jobs.
# A target's committed seeds, fuzz/seeds/<target>/, are read as a second corpus: new inputs go
# to the build folder's corpus, the seeds stay as they are.
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_PER_TARGET=${1:-30}
shift || true
BUILD_DIR=${ZV_FUZZ_BUILD_DIR:-build-fuzz}
JOBS=${ZV_JOBS:-$(nproc)}

# A new build folder holds the fuzz targets alone; one configured before keeps its own choice
# of tests and benchmarks (a clang build of the tests beside the targets, say).
only_fuzz=()
[ -f "$BUILD_DIR/CMakeCache.txt" ] || only_fuzz=(-DZV_BUILD_TESTS=OFF -DZV_BUILD_BENCH=OFF)
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja \
  -DZV_BUILD_FUZZ=ON -DZV_SANITIZE=ON "${only_fuzz[@]}" >/dev/null

# Every target whose name ends in Fuzz, as the build knows them.
mapfile -t targets < <(cmake --build "$BUILD_DIR" --target help | sed -n 's/^\([A-Za-z0-9_]*Fuzz\): .*/\1/p' | sort -u)
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no fuzz targets found" >&2
  exit 1
fi
if [ $# -gt 0 ]; then
  for wanted in "$@"; do
    printf '%s\n' "${targets[@]}" | grep -qx "$wanted" || { echo "fuzz: no fuzz target $wanted" >&2; exit 2; }
  done
  targets=("$@")
fi
cmake --build "$BUILD_DIR" -j "$JOBS" --target "${targets[@]}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export QT_QPA_PLATFORM=offscreen

failed=()
for name in "${targets[@]}"; do
  exe="$BUILD_DIR/bin/$name"
  [ -x "$exe" ] || continue
  corpus="$BUILD_DIR/fuzz-corpus/$name"
  artifacts="$BUILD_DIR/fuzz-artifacts/$name"
  mkdir -p "$corpus" "$artifacts"
  corpora=("$corpus")
  [ -d "fuzz/seeds/$name" ] && corpora+=("fuzz/seeds/$name")
  # A seed too large to commit is made here: a PNG whose image data expands to 256 MB.
  [ "$name" = ImageLoaderFuzz ] && command -v python3 >/dev/null && python3 scripts/picture-seeds.py "$corpus" png
  echo "fuzz: $name for ${SECONDS_PER_TARGET}s"
  if ! "$exe" -max_total_time="$SECONDS_PER_TARGET" -timeout=10 -rss_limit_mb=1024 -print_final_stats=1 \
       -artifact_prefix="$artifacts/" "${corpora[@]}" >"$artifacts/log.txt" 2>&1; then
    echo "fuzz: $name FAILED (see $artifacts/log.txt)" >&2
    tail -n 40 "$artifacts/log.txt" >&2
    failed+=("$name")
  else
    grep -E '^stat::number_of_executed_units' "$artifacts/log.txt" | sed "s/^/fuzz: $name /" || true
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz: all targets ran clean"
