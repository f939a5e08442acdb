#!/usr/bin/env bash
# Configures and builds everything (application, worker, tests, benchmarks) into ./build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZAVOVOZ_BUILD_DIR:-$root/build}
type=${ZAVOVOZ_BUILD_TYPE:-RelWithDebInfo}
jobs=${ZAVOVOZ_JOBS:-$(nproc)}
extra=()
if [ "${CI:-}" = true ]; then
  extra+=(-DZAVOVOZ_WARNINGS_AS_ERRORS=ON)
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${extra[@]}" "$@"
cmake --build "$build" --parallel "$jobs"
