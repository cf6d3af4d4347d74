#!/usr/bin/env bash
# The ODB++(X) writer on generated designs: 10^4, 10^5 and 10^6 features with 10^3, 10^4 and 10^5
# nets; one JSON line each (write time, a bare expat pass over the file, size, peak RSS).
#   bench/odbx.sh [build-folder]
set -euo pipefail
build="${1:-build}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
for n in 10000 100000 1000000; do
  "$build/bin/odbx_export_bench" write "$out/gen.xml" "$n" $((n / 10))
done
