#!/bin/sh
# scripts/test-costs takes the times of a tree's last run from its ctest log: a test of a second or
# more keeps its time, the others get random costs below a second, different from one call to the
# next; a test whose log has no time gets no line. Fails when the long tests would not start first.
# usage: test_costs_test.sh <scripts/test-costs> <scratch folder>
costs="$1"
dir="$2"
rm -rf "$dir/from" "$dir/to"
mkdir -p "$dir/from/Testing/Temporary"
log="$dir/from/Testing/Temporary/LastTest.log"
{
    echo "Start testing: Jan 01 00:00 UTC"
    echo "----------------------------------------------------------"
    i=1
    for t in a.Short.One:0.02 b.Long.Two:12.50 c.Short.Three:0.91 d.Long.Four:1.00 "e.Paths/P.Case/Bitmap:3.25"; do
        echo "$i/6 Testing: ${t%%:*}"
        echo "$i/6 Test: ${t%%:*}"
        echo "Output:"
        echo "----------------------------------------------------------"
        echo "Test time =   ${t##*:} sec"
        i=$((i + 1))
    done
    echo "6/6 Testing: f.Never.Ended"
    echo "End testing: Jan 01 00:01 UTC"
} >"$log"
"$costs" "$dir/from" "$dir/to" || { echo "test-costs failed"; exit 1; }
out="$dir/to/Testing/Temporary/CTestCostData.txt"
cp "$out" "$dir/first.txt"
status=0
expect() {
    line=$(grep "^$1 " "$out")
    [ -n "$line" ] || { echo "no line for $1"; status=1; return; }
    cost=${line##* }
    awk -v c="$cost" -v lo="$2" -v hi="$3" 'BEGIN { exit !(c >= lo && c <= hi) }' ||
        { echo "$1: cost $cost, expected $2 to $3"; status=1; }
}
expect b.Long.Two 12.5 12.5
expect d.Long.Four 1 1
expect e.Paths/P.Case/Bitmap 3.25 3.25
expect a.Short.One 0 0.999
expect c.Short.Three 0 0.999
[ "$(wc -l <"$out")" -eq 5 ] || { echo "expected 5 lines:"; cat "$out"; status=1; }
grep -q "f.Never.Ended" "$out" && { echo "a test without a time got a cost"; status=1; }
# The short tests' order changes from call to call (ten calls: the same costs every time would
# mean the same order every run).
same=1
for n in 1 2 3 4 5 6 7 8 9 10; do
    "$costs" "$dir/from" "$dir/to"
    cmp -s "$out" "$dir/first.txt" || same=0
done
[ $same -eq 0 ] || { echo "the short tests got the same costs on every call"; status=1; }
exit $status
