#!/usr/bin/env bash
# Installs what is missing, builds, and starts Zavovoz on the local project library.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
# Only what it starts: the program and the worker it runs; the test command builds the rest.
ZAVOVOZ_TARGETS="Zavovoz ZavovozLocalAIWorker" "$root/scripts/build.sh"
build=${ZAVOVOZ_BUILD_DIR:-$root/build}
exec "$build/ZavovozApp/Shell/Zavovoz" "$@"
