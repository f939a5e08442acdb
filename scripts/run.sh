#!/usr/bin/env bash
# Installs what is missing, builds, and starts Zavovoz on the local project library.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
build=${ZAVOVOZ_BUILD_DIR:-$root/build}
exec "$build/ZavovozApp/Shell/Zavovoz" "$@"
