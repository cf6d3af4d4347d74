// The navigator's BOM tab as rows: the design's bill of materials in the IPC-2581 vocabulary, a
// label and a value per row, read only; finding a reference designator, the populate rows kept in
// step with the parts, and the clipboard text.
#pragma once

#include <string>
#include <vector>

namespace pxdb {
class CBom;
}

struct tagBOMROW {
    std::string label;
    std::string value;
    std::vector<tagBOMROW> children;
};

// The "Bom" row with everything below it.
tagBOMROW BuildBomRows(pxdb::CBom& bom);
// Depth first below the row: the first "RefDes" row whose value is the text (with case); null
// when none.
tagBOMROW* FindRefDesRow(tagBOMROW& from, const std::string& refDes);
// The first such row's "populate" child takes "true" or "false"; false when none was found.
bool SetBomRowPopulate(tagBOMROW& from, const std::string& refDes, bool populate);
// One line per row with a label: the label and ":" for an empty value, else " = " and the value;
// each line ends with CR LF.
std::string BomRowsClipboardText(const tagBOMROW& from);
