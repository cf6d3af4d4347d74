#pragma once
// The state of one EmitBXD call, shared by the section writers, and the text they write it with.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Log.h"
#include "core/StringTable.h"
#include "core/TransformStack.h"
#include "libs/writer/Apertures.h"
#include "libs/writer/Features.h"
#include "libs/writer/Kelvane.h"
#include "platform/AtomicFile.h"
#include "pxdb/Bom.h"
#include "pxdb/Geometry.h"

namespace pxdb {
class CPcbDomain;
class CDbObj;
class CSingleLayer;
class CLayer;
class CUserProp;
class CDrillTool;
class COdbStepHdr;
class COdbStepRepeat;
class CNet;
class CPolygon;
}  // namespace pxdb

namespace kelvane {

// Source formats as the host information holds them.
enum SourceFormat : int {
    SF_GENCAD = 1,
    SF_GENCAM = 2,
    SF_PADS = 3,
    SF_ODB = 4,
    SF_ODBX = 5,
    SF_IPC2581 = 6,
};

// The formats whose files say whether a layer is drilled or routed: the design keeps which.
inline bool NamesDrillOrRout(int format) { return format == SF_ODB || format == SF_ODBX || format == SF_IPC2581; }

// Surfaces as the file's layer records write them.
enum FileSide : int {
    SIDE_NONE = 0,
    SIDE_TOP = 1,
    SIDE_BOTTOM = 2,
    SIDE_INNER = 3,
    SIDE_BOTH = 4,
    SIDE_ALL = 5,
    SIDE_UNSTATED = 6,
};

// Layer uses in the writer's own numbering (the type table of the layer records).
enum FileLayerUse : int {
    USE_OTHER = 0,
    USE_ASSEMBLY = 2,
    USE_SIGNAL = 3,
    USE_PLANE = 4,
    USE_MASK = 5,
    USE_PASTE = 6,
    USE_SILK = 7,
    USE_DRAWING = 8,
    USE_DRILL = 10,
};

int FileSurface(const pxdb::CSingleLayer& layer);
int FileLayerUseOf(const pxdb::CSingleLayer& layer);

// The writer's string list: names that item records refer to by their place in $StringTable.
class CNameList {
public:
    CNameList();
    // Interns a name not seen in this write and appends it; its handle either way.
    STRID Register(std::string_view name);
    // Appends without the check (the net table's names, duplicates kept).
    void Append(std::string_view name);
    // Sorts the names byte by byte (unsigned, case-sensitive); no name is added after.
    void Seal();
    // 1-based place of the name among the sorted names, -1 when absent.
    int IndexOf(std::string_view name) const;
    std::size_t GetCount() const { return m_names.size(); }
    const std::vector<std::string>& Names() const { return m_names; }

private:
    CStringTable m_seen;
    std::vector<std::string> m_names;
    bool m_sealed = false;
};

// The text of the file as it is built; passed to the atomic file in blocks.
class COut {
public:
    COut& operator<<(std::string_view text)
    {
        m_buf.append(text);
        return *this;
    }
    COut& operator<<(char c)
    {
        m_buf.push_back(c);
        return *this;
    }
    COut& Dec(long long v);
    // Lower-case, no prefix, negative values as 32-bit two's complement.
    COut& Hex(long long v);
    // Four significant digits in %g form, whatever the locale.
    COut& Float(double v);
    std::string& Text() { return m_buf; }

private:
    std::string m_buf;
};

std::string DecText(long long v);
std::string HexText32(long long v);
std::string FloatText4(double v);
// The one quoting of every name and text the writer puts in double quotes: a backslash before
// backslash, double quote and apostrophe, control characters (line ends too) as \xHH.
std::string Quoted(std::string_view text);
// A header value (a layer name): bare when the header reader takes it back as it is, else quoted.
std::string HeaderValue(std::string_view text);
// The text of a handle ("" for none).
std::string_view Str(STRID id);

// PADS: one net's filled polygons on the layer being filled, and the box of all its polygons.
struct CNetPolyEntry {
    std::vector<std::vector<TPt<int>>> polys;
    TRct<int> rect;
    pxdb::CPolygon* first = nullptr;
};
// PADS: the nets whose entries hold polygons on the layer being filled, by where their boxes lie,
// so that a pad is tested against the nets near it only.
struct CNetPolyGrid {
    std::vector<int> nets;  // net numbers, ascending
    TRct<int> box;
    int size = 0;  // cells across and down
    long long cellW = 1, cellH = 1;
    std::vector<std::vector<int>> cells;  // places in `nets`
    std::vector<int> everywhere;           // places of nets whose box covers much of the grid
    std::vector<unsigned> seen;
    unsigned query = 0;
    // The net numbers, ascending, whose boxes may come within `reach` of the point.
    void Near(const TPt<int>& at, long long reach, std::vector<int>& out);
};
// A round clearance of a pad inside another net's plane, cut out of that net's polygons.
struct CAntipad {
    int net = 0;
    pxdb::CPolygon* poly = nullptr;  // the state's
};

struct CEmitState {
    pxdb::CPcbDomain* domain = nullptr;
    int format = 0;
    STRID hostName = 0;
    STRID hostVersion = 0;
    bool parts = true;
    int offsetX = 0;
    int offsetY = 0;
    std::uint32_t designId = 0;
    std::uint32_t uniqueCounter = 0;
    std::string created;
    CNameList names;
    CApertureList apertures;
    // Per layer number (index 0 unused): the features in the order they are written.
    std::vector<FeatureList> layers;
    // Distinct mill path widths in the order they were met.
    std::vector<int> millSizes;
    std::vector<CMillInfo> millGroups;
    FeatureList millFeatures;  // owns what the groups hold
    // The domain's nets, numbered from 1 in domain order.
    std::vector<pxdb::CNet*> nets;
    std::size_t netCount = 0;
    CTransformStack stack;
    int currentLayer = 0;
    // PADS: per file layer use, its top and bottom layer; per layer the clearances found; the net
    // polygons of the layer being filled.
    std::vector<std::pair<int, int>> opposite;
    std::vector<std::vector<CAntipad>> antipads;
    std::vector<CNetPolyEntry> netPolys;
    CNetPolyGrid netPolyGrid;
    std::vector<int> nearNets;
    // Per net number, the box of all its polygons and the first of them; per layer number, the
    // nets' closed polygons on it (net number, polygon), in net order: gathered once a write.
    bool netPolyIndexBuilt = false;
    std::vector<std::pair<TRct<int>, pxdb::CPolygon*>> netBounds;
    std::vector<std::vector<std::pair<int, pxdb::CPolygon*>>> closedNetPolys;
    // PADS: the layer its pad stacks' holes are written on (0: none) and the tool of each hole
    // diameter, by diameter.
    int padsDrillLayer = 0;
    std::vector<std::pair<int, int>> padsHoleTools;
    // The one-word name each custom shape is written under, and the names given out.
    std::map<std::string, std::string> customNames;
    std::set<std::string> customNamesUsed;
    // Shapes derived for mirrored placements, with their primitives and graphics.
    std::vector<std::unique_ptr<pxdb::CGraphic>> derivedGraphics;
    std::vector<std::unique_ptr<pxdb::CDbBase>> derivedObjects;
    // Footprint names in the order the library wrote them; a footprint's Id is its place + 1.
    std::vector<std::string> writtenFootprints;
    // The same names to their Ids (a job has a footprint per part placement kind: tens of thousands).
    std::map<std::string, int, std::less<>> writtenFootprintIds;
    // GenCAD: the devices the components name, per footprint name in the order first met, with the
    // Ids they are written under (a footprint's first device takes the footprint's Id, the others
    // count on after every footprint's).
    std::map<std::string, std::vector<std::pair<const pxdb::CDevice*, int>>, std::less<>> componentDevices;
    int nextDeviceId = 0;
    // Bill items copied for components whose footprint differs from the item's package.
    std::vector<std::unique_ptr<pxdb::CBomItem>> bomCopies;
    // Step-repeats this write marked as written (unmarked again when the write fails).
    std::vector<pxdb::COdbStepRepeat*> markedRepeats;
    COut out;

    std::uint32_t NextUnique() { return designId + uniqueCounter++ + 1; }
    std::size_t FeatureCount(int layer) const
    {
        return layer > 0 && (std::size_t)layer < layers.size() ? layers[layer].size() : 0;
    }
    bool HasMillGroup(int layer) const
    {
        for (const CMillInfo& g : millGroups)
            if (g.layer == layer)
                return true;
        return false;
    }
};

// The user property of that name on an entity, or null.
const pxdb::CUserProp* FindUserProp(const pxdb::CDbObj* obj, std::string_view name);
// Sets (or adds) a user property on a layer; a layer without a property list gets one that the
// domain owns.
void SetUserProp(pxdb::CPcbDomain& domain, pxdb::CLayer& layer, std::string_view name, std::string_view value);

// Helpers of the side and layer rules.
int FindThroughDrillLayer(pxdb::CPcbDomain& domain);
bool IsElectricalTypeName(std::string_view type);
int CountDrillTools(pxdb::CPcbDomain& domain);
// Inner layers are those the header typed "Inner", "Plane Neg" or "Plane Pos".
bool IsInnerLayer(const pxdb::CLayer* layer);
int InnerLayerOrdinal(pxdb::CPcbDomain& domain, int layer);
int InnerLayerByOrdinal(pxdb::CPcbDomain& domain, int ordinal);
int InnerLayerCount(pxdb::CPcbDomain& domain);
int LayerNumberByType(pxdb::CPcbDomain& domain, std::string_view type);
// The layer that takes the layer's place when the board image is mirrored; -1 when none does.
int MirrorLayerNumber(pxdb::CPcbDomain& domain, int layer, std::string_view type, int innerCount);
pxdb::CDrillTool* FindDrillTool(pxdb::CPcbDomain& domain, int number);
// The step header of the panel the domain describes (its first object); null, reported, else.
pxdb::COdbStepHdr* PanelStepHeader(pxdb::CPcbDomain& domain);
const char* SourceFormatName(int code);
const char* MarkingUsageName(int code);
const char* PinOneOrientationName(int code);
const char* ShapeName(int shape);

// A pad object as an aperture line describes it.
struct CPadDescription {
    std::string name;
    long long width = 0, height = 0;
    int rotation = 0;
    std::string properties;
};
CPadDescription DescribePad(CEmitState& st, pxdb::CDbBase* obj);
// A properties text as one field of its line: line ends and other control characters as blanks.
std::string PropertiesText(std::string_view text);

// Section writers.
void WriteHeader(CEmitState& st);
void WriteToolTables(CEmitState& st);
std::string ToolRecord(int number, bool mill, bool plated, int size, int finished, int maxTol, int minTol);
void WriteStringTable(CEmitState& st);
void WriteApertureData(CEmitState& st);
// Custom aperture geometry: the outline of a polygon with its arcs flattened every 5 degrees.
std::vector<TPt<int>> FlattenOutline(pxdb::CPolygon& p);
// The records of one object, on top of the placements already on the stack; their count.
int WriteShapeGeometry(CEmitState& st, COut& out, pxdb::CDbBase* obj);
bool HasClearParts(pxdb::CDbBase* obj);
// The box of an object's drawing in its own coordinates: a shape's children, shapes inside it
// through their placements (all zeros when empty).
TRct<int> ShapeExtents(pxdb::CDbBase* obj);
// The one word a custom shape is written under in this write.
std::string CustomApertureName(CEmitState& st, const pxdb::CDbObj& shape);
void WriteCustomApertureRecord(CEmitState& st, COut& o, CApertureBase& a, std::vector<std::string>& written);
void WriteCustomApertureData(CEmitState& st);
// The polygons of a shape as one graphic in the shape's own coordinates, its size fields widened
// to every polygon.
std::unique_ptr<pxdb::CGraphic> BuildShapeGraphic(pxdb::CShape& shape);
// The custom aperture of a shape placed mirrored in y: a derived shape drawn mirrored.
CApertureBase* DerivedCustomAperture(CEmitState& st, pxdb::CShape& shape, int rotation, bool mirror);
void WriteLayerData(CEmitState& st);
void WritePhyNetData(CEmitState& st);
void LinkBom(CEmitState& st);
// Drops what LinkBom copied, and every link to it.
void UnlinkBomCopies(CEmitState& st);
void WriteFootprintLibrary(CEmitState& st);
// 0 for a footprint the library did not write.
int WrittenFootprintId(const CEmitState& st, STRID name);
// GenCAD: the Id a component's device of the footprint was written under; else the fallback.
int WrittenDeviceId(const CEmitState& st, const pxdb::CFootprint& fp, const pxdb::CDevice* device, int fallback);
void WritePanelData(CEmitState& st);
void WritePartBlocks(CEmitState& st);
void WritePanelBlocks(CEmitState& st);
// Fills the layer feature lists, the mill groups, the net table and the string list.
void CollectLayerContents(CEmitState& st);
void AddPolygon(CEmitState& st, FeatureList& list, pxdb::CPolygon& p, int net, bool pathMode, bool forceFill,
                bool dark);
void AddObject(CEmitState& st, FeatureList& list, pxdb::CDbObj& obj, int net, bool pathMode, bool forceFill);
void AddToMillGroup(CEmitState& st, int layer, int key, bool drillTool, std::unique_ptr<CFeatureBase> f);
// Sorts a layer's features by their sequence numbers unless those already rise.
void OrderBySequence(FeatureList& list);
void BuildOppositeSideTable(CEmitState& st);
// The layer of the other side for a mirrored PADS part (the layer itself when there is none).
int OppositeLayer(const CEmitState& st, int layer);
void BuildNetPolygonLists(CEmitState& st, int layer);
// The clearances of a pad at the stack origin on the current layer; true when there are any.
bool PadClearances(CEmitState& st, pxdb::CPrimitive& pad, int net, std::vector<CAntipad>& out);
// PADS holes: a drill tool per diameter and the drill layer, added to the domain when missing.
void PreparePadsHoles(CEmitState& st);
// The layer a pad stack's hole is written on.
int HoleLayerOf(const CEmitState& st, const pxdb::CDbObj& hole);
// The tool of a PADS hole diameter, 0 for none.
int PadsHoleTool(const CEmitState& st, int diameter);
// For PADS a pad inside another net's plane adds its clearances instead of itself.
void AddPadsPad(CEmitState& st, std::vector<CAntipad>& antipads, FeatureList& list, pxdb::CDbObj& obj, int net,
                bool pathMode, bool forceFill);

}  // namespace kelvane

namespace kelvane {
GetApShapeNameCallback ShapeNameCallback();
GetApPropertiesCallback PropertiesCallback();
WriteBomDataCallback BomCallback();
}  // namespace kelvane

// Consistency checks of the writer report under its own name.
#define EMIT_ASSUME() ::LogAssume("Emitter", __LINE__)
