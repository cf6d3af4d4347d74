// What hole charts and note balloons share to draw themselves: text laid out in database units
// (handed over directly, never through a text file), a scratch layer and a pen, the custom
// aperture a scratch layer becomes (sharing an equal definition of the same family), and
// arrowheads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"

class CApertureList;
class CDbItem;
class CLayer;
class CLayerTable;
struct tagTEXT;

// The lines of a text: split at line breaks (CR LF, LF or CR) and at the two characters "\n".
std::vector<std::string> DocTextLines(std::string_view text);

// A text's size as the text service lays it out, in database units, without rotation: the box
// from the insertion point (the measurement counts one line more than the text has), the first
// outline point, and the last line's average character width (outline fonts; 0 otherwise).
struct tagDOCTEXTSIZE {
    int width = 0;
    int height = 0;
    TPt<int> first;
    int lastCharWidth = 0;
};
tagDOCTEXTSIZE MeasureDocText(const std::vector<std::string>& lines, const tagTEXT& settings);

// The lines as strokes (or outline polygons) drawn with the pen at the point on the layer; never
// drilled text, whatever the layer's type. False when the layer refused an item.
bool AddDocText(CLayer& layer, const TPt<int>& at, const std::vector<std::string>& lines, const tagTEXT& settings,
                int pen);

// A temporary layer of the table, empty, for one drawing; cleared and given back when it goes.
class CDocScratchLayer {
public:
    explicit CDocScratchLayer(CLayerTable& table);
    ~CDocScratchLayer();
    CDocScratchLayer(const CDocScratchLayer&) = delete;
    CDocScratchLayer& operator=(const CDocScratchLayer&) = delete;
    CLayer& Layer() { return *m_layer; }

private:
    std::unique_ptr<CLayer> m_layer;
};

// A round aperture of the diameter at a hidden D-code for one drawing, deleted when it goes.
class CDocPen {
public:
    CDocPen(CApertureList& list, int diameter);
    ~CDocPen();
    CDocPen(const CDocPen&) = delete;
    CDocPen& operator=(const CDocPen&) = delete;
    int DCode() const { return m_dcode; }

private:
    CApertureList& m_list;
    int m_dcode = -1;
};

// The name families whose definitions may share an equal one, tested in this order.
constexpr const char* kDocNamePrefixes[] = {"$HCTempCustomName", "$HCCustomName", "DrillSymbol", "HoleChart",
                                             "$NBTempCustomName", "NoteBalloon"};
// The family the name begins with, or "" for none.
std::string_view DocNamePrefix(std::string_view name);

// Another custom definition of the list the new one at index can share: the same family, the
// same internal flag (definition flag 8), extents and outline equal within 10 database units.
// -1 when none, or when the name is of no family or its outline is empty.
int FindSameDocCustom(CApertureList& list, int index, bool internal);

// Flags of what a live drawing makes.
constexpr std::uint32_t kDocApFlag = 0x200;  // aperture and definition
constexpr std::uint32_t kDocDefInternal = 0x8;  // definition
constexpr std::uint32_t kDocItemNoUndo = 0x40;  // the flash
constexpr std::uint32_t kDocItemProperties = 0x1000000;  // the flash carries properties read back

// The scratch layer's items as one custom aperture named name (made unique) with the rotation
// (thousandths of a degree). d is reused when above 0 and free; else live takes a new hidden
// D-code and not live the first free user D-code. An equal definition of the family is shared
// (not live: the first user D-code holding an equal aperture is taken instead). Live marks the
// aperture and its definition. origin is the point the flash goes to (written back). -1 when no
// aperture could be made.
int MakeDocAperture(CLayerTable& table, CLayer& scratch, int d, std::string_view name, int rotation,
                    TPt<int>& origin, bool live);

// Deletes the D-code and, when no other aperture uses it, its custom definition.
void DeleteDocAperture(CApertureList& list, int d);

// An arrowhead: the tip and the two back corners of a head of the length and width pointing from
// the tail to the tip (the tip alone when the two points are equal).
std::vector<TPt<int>> ArrowHead(const TPt<int>& tail, const TPt<int>& tip, int length, int width);
// The shaft from the tail to the tip and a filled head with the pen; false when the layer refused
// an item.
bool AddArrow(CLayer& layer, const TPt<int>& tail, const TPt<int>& tip, int length, int width, int pen);

// An item's extents with its aperture's size, whatever the session's extents switch says.
TRct<int> DocItemExtents(const CDbItem& item);
