// The round trip of the targets whose readers build a database domain: the domain written as a
// native design and read back by the native reader.
#pragma once

#include <string>

class CLayerTable;
namespace pxdb {
class CPcbDomain;
}

namespace pxfuzz {

// Writes the domain as the work folder's file of that name and returns the file's text; the run
// fails when the writer does.
std::string WrittenDesign(pxdb::CPcbDomain& domain, const std::string& name);

// Reads a written design's text into the table; the run fails when the native reader refuses it.
void RequireDesignReads(CLayerTable& table, const std::string& text);

// Both, into a table of its own.
void RequireDesignReadsBack(pxdb::CPcbDomain& domain, const std::string& name);

}  // namespace pxfuzz
