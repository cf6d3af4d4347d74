/*
 * Keeps, for each design, a list of dimension records that measure between two items, and turns a
 * record into a flash of a custom aperture holding its lines, arrows and text. Items and flashes
 * are named by layer ID and slot, and SlotItem resolves them at each use, so a deleted item reads
 * as null. GenerateDimension draws into a scratch layer, makes an aperture from it and switches
 * the flash to it. A save runs ResetDimensionItemNumbers, NumberDimensionItems for each written
 * item, then WriteDimensionSection; a load feeds lines to ReadDimensionRecord and ends with
 * ReportOrphanedDimensions. CDimensionModel passes calls to the free functions.
 */
#include "commands/edit/Dimension.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>

#include "core/AsciiText.h"
#include "core/HexBytes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/ApShapes.h"
#include "apertures/CustomAp.h"
#include "apertures/CustomFromLayer.h"
#include "apertures/Graphic.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Units.h"
#include "commands/edit/AddText.h"
#include "commands/edit/Undo.h"
#include "core/Log.h"
#include "core/Session.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerShapes.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"

namespace {

constexpr double kDimPi = 3.14159265358979323846;
constexpr double kInchDb = 2540000.0;
// 0.15 inch is 381000 database units. DrawArrowhead ends its connecting stroke at this distance,
// the dimension line starts there, and FitDimensionText reserves the same room at both ends, so
// the three must keep using one value.
constexpr double kArrowLength = 0.15 * kInchDb;
// Ties RecordDimensionsUndo to the callbacks set in RegisterDimensionUndoKinds; a record added
// under this kind must point to a tagDIMUNDO.
constexpr int kUndoDimensionList = 15;
// A record line of the section is longer than this; the count line is not.
constexpr std::size_t kCountLineMax = 9;
// A longer text settings line is cut to this many characters before it is split into words.
constexpr std::size_t kSecondLineMax = 1000;
// Settings read from a record are kept inside these (database units: 10 inches of text).
constexpr int kMaxTextSize = 25400000;
constexpr double kMaxSpacing = 100.0;

// Session-wide state. The lists are keyed by the address of the design's layer table, so a list
// has to be cleared when its design data is released, or a later table at the same address would
// inherit it.
struct tagDIMSTATE {
    std::map<const CLayerTable*, DimensionList> lists;
    tagDIMPROPERTIES properties;
    // Goes up with each generated graphic, redraws included, so it serves for aperture names and
    // is not a count of dimensions.
    int running = 0;
    // The numbering of a save: (layer id, slot) -> the ends that measure it.
    std::unordered_map<uint64_t, std::vector<std::pair<std::size_t, int>>> numbering;
    const CLayerTable* numbered = nullptr;
    // The place of the next item in the save; it advances for items without dimensions too.
    int counter = 0;
    // The first item of each D-code of the design being read (graphic look-up).
    std::unordered_map<int, tagITEMREF> graphicIndex;
    // The index holds for this table and this number of items; FindGraphic rebuilds it when either
    // differs, and null forces a rebuild.
    const CLayerTable* indexed = nullptr;
    std::size_t indexedCount = 0;
};

tagDIMSTATE& State()
{
    static CSessionValue<tagDIMSTATE> state(SessionTier::Commands, "edit.dimensions");
    return *state;
}

// Layer ID in the high half, slot in the low half. The cast of the slot to 32 unsigned bits
// matters: slot -1 of layer 3 gives 0x00000003FFFFFFFF, while a sign-extended -1 would set the
// high bits and wipe out the layer ID.
uint64_t Key(uint32_t layerId, int32_t slot) { return (static_cast<uint64_t>(layerId) << 32) | static_cast<uint32_t>(slot); }

// The one place where a stored reference becomes a pointer. Layer ID 0, a negative slot, a layer
// that is gone, a slot past the end and a slot without a live item all give null, so callers test
// the result and don't keep it across edits.
CDbItem* SlotItem(const CLayerTable& table, uint32_t layerId, int32_t slot)
{
    if (layerId == 0 || slot < 0)
        return nullptr;
    CLayer* layer = table.FindLayerById(layerId);
    if (!layer || slot >= layer->GetSlotCount())
        return nullptr;
    CItemSlot* s = layer->GetSlot(slot);
    return s && s->HasLiveItem() ? s->item : nullptr;
}

// Compares the numbers alone; two references without an item can match, which is why several
// callers also test that the slot is not negative.
bool SameRef(const tagDIMITEMREF& r, const tagITEMREF& i) { return r.LayerId == i.layerId && r.Slot == i.slot; }

bool DesignMetric() { return IsMetricUnits(GetDesignEnv().Units); }

// Clamps before rounding, so a far-off coordinate ends near the int limit instead of overflowing
// the cast: 3e9 becomes 2147483000.
TPt<int> Round(double x, double y)
{
    auto clamp = [](double v) { return static_cast<int>(std::llround(std::clamp(v, -2147483000.0, 2147483000.0))); };
    return TPt<int>(clamp(x), clamp(y));
}

// The point at a distance and an angle in radians from p: from (10, 20), length 100 at angle 0
// gives (110, 20), at a quarter turn (10, 120).
TPt<int> Polar(const TPt<int>& p, double lengthDb, double angle)
{
    return Round(p.x + lengthDb * std::cos(angle), p.y + lengthDb * std::sin(angle));
}

// --- the pieces of the scratch layer

struct tagDIMPEN {
    CLayer& layer;
    int ext = -1;  // D-code of the extension lines
    int line = -1;  // of the dimension line and arrows
};

// A stroke of no length is left out, so callers may pass ends that coincide, as when an arrow or a
// gap leaves nothing to draw.
void Stroke(CLayer& layer, const TPt<int>& a, const TPt<int>& b, int dcode)
{
    if (a != b)
        layer.AddDraw(a, b, dcode, 0, 0, 0, false);
}

// A closed outline stroked with the D-code; filled adds it again as a filled polygon.
void Outline(CLayer& layer, const std::vector<CPolyCrn>& corners, int dcode, bool filled)
{
    CPolygon poly;
    for (const CPolyCrn& c : corners)
        poly.AddCrn(c);
    // Repeating the first corner closes the outline; callers pass the corners without it.
    poly.AddCrn(corners.front());
    poly.SetFlagBits(POLY_RASTER, false);
    CDbPoly stroked(poly);
    stroked.SetDCode(dcode);
    layer.AddItem(&stroked, 0, false, true);
    if (filled) {
        // The fill is a second item on top of the stroked one, with D-code 0, so the stroked
        // outline still gives the shape its line width.
        CPolygon fill(poly);
        fill.SetFlagBits(POLY_RASTER, true);
        CDbPoly item(fill);
        item.SetDCode(0);
        layer.AddItem(&item, 0, false, true);
    }
}

std::vector<CPolyCrn> Points(std::initializer_list<TPt<int>> pts)
{
    std::vector<CPolyCrn> out;
    for (const TPt<int>& p : pts)
        out.emplace_back(p, false, false);
    return out;
}

// A circle of two half-circle arcs about p.
std::vector<CPolyCrn> Circle(const TPt<int>& p, double radius)
{
    // Two opposite points, each followed by the centre marked as an arc centre. The second arc
    // ends at the first point only once Outline appends it, so this list is not a closed circle by
    // itself.
    const TPt<int> a = Round(p.x + radius, p.y), b = Round(p.x - radius, p.y);
    return {CPolyCrn(a, false, false), CPolyCrn(p, true, false), CPolyCrn(b, false, false), CPolyCrn(p, true, false)};
}

}  // namespace

// ---- the list ----------------------------------------------------------------------------------

DimensionList& DesignDimensions(const CLayerTable& table) { return State().lists[&table]; }

tagDIMPROPERTIES& DimensionProperties() { return State().properties; }

int& DimensionRunningNumber() { return State().running; }

// Resets the text properties and the default record of the design settings; the lists and the
// running number stay.
void InitDimensions()
{
    State().properties = tagDIMPROPERTIES();
    GetDesignEnv().Dimension = CDimension();
}

const char* ArrowStyleName(int style)
{
    static const char* const names[kArrowStyleCount] = {
        "Box", "Box Filled", "Closed", "Closed Filled", "Datum Triangle", "Datum Triangle Filled", "Dot", "Dot Filled",
        "Dot Small", "Dot Small Filled", "None", "Oblique", "Open", "Origin", "Right"};
    return style >= 0 && style < kArrowStyleCount ? names[style] : "";
}

// A style out of range takes the nearest row: -1 gives the pair of style 0, 20 the pair of style
// 14, which is 2 and 1.
void ArrowStylePlacement(int style, int& a, int& b)
{
    static const int table[kArrowStyleCount][2] = {{1, 1}, {1, 1}, {3, 4}, {3, 4}, {1, 1}, {1, 1}, {3, 4}, {3, 4},
                                                   {3, 4}, {3, 4}, {3, 4}, {1, 1}, {3, 4}, {3, 4}, {2, 1}};
    const int s = std::clamp(style, 0, kArrowStyleCount - 1);
    a = table[s][0];
    b = table[s][1];
}

namespace {

// Does nothing when the reference no longer leads to a live item.
void SetAnchorFlag(const CLayerTable& table, const tagDIMITEMREF& ref, bool on)
{
    if (CDbItem* item = DimensionItem(table, ref))
        item->SetFlag(IF_DIMENSION_ANCHOR, on);
}

// An item can be measured by several dimensions, so its anchor flag may go only when no record of
// the list names it at either end.
bool Referenced(const DimensionList& list, const tagDIMITEMREF& ref)
{
    for (const tagDIMNODE& n : list)
        if ((n.dim.First.LayerId == ref.LayerId && n.dim.First.Slot == ref.Slot) ||
            (n.dim.Second.LayerId == ref.LayerId && n.dim.Second.Slot == ref.Slot))
            return true;
    return false;
}

// Call this after the record has left the list; while it is still there Referenced finds it and
// the flags stay set.
void DropAnchors(CLayerTable& table, const CDimension& gone)
{
    const DimensionList& list = DesignDimensions(table);
    for (const tagDIMITEMREF* r : {&gone.First, &gone.Second})
        if (r->HasItem() && !Referenced(list, *r))
            SetAnchorFlag(table, *r, false);
}

// Erases the graphic flash and its aperture of a dimension that leaves the list.
void DeleteGraphic(CLayerTable& table, const CDimension& dim)
{
    CDbItem* graphic = DimensionGraphic(table, dim);
    // The flash's own D-code wins over the recorded one, which is used only when the flash is
    // gone.
    int dcode = dim.DCode;
    if (graphic) {
        dcode = graphic->GetDCodeValue();
        if (CLayer* layer = table.FindLayerById(dim.GraphicLayerId))
            layer->DeleteItem(graphic, false, true, true);
    }
    // The aperture goes after the flash that uses it, and only from the hidden range, so a
    // dimension that carries an ordinary D-code leaves that aperture in the design.
    if (CApertureList* list = table.GetApertureList(); list && dcode >= kFirstHiddenDCode && dcode <= kLastHiddenDCode)
        list->DeleteDCode(dcode, true);
}

// --- undo of the list: the record holds a whole list and swaps it with the design's.

struct tagDIMUNDO {
    DimensionList list;
};

// Undo and redo share this function: it exchanges the record's list with the design's, so a second
// run puts the first state back. After undoing an added dimension the record holds the longer
// list, ready for the redo.
void SwapDimensionList(UndoData& data)
{
    auto* rec = static_cast<tagDIMUNDO*>(data.ptr);
    CLayerTable* table = GetLayerTable();
    if (!rec || !table)
        return;
    DimensionList& current = DesignDimensions(*table);
    DimensionList outgoing = std::move(current);
    current = std::move(rec->list);
    // What goes out takes its graphic and aperture with it, unless it comes back.
    for (const tagDIMNODE& n : outgoing) {
        // A dimension in both lists is recognised by its flash's layer and slot. Only the others
        // lose their flash and aperture here.
        bool kept = false;
        for (const tagDIMNODE& m : current)
            kept = kept || (m.dim.GraphicLayerId == n.dim.GraphicLayerId && m.dim.GraphicSlot == n.dim.GraphicSlot);
        if (!kept)
            DeleteGraphic(*table, n.dim);
        // Flags are cleared for items the incoming list doesn't name; the next loop sets them for
        // those it does.
        for (const tagDIMITEMREF* r : {&n.dim.First, &n.dim.Second})
            if (r->HasItem() && !Referenced(current, *r))
                SetAnchorFlag(*table, *r, false);
    }
    for (std::size_t i = 0; i < current.size(); ++i) {
        CDimension& d = current[i].dim;
        CDbItem* graphic = DimensionGraphic(*table, d);
        // The list was copied earlier, and the flash may have been given another aperture since,
        // so the D-code is read back from the flash. Without a flash it becomes -1, which keeps
        // GenerateDimension from releasing a code that may belong to something else by now.
        d.DCode = graphic ? graphic->GetDCodeValue() : -1;
        // The layer ID stays, because RegenerateDimension needs it to know where to add the new
        // flash.
        if (!graphic)
            d.GraphicSlot = -1;
        SetAnchorFlag(*table, d.First, true);
        SetAnchorFlag(*table, d.Second, true);
    }
    // The outgoing list goes into the record before the redraw, so the record already holds the
    // opposite state when graphics are generated.
    rec->list = std::move(outgoing);
    for (std::size_t i = 0; i < current.size(); ++i)
        RegenerateDimension(*table, i);
}

// Runs the destructor of the real type, then clears the pointer so a second call deletes nothing.
void FreeDimensionList(UndoData& data)
{
    delete static_cast<tagDIMUNDO*>(data.ptr);
    data.ptr = nullptr;
}

struct tagDIMSHIFT {
    TPt<int> offset;
};

// The shift is undone by shifting by the negative offset. Passing false for undo adds no new
// record and makes ShiftDimensions redraw the graphics.
void ShiftBack(UndoData& data)
{
    if (CLayerTable* table = GetLayerTable())
        ShiftDimensions(*table, -static_cast<tagDIMSHIFT*>(data.ptr)->offset, false);
}

void ShiftAgain(UndoData& data)
{
    if (CLayerTable* table = GetLayerTable())
        ShiftDimensions(*table, static_cast<tagDIMSHIFT*>(data.ptr)->offset, false);
}

void FreeShift(UndoData& data)
{
    delete static_cast<tagDIMSHIFT*>(data.ptr);
    data.ptr = nullptr;
}

}  // namespace

// The callbacks cast the record's pointer without a check, so each kind must be used with its own
// payload: a whole list for the first, an offset for the second.
void RegisterDimensionUndoKinds()
{
    RegisterUndoKind(kUndoDimensionList, {"Dimensions", SwapDimensionList, SwapDimensionList, FreeDimensionList});
    RegisterUndoKind(UNDO_DIMENSIONS_SHIFTED, {"Dimensions Shifted", ShiftBack, ShiftAgain, FreeShift});
}

// Copies the whole list, so it must run before the change it covers. A table other than the
// current one is passed over, since SwapDimensionList works on the current table.
void RecordDimensionsUndo(CLayerTable& table)
{
    if (&table != GetLayerTable() || !IsUndoRecording())
        return;
    auto* rec = new tagDIMUNDO{DesignDimensions(table)};
    // The undo record takes over the pointer; FreeDimensionList deletes it.
    AddUndoRecord(kUndoDimensionList, rec);
}

// Adds the record at the front, which moves every existing index up by one. No graphic is made
// here, so the record should carry its flash already or be generated by the caller.
void AddDimensionToList(CLayerTable& table, const CDimension& record)
{
    RecordDimensionsUndo(table);
    tagDIMNODE node;
    node.dim = record;
    DimensionList& list = DesignDimensions(table);
    list.insert(list.begin(), std::move(node));
    SetAnchorFlag(table, record.First, true);
    SetAnchorFlag(table, record.Second, true);
}

// Takes the record out and clears anchor flags nobody else needs. The flash and its aperture
// remain; DeleteItemDimensions shows the full order, with DeleteGraphic afterwards. An index past
// the end returns false and records no undo.
bool RemoveDimension(CLayerTable& table, std::size_t index)
{
    DimensionList& list = DesignDimensions(table);
    if (index >= list.size())
        return false;
    RecordDimensionsUndo(table);
    // A copy, because the erase ends the life of the list element and DropAnchors must run after
    // it.
    const CDimension gone = list[index].dim;
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    DropAnchors(table, gone);
    return true;
}

// Erases the map entry itself, so references got from DesignDimensions for this table are dead
// afterwards.
void ClearDimensions(CLayerTable& table) { State().lists.erase(&table); }

int CountDimensions(const CLayerTable& table)
{
    // Looks up with find; DesignDimensions would create an empty list for a table that has none.
    auto it = State().lists.find(&table);
    return it == State().lists.end() ? 0 : static_cast<int>(it->second.size());
}

namespace {

// The item's layer in its own table (the shadow layer of a redline item).
CLayer* LayerOf(const CDbItem& item)
{
    CLayerTable* table = item.GetOwner();
    CLayer* layer = table ? table->GetLayer(item.GetLayerNumber()) : nullptr;
    if (layer && (item.GetFlags() & IF_SHADOW))
        layer = layer->GetRedlineLayer();
    return layer;
}

}  // namespace

// Turns an item into the layer ID and slot that the records store. An item without an owner or
// layer gives a default reference, so callers check the slot before they trust a match.
tagITEMREF RefOfItem(const CDbItem& item)
{
    tagITEMREF r;
    if (CLayer* layer = LayerOf(item)) {
        r.layerId = layer->ID;
        r.slot = item.GetStoreIndex();
    }
    return r;
}

int FindDimensionByGraphic(const CLayerTable& table, const CDbItem& item)
{
    const tagITEMREF r = RefOfItem(item);
    const DimensionList& list = DesignDimensions(table);
    // The test of the slot keeps an item outside any store, whose slot is negative, from matching
    // a dimension whose flash is missing and has slot -1.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].dim.GraphicLayerId == r.layerId && list[i].dim.GraphicSlot == r.slot && r.slot >= 0)
            return static_cast<int>(i);
    return -1;
}

// Gives the first dimension that measures the item at either end. New ones go to the front of the
// list, so with several the latest added wins.
int FindDimensionOfItem(const CLayerTable& table, const CDbItem& item)
{
    const tagITEMREF r = RefOfItem(item);
    const DimensionList& list = DesignDimensions(table);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (r.slot >= 0 && (SameRef(list[i].dim.First, r) || SameRef(list[i].dim.Second, r)))
            return static_cast<int>(i);
    return -1;
}

CDbItem* DimensionItem(const CLayerTable& table, const tagDIMITEMREF& ref)
{
    return SlotItem(table, ref.LayerId, ref.Slot);
}

CDbItem* DimensionGraphic(const CLayerTable& table, const CDimension& dim)
{
    return SlotItem(table, dim.GraphicLayerId, dim.GraphicSlot);
}

TRct<int> DimensionGraphicExtents(const CLayerTable& table, const CDimension& dim)
{
    // The aperture's shape is stored relative to the flash, so its extents are moved by the
    // flash's location. If the flash, its aperture, the custom definition or the definition's
    // graphic is missing, the result is an empty rectangle.
    CDbItem* graphic = DimensionGraphic(table, dim);
    CApertureList* list = table.GetApertureList();
    const CAperture* ap = graphic && list ? list->GetAt(graphic->GetDCodeValue()) : nullptr;
    const CCustomAp* def = ap && ap->IsCustom() ? static_cast<const CApCustom*>(ap)->GetCustomAp() : nullptr;
    if (!def || !def->graphic)
        return TRct<int>::Empty();
    TRct<int> e = def->graphic->GetExtents();
    const TPt<int> at = graphic->GetLocation();
    return TRct<int>(e.x1 + at.x, e.y1 + at.y, e.x2 + at.x, e.y2 + at.y);
}

// ---- measuring and text ------------------------------------------------------------------------

double DimensionLength(const CDimension& dim)
{
    // Read as double so that the difference of two far-apart coordinates can't overflow an int.
    // For points (0, 0) and (300, 400), orientation 0 gives 300, 1 gives 400 and 2 gives 500;
    // another value gives 0.
    const double xa = dim.First.X(), ya = dim.First.Y(), xb = dim.Second.X(), yb = dim.Second.Y();
    switch (dim.Orientation) {
    case 0:
        return std::fabs(xa - xb);
    case 1:
        return std::fabs(ya - yb);
    case 2:
        return std::hypot(xa - xb, ya - yb);
    default:
        return 0.0;
    }
}

// Converts the length to mm or inches and appends the suffix of that unit from the shared
// properties.
std::string FormatDimensionValue(double lengthDb, bool metric)
{
    const tagDIMPROPERTIES& p = DimensionProperties();
    const double value = metric ? lengthDb / kDbUnitsPerMm : lengthDb / kDbUnitsPerInch;
    char buffer[64];
    const int digits = std::clamp(p.digits, 0, 6);
    // Zero digits means the short form with up to six significant digits, not a whole number: 1.5
    // inch reads 1.5, where a setting of 3 gives 1.500.
    if (digits == 0)
        std::snprintf(buffer, sizeof buffer, "%g", value);
    else
        std::snprintf(buffer, sizeof buffer, "%0.*f", digits, value);
    return std::string(buffer) + (metric ? p.metric : p.imperial);
}

// Expands a text template in one pass: <> becomes the value in the design's unit, [] the value in
// the other unit, and backslash escapes become characters. In an inch design with 3 digits, a
// length of one inch turns "<> [[]]" into 1.000 followed by 25.400 in brackets, each with its
// suffix: a bracket not directly followed by its partner is copied as it is.
std::string ExpandDimensionTemplate(const std::string& text, double lengthDb, bool designMetric)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '<' && i + 1 < text.size() && text[i + 1] == '>') {
            out += FormatDimensionValue(lengthDb, designMetric);
            ++i;
        } else if (c == '[' && i + 1 < text.size() && text[i + 1] == ']') {
            out += FormatDimensionValue(lengthDb, !designMetric);
            ++i;
        } else if (c == '\\' && i + 1 < text.size()) {
            const char e = text[i + 1];
            static const char* const plain = "\"'?\\";
            static const char* const controls = "abfnrtv";
            static const char controlValues[] = {'\a', '\b', '\f', '\n', '\r', '\t', '\v'};
            if (std::strchr(plain, e)) {
                out += e;
                ++i;
            } else if (const char* k = std::strchr(controls, e); k && e) {
                out += controlValues[k - controls];
                ++i;
            } else if (e >= '0' && e <= '7') {
                // Up to three octal digits, cut to one byte: \101 gives 65, the letter A. The
                // index moves by the number of digits and so stops on the last one; the loop's own
                // increment steps past it.
                int value = 0, n = 0;
                while (n < 3 && i + 1 + n < text.size() && text[i + 1 + n] >= '0' && text[i + 1 + n] <= '7') {
                    value = value * 8 + (text[i + 1 + n] - '0');
                    ++n;
                }
                out += static_cast<char>(value & 0xFF);
                i += static_cast<std::size_t>(n);
            } else if (e == 'x') {
                int value = 0, n = 0;
                while (n < 2 && i + 2 + n < text.size() && HexDigitValue(text[i + 2 + n]) >= 0) {
                    value = value * 16 + HexDigitValue(text[i + 2 + n]);
                    ++n;
                }
                if (n == 0) {
                    out += '\\';
                    ++i;
                } else {
                    // At most two hex digits are read, so \x41 followed by 7 gives A and then 7.
                    // The index moves over the x and the digits.
                    out += static_cast<char>(value);
                    i += 1 + static_cast<std::size_t>(n);
                }
            } else {
                // An unknown escape keeps its backslash, and the next character goes through the
                // loop as ordinary text.
                out += '\\';
            }
        } else {
            out += c;
        }
    }
    return out;
}

// Gives the text as separate lines, with the values filled in; empty when the dimension shows no
// text.
std::vector<std::string> DimensionTextLines(const CDimension& dim, bool designMetric)
{
    if (!dim.HasText)
        return {};
    const double length = DimensionLength(dim);
    std::string text = ExpandDimensionTemplate(dim.Text, length, designMetric);
    // The check looks at the template and not at the expanded text. A template of blanks or line
    // breaks alone gets the value added, so the dimension doesn't end up without a readable
    // number.
    bool visible = false;
    for (unsigned char c : dim.Text)
        visible = visible || c > ' ';
    if (!visible)
        text += FormatDimensionValue(length, designMetric) + "\n";
    std::vector<std::string> lines;
    std::string line;
    // CR, LF and CR LF each end one line. An empty line between two breaks is kept, but a break at
    // the very end adds no further line.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            lines.push_back(line);
            line.clear();
        } else {
            line += text[i];
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// Gives the corner points of the dimension and moves the stored line position onto them. Applied
// again with the stored position it gives the same result, so redrawing doesn't make the dimension
// drift.
std::vector<TPt<int>> DimensionPolyline(CDimension& dim, const TPt<int>& at)
{
    const TPt<int> a(dim.First.X(), dim.First.Y()), b(dim.Second.X(), dim.Second.Y());
    std::vector<TPt<int>> out;
    const bool vertical = dim.Orientation == 1;
    // Type 1 is a leader with two points, starting at the second item's point and running straight
    // along x for orientation 1, otherwise along y.
    if (dim.Type == 1) {
        const TPt<int> end = vertical ? TPt<int>(at.x, b.y) : TPt<int>(b.x, at.y);
        out = {b, end};
        dim.LineX = end.x;
        dim.LineY = end.y;
        return out;
    }
    // Four points: item, line end, line end, item. With a = (0, 0), b = (100, 40) and at = (30,
    // 200) the line runs from (0, 200) to (100, 200), and the stored position becomes its middle,
    // (100 / 2, 200) = (50, 200).
    const TPt<int> p = vertical ? TPt<int>(at.x, a.y) : TPt<int>(a.x, at.y);
    const TPt<int> q = vertical ? TPt<int>(at.x, b.y) : TPt<int>(b.x, at.y);
    out = {a, p, q, b};
    // Added as 64-bit numbers, since the sum of two int coordinates can pass the int range.
    dim.LineX = static_cast<int>((static_cast<long long>(p.x) + q.x) / 2);
    dim.LineY = static_cast<int>((static_cast<long long>(p.y) + q.y) / 2);
    return out;
}

// Measures the text as it would be drawn, relative to its own origin; DimensionTextOffset tells
// how far to move it. Without text the default box comes back, and the drawing code takes a width
// of 0 as no box.
tagDIMTEXTBOX MeasureDimensionText(CDimension& dim)
{
    tagDIMTEXTBOX box;
    const std::vector<std::string> lines = DimensionTextLines(dim, DesignMetric());
    if (lines.empty())
        return box;
    const tagTEXTMEASURE m = MeasureTextLines(lines, dim.TextSettings, true);
    box.width = m.width;
    box.height = m.height;
    // The sign of y is turned because the measured corners have y the other way round from the
    // layer. The fifth corner lets loops over the four edges use i + 1 without wrapping.
    for (int i = 0; i < 5; ++i)
        box.c[i] = TPt<int>(m.corners[i].x, -m.corners[i].y);
    return box;
}

// How far the text box must move so that its anchor lands on the target. A leader, or text
// location 1, centres the box on the line position; locations 0 and 2 put the middle of one edge
// at TextGap from the line.
TPt<int> DimensionTextOffset(const CDimension& dim, const tagDIMTEXTBOX& box, const TPt<int>& at)
{
    auto mid = [](const TPt<int>& p, const TPt<int>& q) {
        return TPt<long long>((static_cast<long long>(p.x) + q.x) / 2, (static_cast<long long>(p.y) + q.y) / 2);
    };
    const TPt<long long> centre = mid(box.c[0], box.c[2]);
    TPt<long long> anchor = centre;
    TPt<long long> target(at.x, at.y);
    if (dim.Type != 1 && dim.TextLocation != 1) {
        const bool over = dim.TextLocation == 0;
        if (dim.Orientation != 1) {
            // Location 0 sets the edge between corners 1 and 2 above the line, location 2 the edge
            // between corners 0 and 3 below it. With the line at (0, 1000), a gap of 50 and an
            // edge middle of (100, -40), the text moves by (-100, 1090).
            anchor = over ? mid(box.c[1], box.c[2]) : mid(box.c[0], box.c[3]);
            target.y += over ? dim.TextGap : -dim.TextGap;
        } else {
            // Beside a vertical line, location 0 goes to the left and 2 to the right, so the gap
            // changes sign compared with the horizontal case.
            anchor = over ? mid(box.c[2], box.c[3]) : mid(box.c[0], box.c[1]);
            target.x += over ? -dim.TextGap : dim.TextGap;
        }
    }
    return Round(static_cast<double>(target.x - anchor.x), static_cast<double>(target.y - anchor.y));
}

// Where the way from p to the middle of the box first meets an edge, so that a line can stop at
// the text instead of crossing it.
TPt<int> RayToBoxEdge(const TPt<int>& p, const tagDIMTEXTBOX& box)
{
    const double cx = (static_cast<double>(box.c[0].x) + box.c[2].x) / 2, cy = (static_cast<double>(box.c[0].y) + box.c[2].y) / 2;
    const double dx = cx - p.x, dy = cy - p.y;
    // The way is measured from 0 at p to 1 at the middle. If no edge is crossed, as when p is
    // inside the box, 1 stays and the result is the middle itself.
    double best = 1.0;
    for (int i = 0; i < 4; ++i) {
        const double ax = box.c[i].x, ay = box.c[i].y, ex = box.c[i + 1].x - ax, ey = box.c[i + 1].y - ay;
        const double den = dx * ey - dy * ex;
        // An edge parallel to the way has no single crossing, and dividing by a value this small
        // would give nonsense. This also covers p lying on the middle, where every edge is
        // skipped.
        if (std::fabs(den) < 1e-9)
            continue;
        // t is the place along the way and u the place along the edge. A crossing counts only with
        // u between 0 and 1, and the smallest t wins because that is the side facing p.
        const double t = ((ax - p.x) * ey - (ay - p.y) * ex) / den;
        const double u = ((ax - p.x) * dy - (ay - p.y) * dx) / den;
        if (t >= 0 && t <= best && u >= 0 && u <= 1)
            best = t;
    }
    return Round(p.x + dx * best, p.y + dy * best);
}

// Moves arrows, and if needed the text, outside when the dimension is too short. It only ever
// clears ArrowsInside, so the record keeps arrows outside even when the length grows again later.
// Leaders are left as they are.
void FitDimensionText(CDimension& dim, const tagDIMTEXTBOX& box)
{
    if (dim.Type == 1)
        return;
    const double length = DimensionLength(dim);
    const double extent = dim.Orientation == 1 ? static_cast<double>(box.height) : static_cast<double>(box.width);
    // With text 0.5 inch wide the arrows need 0.3 inch more, so 0.8 inch in all. A length of 0.6
    // puts the arrows outside and leaves the text; 0.4 moves the text off the line as well.
    if (length < extent + 2 * kArrowLength) {
        dim.ArrowsInside = 0;
        if (length < extent) {
            // The text goes to the side of the line away from the first item, where it doesn't
            // cover the measured gap: a horizontal line above the item gets its text above, a
            // vertical line right of the item gets it on the right.
            if (dim.Orientation != 1)
                dim.TextLocation = dim.First.Y() < dim.LineY ? 0 : 2;
            else
                dim.TextLocation = dim.First.X() < dim.LineX ? 2 : 0;
        }
    }
}

// ---- items ----------------------------------------------------------------------------------------

bool GetItemRefPoints(const CDbItem& item, const TPt<int>& pick, const CDimension& dim, tagDIMITEMREF& ref)
{
    // Finds the two points, A and B, that the item offers for measuring and marks the one nearer
    // to the pick. On false the reference is left unchanged, and the Arrow field is not touched in
    // either case.
    TPt<int> a, b;
    const int type = item.GetType();
    switch (type) {
    case ITEM_DRAW:
    case ITEM_ARC:
    case ITEM_SLOT: {
        const TLine<int> seg = item.GetSegment();
        a = seg.p1;
        b = seg.p2;
        break;
    }
    case ITEM_POLY: {
        const CPolygon* outline = static_cast<const CDbPoly&>(item).GetOutline();
        if (!outline || outline->GetCount() < 2)
            return false;
        // The edge nearest the pick; a corner that is an arc's centre passes to the next.
        const int n = outline->GetCount();
        double best = -1;
        for (int i = 0; i < n; ++i) {
            if (outline->GetCrn(i).IsArc())
                continue;
            // An arc's centre isn't on the outline, so the edge runs on to the next real corner.
            // An arc is thus judged by its chord.
            int j = (i + 1) % n;
            while (j != i && outline->GetCrn(j).IsArc())
                j = (j + 1) % n;
            const TPt<int> p = outline->GetCrn(i).Loc(), q = outline->GetCrn(j).Loc();
            // The closing corner repeats the first one, so the step from it back to the start has
            // no length; it would also divide by zero below.
            if (p == q)
                continue;
            const double vx = q.x - p.x, vy = q.y - p.y;
            // Clamping keeps the foot of the perpendicular on the edge: for an edge from 0 to 100
            // and a pick at 130, t is 1 and the distance is taken to the end corner.
            const double t = std::clamp(((pick.x - p.x) * vx + (pick.y - p.y) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
            const double d = std::hypot(p.x + t * vx - pick.x, p.y + t * vy - pick.y);
            if (best < 0 || d < best) {
                best = d;
                a = p;
                b = q;
            }
        }
        if (best < 0)
            return false;
        break;
    }
    case ITEM_DRILLED_CIRCLE: {
        const auto& c = static_cast<const CDbDrilledCircle&>(item);
        const TPt<int> centre = c.GetLocation();
        CLayer* layer = LayerOf(item);
        // Half the tool's width comes off the radius: a radius of 100 with a tool of 20 measures
        // at 90. With no layer to ask for the tool, the radius is used as it is.
        const double r = c.GetRadius() - (layer ? layer->GetNCToolSize(c.GetTool()) / 2.0 : 0.0);
        if (dim.Orientation == 1) {
            a = Round(centre.x, centre.y + r);
            b = Round(centre.x, centre.y - r);
        } else {
            a = Round(centre.x - r, centre.y);
            b = Round(centre.x + r, centre.y);
        }
        break;
    }
    case ITEM_DRILLED_TEXT: {
        const std::vector<TPt<int>> hits = static_cast<const CDbDrilledText&>(item).GetHits();
        if (hits.empty())
            return false;
        const TPt<int> loc = item.GetLocation();
        auto axis = [&](const TPt<int>& p) { return dim.Orientation == 1 ? p.y : p.x; };
        // The outermost hits along the measured axis, both placed on the text's own location in
        // the other axis. Hits at x 10, 40 and 25 with the location at y 5 give (10, 5) and (40,
        // 5).
        auto lo = std::min_element(hits.begin(), hits.end(), [&](auto& p, auto& q) { return axis(p) < axis(q); });
        auto hi = std::max_element(hits.begin(), hits.end(), [&](auto& p, auto& q) { return axis(p) < axis(q); });
        a = dim.Orientation == 1 ? TPt<int>(loc.x, lo->y) : TPt<int>(lo->x, loc.y);
        b = dim.Orientation == 1 ? TPt<int>(loc.x, hi->y) : TPt<int>(hi->x, loc.y);
        break;
    }
    case ITEM_FLASH:
    case ITEM_DRILL:
    case ITEM_INSTANCE:
        // An item with a single point gives it as both A and B, so the choice below falls on A.
        a = b = item.GetLocation();
        break;
    default:
        return false;
    }
    ref.Ax = a.x;
    ref.Ay = a.y;
    ref.Bx = b.x;
    ref.By = b.y;
    const double da = std::hypot(static_cast<double>(pick.x) - a.x, static_cast<double>(pick.y) - a.y);
    const double db = std::hypot(static_cast<double>(pick.x) - b.x, static_cast<double>(pick.y) - b.y);
    // At equal distance A wins.
    ref.ChosenA = da <= db ? 1 : 0;
    const tagITEMREF r = RefOfItem(item);
    ref.LayerId = r.layerId;
    ref.Slot = r.slot;
    return true;
}

// ---- graphics ------------------------------------------------------------------------------------

namespace {

// The arrow of a style at p pointing along the angle; the connecting stroke from 0.15 inch along
// it back to the shape.
void DrawArrowhead(CLayer& layer, int style, const TPt<int>& p, double angle, int dcode)
{
    const double in = kInchDb;
    const bool filled = style == 1 || style == 3 || style == 5 || style == 7 || style == 9;
    // Where the connecting stroke meets the shape. Styles that don't set it let the stroke run to
    // p itself.
    TPt<int> join = p;
    const double side = 9.46 * kDimPi / 180;
    switch (style) {
    case 0:
    case 1: {
        // Dividing by the sine of 45 degrees turns half a side into the distance to a corner:
        // 0.0707 inch for a box 0.1 inch wide, whose near side is then 0.05 inch from p.
        const double r = 0.05 / std::sin(kDimPi / 4) * in;
        Outline(layer, Points({Polar(p, r, angle + kDimPi / 4), Polar(p, r, angle + 3 * kDimPi / 4),
                               Polar(p, r, angle - 3 * kDimPi / 4), Polar(p, r, angle - kDimPi / 4)}),
                dcode, filled);
        join = Polar(p, 0.05 * in, angle);
        break;
    }
    case 2:
    case 3: {
        // The tip is at p and the two sides are 0.1 inch long, opened 9.46 degrees to each side.
        // The stroke meets the middle of the base, about 0.0986 inch along.
        Outline(layer, Points({p, Polar(p, 0.1 * in, angle + side), Polar(p, 0.1 * in, angle - side)}), dcode, filled);
        join = Polar(p, 0.1 * in * std::cos(side), angle);
        break;
    }
    case 4:
    case 5: {
        // Here the base lies across p, 0.1 inch wide, and the apex is 0.0866 inch along the angle,
        // the height of an equilateral triangle.
        const TPt<int> apex = Polar(p, 0.1 * std::sin(kDimPi / 3) * in, angle);
        Outline(layer, Points({Polar(p, 0.05 * in, angle + kDimPi / 2), apex, Polar(p, 0.05 * in, angle - kDimPi / 2)}),
                dcode, filled);
        join = apex;
        break;
    }
    case 6:
    case 7:
    case 8:
    case 9: {
        const double r = (style < 8 ? 0.05 : 0.03) * in;
        Outline(layer, Circle(p, r), dcode, filled);
        join = Polar(p, r, angle);
        break;
    }
    case 11:
        // A slash through p: the two ends are half a turn apart, 0.1 inch each way.
        Stroke(layer, Polar(p, 0.1 * in, angle + kDimPi / 4), Polar(p, 0.1 * in, angle + 5 * kDimPi / 4), dcode);
        break;
    case 12:
        Stroke(layer, Polar(p, 0.1 * in, angle + side), p, dcode);
        Stroke(layer, p, Polar(p, 0.1 * in, angle - side), dcode);
        break;
    case 13:
        Outline(layer, Circle(p, 0.05 * in), dcode, false);
        break;
    case 14:
        Stroke(layer, Polar(p, 0.1 * in, angle + kDimPi / 4), p, dcode);
        Stroke(layer, p, Polar(p, 0.1 * in, angle - kDimPi / 4), dcode);
        break;
    default:
        break;
    }
    // Drawn for every style, also for None, so the dimension line can start 0.15 inch from p
    // whatever the arrow is.
    Stroke(layer, Polar(p, kArrowLength, angle), join, dcode);
}

}  // namespace

void DrawDimensionArrowhead(CLayer& layer, int style, const TPt<int>& p, double angle, int dcode)
{
    DrawArrowhead(layer, style, p, angle, dcode);
}

namespace {

void AddHiddenRound(CApertureList& list, int width, int& dcode)
{
    // A width of 0 or less becomes 1, so the helper aperture has a real size and its strokes can
    // become part of the shape.
    dcode = list.AddHiddenShape(ApShapeRound, std::max(width, 1), std::max(width, 1), 0, -1, false);
}

// The dimension's graphic into the scratch layer; the D-codes used come back for release.
void DrawDimensionGeometry(CDimension& dim, CLayer& scratch, CApertureList& list, std::vector<int>& used)
{
    // Separate hidden apertures for the extension lines, the dimension line and the text. They are
    // handed back in used, because the scratch items refer to them until the custom aperture has
    // been made.
    int ext = -1, line = -1, textCode = -1;
    AddHiddenRound(list, dim.ExtLineWidth, ext);
    AddHiddenRound(list, dim.DimLineWidth, line);
    AddHiddenRound(list, dim.TextLineWidth, textCode);
    used = {ext, line, textCode};
    const bool vertical = dim.Orientation == 1;
    // The order of these steps counts. The polyline first moves the line position to the middle,
    // the text is measured, fitting may change its location, and only then is the offset worked
    // out. The changes to the line position, arrows and text location stay in the record.
    std::vector<TPt<int>> poly = DimensionPolyline(dim, TPt<int>(dim.LineX, dim.LineY));
    tagDIMTEXTBOX box = MeasureDimensionText(dim);
    if (dim.Orientation <= 1)
        FitDimensionText(dim, box);
    const TPt<int> at(dim.LineX, dim.LineY);
    const TPt<int> move = DimensionTextOffset(dim, box, at);
    for (TPt<int>& c : box.c)
        c = TPt<int>(c.x + move.x, c.y + move.y);
    if (dim.BoxText && box.width > 0)
        for (int i = 0; i < 4; ++i)
            Stroke(scratch, box.c[i], box.c[i + 1], line);
    // The text: its box's top-left corner moved into the margin.
    const std::vector<std::string> lines = DimensionTextLines(dim, DesignMetric());
    if (!lines.empty()) {
        const tagTEXT& t = dim.TextSettings;
        const bool trueType = t.FontType == 2;
        // Margins from the box's corner to the insertion point. For stroke fonts, a width of 50
        // with character spacing 1 gives 1.3 * 50 / 2 = 32.5 along the text; TrueType uses the
        // average glyph width instead, as its letters differ in width.
        const double along = trueType ? 0.9 * dim.AvgGlyphWidth * t.CSpace / 2 : 1.3 * t.Width * t.CSpace / 2;
        const double down = (trueType ? 0.7 : 1.2) * t.Height * t.LSpace / 2;
        const double rot = t.Rotate * kDimPi / 180;
        const TPt<int> origin = box.c[0];
        // The margins follow the text's rotation: along its direction, then down at a right angle
        // to it. Without rotation this is simply x plus along, y minus down.
        const TPt<int> insert = Round(origin.x + along * std::cos(rot) + down * std::sin(rot),
                                      origin.y + along * std::sin(rot) - down * std::cos(rot));
        // The scratch layer's type is changed for the text only and put back, so the later strokes
        // see the layer as it was.
        const int savedType = scratch.Type;
        scratch.Type = 19;
        AddTextAt(scratch, insert, lines, t, textCode, 0, false);
        scratch.Type = savedType;
    }
    if (dim.Type == 1) {
        if (poly.size() == 2) {
            TPt<int> from = poly[0];
            // The leader starts ExtLineGap away from the item, on the side of the text. It ends at
            // the box's edge, or at the line position when there is no text, and has no arrows.
            const int s = vertical ? (at.x >= from.x ? 1 : -1) : (at.y >= from.y ? 1 : -1);
            from = vertical ? TPt<int>(from.x + s * dim.ExtLineGap, from.y) : TPt<int>(from.x, from.y + s * dim.ExtLineGap);
            Stroke(scratch, from, box.width > 0 ? RayToBoxEdge(from, box) : poly[1], ext);
        }
        return;
    }
    // Extension lines.
    for (const TPt<int>& p : {poly[0], poly[3]}) {
        if (!vertical) {
            // The sign points from the item to the line, so the gap and the overshoot work on both
            // sides. For p at y 0, the line at 1000, a gap of 50 and an end of 100 the stroke runs
            // from 50 to 1100; with the line at -1000, from -50 to -1100.
            const int s = dim.LineY >= p.y ? 1 : -1;
            Stroke(scratch, TPt<int>(p.x, p.y + s * dim.ExtLineGap), TPt<int>(p.x, dim.LineY + s * dim.ExtLineEnd), ext);
        } else {
            const int s = dim.LineX >= p.x ? 1 : -1;
            Stroke(scratch, TPt<int>(p.x + s * dim.ExtLineGap, p.y), TPt<int>(dim.LineX + s * dim.ExtLineEnd, p.y), ext);
        }
    }
    const TPt<int> e1 = poly[1], e2 = poly[2];
    // Direction from the first end of the line to the second; the opposite direction is half a
    // turn more. Two ends in the same place give 0.
    const double toSecond = std::atan2(static_cast<double>(e2.y) - e1.y, static_cast<double>(e2.x) - e1.x);
    const double toFirst = toSecond + kDimPi;
    if (dim.ArrowsInside) {
        DrawArrowhead(scratch, static_cast<int>(dim.First.Arrow), e1, toSecond, line);
        DrawArrowhead(scratch, static_cast<int>(dim.Second.Arrow), e2, toFirst, line);
        // Each arrow's stroke covers the first 0.15 inch, so the line begins where it ends. Text
        // sitting on the line splits it in two pieces that stop at the box.
        const TPt<int> i1 = Polar(e1, kArrowLength, toSecond), i2 = Polar(e2, kArrowLength, toFirst);
        if (dim.TextLocation == 1 && box.width > 0) {
            Stroke(scratch, i1, RayToBoxEdge(e1, box), line);
            Stroke(scratch, i2, RayToBoxEdge(e2, box), line);
        } else {
            Stroke(scratch, i1, i2, line);
        }
    } else {
        // Outside arrows point away from each other, and nothing is drawn between the ends.
        DrawArrowhead(scratch, static_cast<int>(dim.First.Arrow), e1, toFirst, line);
        DrawArrowhead(scratch, static_cast<int>(dim.Second.Arrow), e2, toSecond, line);
    }
}

}  // namespace

// Builds the graphic anew and switches the flash to it, or adds a flash when none is there. The
// function returns false, with the D-code and flash unchanged, when no aperture could be made;
// even then the record's position and fit may have been updated.
bool GenerateDimension(CLayerTable& table, CDimension& dim, CLayer& layer)
{
    CApertureList* list = table.GetApertureList();
    if (!list)
        return false;
    const std::string name = "Dimension" + std::to_string(++DimensionRunningNumber());
    CLayer scratch(LF_TEMPORARY, &table, 0);
    scratch.Init(false);
    std::vector<int> used;
    DrawDimensionGeometry(dim, scratch, *list, used);
    CLayerShapes shapes(scratch);
    TPt<int> origin(0, 0);
    // The origin is (0, 0) and the scratch geometry is in design coordinates, so the flash has to
    // sit at (0, 0) for the graphic to appear in its place.
    const int d = CreateHiddenCustomFromLayer(shapes, *list, name, -1, &origin, false);
    const int old = dim.DCode;
    if (d >= 0) {
        CAperture* ap = list->GetAt(d);
        ap->SetFlag(0x100);
        if (ap->IsCustom())
            if (CCustomAp* def = static_cast<CApCustom*>(ap)->GetCustomAp())
                def->flags |= 0x108;
        CDbItem* graphic = DimensionGraphic(table, dim);
        // A flash already on the wanted layer is updated in place and keeps its slot, so
        // references to it remain valid. One on another layer is deleted and a new one added.
        if (graphic && table.FindLayerById(dim.GraphicLayerId) == &layer) {
            if (graphic->GetDCodeValue() != d || graphic->GetLocation() != TPt<int>(0, 0)) {
                // The change is made on a clone and handed to UpdateItem rather than written into
                // the stored item.
                std::unique_ptr<CDbItem> copy(graphic->Clone());
                static_cast<CDbGerber*>(copy.get())->SetDCode(d);
                copy->SetLocation(TPt<int>(0, 0));
                if (!layer.UpdateItem(graphic, copy.get(), false, false, true))
                    LogAssume("Dimension.cpp", __LINE__);
            }
        } else {
            if (graphic)
                if (CLayer* was = table.FindLayerById(dim.GraphicLayerId))
                    was->DeleteItem(graphic, false, true, true);
            if (layer.AddFlash(TPt<int>(0, 0), d, IF_DIMENSION_GRAPHIC, 0, 0, false)) {
                CDbItem* added = layer.GetLastItem();
                dim.GraphicLayerId = layer.ID;
                dim.GraphicSlot = added ? added->GetStoreIndex() : -1;
            } else {
                dim.GraphicSlot = -1;
            }
        }
        dim.DCode = d;
    }
    // Released only now, as the conversion above still needed them, and released on failure too.
    for (int u : used)
        if (u >= 0)
            list->DeleteHidden(u);
    // The former aperture goes last, once the flash has moved to the new one. A DCode of -1 in the
    // record means there is nothing to release, which callers use to protect an aperture.
    if (d >= 0 && old >= 0 && old != d)
        list->DeleteHidden(old);
    return d >= 0;
}

// Needs the layer of the graphic but not the flash itself, so a dimension whose flash was lost
// gets a new one on the same layer.
bool RegenerateDimension(CLayerTable& table, std::size_t index)
{
    DimensionList& list = DesignDimensions(table);
    if (index >= list.size())
        return false;
    CDimension& dim = list[index].dim;
    CLayer* layer = table.FindLayerById(dim.GraphicLayerId);
    if (!layer)
        return false;
    return GenerateDimension(table, dim, *layer);
}

void UpdateAllDimensions(CLayerTable& table)
{
    const std::size_t n = DesignDimensions(table).size();
    for (std::size_t i = 0; i < n; ++i)
        RegenerateDimension(table, i);
}

// Reads the measured points again from an item that has changed and redraws the dimensions that
// use it. If the item no longer offers points, the old ones stay and the dimension is still
// redrawn.
void UpdateItemDimensions(CLayerTable& table, const CDbItem& item)
{
    const tagITEMREF r = RefOfItem(item);
    DimensionList& list = DesignDimensions(table);
    for (std::size_t i = 0; i < list.size(); ++i) {
        CDimension& d = list[i].dim;
        bool touched = false;
        for (tagDIMITEMREF* ref : {&d.First, &d.Second}) {
            if (!SameRef(*ref, r))
                continue;
            tagDIMITEMREF fresh = *ref;
            // The point measured so far serves as the pick, so an outline that has changed is
            // measured at the edge nearest to where it was measured before.
            const TPt<int> pick(ref->X(), ref->Y());
            if (GetItemRefPoints(item, pick, d, fresh)) {
                // GetItemRefPoints chooses the end by distance, which could jump to the other end
                // after a move; the choice made earlier is kept.
                fresh.ChosenA = ref->ChosenA;
                fresh.Arrow = ref->Arrow;
                *ref = fresh;
            }
            touched = true;
        }
        if (touched)
            RegenerateDimension(table, i);
    }
}

// Removes every dimension that measures the item, with its flash and aperture. An item outside a
// store has no reference to look for and is passed over.
void DeleteItemDimensions(CLayerTable& table, const CDbItem& item)
{
    const tagITEMREF r = RefOfItem(item);
    if (r.slot < 0)
        return;
    DimensionList& list = DesignDimensions(table);
    // Runs from the back, so erasing an entry doesn't shift those still to be visited.
    for (std::size_t i = list.size(); i-- > 0;) {
        const CDimension& d = list[i].dim;
        if (!SameRef(d.First, r) && !SameRef(d.Second, r))
            continue;
        // Copied before RemoveDimension, which ends the entry's life; DeleteGraphic needs its
        // flash reference and D-code afterwards.
        const CDimension gone = d;
        RemoveDimension(table, i);
        DeleteGraphic(table, gone);
    }
}

// Moves both points of both ends and the line position by the offset. With undo set it leaves an
// undo record and doesn't redraw; without it, as in the undo callbacks, it redraws every graphic
// at once.
void ShiftDimensions(CLayerTable& table, const TPt<int>& offset, bool undo)
{
    DimensionList& list = DesignDimensions(table);
    if (list.empty())
        return;
    for (tagDIMNODE& n : list) {
        n.dim.LineX += offset.x;
        n.dim.LineY += offset.y;
        for (tagDIMITEMREF* r : {&n.dim.First, &n.dim.Second}) {
            r->Ax += offset.x;
            r->Ay += offset.y;
            r->Bx += offset.x;
            r->By += offset.y;
        }
    }
    // Only the offset is stored, as the shift can be turned back exactly. The undo kind owns the
    // pointer.
    if (undo && &table == GetLayerTable() && IsUndoRecording())
        AddUndoRecord(UNDO_DIMENSIONS_SHIFTED, new tagDIMSHIFT{offset});
    if (!undo)
        UpdateAllDimensions(table);
}

// Brings the recorded D-codes in line with the aperture list's renumbering. A record with -1 has
// no aperture and is skipped; the flashes themselves aren't changed here.
void RemapDimensionDCodes(CLayerTable& table)
{
    CApertureList* aps = table.GetApertureList();
    if (!aps)
        return;
    for (tagDIMNODE& n : DesignDimensions(table))
        if (n.dim.DCode >= 0 && n.dim.DCode < kDCodeCount)
            n.dim.DCode = aps->MapDCode(n.dim.DCode);
}

// ---- the design file ------------------------------------------------------------------------------

void ResetDimensionItemNumbers(CLayerTable& table)
{
    // Starts a save: it maps each measured item to the ends that use it, so numbering an item
    // later takes one look-up and no walk through the list. The map stores list indexes, so the
    // list must not change until the section is written.
    tagDIMSTATE& s = State();
    s.numbering.clear();
    s.counter = 0;
    s.numbered = &table;
    DimensionList& list = DesignDimensions(table);
    for (std::size_t i = 0; i < list.size(); ++i) {
        // -1 marks an end whose item has not been written; WriteDimensionSection leaves such a
        // dimension out.
        list[i].seq1 = list[i].seq2 = -1;
        s.numbering[Key(list[i].dim.First.LayerId, list[i].dim.First.Slot)].push_back({i, 1});
        s.numbering[Key(list[i].dim.Second.LayerId, list[i].dim.Second.Slot)].push_back({i, 2});
    }
}

// Call it once for each item written, in the order of the file. ReadDimensionRecord uses the
// number as an index into the items it read, so a skipped or doubled call would tie dimensions to
// the wrong items.
void NumberDimensionItems(const CDbItem& item)
{
    tagDIMSTATE& s = State();
    // Counted before the early returns, since items without a dimension take a place in the file
    // too.
    const int number = s.counter++;
    if (s.numbering.empty() || !s.numbered)
        return;
    const tagITEMREF r = RefOfItem(item);
    auto it = s.numbering.find(Key(r.layerId, r.slot));
    if (it == s.numbering.end())
        return;
    DimensionList& list = DesignDimensions(*s.numbered);
    for (auto [index, end] : it->second)
        if (index < list.size())
            (end == 1 ? list[index].seq1 : list[index].seq2) = number;
}

namespace {

// Six decimals with a point whatever the locale is, so 1.5 is written as 1.500000 and ParseReal
// can read it back.
std::string Fixed(double v)
{
    char b[64];
    auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::fixed, 6);
    return std::string(b, r.ptr);
}

// Splits at blanks, tabs and carriage returns; runs of them give no empty words. The words point
// into the caller's text, which has to outlive them.
std::vector<std::string_view> Words(std::string_view line)
{
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            ++i;
        if (i > start)
            out.push_back(line.substr(start, i - start));
    }
    return out;
}

// Takes the whole word or fails: an optional 0x, then at most 8 digits, which is what 32 bits
// hold. Negative numbers come as their bit pattern, so FFFFFFFF reads as 4294967295 and becomes -1
// when cast.
bool ParseHex(std::string_view w, uint32_t& v)
{
    if (w.size() > 2 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X'))
        w.remove_prefix(2);
    if (w.empty() || w.size() > 8)
        return false;
    auto r = std::from_chars(w.data(), w.data() + w.size(), v, 16);
    return r.ec == std::errc() && r.ptr == w.data() + w.size();
}

// The whole word must be a number, and infinity and not-a-number are turned down even though
// from_chars accepts them.
bool ParseReal(std::string_view w, double& v)
{
    auto r = std::from_chars(w.data(), w.data() + w.size(), v);
    return r.ec == std::errc() && r.ptr == w.data() + w.size() && std::isfinite(v);
}

void Refuse(const std::string& why) { AddLogLine("Dimension record not read: " + why + ".", LOG_WARNING); }

// A number past the end gives a default reference, so a damaged record ends in the missing item
// branch instead of reading outside the vector.
tagITEMREF ItemAt(const std::vector<tagITEMREF>& items, uint32_t number)
{
    return number < items.size() ? items[number] : tagITEMREF();
}

// The first live item of a D-code among the items read, in file order (the layer order).
tagITEMREF FindGraphic(CLayerTable& table, int dcode, const std::vector<tagITEMREF>& items)
{
    tagDIMSTATE& s = State();
    // Built once for a batch of items, so reading many records doesn't scan all items each time.
    // try_emplace keeps the first item of a D-code and ignores later ones.
    if (s.indexed != &table || s.indexedCount != items.size()) {
        s.graphicIndex.clear();
        s.indexed = &table;
        s.indexedCount = items.size();
        for (const tagITEMREF& r : items)
            if (CDbItem* item = SlotItem(table, r.layerId, r.slot)) {
                const int d = item->GetDCodeValue();
                if (d >= 0)
                    s.graphicIndex.try_emplace(d, r);
            }
    }
    auto it = s.graphicIndex.find(dcode);
    if (it == s.graphicIndex.end())
        return {};
    // The index can be out of date: generating an earlier dimension gives its flash a new D-code,
    // and a dropped one deletes it. So a hit is checked against the live item.
    if (CDbItem* item = SlotItem(table, it->second.layerId, it->second.slot); item && item->GetDCodeValue() == dcode)
        return it->second;
    // The first one went: the next of the D-code, looked for once.
    s.indexed = nullptr;
    for (const tagITEMREF& r : items)
        if (CDbItem* item = SlotItem(table, r.layerId, r.slot); item && item->GetDCodeValue() == dcode)
            return r;
    return {};
}

}  // namespace

// Writes a first line with the running number, not the number of dimensions, then two lines for
// each dimension. Both seq numbers must have been set by NumberDimensionItems beforehand.
std::string WriteDimensionSection(CLayerTable& table)
{
    const DimensionList& list = DesignDimensions(table);
    std::string out = std::to_string(list.empty() ? 0 : DimensionRunningNumber()) + "\n";
    for (const tagDIMNODE& n : list) {
        if (n.seq1 < 0 || n.seq2 < 0)
            continue;
        const CDimension& d = n.dim;
        // ReadDimensionRecord takes these by position, so the order here and its indexes 0 to 29
        // belong together: 0 and 1 are the item numbers, 6 is the D-code, 17 to 24 the measured
        // points.
        const int values[30] = {n.seq1,
                                n.seq2,
                                static_cast<int>(d.Orientation),
                                static_cast<int>(d.Type),
                                static_cast<int>(d.ArrowsInside),
                                static_cast<int>(d.BoxText),
                                d.DCode,
                                static_cast<int>(d.TextLocation),
                                d.TextGap,
                                d.AvgGlyphWidth,
                                static_cast<int>(d.First.Arrow),
                                static_cast<int>(d.Second.Arrow),
                                d.ExtLineGap,
                                d.ExtLineEnd,
                                d.BaselineOffset,
                                static_cast<int>(d.First.ChosenA),
                                static_cast<int>(d.Second.ChosenA),
                                d.First.Ax,
                                d.First.Ay,
                                d.First.Bx,
                                d.First.By,
                                d.Second.Ax,
                                d.Second.Ay,
                                d.Second.Bx,
                                d.Second.By,
                                d.LineX,
                                d.LineY,
                                d.ExtLineWidth,
                                d.DimLineWidth,
                                d.TextLineWidth};
        for (int v : values)
            out += HexField(v) + " ";
        out += (d.HasText ? HexEncodeBytes(d.Text) : std::string()) + "\n";
        const tagTEXT& t = d.TextSettings;
        const char* font = StringPtr(t.FontName);
        out += HexField(t.Height) + " " + HexField(t.Width) + " " + HexField(static_cast<int>(t.Rotate)) + " " +
            HexField(static_cast<int>(t.Slant)) + " " + HexField(static_cast<int>(t.Mirror)) + " " +
            HexField(static_cast<int>(t.Pending)) + " " + Fixed(t.LSpace) + " " + Fixed(t.CSpace) + " " +
            HexField(t.FontType) + " " + (GetEnvironment().GetStrokeFontNames().empty() ? "0" : "1") + " " +
            HexEncodeBytes(font ? font : "") + "\n";
    }
    return out;
}

bool ReadDimensionRecord(CLayerTable& table, const std::string& line, const std::function<bool(std::string&)>& next,
                         const std::vector<tagITEMREF>& items, unsigned versionMajor, const tagDIMMERGE* merge)
{
    // Handles one entry of the section and returns true only when a dimension was added. The count
    // line, a record that doesn't read and a dimension with missing parts all return false, so
    // false doesn't mean the end of the section. A record takes its second line through next.
    std::string_view text = line;
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' '))
        text.remove_suffix(1);
    if (text.size() <= kCountLineMax) {
        int count = 0;
        const std::vector<std::string_view> w = Words(text);
        if (w.empty())
            return false;
        auto r = std::from_chars(w[0].data(), w[0].data() + w[0].size(), count);
        if (r.ec != std::errc() || count < 0) {
            Refuse("the count \"" + std::string(text) + "\" is not a number");
            return false;
        }
        // The running number only goes up, so merging a file with a lower one can't lead to
        // aperture names already given out.
        DimensionRunningNumber() = std::max(DimensionRunningNumber(), count);
        return false;
    }
    const std::vector<std::string_view> w = Words(text);
    uint32_t v[30] = {};
    if (w.size() < 30 || w.size() > 31) {
        Refuse("30 numbers and a text expected, " + std::to_string(w.size()) + " words found");
        // Its second line goes with it.
        std::string skip;
        // The second line is consumed although the record is refused; otherwise it would be taken
        // for the next record.
        next(skip);
        return false;
    }
    for (int i = 0; i < 30; ++i)
        if (!ParseHex(w[static_cast<std::size_t>(i)], v[i])) {
            Refuse("field " + std::to_string(i + 1) + " \"" + std::string(w[static_cast<std::size_t>(i)]) +
                   "\" is not a hexadecimal number");
            std::string skip;
            next(skip);
            return false;
        }
    std::string second;
    if (!next(second)) {
        Refuse("the text settings line is missing");
        return false;
    }
    if (second.size() > kSecondLineMax)
        second.resize(kSecondLineMax);
    const std::vector<std::string_view> t = Words(second);
    uint32_t tv[6] = {};
    double lspace = 1, cspace = 1;
    uint32_t fontKind = 0, loaded = 0;
    bool ok = t.size() >= 10 && t.size() <= 11;
    for (int i = 0; ok && i < 6; ++i)
        ok = ParseHex(t[static_cast<std::size_t>(i)], tv[i]);
    ok = ok && ParseReal(t[6], lspace) && ParseReal(t[7], cspace) && ParseHex(t[8], fontKind) && ParseHex(t[9], loaded);
    if (!ok) {
        Refuse("the text settings \"" + second.substr(0, 80) + "\" do not read");
        return false;
    }
    const auto sv = [&](int i) { return static_cast<int32_t>(v[i]); };
    // Starts from the design's default record, so fields the file doesn't carry have sensible
    // values.
    CDimension d = GetDesignEnv().Dimension;
    d.Orientation = v[2];
    d.Type = v[3];
    d.ArrowsInside = v[4];
    d.BoxText = v[5];
    d.DCode = sv(6);
    d.TextLocation = v[7];
    d.TextGap = sv(8);
    d.AvgGlyphWidth = sv(9);
    d.First.Arrow = v[10];
    d.Second.Arrow = v[11];
    d.ExtLineGap = sv(12);
    d.ExtLineEnd = sv(13);
    d.BaselineOffset = sv(14);
    d.First.ChosenA = v[15];
    d.Second.ChosenA = v[16];
    d.First.Ax = sv(17);
    d.First.Ay = sv(18);
    d.First.Bx = sv(19);
    d.First.By = sv(20);
    d.Second.Ax = sv(21);
    d.Second.Ay = sv(22);
    d.Second.Bx = sv(23);
    d.Second.By = sv(24);
    d.LineX = sv(25);
    d.LineY = sv(26);
    d.ExtLineWidth = sv(27);
    d.DimLineWidth = sv(28);
    d.TextLineWidth = sv(29);
    d.HasText = w.size() == 31;
    d.Text = d.HasText ? HexDecodeBytes(w[30]) : std::string();
    tagTEXT& s = d.TextSettings;
    s = tagTEXT();
    s.Height = static_cast<int>(tv[0]);
    s.Width = static_cast<int>(tv[1]);
    // Going through the signed 32-bit type keeps negative angles: FFFFFFA6 is -90.
    s.Rotate = static_cast<int16_t>(static_cast<int32_t>(tv[2]));
    s.Slant = static_cast<int16_t>(static_cast<int32_t>(tv[3]));
    s.Mirror = static_cast<int16_t>(tv[4] != 0);
    s.Pending = static_cast<int16_t>(tv[5] != 0);
    s.LSpace = lspace;
    s.CSpace = cspace;
    s.FontType = static_cast<int>(fontKind);
    const std::string font = t.size() == 11 ? HexDecodeBytes(t[10]) : std::string();
    s.FontName = font.empty() ? 0 : StringId(font.c_str());
    // What the graphics cannot draw is refused with its reason.
    std::string why;
    // Checked before any item or aperture is touched, and after both lines were read, so a refused
    // record leaves the design as it was and the reader in step.
    if (d.Orientation > 2 || d.Type > 3)
        why = "orientation " + std::to_string(d.Orientation) + " or type " + std::to_string(d.Type) + " out of range";
    else if (d.First.Arrow >= kArrowStyleCount || d.Second.Arrow >= kArrowStyleCount)
        why = "arrow style out of range (0 - 14)";
    else if (d.TextLocation > 2 || d.First.ChosenA > 1 || d.Second.ChosenA > 1)
        why = "text location or chosen point out of range";
    else if (d.DCode != -1 && (d.DCode < 10 || d.DCode >= kDCodeCount))
        why = "D" + std::to_string(d.DCode) + " out of range (10 - 29999)";
    else if (s.Height < 0 || s.Height > kMaxTextSize || s.Width < 0 || s.Width > kMaxTextSize ||
             d.TextLineWidth < 0 || d.TextLineWidth > kMaxTextSize || d.ExtLineWidth < 0 ||
             d.ExtLineWidth > kMaxTextSize || d.DimLineWidth < 0 || d.DimLineWidth > kMaxTextSize)
        why = "a text or line size out of range";
    else if (!(lspace > 0 && lspace <= kMaxSpacing && cspace > 0 && cspace <= kMaxSpacing))
        why = "a text spacing out of range";
    else if (s.FontType < 0 || s.FontType > 2)
        why = "font kind " + std::to_string(s.FontType) + " out of range";
    else if (font.size() > 255 || d.Text.size() > 4096)
        why = "the text or the font name is too long";
    if (!why.empty()) {
        Refuse(why);
        return false;
    }
    if (merge) {
        // The incoming points move with the incoming items; the graphic's D-code is the design's.
        const TPt<int> o = merge->offset;
        for (tagDIMITEMREF* r : {&d.First, &d.Second}) {
            r->Ax += o.x;
            r->Ay += o.y;
            r->Bx += o.x;
            r->By += o.y;
        }
        d.LineX += o.x;
        d.LineY += o.y;
        // Translated before FindGraphic, because the merged items already carry the design's
        // D-codes. A code beyond the table stays as it is.
        if (merge->dcodes && d.DCode >= 0 && static_cast<std::size_t>(d.DCode) < merge->dcodes->size())
            d.DCode = (*merge->dcodes)[static_cast<std::size_t>(d.DCode)];
    }
    // The file names the measured items by their place in it, but the flash only by its D-code, so
    // the flash has to be searched for.
    const tagITEMREF a = ItemAt(items, v[0]), b = ItemAt(items, v[1]);
    const tagITEMREF g = d.DCode >= 0 ? FindGraphic(table, d.DCode, items) : tagITEMREF();
    CDbItem* first = SlotItem(table, a.layerId, a.slot);
    CDbItem* secondItem = SlotItem(table, b.layerId, b.slot);
    CDbItem* graphic = SlotItem(table, g.layerId, g.slot);
    if (!first || !secondItem) {
        // Without both measured items the dimension can't be kept, and its flash is deleted with
        // it rather than left as a drawing nobody updates.
        if (graphic)
            if (CLayer* layer = table.FindLayerById(g.layerId))
                layer->DeleteItem(graphic, false, true, true);
        AddLogLine("Dimension of D" + std::to_string(d.DCode) + " dropped: a dimensioned item is missing.", LOG_WARNING);
        return false;
    }
    if (!graphic) {
        AddLogLine("Dimension of D" + std::to_string(d.DCode) + " dropped: no item uses its D-code.", LOG_WARNING);
        return false;
    }
    d.First.LayerId = a.layerId;
    d.First.Slot = a.slot;
    d.Second.LayerId = b.layerId;
    d.Second.Slot = b.slot;
    d.GraphicLayerId = g.layerId;
    d.GraphicSlot = g.slot;
    graphic->SetFlag(IF_DIMENSION_GRAPHIC);
    if (CItemSlot* gs = graphic->GetStoreSlot())
        gs->state |= SLOT_DIMENSION;
    CApertureList* list = table.GetApertureList();
    // A merged graphic's aperture may be one the design's own dimensions use: it is not released.
    if (merge)
        d.DCode = -1;
    if (list && d.DCode >= 0 && (versionMajor < 16 || (d.DCode >= kFirstHiddenDCode && d.DCode <= kLastHiddenDCode && !list->IsDefined(d.DCode, true)))) {
        // The recorded aperture is dropped and the code set to -1, so GenerateDimension doesn't
        // try to release it a second time. The flash keeps the old code until GenerateDimension
        // switches it.
        list->DeleteDCode(d.DCode, true);
        d.DCode = -1;
    }
    CLayer* layer = table.FindLayerById(g.layerId);
    if (layer)
        GenerateDimension(table, d, *layer);
    // Taken before the insert, so undoing a merge brings back the list without this dimension. A
    // plain load records nothing.
    if (merge)
        RecordDimensionsUndo(table);
    tagDIMNODE node;
    node.dim = d;
    DimensionList& dims = DesignDimensions(table);
    // Each record goes to the front, so the list ends up in the reverse order of the file.
    dims.insert(dims.begin(), std::move(node));
    first->SetFlag(IF_DIMENSION_ANCHOR);
    secondItem->SetFlag(IF_DIMENSION_ANCHOR);
    return true;
}

void ReportOrphanedDimensions(CLayerTable& table)
{
    // The look-up made for loading is no longer needed, and clearing it keeps a later load from
    // using entries of this one. Run this after the last record was read.
    State().indexed = nullptr;
    State().graphicIndex.clear();
    CApertureList* list = table.GetApertureList();
    if (!list)
        return;
    for (int n = 0; n < table.GetCount(); ++n) {
        CLayer* layer = table.GetLayer(n);
        if (!layer || layer->Type != LT_DRAWING || !layer->GetStore())
            continue;
        for (int64_t i = 0, c = layer->GetSlotCount(); i < c; ++i) {
            CItemSlot* slot = layer->GetSlot(i);
            if (!slot || !slot->HasLiveItem() || slot->item->GetType() != ITEM_FLASH)
                continue;
            CDbItem* item = slot->item;
            if (FindDimensionByGraphic(table, *item) >= 0)
                continue;
            const int d = item->GetDCodeValue();
            const CAperture* ap = list->GetAt(d);
            // What is looked for is a flash of a custom aperture that isn't hidden and whose name
            // begins with "Dimension", with no record pointing to it.
            if (!ap || ap->IsHidden() || !ap->IsCustom())
                continue;
            const CCustomAp* def = static_cast<const CApCustom*>(ap)->GetCustomAp();
            if (!def || def->name.rfind("Dimension", 0) != 0)
                continue;
            // The mark goes from both the item and its slot, so the flash remains in the design as
            // an ordinary one; the log names its D-code and layer.
            item->ClearFlag(IF_DIMENSION_GRAPHIC);
            slot->state &= ~static_cast<uint32_t>(SLOT_DIMENSION);
            char text[512];
            std::snprintf(text, sizeof text, "Orphaned Dimension D%d:%s found on layer %s.", d, def->name.c_str(),
                          layer->GetLabel().c_str());
            AddLogLine(text, LOG_WARNING);
        }
    }
}

// ---- the port ---------------------------------------------------------------------------------------

CDimensionModel::CDimensionModel() = default;

namespace {

CLayerTable* OwnerOf(const CDbItem* item)
{
    return item ? item->GetOwner() : nullptr;
}

// True when the item is the one in its slot (not a copy kept by undo or a command).
bool IsStoredItem(const CDbItem* item)
{
    CLayer* layer = item ? LayerOf(*item) : nullptr;
    if (!layer || !layer->GetStore() || item->GetStoreIndex() < 0 || item->GetStoreIndex() >= layer->GetSlotCount())
        return false;
    CItemSlot* slot = layer->GetSlot(item->GetStoreIndex());
    // The pointer decides, not the index: a copy may carry the same slot number as the stored
    // item, and acting on it would change the stored item's dimensions.
    return slot && slot->item == item;
}

}  // namespace

// Takes out the records that name the item as an end or as their flash. It doesn't touch graphics,
// anchor flags or undo, unlike DeleteItemDimensions.
void CDimensionModel::DropDimensionLinks(CDbItem* item)
{
    CLayerTable* table = OwnerOf(item);
    if (!table || !IsStoredItem(item))
        return;
    const tagITEMREF r = RefOfItem(*item);
    auto it = State().lists.find(table);
    if (it == State().lists.end())
        return;
    DimensionList& list = it->second;
    for (std::size_t i = list.size(); i-- > 0;) {
        const CDimension& d = list[i].dim;
        if (SameRef(d.First, r) || SameRef(d.Second, r) || (d.GraphicLayerId == r.layerId && d.GraphicSlot == r.slot))
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void CDimensionModel::UpdateDimensions(CDbItem* item)
{
    // The leading :: is needed here and below: inside the class the member of the same name hides
    // the free function, which takes other arguments.
    if (CLayerTable* table = OwnerOf(item); table && IsStoredItem(item))
        ::UpdateItemDimensions(*table, *item);
}

void CDimensionModel::RegenerateDimensions(CLayerTable* owner)
{
    if (owner)
        UpdateAllDimensions(*owner);
}

void CDimensionModel::MoveItemDimensions(CDbItem* from, CDbItem* to) { UpdateItemDimensions(from, to, false); }

// Hands the dimensions of one stored item over to another, which may be on a different layer, then
// measures again on the new item. Nothing happens when either has no place in a store.
void CDimensionModel::UpdateItemDimensions(CDbItem* from, CDbItem* to, bool)
{
    CLayerTable* table = OwnerOf(to);
    if (!table || !from || !to)
        return;
    const tagITEMREF a = RefOfItem(*from), b = RefOfItem(*to);
    if (a.slot < 0 || b.slot < 0)
        return;
    DimensionList& list = DesignDimensions(*table);
    // Looked up first, so that an item without dimensions leaves no empty step in the undo.
    bool any = false;
    for (const tagDIMNODE& n : list)
        any = any || SameRef(n.dim.First, a) || SameRef(n.dim.Second, a);
    if (!any)
        return;
    RecordDimensionsUndo(*table);
    for (std::size_t i = 0; i < list.size(); ++i) {
        bool touched = false;
        for (tagDIMITEMREF* r : {&list[i].dim.First, &list[i].dim.Second})
            if (SameRef(*r, a)) {
                r->LayerId = b.layerId;
                r->Slot = b.slot;
                touched = true;
            }
        if (touched) {
            to->SetFlag(IF_DIMENSION_ANCHOR);
            ::UpdateItemDimensions(*table, *to);
        }
    }
    // The old item loses its anchor flag once no record names it. It stays when both references
    // are the same slot.
    if (!Referenced(list, tagDIMITEMREF{a.layerId, a.slot}))
        from->ClearFlag(IF_DIMENSION_ANCHOR);
}

void CDimensionModel::ShiftDimensions(CLayerTable* owner, const TPt<int>& offset, bool undo)
{
    if (owner)
        ::ShiftDimensions(*owner, offset, undo);
}

void CDimensionModel::DeleteItemDimensions(CDbItem* item)
{
    if (CLayerTable* table = OwnerOf(item))
        ::DeleteItemDimensions(*table, *item);
}

void CDimensionModel::ResetDimensionItemNumbers(CLayerTable* owner)
{
    if (owner)
        ::ResetDimensionItemNumbers(*owner);
}

void CDimensionModel::NumberDimensionItems(const CDbItem* item)
{
    if (item)
        ::NumberDimensionItems(*item);
}

std::string CDimensionModel::WriteDimensionSection(CLayerTable* owner)
{
    return owner ? ::WriteDimensionSection(*owner) : std::string("0\n");
}

bool CDimensionModel::ReadDimensionRecord(CLayerTable* owner, const std::string& line,
                                          const std::function<bool(std::string&)>& next,
                                          const std::vector<tagITEMREF>& items, unsigned versionMajor,
                                          const tagDIMMERGE* merge)
{
    return owner && ::ReadDimensionRecord(*owner, line, next, items, versionMajor, merge);
}

void CDimensionModel::ReportOrphanedDimensions(CLayerTable* owner)
{
    if (owner)
        ::ReportOrphanedDimensions(*owner);
}

void CDimensionModel::ClearDimensions(CLayerTable* owner)
{
    if (owner)
        ::ClearDimensions(*owner);
}

int CDimensionModel::CountDimensions(const CLayerTable* owner) const
{
    return owner ? ::CountDimensions(*owner) : 0;
}

// The lists are keyed by the table's address, so the entry has to go with the design's data.
void CDimensionModel::OnDesignDataReleased(CLayerTable& table) { ::ClearDimensions(table); }

// Records find their items by layer ID, so after a renumbering both ends and the flash must
// follow, or SlotItem would return null or an item of another layer. An old ID of 0 means no
// layer, and matching it would give a layer to records that have none.
void CDimensionModel::LayerIdChanged(CLayerTable* owner, uint32_t oldId, uint32_t newId)
{
    if (!owner || oldId == 0 || oldId == newId)
        return;
    auto it = State().lists.find(owner);
    if (it == State().lists.end())
        return;
    for (tagDIMNODE& n : it->second) {
        for (tagDIMITEMREF* r : {&n.dim.First, &n.dim.Second})
            if (r->LayerId == oldId)
                r->LayerId = newId;
        if (n.dim.GraphicLayerId == oldId)
            n.dim.GraphicLayerId = newId;
    }
}
