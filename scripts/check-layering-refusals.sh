#!/usr/bin/env bash
# Shows that the layering refuses what it must: an upward link declared before the library
# it links, a link between two areas of one level, a link to a library outside the table,
# an area without a level, and an upward include. Each probe is a tiny project in a
# temporary folder; the sound ones must pass.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cmake=${CMAKE:-cmake}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/probe"
: >"$work/probe/probe.cpp"
cat >"$work/probe/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(LayeringProbe LANGUAGES CXX)
include($root/cmake/ZavovozTargets.cmake)
zavovoz_set_levels(Low 0 High 1 Side 1)
if(PROBE STREQUAL "upward")
  zavovoz_add_library(ZavovozLow AREA Low SOURCES probe.cpp PRIVATE_DEPS ZavovozHigh)
  zavovoz_add_library(ZavovozHigh AREA High SOURCES probe.cpp)
elseif(PROBE STREQUAL "sideways")
  zavovoz_add_library(ZavovozHigh AREA High SOURCES probe.cpp)
  zavovoz_add_library(ZavovozOther AREA Side SOURCES probe.cpp)
  target_link_libraries(ZavovozOther PUBLIC ZavovozHigh)
elseif(PROBE STREQUAL "unknown-library")
  zavovoz_add_library(ZavovozLow AREA Low SOURCES probe.cpp PUBLIC_DEPS ZavovozNowhere)
elseif(PROBE STREQUAL "unknown-area")
  zavovoz_add_library(ZavovozLow AREA Elsewhere SOURCES probe.cpp)
elseif(PROBE STREQUAL "program")
  zavovoz_add_library(ZavovozHigh AREA High SOURCES probe.cpp)
  zavovoz_add_program(Probe AREA Low SOURCES probe.cpp DEPS ZavovozHigh)
else()
  zavovoz_add_program(Probe AREA High SOURCES probe.cpp DEPS ZavovozLow)
  zavovoz_add_library(ZavovozLow AREA Low SOURCES probe.cpp)
endif()
CMAKE

failures=0
# expect_refusal <probe> <text the message must hold>...
expect_refusal() {
  local probe=$1 out
  shift
  if out=$("$cmake" -S "$work/probe" -B "$work/build" -DPROBE="$probe" 2>&1); then
    echo "FAIL: the $probe probe configured" >&2
    failures=$((failures + 1))
    return
  fi
  local line
  line=$(grep -F -- "$1" <<<"$out" || true)
  shift
  for text in "$@"; do
    line=$(grep -F -- "$text" <<<"$line" || true)
  done
  if [ -z "$line" ]; then
    echo "FAIL: the $probe probe failed without the expected message:" >&2
    echo "$out" >&2
    failures=$((failures + 1))
  fi
}

expect_refusal upward "ZavovozLow (Low, level 0) may not link ZavovozHigh (High, level 1)"
expect_refusal sideways "ZavovozOther (Side, level 1) may not link ZavovozHigh (High, level 1)"
expect_refusal unknown-library "ZavovozLow" "ZavovozNowhere" "level is unknown"
expect_refusal unknown-area "ZavovozLow" "Elsewhere" "no level"
expect_refusal program "Probe (Low, level 0) may not link ZavovozHigh (High, level 1)"
if ! out=$("$cmake" -S "$work/probe" -B "$work/build" -DPROBE=sound 2>&1); then
  echo "FAIL: the sound probe was refused:" >&2
  echo "$out" >&2
  failures=$((failures + 1))
fi

# The include check over a two-area tree: the downward include passes, the upward one fails.
mkdir -p "$work/tree/ZavovozApp/Low" "$work/tree/ZavovozApp/High"
echo '#include "Low/A.h"' >"$work/tree/ZavovozApp/High/B.h"
: >"$work/tree/ZavovozApp/Low/A.h"
check_includes() {
  "$cmake" -DZAVOVOZ_ROOT="$work/tree" -DZAVOVOZ_LEVELS=Low,0,High,1 -P "$root/scripts/check-include-levels.cmake" 2>&1
}
if ! out=$(check_includes); then
  echo "FAIL: a downward include was refused:" >&2
  echo "$out" >&2
  failures=$((failures + 1))
fi
echo '#include "High/B.h"' >"$work/tree/ZavovozApp/Low/A.h"
if out=$(check_includes) || ! grep -qF "ZavovozApp/Low/A.h: Low (level 0) includes High/B.h of High (level 1)" <<<"$out"; then
  echo "FAIL: an upward include passed or was reported wrongly:" >&2
  echo "$out" >&2
  failures=$((failures + 1))
fi
: >"$work/tree/ZavovozApp/Low/A.h"
mkdir -p "$work/tree/ZavovozApp/Stray"
if out=$(check_includes) || ! grep -qF "ZavovozApp/Stray: the area has no level" <<<"$out"; then
  echo "FAIL: an area without a level passed or was reported wrongly:" >&2
  echo "$out" >&2
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] && echo "layering refusals: all probes behaved"
exit $((failures > 0))
