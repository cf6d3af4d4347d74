#!/bin/sh
# The IPC-2581 reader library exports its entry, the reader class, the attribute classes and the
# two setters (with their members), nothing of its internals or the standard library's; it links expat and neither Qt nor the polygon library.
lib="$1"
# Instantiations of the standard library's templates (std::, __gnu_cxx::) that a build leaves weak
# and visible are left out by their mangled names, whatever their demangled form looks like.
names=$(nm -D --defined-only "$lib" | awk '($2 == "T" || $2 == "W" || $2 == "R" || $2 == "V" || $2 == "B" || $2 == "D") && $3 !~ /^_ZN?K?(St|9__gnu_cxx)/ { print $3 }' | c++filt | sed 's/(.*//' | grep -v '^typeinfo\|^vtable\|^VTT\|^std::\| std::' | sort -u)
expected=$(printf '%s\n' InitMivvetDLL ParseOffspringFile SetMivvetMessageReporter SetMivvetStepChooser \
    Mivvet::CMivvet::CMivvet Mivvet::CMivvet::~CMivvet Mivvet::CMivvet::ParseFile Mivvet::CMivvet::GetStepList \
    Mivvet::CMivvet::RunPass \
    Mivvet::CSAXAttribute::CSAXAttribute Mivvet::CSAXAttribute::~CSAXAttribute Mivvet::CSAXAttribute::operator= \
    Mivvet::CSAXAttribute::Assign Mivvet::CSAXAttribute::Free \
    Mivvet::CSAXAttributes::CSAXAttributes Mivvet::CSAXAttributes::~CSAXAttributes \
    Mivvet::CSAXAttributes::operator= Mivvet::CSAXAttributes::operator[] Mivvet::CSAXAttributes::Find \
    Mivvet::CSAXAttributes::SetAttributes Mivvet::CSAXAttributes::RemoveAll Mivvet::CSAXAttributes::Add | sort -u)
if [ "$names" != "$expected" ]; then
    echo "exported symbols differ:"; echo "$names"; exit 1
fi
deps=$(ldd "$lib")
echo "$deps" | grep -q 'libexpat' || { echo "expat not linked:"; echo "$deps"; exit 1; }
if echo "$deps" | grep -q -i 'qt\|zandro'; then
    echo "links what it must not:"; echo "$deps"; exit 1
fi
