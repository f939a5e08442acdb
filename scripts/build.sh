#!/usr/bin/env bash
# Configures and builds into ./build: everything (application, worker, tests, benchmarks), or
# only the targets named in ZAVOVOZ_TARGETS (separated by spaces).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZAVOVOZ_BUILD_DIR:-$root/build}
type=${ZAVOVOZ_BUILD_TYPE:-RelWithDebInfo}
jobs=${ZAVOVOZ_JOBS:-$(nproc)}
extra=()
# Let ccache share results between clones of the tree (CI builds in a fresh clone).
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
# Warnings fail the build only when asked (.ci/run asks); a plain build keeps going.
if [ "${ZAVOVOZ_WARNINGS_AS_ERRORS:-0}" = 1 ]; then
  extra+=(-DZAVOVOZ_WARNINGS_AS_ERRORS=ON)
else
  extra+=(-DZAVOVOZ_WARNINGS_AS_ERRORS=OFF)
fi
# Release (CI builds it) optimises as RelWithDebInfo does but writes no debug information,
# which costs a large share of the compiling and most of the linking.
extra+=("-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG")
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${extra[@]}" "$@"
targets=()
for t in ${ZAVOVOZ_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$build" --parallel "$jobs" "${targets[@]}"
