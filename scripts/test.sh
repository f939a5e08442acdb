#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite through ctest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
ZAVOVOZ_WITH_TEST_TOOLS=1 "$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
build=${ZAVOVOZ_BUILD_DIR:-$root/build}
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure --parallel "${ZAVOVOZ_JOBS:-$(nproc)}" --timeout 300
