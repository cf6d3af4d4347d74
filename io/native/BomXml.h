#pragma once
// The design's bill of materials as an XML document: the "$EmbeddedXML" section at the end of the
// design file, and the callback the design writer library calls for an imported IPC-2581 design.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CLayerTable;

namespace pxdb {
class CBom;
}  // namespace pxdb

// The section's first and last lines around the document.
inline constexpr std::string_view kBomSectionName = "$EmbeddedXML";

// The XML document of one bill (declaration, Content, Bom ...), indented, lines ending in LF; no
// line begins with "$".
std::string BomXmlDocument(pxdb::CBom& bom);
// "$EmbeddedXML\n", the document, "\n$End\n"; empty for a null bill.
std::string BomXmlSection(pxdb::CBom* bom);

// The design writer's BOM callback: the section for the bill, appended to the file at the path
// (append) or as the whole new file (atomically). Nothing for a null bill (true). False, with a
// log line that says why, when the file could not be written.
bool WriteBomXml(const char* path, pxdb::CBom* bom, bool append);

struct BomXmlRead {
    std::vector<std::unique_ptr<pxdb::CBom>> boms;  // every Bom element, in document order
    bool ok = true;  // the document was read to its end
    std::string error;  // when not ok: what stopped the read, with its place
};

// Reads a document (the section's lines without the "$" lines). A document type declaration is
// refused. What was read before an error stays in the result.
BomXmlRead ReadBomXmlText(std::string_view document);
// The same from a file; a file that cannot be opened gives no bill and the reason.
BomXmlRead ReadBomXml(const std::string& path);

// The document held in a captured "$EmbeddedXML" section: every line but those beginning with "$",
// up to the first "$End".
std::string BomXmlFromSection(std::string_view section);

// Reads the section into the table: the first bill read becomes the design's bill (the others are
// dropped with a log line). False, the table unchanged, when no bill was read; a read stopped by
// an error is logged with what it kept.
bool LoadDesignBom(CLayerTable& table, std::string_view section);
