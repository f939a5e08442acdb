#!/usr/bin/env bash
# Measures what compiling some targets costs with the compiler cache off, in CI's configuration.
#   scripts/measure-build.sh [-j N] [cmake -D options...] -- <target>...
# Builds into $ZAVOVOZ_BUILD_DIR (default ./build-nocache) whatever the targets need through the
# cache first, then throws away the targets' own objects and precompiled headers and builds them
# again with the cache off. Prints the CPU time of that build (user + system of every child: wall
# times lie on a shared machine) and the summed step times of each target from .ninja_log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZAVOVOZ_BUILD_DIR:-$root/build-nocache}
jobs=4
options=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  case "$1" in
    -j) jobs=$2; shift 2 ;;
    *) options+=("$1"); shift ;;
  esac
done
[ "${1:-}" = -- ] && shift
[ $# -gt 0 ] || { echo "measure-build.sh: name the targets after --" >&2; exit 2; }
targets=("$@")

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" \
  -DZAVOVOZ_WARNINGS_AS_ERRORS=ON "${options[@]}" >/dev/null
# Everything the targets link comes from the cache; then their own objects go.
cmake --build "$build" --parallel "$jobs" --target "${targets[@]}" >/dev/null
for target in "${targets[@]}"; do
  dir=$(find "$build" -type d -name "$target.dir" -path '*/CMakeFiles/*' | head -n 1)
  [ -n "$dir" ] || { echo "measure-build.sh: no objects of $target" >&2; exit 2; }
  find "$dir" \( -name '*.o' -o -name '*.gch' \) -delete
done
# Compacted now, so that ninja does not rewrite its log during the build measured.
ninja -C "$build" -t recompact
log=$(mktemp)
start=$(wc -l <"$build/.ninja_log")
CCACHE_DISABLE=1 /usr/bin/time -f '%U %S %e' -o "$log" cmake --build "$build" --parallel "$jobs" \
  --target "${targets[@]}" >/dev/null
read -r user system wall <"$log"
rm -f "$log"
echo "cache off, -j$jobs: $(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.1f", (u + s) / 60 }') CPU-minutes," \
  "$(awk -v w="$wall" 'BEGIN { printf "%.1f", w / 60 }') minutes wall; load now: $(cut -d' ' -f1-3 /proc/loadavg)"
# Step times (ms) of this build by the target whose object folder holds the output.
tail -n +"$((start + 1))" "$build/.ninja_log" | awk -F'\t' '
  { name = "(links and other steps)"
    if (match($4, /CMakeFiles\/[^\/]+\.dir\//)) { name = substr($4, RSTART + 11, RLENGTH - 16) }
    ms[name] += $2 - $1; n[name]++ }
  END { for (t in ms) printf "  %-32s %4d steps %8.1f s\n", t, n[t], ms[t] / 1000 }' | sort
