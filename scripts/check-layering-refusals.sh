#!/usr/bin/env bash
# Shows that the layering refuses what it must: an upward link declared before the library
# it links, a link between two areas of one level, a link to a library outside the table,
# an area without a level, levels for the sub-folders of an area without one, an upward
# include between areas or between sub-folders of one area, and an include in angle
# brackets; and, with the project's own level table, upward includes between Store's
# sub-folders. Each probe is a tiny project in a temporary folder; the sound ones must pass.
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
if(PROBE STREQUAL "orphan-sub-folder")
  zavovoz_set_levels(Low 0 Nowhere/Base 0)
else()
  zavovoz_set_levels(Low 0 High 1 High/Base 0 High/Top 1 Side 1)
endif()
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
expect_refusal orphan-sub-folder "sub-folders of Nowhere have levels"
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

rmdir "$work/tree/ZavovozApp/Stray"

# Sub-folders of an area with levels: a downward include between them passes; an upward or
# sideways one fails, and so does a sub-folder without a level. The area's tests may include
# any of its sub-folders.
mkdir -p "$work/tree/ZavovozApp/High/Base" "$work/tree/ZavovozApp/High/Side" "$work/tree/ZavovozApp/High/Top" \
  "$work/tree/tests/High"
echo '#include "High/Base/C.h"' >"$work/tree/ZavovozApp/High/Top/D.h"
: >"$work/tree/ZavovozApp/High/Base/C.h"
: >"$work/tree/ZavovozApp/High/Side/E.h"
echo '#include "High/Top/D.h"' >"$work/tree/tests/High/DTest.cpp"
check_sub_folders() {
  "$cmake" -DZAVOVOZ_ROOT="$work/tree" -DZAVOVOZ_LEVELS=Low,0,High,1,High/Base,0,High/Side,0,High/Top,1 \
    -P "$root/scripts/check-include-levels.cmake" 2>&1
}
if ! out=$(check_sub_folders); then
  echo "FAIL: a downward include between sub-folders was refused:" >&2
  echo "$out" >&2
  failures=$((failures + 1))
fi
# expect_include_refusal <file> <its text> <the message the check must give>
expect_include_refusal() {
  local file=$1 text=$2 message=$3 out
  echo "$text" >"$work/tree/$file"
  if out=$(check_sub_folders) || ! grep -qF -- "$message" <<<"$out"; then
    echo "FAIL: $file with $text passed or was reported wrongly:" >&2
    echo "$out" >&2
    failures=$((failures + 1))
  fi
  : >"$work/tree/$file"
}
expect_include_refusal ZavovozApp/High/Base/C.h '#include "High/Top/D.h"' \
  "ZavovozApp/High/Base/C.h: High/Base (level 0) includes High/Top/D.h of High/Top (level 1)"
expect_include_refusal ZavovozApp/High/Side/E.h '#include "High/Base/C.h"' \
  "ZavovozApp/High/Side/E.h: High/Side (level 0) includes High/Base/C.h of High/Base (level 0)"
mkdir -p "$work/tree/ZavovozApp/High/Stray"
expect_include_refusal ZavovozApp/High/Base/C.h '#include "High/Stray/F.h"' \
  "ZavovozApp/High/Base/C.h: includes High/Stray/F.h of High/Stray, which has no level"
if out=$(check_sub_folders) || ! grep -qF "ZavovozApp/High/Stray: the sub-folder has no level" <<<"$out"; then
  echo "FAIL: a sub-folder without a level passed or was reported wrongly:" >&2
  echo "$out" >&2
  failures=$((failures + 1))
fi
rmdir "$work/tree/ZavovozApp/High/Stray"

# A header of the tree in angle brackets would slip past the checks above: it is refused,
# downward or not, in the application, its tests and its benchmarks.
expect_include_refusal ZavovozApp/High/Top/D.h '#include <Low/A.h>' \
  'ZavovozApp/High/Top/D.h: includes <Low/A.h>, a header of the tree, which is included as "Low/A.h"'
expect_include_refusal ZavovozApp/High/Base/C.h '#  include <High/Top/D.h>' \
  'ZavovozApp/High/Base/C.h: includes <High/Top/D.h>'
expect_include_refusal tests/High/DTest.cpp '#include <High/Top/D.h>' 'tests/High/DTest.cpp: includes <High/Top/D.h>'
echo '#include <QtCore/QString>' >"$work/tree/ZavovozApp/High/Top/D.h"
if ! out=$(check_sub_folders); then
  echo "FAIL: a library header in angle brackets was refused:" >&2
  echo "$out" >&2
  failures=$((failures + 1))
fi

# The store's door for tests is defined in the tests' support only: a definition anywhere
# else is refused, the befriending declaration of the store is not.
mkdir -p "$work/tree/tests/TestSupport"
printf 'class StoreContextAccess {\n};\n' >"$work/tree/tests/TestSupport/StoreContextAccess.h"
echo 'friend class StoreContextAccess;' >"$work/tree/ZavovozApp/High/Top/D.h"
if ! out=$(check_sub_folders); then
  echo "FAIL: the tests' door or the store's friend declaration was refused:" >&2
  echo "$out" >&2
  failures=$((failures + 1))
fi
expect_include_refusal tests/High/DTest.cpp 'class StoreContextAccess {' \
  "tests/High/DTest.cpp: defines StoreContextAccess, the store's door for tests"
expect_include_refusal ZavovozApp/High/Top/D.h 'struct StoreContextAccess' \
  "ZavovozApp/High/Top/D.h: defines StoreContextAccess, the store's door for tests"
: >"$work/tree/ZavovozApp/High/Top/D.h"

# The project's own table (the test hands it over as configured) refuses the upward includes
# between Store's sub-folders that the facade and its areas once had, and passes downward ones.
if [ -n "${ZAVOVOZ_LEVELS:-}" ]; then
  store="$work/store"
  check_store() {
    "$cmake" -DZAVOVOZ_ROOT="$store" -DZAVOVOZ_LEVELS="$ZAVOVOZ_LEVELS" -P "$root/scripts/check-include-levels.cmake" 2>&1
  }
  # store_probe <from sub-folder> <to sub-folder> <header> refused|passed
  store_probe() {
    local from=$1 to=$2 header=$3 verdict=$4 out
    rm -rf "$store" && mkdir -p "$store/ZavovozApp/Store/$from" "$store/ZavovozApp/Store/$to"
    echo "#include \"Store/$to/$header\"" >"$store/ZavovozApp/Store/$from/Probe.cpp"
    : >"$store/ZavovozApp/Store/$to/$header"
    if out=$(check_store); then
      [ "$verdict" = passed ] && return
    elif [ "$verdict" = refused ] && grep -F -- "ZavovozApp/Store/$from/Probe.cpp: Store/$from (level " <<<"$out" |
      grep -qF -- "includes Store/$to/$header of Store/$to (level "; then
      return
    fi
    echo "FAIL: Store/$from including Store/$to/$header was not $verdict as it must be:" >&2
    echo "$out" >&2
    failures=$((failures + 1))
  }
  store_probe Editing Core SpreadsheetStore.h refused
  store_probe Views Editing CellEditing.h refused
  store_probe Views Links StoreLinks.h refused
  store_probe Views Structure StructuralEdits.h refused
  store_probe Links Editing BulkTableEdits.h refused
  store_probe EditEngine Editing CellEditing.h refused
  store_probe Context Models GridSessionModel.h refused
  store_probe Core Editing CellEditing.h passed
  store_probe Editing EditEngine TableEditEngine.h passed
  store_probe Views Context CellWrites.h passed
else
  echo "layering refusals: no ZAVOVOZ_LEVELS given, the probes of the project's own table are skipped"
fi

[ "$failures" -eq 0 ] && echo "layering refusals: all probes behaved"
exit $((failures > 0))
