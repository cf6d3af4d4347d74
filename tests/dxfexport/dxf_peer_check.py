#!/usr/bin/env python3
"""Reads a DXF file the export wrote with ezdxf, a DXF library of its own, and prints what it
found: the audit's errors, the INSERT entities of model space, the inserts of blocks the file does
not define, and the model-space entities on another layer than the one named.
  dxf_peer_check.py <file.dxf> <layer>
Exit code 3 when ezdxf is missing, 2 when the file does not load."""
import sys

try:
    import ezdxf
except ImportError:
    sys.exit(3)


def main():
    path, layer = sys.argv[1], sys.argv[2]
    try:
        doc = ezdxf.readfile(path)
    except Exception as e:  # a file ezdxf refuses is a failed check, with the reason
        print("load_error", str(e).replace("\n", " "))
        sys.exit(2)
    auditor = doc.audit()
    for error in auditor.errors:
        print("audit", error.message.replace("\n", " "))
    msp = doc.modelspace()
    inserts = undefined = elsewhere = 0
    for entity in msp:
        if entity.dxftype() == "INSERT":
            inserts += 1
            if entity.dxf.name not in doc.blocks:
                undefined += 1
        if entity.dxf.layer != layer:
            elsewhere += 1
    print("audit_errors", len(auditor.errors))
    print("inserts", inserts)
    print("undefined_blocks", undefined)
    print("other_layer", elsewhere)
    print("layer_defined", 1 if layer in doc.layers else 0)


main()
