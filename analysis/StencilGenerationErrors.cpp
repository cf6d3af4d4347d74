// The errors of stencil generation (a part's pins that got no paste opening) and of the non-part
// pad search (a copper flash of no part): their records, texts and highlights.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "analysis/AnalysisItemRef.h"
#include "analysis/AnalysisView.h"
#include "analysis/ErrorClasses.h"
#include "analysis/ErrorFields.h"
#include "analysis/MarkerLayer.h"
#include "appsvc/ServicePorts.h"
#include "core/Log.h"
#include "core/Viewport.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/PartCatalog.h"
#include "model/DbItem.h"
#include "model/Highlights.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"

namespace {

// A part id of -1 means no part. Callers get null for that as well as for a missing layer table,
// and must check.
CPartBlock* StencilPart(int partId)
{
    CLayerTable* table = GetLayerTable();
    return table && partId != -1 ? table->FindPartBlock(partId) : nullptr;
}

CLayer* StencilSideLayer(bool top)
{
    CLayerTable* table = GetLayerTable();
    return table ? table->FindLayerByType(top ? LT_TOP : LT_BOTTOM) : nullptr;
}

// The footprint's name of the pin, its number from 1 when it has none.
std::string StencilPinName(const CPartBlock& part, int pin)
{
    std::string name;
    const CLayerTable* table = GetLayerTable();
    if (!table || !PartCatalog().GetFootprintPinName(*table, static_cast<int>(part.FootPrintId), pin, name) ||
        name.empty())
        name = std::to_string(pin + 1);
    return name;
}

// The pin's pad on the outer layer of the part's side; null when it has none.
CDbItem* StencilPinPad(const CPartBlock& part, int pin)
{
    const std::vector<tagPARTPIN>& pins = part.GetPins();
    if (pin < 0 || static_cast<std::size_t>(pin) >= pins.size())
        return nullptr;
    // A pin stores one pad uid per side; 0 means no pad there, and the layer is then not even
    // looked up.
    const uint32_t uid = pins[static_cast<std::size_t>(pin)].uid[part.Top ? PIN_SLOT_TOP : PIN_SLOT_BOTTOM];
    CLayer* layer = uid ? StencilSideLayer(part.Top) : nullptr;
    if (!layer || !layer->HasStorage())
        return nullptr;
    const int index = layer->FindItemByUID(static_cast<int>(uid));
    CItemSlot* slot = index >= 0 ? layer->GetSlot(index) : nullptr;
    return slot && slot->HasLiveItem() ? slot->item : nullptr;
}

// The one marker layer of the stencil generation errors, made with the first cross.
CMarkerLayer& StencilMarkers()
{
    static CMarkerLayer* const layer = new CMarkerLayer;
    return *layer;
}

// The new draw is the layer's last item only until something else is added, so it is recorded at
// once. These records are how the error later finds its own crosses on the shared layer.
void StencilAddDraw(CLayer& layer, CPartErrorMarks& marks, const TPt<int>& a, const TPt<int>& b)
{
    if (layer.AddDraw(a, b, 0, 0, 0, 0, false))
        marks.items.push_back(layer.GetLastItem());
}

// Values beyond the int range stop at its ends: 3000000000 becomes 2147483647.
TPt<int> StencilClamped(int64_t x, int64_t y)
{
    return TPt<int>(static_cast<int>(std::clamp<int64_t>(x, INT_MIN, INT_MAX)),
                    static_cast<int>(std::clamp<int64_t>(y, INT_MIN, INT_MAX)));
}

// A cross corner to corner over the pad's box.
void StencilAddCross(CLayer& layer, CPartErrorMarks& marks, const TRct<int>& box)
{
    StencilAddDraw(layer, marks, StencilClamped(box.x1, box.y1), StencilClamped(box.x2, box.y2));
    StencilAddDraw(layer, marks, StencilClamped(box.x1, box.y2), StencilClamped(box.x2, box.y1));
}

bool StencilRegistered(const CAnalysisError& error, const CPartErrorMarks& marks)
{
    const int slot = error.GetHighlightSlot();
    return slot >= 0 && AnalysisView().IsHighlightProcData(slot, &marks.resolved);
}

// Codes read from a file are bounded by what a part holds.
bool StencilCountInRange(int count)
{
    // Tested before the count sizes a vector: a negative count would turn into a huge size, and a
    // damaged one could ask for far too much memory.
    if (count >= 0 && count <= CPartBlock::kMaxPins)
        return true;
    LogMessage(LOG_WARNING, "Stencil Generation Error: a stored error names " + std::to_string(count) +
                                " pins, which no part holds; its pin codes are not read.");
    return false;
}

// Line ends are cut only at the back, where the last code of a stored line may carry them.
std::string StencilTrimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return std::string(s);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// stencil generation errors

CStencilGenerationError::CStencilGenerationError(const CPartBlock& part, bool allPins, int code)
    : CPartsError(148), partId(part.Id)
{
    TRct<int> box;
    if (part.GetExtents(box))
        SetExtents(box);
    // One entry per pin record, indexed by pin, with 0 for no error. With allPins every pin starts
    // with code; otherwise SetCode marks the failing pins one by one.
    padEntries.assign(static_cast<std::size_t>(part.GetPinRecordCount()), allPins ? code : 0);
}

CStencilGenerationError::~CStencilGenerationError()
{
    // Comes first, because the registered data is a member of this object and refers to the
    // markers deleted below.
    if (StencilRegistered(*this, m_marks))
        AnalysisView().RemoveHighlightProc(GetHighlightSlot());
    if (!m_marks.items.empty())
        if (CLayer* layer = StencilMarkers().Get(false)) {
            for (CDbItem* marker : m_marks.items)
                layer->DeleteItem(marker, false, false, true);
            StencilMarkers().DropIfEmpty();
        }
}

const char* CStencilGenerationError::CodeLabel(int code)
{
    // Indexed by the code itself, so the order must match the code constants and the list must
    // reach kFixedGap. Code 0 has an empty label.
    static const char* const kLabels[] = {"",
                                          "No shape defined",
                                          "No pin flash",
                                          "No pin aperture",
                                          "Invalid aperture",
                                          "No pad aperture",
                                          "Fixed gap error"};
    return code >= 0 && code <= kFixedGap ? kLabels[code] : "";
}

// A pin outside the entries is ignored here, and GetCode returns 0 for it.
void CStencilGenerationError::SetCode(int pin, int code)
{
    if (pin >= 0 && static_cast<std::size_t>(pin) < padEntries.size())
        padEntries[static_cast<std::size_t>(pin)] = code;
}

int CStencilGenerationError::GetCode(int pin) const
{
    return pin >= 0 && static_cast<std::size_t>(pin) < padEntries.size() ? padEntries[static_cast<std::size_t>(pin)] : 0;
}

bool CStencilGenerationError::HasErrors() const
{
    return std::any_of(padEntries.begin(), padEntries.end(), [](int c) { return c != 0; });
}

std::string CStencilGenerationError::GetDescription(int)
{
    const CPartBlock* part = StencilPart(partId);
    if (!part)
        return "Part ???\n";
    std::string out = "Part " + part->GetName() + " stencil generation errors on the " +
                      (part->Top ? "Top" : "Bottom") + " layer:\n\n";
    // Pins are grouped by code, one line for each code in use. If the pins at index 0 and 2 have
    // no shape and no footprint names, the line reads "No shape defined for pins: 1, 3".
    for (int code = kNoShape; code <= kFixedGap; ++code) {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < padEntries.size(); ++i)
            if (padEntries[i] == code)
                names.push_back(StencilPinName(*part, static_cast<int>(i)));
        if (names.empty())
            continue;
        std::string joined;
        for (const std::string& name : names)
            joined += (joined.empty() ? "" : ", ") + name;
        out += std::string(CodeLabel(code)) + (names.size() == 1 ? " for pin: " : " for pins: ") + joined + "\n";
    }
    return out;
}

// Reads the part id, the pin count and one code per pin: "7, 3, 1, 0, 4" gives part 7 with codes
// 1, 0 and 4. If the count is refused, the part id is still set and the codes are left empty.
void CStencilGenerationError::ReadData(const char* text)
{
    CDrcFieldReader in(text);
    int32_t id = -1, count = 0;
    if (!in.Next('d', id) || !in.Next('d', count)) {
        LogMessage(LOG_WARNING, "Stencil Generation Error: stored data \"" + std::string(text ? text : "") +
                                    "\" cannot be read.");
        return;
    }
    partId = id;
    padEntries.clear();
    if (!StencilCountInRange(count))
        return;
    // A part of the design bounds the count by its own pins.
    if (const CPartBlock* part = StencilPart(id); part && count > part->GetPinRecordCount()) {
        LogMessage(LOG_WARNING, "Stencil Generation Error: a stored error names " + std::to_string(count) +
                                    " pins, more than part " + part->GetName() + " has; its pin codes are not read.");
        return;
    }
    // Zeros first, so pins without a readable code count as free of errors: "7, 3, 1" gives 1, 0,
    // 0.
    padEntries.assign(static_cast<std::size_t>(count), 0);
    if (count == 0)
        return;
    // The codes are scanned from the start of the text again, so the id and the count are skipped
    // by passing two commas.
    std::string_view rest(text);
    for (int commas = 0; commas < 2; ++commas) {
        const std::size_t at = rest.find(',');
        if (at == std::string_view::npos)
            return;
        rest.remove_prefix(at + 1);
    }
    std::size_t next = 0;
    while (next < padEntries.size()) {
        const std::size_t comma = rest.find(',');
        const std::string piece = StencilTrimmed(rest.substr(0, comma));
        int code = 0;
        const char* end = piece.data() + piece.size();
        // from_chars takes no leading plus sign, so one is stepped over. A piece that does not
        // read keeps its 0 but still uses up its pin, which holds the later codes in place.
        if (std::from_chars(piece.data() + (!piece.empty() && piece[0] == '+'), end, code).ec == std::errc())
            padEntries[next] = code;
        ++next;
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
}

// The same text serves for display and for the file, and ReadData takes it back.
std::string CStencilGenerationError::FormatData(bool) const
{
    std::string out = std::to_string(partId) + ", " + std::to_string(padEntries.size());
    for (const int code : padEntries)
        out += ", " + std::to_string(code);
    return out;
}

bool CStencilGenerationError::IsValid() { return StencilPart(partId) != nullptr; }

int CStencilGenerationError::CreateHighlight()
{
    if (StencilRegistered(*this, m_marks))
        return GetHighlightSlot();
    CPartBlock* part = StencilPart(partId);
    if (!part)
        return -1;
    // The part is shown even when no pad can be marked and the method returns -1.
    PartCatalog().ShowInView(*part, false);
    // The crosses are made once and kept across Unhighlight. Pins without an error, or without a
    // live pad on the part's side, get none.
    if (m_marks.items.empty()) {
        CLayer* layer = StencilMarkers().Get(true);
        for (std::size_t i = 0; layer && i < padEntries.size(); ++i)
            if (padEntries[i] != 0)
                if (CDbItem* pad = StencilPinPad(*part, static_cast<int>(i)))
                    StencilAddCross(*layer, m_marks, pad->GetExtents());
        // Get(true) may have made the layer for nothing if no pad was found.
        StencilMarkers().DropIfEmpty();
    }
    // Rebuilt from the markers' current store slots. The vector has to stay alive while
    // registered, since the view is given its address.
    m_marks.resolved.clear();
    for (CDbItem* marker : m_marks.items)
        m_marks.resolved.push_back(CDbSelectedItem{0, marker->GetStoreSlot()});
    const int slot = m_marks.resolved.empty() ? -1 : AddErrorHighlight(*this, &m_marks.resolved, &QueryHighlightColor());
    SetHighlightSlot(slot);
    AnalysisView().AutoRedraw();
    return slot;
}

TRct<int> CStencilGenerationError::Highlight()
{
    CPartBlock* part = StencilPart(partId);
    // The corners are reversed, the left edge lying beyond the right, so this rectangle covers
    // nothing.
    if (!part)
        return TRct<int>(INT_MAX, INT_MAX, -INT_MAX, -INT_MAX);
    const TRct<int> stored = StoredExtents();
    TRct<int> box;
    // The stored text has no box, so an all-zero one is filled in from the part before the zoom
    // below needs it.
    if (stored.x1 == 0 && stored.y1 == 0 && stored.x2 == 0 && stored.y2 == 0 && part->GetExtents(box))
        SetExtents(box);
    SetHighlighted(true);
    const int slot = CreateHighlight();
    bool switchedOn = false;
    if (CLayer* side = StencilSideLayer(part->Top); side && side->Visibility == 0) {
        side->SetVisible(1, false);
        ColorBarChanged(false);
        switchedOn = true;
    }
    // There are three cases: zoom if the box does not fill the view, redraw if it does but the
    // layer was just switched on, and otherwise only show the part and its marks again in place.
    if (!RectFillsView(GetExtents(), 40)) {
        ZoomTo();
    } else if (switchedOn) {
        AnalysisView().AutoRedraw();
    } else {
        PartCatalog().ShowInView(*part, false);
        if (slot >= 0)
            AnalysisView().CallHighlightProc(slot, -2, 13, RopCopyPen);
    }
    return AnalysisView().GetViewRect();
}

// Takes the marks off the view but keeps the crosses for the next CreateHighlight. The
// registration is tested before the slot is reset, as the test needs the slot.
void CStencilGenerationError::Unhighlight()
{
    SetHighlighted(false);
    if (CPartBlock* part = StencilPart(partId))
        PartCatalog().Unhighlight(*part, false);
    if (StencilRegistered(*this, m_marks)) {
        AnalysisView().RemoveHighlightProc(GetHighlightSlot());
        Redraw();
    }
    SetHighlightSlot(-1);
}

// Goes further than Unhighlight by deleting the crosses as well, after the highlight that refers
// to them is gone. Both lists end empty, so a later CreateHighlight builds new crosses.
void CStencilGenerationError::ReleaseItems()
{
    SetHighlighted(false);
    if (CPartBlock* part = StencilPart(partId))
        PartCatalog().Unhighlight(*part, false);
    if (StencilRegistered(*this, m_marks))
        AnalysisView().RemoveHighlightProc(GetHighlightSlot());
    SetHighlightSlot(-1);
    if (CLayer* layer = StencilMarkers().Get(false)) {
        for (CDbItem* marker : m_marks.items)
            layer->DeleteItem(marker, false, false, true);
        StencilMarkers().DropIfEmpty();
    }
    m_marks.items.clear();
    m_marks.resolved.clear();
}

// ---------------------------------------------------------------------------------------
// non-part pads

CPasteUnassociatedPadError::CPasteUnassociatedPadError(CDbItem& pad) : CItemValuesError(149)
{
    SetAnalysisItemRefFromItem(item, &pad);
    // A layer id of 0 means the reference names no layer, so layer stays unset.
    if (item.layerId != 0)
        layer.SetId(static_cast<uint32_t>(item.layerId));
    m_extents = pad.GetExtents();
}

// Both hex fields must read before anything changes.
void CPasteUnassociatedPadError::ReadData(const char* text)
{
    CDrcFieldReader in(text);
    int32_t layerId = 0, uid = 0;
    if (!in.Next('x', layerId) || !in.Next('x', uid))
        return;
    layer.SetId(static_cast<uint32_t>(layerId));
    ResolveItemRef(item, static_cast<uint32_t>(layerId), static_cast<uint32_t>(uid));
    // The text holds no box, so the one of an earlier pad must not remain.
    m_extents = TRct<int>(0, 0, 0, 0);
}

std::string CPasteUnassociatedPadError::FormatData(bool fileForm) const
{
    if (fileForm)
        return DrcPrinted("%x, %x", DrcHex(item.layerId), DrcHex(item.itemId));
    return DrcPrinted("%d, %d", item.layerId + 1, item.itemId);
}

bool CPasteUnassociatedPadError::IsValid()
{
    // Resolved through a copy, so the check leaves the stored reference as it is.
    CAnalysisItemRef ref = item;
    return !ref.IsEmpty() && ResolveItemReference(ref) != nullptr;
}

TRct<int> CPasteUnassociatedPadError::Highlight()
{
    CAnalysisItemRef ref = item;
    CDbItem* pad = ref.IsEmpty() ? nullptr : ResolveItemReference(ref);
    CLayer* padLayer = pad ? pad->GetLayer() : nullptr;
    // The pad's layer is switched on before the base class highlights, as the pad would otherwise
    // stay hidden. A pad that no longer resolves skips this step, and the base class still runs.
    if (padLayer && !padLayer->Visibility) {
        padLayer->SetVisible(1, false);
        ColorBarChanged(false);
    }
    return CItemValuesError::Highlight();
}
