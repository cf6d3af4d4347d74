#!/bin/sh
# The functions of the code order file that a linked file defines lie together in its text: from
# the first to the end of the last there is little more than their own code (thunks and aliases
# share their sections). Fails on a link that did not take the order, where they spread over it.
# usage: code_order_test.sh <order file> <linked file>...
order="$1"
shift
status=0
for file in "$@"; do
    objdump -t "$file" | awk -v order="$order" -v file="$file" '
        function hex(s,   i, v) {
            v = 0
            for (i = 1; i <= length(s); i++) v = v * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1
            return v
        }
        BEGIN { while ((getline name < order) > 0) listed[name] = 1 }
        # address, flags, section, size, name (.hidden before it in a shared library)
        / F \.text\t/ && ($NF in listed) && !($1 in seen) {
            seen[$1] = 1
            for (i = 2; $i != ".text"; i++) {}
            a = hex($1); size = hex($(i + 1))
            n++; sum += size
            if (n == 1 || a < first) first = a
            if (a + size > end) end = a + size
        }
        END {
            if (n == 0) { printf "%s: none of the listed functions found\n", file; exit 1 }
            if (end - first > sum * 1.25 + 4096) {
                printf "%s: %d listed functions of %.0f bytes spread over %.0f bytes\n", file, n, sum, end - first; exit 1
            }
        }' || status=1
done
exit $status
