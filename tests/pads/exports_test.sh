#!/bin/sh
# The PADS reader library exports its entry and nothing of its internals; it links neither Qt nor
# the polygon library.
lib="$1"
# Instantiations of the standard library's templates (std::, __gnu_cxx::) that a build leaves weak
# and visible are left out by their mangled names, whatever their demangled form looks like.
names=$(nm -D --defined-only "$lib" | awk '($2 == "T" || $2 == "W" || $2 == "R" || $2 == "V" || $2 == "B" || $2 == "D") && $3 !~ /^_ZN?K?(St|9__gnu_cxx)/ { print $3 }' | c++filt | sed 's/(.*//' | grep -v '^typeinfo\|^vtable\|^VTT\|^std::\| std::' | sort -u)
if [ "$names" != "ParsePadsFile" ]; then
    echo "exported symbols differ:"; echo "$names"; exit 1
fi
deps=$(ldd "$lib")
if echo "$deps" | grep -q -i 'qt\|zandro'; then
    echo "links what it must not:"; echo "$deps"; exit 1
fi
