#!/bin/sh
# The writer library exports its entry, the side and file-name rules and the callback setters,
# and nothing of its internals.
lib="$1"
names=$(nm -DC --defined-only "$lib" | awk '$2 == "T" { $1 = ""; $2 = ""; sub(/^  /, ""); sub(/\(.*/, ""); print }' | sort)
expected=$(printf '%s\n' DestroyPhyNetData EmitBXD FixIllegalFileNameChars GetImpliedSide SetGetApPropertiesCallback \
    SetGetApShapeNameCallback SetWriteBomDataCallback TreatAsTop | sort)
if [ "$names" != "$expected" ]; then
    echo "exported functions differ:"; echo "$names"; exit 1
fi
if nm -DC --defined-only "$lib" | grep -q 'kelvane::'; then
    echo "internals exported:"; nm -DC --defined-only "$lib" | grep 'kelvane::'; exit 1
fi
