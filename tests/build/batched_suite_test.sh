#!/bin/sh
# scripts/batched-suite over a fake tree: a shell program that answers as a GoogleTest program
# does. The short tests of a program share one process; a long one runs alone; a test that fails
# only after another one of its process passes alone and leaves the run green (listed); one that
# fails alone fails the run with exit 8; a process that runs fewer tests than it was given, or
# leaves a sanitizer's report, fails it too.
# usage: batched_suite_test.sh <scripts/batched-suite> <scratch folder>
suite="$1"
dir="$2"
rm -rf "$dir/tree" "$dir/costs"
mkdir -p "$dir/tree" "$dir/costs/Testing/Temporary"
prog="$dir/tree/fake_tests"
# The fake program: runs the tests its filter names (":"-separated), each printing as GoogleTest
# does. A.Leaky leaves a mark that makes A.Fragile fail after it in one process; A.Broken always
# fails; with FAKE_SHORT set the program runs one test fewer than it was given; with FAKE_REPORT
# set A.Two prints a sanitizer's report and the program ends with 1.
cat >"$prog" <<'PROG'
#!/bin/sh
filter=""
for a in "$@"; do case "$a" in --gtest_filter=*) filter="${a#--gtest_filter=}" ;; esac; done
echo "$$" >>"$FAKE_LOG"
leaked=0 failed=0 ran=0
names=$(echo "$filter" | tr ':' ' ')
[ -n "${FAKE_SHORT:-}" ] && [ "$(echo $names | wc -w)" -gt 1 ] && names=$(echo $names | cut -d' ' -f2-)
for t in $names; do
  echo "[ RUN      ] $t"
  ran=$((ran + 1))
  case "$t" in
    A.Leaky) leaked=1; echo "[       OK ] $t (0 ms)" ;;
    A.Fragile) if [ $leaked = 1 ]; then echo "[  FAILED  ] $t (0 ms)"; failed=1; else echo "[       OK ] $t (0 ms)"; fi ;;
    A.Broken) echo "[  FAILED  ] $t (0 ms)"; failed=1 ;;
    A.Two) if [ -n "${FAKE_REPORT:-}" ]; then echo "==1==ERROR: AddressSanitizer: heap-use-after-free"; exit 1; fi
           echo "[       OK ] $t (0 ms)" ;;
    *) echo "[       OK ] $t (0 ms)" ;;
  esac
done
echo "[==========] $ran tests from 1 test suite ran. (0 ms total)"
exit $failed
PROG
chmod +x "$prog"
# ctest's own file: one entry per test, as gtest_discover_tests writes them.
make_tree() {
  : >"$dir/tree/CTestTestfile.cmake"
  for t in "$@"; do
    printf 'add_test([=[fake.%s]=] "%s" "--gtest_filter=%s" "--gtest_also_run_disabled_tests")\n' "$t" "$prog" "$t" \
      >>"$dir/tree/CTestTestfile.cmake"
    printf 'set_tests_properties([=[fake.%s]=] PROPERTIES ENVIRONMENT "FAKE_LOG=%s")\n' "$t" "$dir/log" \
      >>"$dir/tree/CTestTestfile.cmake"
  done
}
# The costs: A.Long took 2 s in the other tree, the rest a few hundredths.
{
  i=1
  for t in A.One:0.02 A.Two:0.03 A.Leaky:0.01 A.Fragile:0.02 A.Broken:0.02 A.Long:2.00; do
    echo "$i/6 Testing: fake.${t%%:*}"
    echo "Test time =   ${t##*:} sec"
    i=$((i + 1))
  done
} >"$dir/costs/Testing/Temporary/LastTest.log"
status=0
fail() { echo "$*"; status=1; }
run() { : >"$dir/log"; "$suite" "$dir/tree" --costs "$dir/costs" --jobs 1 --seed 7 "$@" >"$dir/out.txt" 2>&1; }

# Green: the short tests in one process, the long one alone.
make_tree A.One A.Two A.Long
run; rc=$?
[ $rc -eq 0 ] || { fail "green tree: exit $rc"; cat "$dir/out.txt"; }
[ "$(wc -l <"$dir/log")" -eq 2 ] || fail "green tree: $(wc -l <"$dir/log") processes, expected 2"
grep -q "3 tests in 2 processes" "$dir/out.txt" || fail "green tree: no summary of 3 tests in 2 processes"

# A test that fails only after another in its process: run again alone, passes, listed.
make_tree A.Leaky A.Fragile A.One
: >"$dir/log"
"$suite" "$dir/tree" --costs "$dir/costs" --jobs 1 --seed 7 >"$dir/out.txt" 2>&1; rc=$?
if grep -q "A.Fragile (0 ms)" "$dir/out.txt" && grep -q "FAILED  \] A.Fragile" "$dir/out.txt"; then
  [ $rc -eq 0 ] || fail "order-dependent failure: exit $rc, expected 0"
  grep -A3 "Passed only when run alone" "$dir/out.txt" | grep -q "fake.A.Fragile" ||
    fail "order-dependent failure: not listed as passing only alone"
fi
# The shuffle may put A.Fragile first; with A.Leaky before it (seed tried until it is) the
# failure must show. Seeds 1-20: at least one orders them so.
seen=0
for seed in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do
  "$suite" "$dir/tree" --costs "$dir/costs" --jobs 1 --seed $seed >"$dir/out.txt" 2>&1 || fail "seed $seed: exit $?"
  if grep -q "Passed only when run alone" "$dir/out.txt"; then seen=1; break; fi
done
[ $seen -eq 1 ] || fail "no seed of 20 ran A.Leaky before A.Fragile"

# A test that fails alone too fails the run.
make_tree A.One A.Broken
run; rc=$?
[ $rc -eq 8 ] || fail "broken test: exit $rc, expected 8"
grep -A2 "The following tests FAILED" "$dir/out.txt" | grep -q "fake.A.Broken" || fail "broken test: not named"

# Fewer tests run than given: the ones left out run alone (and pass), the step stays green but
# says what happened.
make_tree A.One A.Two
FAKE_SHORT=1 run; rc=$?
[ $rc -eq 0 ] || fail "short run: exit $rc"
grep -q "1 of the 2 tests it was given passed" "$dir/out.txt" || fail "short run: not told"

# A sanitizer's report fails the run at once: its tests are not run again alone.
make_tree A.One A.Two
FAKE_REPORT=1 run; rc=$?
[ $rc -eq 8 ] || fail "sanitizer report: exit $rc, expected 8"
grep -q "with a sanitizer's report" "$dir/out.txt" || fail "sanitizer report: not told"
[ $status -eq 0 ] || cat "$dir/out.txt"
exit $status
