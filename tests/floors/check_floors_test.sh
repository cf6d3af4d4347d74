#!/usr/bin/env bash
# The floor check on small planted trees: CMake writes the table from px_library calls, and
# scripts/check-floors passes a clean tree and fails each wrong include, naming file:line.
#
#   check_floors_test.sh <source-root> [cmake]
set -uo pipefail

src="$1"
cmake="${2:-cmake}"
check="$src/scripts/check-floors"
work="$(mktemp -d "${TMPDIR:-/tmp}/check-floors-test.XXXXXX")"
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# A planted project (no .cpp files, so its libraries need no compiler): low <- mid <- top (top lives in mid/top), side <- low; other/ is no library.
plant() {
  local at="$1" libs="$2"
  rm -rf "$at"
  mkdir -p "$at/low" "$at/mid/top" "$at/side" "$at/other" "$at/tests"
  cat >"$at/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.22)
project(Planted LANGUAGES NONE)
include($src/cmake/Pradelix.cmake)
${libs// ; /$'\n'}
EOF
  printf '#pragma once\n#include <vector>\n#include "clipper.hpp"\n' >"$at/low/Low.h"
  printf '#include "low/Low.h"\n#include "Same.h"\n' >"$at/low/Low.cc"
  printf '#pragma once\n' >"$at/low/Same.h"
  printf '#pragma once\n#include "low/Low.h"\n' >"$at/mid/Mid.h"
  printf '#pragma once\n#include "mid/Mid.h"\n#include "low/Low.h"\n#include "../Mid.h"\n' >"$at/mid/top/Top.h"
  printf '#pragma once\n#include "low/Low.h"\n' >"$at/side/Side.h"
  printf '#pragma once\n' >"$at/other/Other.h"
  printf '#include "mid/top/Top.h"\n#include "other/Other.h"\n' >"$at/tests/top_test.cpp"
}

libs='px_library(low STATIC DIRS low DEPS m)
px_library(mid STATIC DIRS mid DEPS low)
px_library(top STATIC DIRS mid/top/ DEPS mid)
px_library(side STATIC DIRS side DEPS low)'

# --- the table CMake writes
tree="$work/tree"
plant "$tree" "$libs"
if ! "$cmake" -S "$tree" -B "$work/build" >"$work/cmake.log" 2>&1; then
  cat "$work/cmake.log"
  fail "the planted project does not configure"
  exit 1
fi
table="$work/build/floors.tsv"
for want in $'dir\tlow\tlow' $'dir\tmid\tmid' $'dir\tmid/top\ttop' \
            $'uses\tlow\tlow' $'uses\tmid\tmid low' $'uses\ttop\ttop mid low' $'uses\tside\tside low'; do
  grep -qxF "$want" "$table" || fail "table lacks the line \"$want\""
done
grep -q $'^dir\tother\t' "$table" && fail "table lists other/, which is no library"

# Configurations that must stop: a cycle, a folder in two libraries, a library nested inside one
# it does not extend.
while IFS='|' read -r name bad expect; do
  [ -n "$name" ] || continue
  plant "$work/$name" "$bad"
  if "$cmake" -S "$work/$name" -B "$work/$name-build" >"$work/$name.log" 2>&1; then
    fail "$name: configured although it should stop"
  elif ! grep -q "$expect" "$work/$name.log"; then
    fail "$name: the error does not say \"$expect\""
  fi
done <<'EOF'
cycle|px_library(low STATIC DIRS low DEPS top) ; px_library(mid STATIC DIRS mid DEPS low) ; px_library(top STATIC DIRS mid/top DEPS mid)|cycle between libraries
twice|px_library(low STATIC DIRS low) ; px_library(mid STATIC DIRS mid low DEPS low)|Folder low is listed for more than one library
nested|px_library(low STATIC DIRS low) ; px_library(mid STATIC DIRS mid DEPS low) ; px_library(top STATIC DIRS mid/top DEPS low)|Folder mid/top of library top lies inside folder mid of library mid
EOF

# --- the check over the planted tree
out="$("$check" "$table" "$tree" 2>&1)"
status=$?
[ $status -eq 0 ] || fail "clean tree: status $status, output: $out"
[ -z "$out" ] || fail "clean tree: unexpected output: $out"

# Each case adds one line to one file and expects the report naming file:line.
while IFS='|' read -r file line expect; do
  [ -n "$file" ] || continue
  plant "$tree" "$libs"
  printf '%s\n' "$line" >>"$tree/$file"
  out="$("$check" "$table" "$tree" 2>&1)"
  status=$?
  if [ -z "$expect" ]; then
    [ $status -eq 0 ] || fail "$file + '$line': status $status, output: $out"
  elif [ $status -ne 1 ]; then
    fail "$file + '$line': status $status instead of 1, output: $out"
  elif ! grep -qF -- "$expect" <<<"$out"; then
    fail "$file + '$line': output lacks \"$expect\": $out"
  fi
done <<'EOF'
low/Low.cc|#include "mid/Mid.h"|low/Low.cc:3: low may not use mid (#include "mid/Mid.h")
side/Side.h|#include "mid/Mid.h"|side/Side.h:3: side may not use mid
mid/Mid.h|#include "top/Top.h"|mid/Mid.h:3: mid may not use top
mid/Mid.h|  #  include <mid/top/Top.h>|mid/Mid.h:3: mid may not use top
low/Low.h|#include "../mid/Mid.h"|low/Low.h:4: low may not use mid
low/Low.h|#include "other/Other.h"|low/Low.h:4: low includes "other/Other.h", which belongs to no library
mid/top/Top.h|#include "side/Side.h"|mid/top/Top.h:5: top may not use side
mid/top/Top.h|#include "low/Same.h"|
tests/top_test.cpp|#include "side/Side.h"|
low/Low.h|#include "missing/Gone.h"|
EOF

# A library that names in its DEPS one that none of its files includes: reported against
# CMakeLists.txt, the clean tree's own lines untouched.
plant "$work/unused" "${libs/DIRS side DEPS low)/DIRS side DEPS low mid)}"
if "$cmake" -S "$work/unused" -B "$work/unused-build" >"$work/unused.log" 2>&1; then
  grep -qxF $'deps\tside\tlow mid' "$work/unused-build/floors.tsv" || fail "unused: table lacks side's deps line"
  out="$("$check" "$work/unused-build/floors.tsv" "$work/unused" 2>&1)"
  status=$?
  [ $status -eq 1 ] || fail "unused: status $status instead of 1, output: $out"
  grep -qxF "CMakeLists.txt:0: side declares mid, which none of its files includes" <<<"$out" ||
    fail "unused: output lacks side's unused mid: $out"
  [ "$(grep -c declares <<<"$out")" -eq 1 ] || fail "unused: more than side's mid reported: $out"
else
  fail "unused: the planted project does not configure"
fi

# A missing table is an error of its own, not a pass.
"$check" "$work/none.tsv" "$tree" >/dev/null 2>&1
status=$?
[ $status -eq 2 ] || fail "missing table: status $status instead of 2"

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "floor check: all cases passed"
