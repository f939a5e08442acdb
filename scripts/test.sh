#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite through ctest.
#   --sanitize  builds with clang under AddressSanitizer (leak checking on) and
#               UndefinedBehaviorSanitizer into ./build-sanitize and runs the suite there;
#               run it before handing work over (CI keeps the plain build for its time).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sanitize=0
for arg in "$@"; do
  case "$arg" in
    --sanitize) sanitize=1 ;;
    *) echo "test.sh: unknown argument $arg (known: --sanitize)" >&2; exit 2 ;;
  esac
done

if [ "$sanitize" = 1 ]; then
  ZAVOVOZ_WITH_TEST_TOOLS=1 ZAVOVOZ_WITH_SANITIZER=1 "$root/scripts/install-deps.sh"
  export ZAVOVOZ_BUILD_DIR=${ZAVOVOZ_BUILD_DIR:-$root/build-sanitize}
  # Any finding fails the test that shows it; the suppressions hold only what is outside our code.
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/sanitize/lsan.supp:print_suppressions=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1:suppressions=$root/scripts/sanitize/ubsan.supp}
  # Lean enough to run often: -O1 with line tables only, no benchmarks, ccache shared as usual.
  # No precompiled headers and no unity batches: this build shows a source that leans on them,
  # or on a source compiled with it, for an include.
  flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
  CC=clang CXX=clang++ "$root/scripts/build.sh" \
    -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=Sanitize \
    -DCMAKE_CXX_FLAGS_SANITIZE="-O1 -g1 $flags" \
    -DCMAKE_EXE_LINKER_FLAGS_SANITIZE="-fsanitize=address,undefined" \
    -DZAVOVOZ_BUILD_BENCHMARKS=OFF \
    -DZAVOVOZ_PRECOMPILED_HEADERS=OFF \
    -DZAVOVOZ_UNITY_BUILD=OFF \
    -DZAVOVOZ_WARNINGS_AS_ERRORS=OFF
else
  ZAVOVOZ_WITH_TEST_TOOLS=1 "$root/scripts/install-deps.sh"
  "$root/scripts/build.sh"
fi
build=${ZAVOVOZ_BUILD_DIR:-$root/build}
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure --parallel "${ZAVOVOZ_JOBS:-$(nproc)}" --timeout 300
