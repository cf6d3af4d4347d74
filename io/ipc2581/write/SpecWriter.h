#pragma once
// The requirement-set elements of an IPC-2581 file, shared by the CAD-data export and the
// navigator's excerpt files.
#include "libs/xmlwriter/XmlWriter.h"

namespace pxdb {
class CReqSet;
}

// "MM" ... "OTHER" for the codes 1-19, "UNDEFINED" for any other.
const char* PropertyUnitName(int code);
// The element name of an entry kind: "Backdrill" ... "V_Cut", "Undefined" for any other.
const char* SpecEntryKindName(int kind);

// One requirement-set element with its entries and their properties; a property's name only
// when asked.
void WriteSpec(pxdb::CReqSet* spec, CXmlWriter& writer, bool withPropertyNames);
