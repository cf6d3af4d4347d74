// The design-rule errors' records in the design file and on screen, their validity, rule and
// description texts.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisItemRef.h"
#include "analysis/DrcFix.h"
#include "analysis/ErrorFields.h"
#include "analysis/ErrorClasses.h"
#include "analysis/ItemText.h"
#include "appsvc/Units.h"
#include "core/AsciiText.h"
#include "core/Port.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"

namespace {

// The reference's current layer number + 1 (0 when the layer is gone) and item position (-1).
int DisplayLayer(CAnalysisItemRef& ref)
{
    // Looks the layer up again by its id and writes the fresh index back into the reference, so
    // const callers pass a copy. A failed lookup gives -1, which the + 1 turns into 0.
    CAnalysisLayerRef r{ref.layerIndex, ref.layerId};
    ref.layerIndex = r.Refresh();
    return ref.layerIndex + 1;
}
// An item id of 0 means the reference names no item, so the position is -1 without a lookup.
int DisplayItem(CAnalysisItemRef& ref) { return ref.itemId == 0 ? -1 : GetAnalysisItemIndex(ref); }

bool RefResolves(CAnalysisItemRef& ref) { return !ref.IsEmpty() && ref.itemId != 0 && ResolveItemReference(ref); }

bool LayerIdExists(int32_t id)
{
    // Only the id is set and the lookup starts from it. An id of 0 counts as no layer whatever the
    // lookup finds.
    CAnalysisLayerRef r;
    r.id = id;
    return id != 0 && r.Refresh() >= 0;
}

void ReadRef(CDrcFieldReader& in, CAnalysisItemRef& ref)
{
    // Both ids are read before the reference is cleared and resolved, and the layer id comes first
    // on the line. The casts keep the bit pattern, so a field held as -1 becomes the id
    // 0xffffffff.
    int32_t layerId = 0, uid = 0;
    in.Next('x', layerId);
    in.Next('x', uid);
    ref.Clear();
    ResolveItemRef(ref, static_cast<uint32_t>(layerId), static_cast<uint32_t>(uid));
}


std::string SpacingFile(const CDrcSpacingError& e)
{
    // The order of these six fields is the file format: ReadSpacing takes them back one by one,
    // all as hex. Drill and silkscreen errors append their own fields after them, so nothing can
    // be inserted here without changing those too.
    return DrcPrinted("%x, %x, %x, %x, %x, %x", DrcHex(e.actual), DrcHex(e.required), LiveLayerId(e.item.layerId),
                      DrcHex(e.item.itemId), LiveLayerId(e.item2.layerId), DrcHex(e.item2.itemId));
}

std::string SpacingDisplay(const CDrcSpacingError& e)
{
    // The display helpers update the references they are given, so they work on copies and the
    // error stays unchanged. This form shows positions instead of ids and cannot be read back by
    // ReadSpacing.
    CAnalysisItemRef a = e.item, b = e.item2;
    const int la = DisplayLayer(a), ia = DisplayItem(a), lb = DisplayLayer(b), ib = DisplayItem(b);
    return FormatCoord(e.actual) + ", " + FormatCoord(e.required) + DrcPrinted(", %d, %d, %d, %d", la, ia, lb, ib);
}

// Leaves the reader just behind the sixth field, where the drill and silkscreen errors go on
// reading their own data.
void ReadSpacing(CDrcFieldReader& in, CDrcSpacingError& e)
{
    in.Next('x', e.actual);
    in.Next('x', e.required);
    ReadRef(in, e.item);
    ReadRef(in, e.item2);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// plain

void CDrcError::ReadData(const char* text)
{
    CDrcFieldReader in(text);
    ReadRef(in, item);
}

std::string CDrcError::FormatData(bool fileForm) const
{
    // The file form holds ids, which still name the item when layer numbers or item positions have
    // shifted. The display form holds the current numbers.
    if (fileForm)
        return DrcPrinted("%x, %x", LiveLayerId(item.layerId), DrcHex(item.itemId));
    CAnalysisItemRef a = item;
    // The layer is computed in its own statement because both helpers take the same reference and
    // the evaluation order of function arguments is unspecified.
    const int layer = DisplayLayer(a);
    return DrcPrinted("%d, %d", layer, DisplayItem(a));
}

bool CDrcError::IsValid() { return RefResolves(item); }

// ---------------------------------------------------------------------------------------
// spacing

int CDrcSpacingError::GetItemCount() const
{
    // The second item counts only while it has an id and still has a position. The first is
    // counted without a check, so the result is 1 even when neither can be found.
    CAnalysisItemRef second = item2;
    return second.itemId != 0 && GetAnalysisItemIndex(second) >= 0 ? 2 : 1;
}

void CDrcSpacingError::ReadData(const char* text)
{
    CDrcFieldReader in(text);
    ReadSpacing(in, *this);
}

std::string CDrcSpacingError::FormatData(bool fileForm) const
{
    return fileForm ? SpacingFile(*this) : SpacingDisplay(*this);
}

bool CDrcSpacingError::IsValid()
{
    if (!RefResolves(item))
        return false;
    // With type 40 an item2 id of 0 passes, but an id that no longer resolves still makes the
    // error invalid.
    if (m_type == 40)  // pad to drill: a drill without an id is a position only
        return item2.itemId == 0 || RefResolves(item2);
    return RefResolves(item2);
}

std::string CDrcMinSizeError::GetRuleText() const { return "Required size: " + FormatCoord(required); }

// ---------------------------------------------------------------------------------------
// drill

void CDrcDrillError::ReadData(const char* text)
{
    CDrcFieldReader in(text);
    ReadSpacing(in, *this);
    int32_t flag = 0;
    in.Next('d', flag);
    // Any nonzero flag is stored as 1. The flag decides whether item2 names an item or just a
    // layer, which the validity, layer count and text methods below depend on.
    secondIsItem = flag != 0 ? 1 : 0;
}

std::string CDrcDrillError::FormatData(bool fileForm) const
{
    const std::string spacing = fileForm ? SpacingFile(*this) : SpacingDisplay(*this);
    // The flag is the seventh field in both forms and is decimal, unlike the six hex fields of the
    // file form; ReadData reads it with 'd' accordingly.
    return spacing + DrcPrinted(", %d", static_cast<int>(secondIsItem));
}

bool CDrcDrillError::IsValid()
{
    if (!RefResolves(item))
        return false;
    // Without a second item, item2 carries only a layer id, so the error stays valid as long as
    // that layer exists.
    return secondIsItem ? RefResolves(item2) : LayerIdExists(item2.layerId);
}

int CDrcDrillError::GetLayerCount() const
{
    // Counts the ends that can still be found, from 0 to 2. For example, a first item that
    // resolves and a second layer that is gone give 1. Copies are used because resolving takes a
    // modifiable reference.
    CAnalysisItemRef a = item, b = item2;
    const bool first = RefResolves(a);
    const bool second = secondIsItem ? RefResolves(b) : LayerIdExists(b.layerId);
    return (first ? 1 : 0) + (second ? 1 : 0);
}

int CDrcDrillError::GetLayerIndex(int i)
{
    if (i < 0 || i > 1)
        return -1;
    // The argument picks an end, 0 for item and 1 for item2, and does not count resolved ends. The
    // refreshed index is stored in the reference as well as returned, and is negative when the
    // layer is gone.
    CAnalysisItemRef& ref = i == 0 ? item : item2;
    CAnalysisLayerRef r{ref.layerIndex, ref.layerId};
    return ref.layerIndex = r.Refresh();
}

std::string CDrcDrillError::GetItemsText()
{
    std::string out;
    for (int i = 0, n = GetItemCount(); i < n; ++i)
        if (CDbItem* it = GetItem(i))
            out += " \n" + DescribeItem(it->GetLayerNumber() + 1, GetItemPosition(i), false) + " \n";
    // A second end that is only a layer is not described by the loop above, so its label is added
    // here.
    if (!secondIsItem && LayerIdExists(item2.layerId))
        if (CLayer* layer = GetLayer(1))
            out += " \n" + layer->GetLabel();
    return out;
}

std::string CDrcDrillError::GetDescription(int option)
{
    // Types 58 and 66 have fixed texts that ignore the option. GetRuleText replaces the rule for
    // 66 only, so 58 still shows the spacing rule.
    if (m_type == 58)
        return "n/a";
    if (m_type == 66)
        return "Direct connected to plane";
    return CDrcSpacingError::GetDescription(option);
}

std::string CDrcDrillError::GetRuleText() const
{
    return m_type == 66 ? std::string("n/a") : CDrcSpacingError::GetRuleText();
}

// ---------------------------------------------------------------------------------------
// isolated drill

void CDrcIsolatedDrillError::ReadData(const char* text)
{
    CDrcFieldReader in(text);
    // The file line holds the item's layer id, the item id and then the drill layer's id, all hex,
    // matching the file form below.
    ReadRef(in, item);
    int32_t layerId = 0;
    in.Next('x', layerId);
    drillLayer.SetId(static_cast<uint32_t>(layerId));
}

std::string CDrcIsolatedDrillError::FormatData(bool fileForm) const
{
    if (fileForm)
        return DrcPrinted("%x, %x, %x", LiveLayerId(item.layerId), DrcHex(item.itemId), LiveLayerId(drillLayer.id));
    CAnalysisItemRef a = item;
    CAnalysisLayerRef d = drillLayer;
    const int layer = DisplayLayer(a);
    return DrcPrinted("%d, %d, %d", layer, DisplayItem(a), d.Refresh() + 1);
}

std::string CDrcIsolatedDrillError::GetItemsText()
{
    std::string out;
    if (CDbItem* it = GetItem(0))
        out += " \n" + DescribeItem(it->GetLayerNumber() + 1, GetItemPosition(0), false) + " \n";
    // The refresh comes first so that the label is taken only from a layer that still exists.
    if (drillLayer.Refresh() >= 0)
        if (CLayer* layer = drillLayer.GetLayer())
            out += " \n" + layer->GetLabel();
    return out;
}

// ---------------------------------------------------------------------------------------
// coincident and redundant drills

void CDrcCoincidentDrillError::ReadData(const char* text)
{
    CDrcFieldReader in(text);
    // No distances are stored for this error, so the line starts directly with the first reference
    // and ReadSpacing cannot be used.
    ReadRef(in, item);
    ReadRef(in, item2);
}

std::string CDrcCoincidentDrillError::FormatData(bool fileForm) const
{
    if (fileForm)
        return DrcPrinted("%x, %x, %x, %x", LiveLayerId(item.layerId), DrcHex(item.itemId), LiveLayerId(item2.layerId),
                          DrcHex(item2.itemId));
    CAnalysisItemRef a = item, b = item2;
    const int la = DisplayLayer(a), ia = DisplayItem(a), lb = DisplayLayer(b), ib = DisplayItem(b);
    return DrcPrinted("%d, %d, %d, %d", la, ia, lb, ib);
}

CDbItem* CDrcCoincidentDrillError::DrillToDelete(CDbItem* first, CDbItem* second) const
{
    // The narrower drill goes. The comparison is strict, so with widths 300 and 500 the first
    // goes, while with 400 and 400 the second does.
    return first->GetWidth() < second->GetWidth() ? first : second;
}

CDbItem* CDrcRedundantDrillError::DrillToDelete(CDbItem* first, CDbItem* second) const
{
    // Drills generated for mill paths carry this flag; a drill of the design's own is kept.
    constexpr uint32_t kGenerated = 0x100000;
    const bool firstGenerated = (first->GetFlags() & kGenerated) != 0;
    const bool secondGenerated = (second->GetFlags() & kGenerated) != 0;
    // The first drill goes only when it alone carries the flag. In the other three cases,
    // including both or neither flagged, the second goes.
    return !secondGenerated && firstGenerated ? first : second;
}

namespace {

class CNoDrcFix final : public IDrcFix {
public:
    // Hands back the error's present state, so a Fix() that ends up here changes nothing.
    int Fix(CDrcSpacingError& error) override { return error.GetFixState(); }
};

// constinit guarantees that this is initialized before any dynamic initializer runs, so installing
// a fix does not depend on the order in which source files are initialized.
constinit TPort<IDrcFix, CNoDrcFix> drcFixPort;

}  // namespace

IDrcFix::~IDrcFix() = default;

void SetDrcFix(IDrcFix* fix) { drcFixPort.Install(fix); }

int CDrcFixableSpacingError::Fix()
{
    // An error that is no longer valid keeps its state and never reaches the port. Otherwise
    // whatever the port returns becomes the new state.
    if (!IsValid())
        return m_fixState;
    m_fixState = drcFixPort.Get().Fix(*this);
    return m_fixState;
}

int CDrcTraceToMaskError::Fix()
{
    if (!IsValid())
        return m_fixState;
    m_fixState = drcFixPort.Get().Fix(*this);
    return m_fixState;
}

int CDrcPadToMaskError::Fix()
{
    if (!IsValid())
        return m_fixState;
    m_fixState = drcFixPort.Get().Fix(*this);
    return m_fixState;
}

int CDrcCoincidentDrillError::Fix()
{
    // DrillToDelete reads both drills without a null check, so an error whose references do not
    // resolve has to stop here.
    if (!IsValid())
        return m_fixState;
    CDbItem* first = ResolveItemReference(item);
    CDbItem* second = ResolveItemReference(item2);
    CDbItem* victim = DrillToDelete(first, second);
    CLayer* layer = victim ? victim->GetLayer() : nullptr;
    if (!layer)
        return m_fixState;
    // The highlight must not keep drawing the drill that goes.
    ReleaseItems();
    // The frame may be null; the drill is then deleted without recording. With a frame,
    // EndRecording runs even after a failed delete, so a recording is never left open.
    IAnalysisFixFrame* frame = NewUndoFrame();
    if (frame)
        frame->BeginRecording();
    const bool deleted = layer->DeleteItem(victim, true, false, false);
    if (frame)
        frame->EndRecording(FixCaption());
    // Nothing was removed, so the fix keeps no undo frame and the old state stands. State 2 is set
    // only after a successful delete.
    if (!deleted) {
        SetFixUndoFrame(nullptr);
        return m_fixState;
    }
    m_fixState = 2;
    return m_fixState;
}

// ---------------------------------------------------------------------------------------
// silkscreen

void CDrcPadToSilkError::ReadData(const char* text)
{
    CDrcFieldReader in(text);
    ReadSpacing(in, *this);
    // Emptied first so that reading into the same error again does not add to the earlier draws.
    silkDraws.clear();
    // Every draw that was written (older files stored at most two); a line is bounded by the
    // reader, and so is the number of draws.
    constexpr size_t kMaxSilkDraws = 100000;
    while (!in.AtEnd() && silkDraws.size() < kMaxSilkDraws) {
        int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0, dcode = 0;
        const bool complete =
            in.Next('x', x1) && in.Next('x', y1) && in.Next('x', x2) && in.Next('x', y2) && in.Next('d', dcode);
        // Each draw takes five fields. A group cut short ends the reading but keeps the draws
        // before it: with seven fields left, the first five make a draw and the last two are
        // dropped.
        if (!complete)
            break;
        // -1 marks a draw that was not given; no D-code is negative.
        if (dcode >= 0)
            silkDraws.push_back(std::make_shared<CDbDraw>(TPt<int>(x1, y1), TPt<int>(x2, y2), dcode));
    }
}

std::string CDrcPadToSilkError::FormatData(bool fileForm) const
{
    if (!fileForm)
        return SpacingDisplay(*this);
    std::string out = SpacingFile(*this);
    // Each draw is written as its two end points in hex and its D-code in decimal, the five fields
    // ReadData expects. The display form above leaves the draws out.
    for (const auto& draw : silkDraws) {
        if (!draw)
            continue;
        const TLine<int> seg = draw->GetSegment();
        out += DrcPrinted(", %x, %x, %x, %x, %d", DrcHex(seg.p1.x), DrcHex(seg.p1.y), DrcHex(seg.p2.x),
                          DrcHex(seg.p2.y), draw->GetDCodeValue());
    }
    return out;
}

int CDrcPadToSilkError::Fix()
{
    // The state is reset before any check, so every early return reports 0 instead of keeping an
    // older state as the other fixes do.
    m_fixState = 0;
    CDbItem* silk = RefResolves(item2) ? ResolveItemReference(item2) : nullptr;
    CLayer* layer = silk ? silk->GetLayer() : nullptr;
    // The pieces replace a draw only: an arc or polyline would lose all but them.
    if (!layer || silk->GetType() != ITEM_DRAW)
        return m_fixState;
    // The highlight must not keep drawing the item that goes.
    ReleaseItems();
    IAnalysisFixFrame* frame = NewUndoFrame();
    if (frame)
        frame->BeginRecording();
    // The delete and all additions lie inside one recording, so they are undone together. The
    // first failed addition ends the loop through done.
    bool done = layer->DeleteItem(silk, true, false, false);
    for (size_t i = 0; done && i < silkDraws.size(); ++i) {
        if (!silkDraws[i])
            continue;
        // A clone is added so that silkDraws keeps its own pieces. The clone is owned here and
        // freed at the end of each pass.
        std::unique_ptr<CDbItem> draw(silkDraws[i]->Clone());
        done = layer->AddItem(draw.get(), SLOT_INDEXED, true, false);
    }
    if (frame)
        frame->EndRecording("DRC Silkscreen Fix");
    if (!done) {
        // Part of it was made: take it back.
        if (frame)
            Unfix();
        // Set after Unfix so that the result is 0 whatever state Unfix leaves.
        return m_fixState = 0;
    }
    m_fixState = 2;
    SetHighlightSlot(-1);
    Redraw();
    return m_fixState;
}

std::string CDrcPadToSilkError::GetDescription(int option)
{
    std::string text = CDrcSpacingError::GetDescription(option);
    CDbItem* silk = RefResolves(item2) ? ResolveItemReference(item2) : nullptr;
    if (!silk)
        return text + "\nSilkScreen data item is invalid.";
    // Matches the check in Fix(), which handles only a draw; for other item types the text points
    // to the command instead.
    if (silk->GetType() != ITEM_DRAW)
        return text + "\n (Run command Tools|Fix SilkScreen to correct this problem.)";
    return text;
}

// ---------------------------------------------------------------------------------------
// mill paths

namespace {

// Half the tool of the item the reference names; 0 when it does not resolve.
int MillHalfTool(CAnalysisItemRef& ref)
{
    const CDbItem* item = ref.itemId != 0 ? ResolveItemReference(ref) : nullptr;
    // A negative width counts as 0 and the division drops the remainder, so 25 gives 12. An
    // unresolved item gives -1, which keeps it apart from a tool of width 0.
    return item ? std::max(0, item->GetWidth()) / 2 : -1;
}

TRct<int> GrownMillRect(const TRct<int>& r, int half)
{
    // The sum is made in 64 bits and then clamped, so an edge near the int limit stops there
    // instead of overflowing. A rectangle 0, 0, 100, 50 with half 10 becomes -10, -10, 110, 60.
    const auto grow = [](int v, int64_t d) {
        return static_cast<int>(std::clamp<int64_t>(v + d, INT32_MIN, INT32_MAX));
    };
    return TRct<int>(grow(r.x1, -half), grow(r.y1, -half), grow(r.x2, half), grow(r.y2, half));
}

// The 0.1 inch a mill error keeps around its overlap when no item tells the tool.
constexpr int kMillNoToolHalf = 254000;

void ReadMillRect(CDrcFieldReader& in, CAnalysisError& e)
{
    int32_t v[4] = {0, 0, 0, 0};
    for (int32_t& f : v)
        in.Next('x', f);
    e.SetExtents(TRct<int>(v[0], v[1], v[2], v[3]));
}

std::string MillRectText(const TRct<int>& r)
{
    return DrcPrinted("%x, %x, %x, %x", DrcHex(r.x1), DrcHex(r.y1), DrcHex(r.x2), DrcHex(r.y2));
}

}  // namespace

CMillSelfIntersectError::CMillSelfIntersectError(const TRct<int>& overlap, int layerNumber, int itemIndex)
    : CMillSelfIntersectError()
{
    // The reference must be set before the tool is looked up, since MillHalfTool resolves it.
    SetAnalysisItemRef(item, layerNumber, itemIndex);
    const int half = MillHalfTool(item);
    // Only a negative half selects the fallback; a half of 0 leaves the overlap as it is. An
    // overlap from 0 to 100 without a resolved item becomes -254000 to 254100.
    SetExtents(GrownMillRect(overlap, half >= 0 ? half : kMillNoToolHalf));
}

void CMillSelfIntersectError::ReadData(const char* text)
{
    CDrcFieldReader in(text);
    ReadRef(in, item);
    // The stored rectangle was already grown by the constructor, so it is taken as it stands and
    // not grown again.
    ReadMillRect(in, *this);
}

std::string CMillSelfIntersectError::FormatData(bool fileForm) const
{
    const TRct<int>& r = StoredExtents();
    if (fileForm)
        return DrcPrinted("%x, %x, ", LiveLayerId(item.layerId), DrcHex(item.itemId)) + MillRectText(r);
    CAnalysisItemRef a = item;
    const int layer = DisplayLayer(a);
    return DrcPrinted("%d, %d, ", layer, DisplayItem(a)) + MillRectText(r);
}

CMillIntersectError::CMillIntersectError(const TRct<int>& overlap, int layerNumber, int firstIndex, int secondIndex)
    : CMillIntersectError()
{
    SetAnalysisItemRef(item, layerNumber, firstIndex);
    SetAnalysisItemRef(item2, layerNumber, secondIndex);
    // The wider tool decides: halves of 100 and 150 give 150. An unresolved item's -1 loses to the
    // other's value, so the fallback applies only when neither resolves.
    const int half = std::max(MillHalfTool(item), MillHalfTool(item2));
    SetExtents(GrownMillRect(overlap, half >= 0 ? half : kMillNoToolHalf));
}

void CMillIntersectError::ReadData(const char* text)
{
    CDrcFieldReader in(text);
    int32_t layerId = 0, first = 0, second = 0;
    // One layer id serves both items, since a mill intersection lies within a single layer. The
    // constructor likewise sets both references from one layer number.
    in.Next('x', layerId);
    in.Next('x', first);
    in.Next('x', second);
    item.Clear();
    item2.Clear();
    ResolveItemRef(item, static_cast<uint32_t>(layerId), static_cast<uint32_t>(first));
    ResolveItemRef(item2, static_cast<uint32_t>(layerId), static_cast<uint32_t>(second));
    ReadMillRect(in, *this);
}

std::string CMillIntersectError::FormatData(bool fileForm) const
{
    const TRct<int>& r = StoredExtents();
    // Only the first item's layer id is written, followed by the two item ids, which is the order
    // ReadData takes them in. The rectangle is hex in the display form too.
    if (fileForm)
        return DrcPrinted("%x, %x, %x, ", LiveLayerId(item.layerId), DrcHex(item.itemId), DrcHex(item2.itemId)) +
               MillRectText(r);
    CAnalysisItemRef a = item, b = item2;
    const int layer = DisplayLayer(a);
    return DrcPrinted("%d, %d, %d, ", layer, DisplayItem(a), DisplayItem(b)) + MillRectText(r);
}
