// The errors of part association: pins without pads or drills, pins off their pads, parts that
// could not be associated. Each names its part by id and finds it again at every use, so an error
// outlives its part; pins are named through the part catalogue's footprint pin names.
#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/AnalysisItemRef.h"
#include "analysis/AnalysisView.h"
#include "analysis/CentroidMarks.h"
#include "analysis/ErrorClasses.h"
#include "analysis/MarkerLayer.h"
#include "apertures/ApertureList.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/Units.h"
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

// Formats into a fixed buffer of 256 bytes; longer output is cut at 255 characters. Callers
// therefore use it for short pieces and join lists of pins or records with string appends outside
// it.
std::string AssocPrinted(const char* pattern, auto... args)
{
    char text[256];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

std::string AssocPointText(const TPt<int>& p) { return FormatCoord(p.x) + ", " + FormatCoord(p.y); }

// An id of -1 stands for no part and is answered without a lookup. Callers must test for null at
// each use, since the table or the part may be gone by then.
CPartBlock* AssocPartById(int partId)
{
    CLayerTable* table = GetLayerTable();
    return table && partId != -1 ? table->FindPartBlock(partId) : nullptr;
}

const char* AssocSideName(bool top) { return top ? "Top" : "Bottom"; }

CLayer* AssocOuterLayer(bool top)
{
    CLayerTable* table = GetLayerTable();
    return table ? table->FindLayerByType(top ? LT_TOP : LT_BOTTOM) : nullptr;
}

// The footprint's name of the pin, its index in decimal when it has none.
std::string AssocPinName(const CPartBlock& part, int pin)
{
    // The index replaces the name both when the lookup fails and when it succeeds with an empty
    // name, so the result is not empty.
    std::string name;
    const CLayerTable* table = GetLayerTable();
    if (!table || !PartCatalog().GetFootprintPinName(*table, static_cast<int>(part.FootPrintId), pin, name) ||
        name.empty())
        name = std::to_string(pin);
    return name;
}

// Tells whether the footprint knows the pin at all. AssocPinName cannot answer that, because its
// fallback index looks like a name; here an empty name still counts as known.
bool AssocHasFootprintPin(const CPartBlock& part, int pin)
{
    std::string name;
    const CLayerTable* table = GetLayerTable();
    return table && PartCatalog().GetFootprintPinName(*table, static_cast<int>(part.FootPrintId), pin, name);
}

// The pin's pad on the outer layer of the part's side; null when it is bound to none.
CDbItem* AssocPinPad(const CPartBlock& part, int pin)
{
    const std::vector<tagPARTPIN>& pins = part.GetPins();
    if (pin < 0 || static_cast<std::size_t>(pin) >= pins.size())
        return nullptr;
    // A pin holds one uid per side, and the part's own side picks the slot. Zero means that no pad
    // is bound, so the layer is not even looked up.
    const uint32_t uid = pins[static_cast<std::size_t>(pin)].uid[part.Top ? PIN_SLOT_TOP : PIN_SLOT_BOTTOM];
    CLayer* layer = uid ? AssocOuterLayer(part.Top != 0) : nullptr;
    if (!layer || !layer->HasStorage())
        return nullptr;
    // The uid is resolved to an index at each call, because the pad may have been deleted since. A
    // slot without a live item counts as no pad.
    const int index = layer->FindItemByUID(static_cast<int>(uid));
    CItemSlot* slot = index >= 0 ? layer->GetSlot(index) : nullptr;
    return slot && slot->HasLiveItem() ? slot->item : nullptr;
}

// The larger side of the item's aperture, else of its extents.
int64_t AssocItemSize(const CDbItem& item)
{
    const CLayerTable* design = GetLayerTable();
    const CApertureList* apertures = design ? design->GetApertureList() : nullptr;
    // The aperture is used only when the item has a non-negative code and the list holds that
    // aperture; the other items fall through to their bounding box.
    if (const int dcode = item.GetDCodeValue(); apertures && dcode >= 0 && apertures->GetAperture(dcode)) {
        const TPt<int> wh = apertures->GetSize(dcode);
        return std::max<int64_t>(wh.x, wh.y);
    }
    const TRct<int> box = item.GetExtents();
    // Widening before the subtraction keeps large boxes from overflowing: from -2,000,000,000 to
    // 2,000,000,000 is 4,000,000,000, more than a 32-bit int holds.
    return std::max<int64_t>(int64_t{box.x2} - box.x1, int64_t{box.y2} - box.y1);
}

// Counts read from a file are bounded by what a part can hold.
bool AssocCountInRange(unsigned count, const char* what)
{
    // The count sizes the flag vector in ReadHead, so it is checked before anything is allocated.
    // A count equal to the maximum passes.
    if (count <= static_cast<unsigned>(CPartBlock::kMaxPins))
        return true;
    LogMessage(LOG_WARNING, std::string(what) + ": a stored error names " + std::to_string(count) +
                                " pins, more than a part holds; its pin flags are not read.");
    return false;
}

// A comma-separated list of hexadecimal pin indexes; each in 0 .. count-1 sets its flag.
void AssocParsePinFlags(std::string_view list, std::vector<uint8_t>& flags)
{
    // With 16 flags, "1, a, 1f" sets flags 1 and 10; 1f is 31 and falls outside. Tokens without a
    // leading hexadecimal number are skipped, and flags that are already set stay set.
    std::size_t at = 0;
    while (at < list.size()) {
        std::size_t comma = list.find(',', at);
        if (comma == std::string_view::npos)
            comma = list.size();
        // The token is copied because strtoul needs a terminated string, which a view into the
        // list does not give. Its leading blank is skipped by strtoul itself.
        const std::string token(list.substr(at, comma - at));
        char* end = nullptr;
        const unsigned long pin = std::strtoul(token.c_str(), &end, 16);
        // The range check also drops numbers too large to convert, since strtoul returns its
        // maximum value for them.
        if (end != token.c_str() && pin < flags.size())
            flags[pin] = 1;
        at = comma + 1;
    }
}

// The text after the n-th comma (empty when there are fewer).
std::string_view AssocAfterCommas(std::string_view text, int n)
{
    // The result is a view into the caller's text and keeps the blank after the comma: "5, 2, 4,
    // 1" with n = 3 gives " 1".
    std::size_t at = 0;
    for (int i = 0; i < n; ++i) {
        at = text.find(',', at);
        if (at == std::string_view::npos)
            return {};
        ++at;
    }
    return text.substr(at);
}

// Each index brings its own leading ", ", so the list can be put straight behind a head or a
// sublist marker, and an empty list adds nothing. Index 10 is written as ", a" for the file and ",
// 10" for reading.
std::string AssocFlagList(const std::vector<uint8_t>& flags, bool fileForm)
{
    std::string out;
    for (std::size_t i = 0; i < flags.size(); ++i)
        if (flags[i])
            out += AssocPrinted(fileForm ? ", %x" : ", %d", static_cast<int>(i));
    return out;
}

std::string AssocTrimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return std::string(s);
}

// Takes the reference by value so that Refresh, which needs a modifiable object, can be used from
// const methods. No layer gives -1, which the callers print as 0 after adding one.
int AssocDrillLayerNumber(CAnalysisLayerRef layer) { return layer.id ? layer.Refresh() : -1; }

// One marker layer per family: 0 pads and drills missing, 1 pin alignment, 2 IPC identification.
CMarkerLayer& AssocFamilyMarkers(int family)
{
    // The array is allocated once and not deleted, so error destructors that run while the program
    // shuts down can still reach their marker layer.
    static CMarkerLayer* const layers = new CMarkerLayer[3];
    return layers[family];
}

// Mark corners are computed in 64 bits and limited here, so a mark near the end of the coordinate
// range is cut short instead of wrapping to the opposite side.
TPt<int> AssocClamped(int64_t x, int64_t y)
{
    return TPt<int>(static_cast<int>(std::clamp<int64_t>(x, INT_MIN, INT_MAX)),
                    static_cast<int>(std::clamp<int64_t>(y, INT_MIN, INT_MAX)));
}

void AssocAddMarkDraw(CLayer& layer, CPartErrorMarks& marks, const TPt<int>& a, const TPt<int>& b)
{
    // The new draw is fetched as the layer's last item, so this must happen before anything else
    // is added. A draw that fails is not recorded, and the mark simply lacks that stroke.
    if (layer.AddDraw(a, b, 0, 0, 0, 0, false))
        marks.items.push_back(layer.GetLastItem());
}

void AssocAddX(CLayer& layer, CPartErrorMarks& marks, const TPt<int>& at, int64_t half)
{
    // Two diagonals cross at the point. The 64-bit half size makes the sums 64-bit as well, before
    // AssocClamped brings them back to int.
    AssocAddMarkDraw(layer, marks, AssocClamped(at.x - half, at.y + half), AssocClamped(at.x + half, at.y - half));
    AssocAddMarkDraw(layer, marks, AssocClamped(at.x - half, at.y - half), AssocClamped(at.x + half, at.y + half));
}

void AssocAddPlus(CLayer& layer, CPartErrorMarks& marks, const TPt<int>& at, int64_t half)
{
    AssocAddMarkDraw(layer, marks, AssocClamped(at.x, at.y - half), AssocClamped(at.x, at.y + half));
    AssocAddMarkDraw(layer, marks, AssocClamped(at.x - half, at.y), AssocClamped(at.x + half, at.y));
}

// Half the arm span of a mark on an item of the given size: 100 gives 75, so the mark is 150 wide
// and reaches 25 past each edge of the item.
int64_t AssocHalfSize(double size) { return std::llround(0.75 * size); }

int AssocRegisterMarks(CAnalysisError& error, CPartErrorMarks& marks)
{
    // The highlight list is rebuilt from the marker items at each registration. The address of
    // this vector is handed to the view and later identifies the registration, so it must stay in
    // place while the highlight is registered.
    marks.resolved.clear();
    for (CDbItem* marker : marks.items)
        marks.resolved.push_back(CDbSelectedItem{0, marker->GetStoreSlot()});
    // With no marks nothing is registered, and callers see -1 as "no slot".
    if (marks.resolved.empty())
        return -1;
    return AddErrorHighlight(error, &marks.resolved, &QueryHighlightColor());
}

bool AssocAlreadyRegistered(const CAnalysisError& error, const CPartErrorMarks& marks)
{
    // A slot number alone does not prove that the highlight is still this error's. The view must
    // also hold this error's own vector behind that slot.
    const int slot = error.GetHighlightSlot();
    return slot >= 0 && AnalysisView().IsHighlightProcData(slot, &marks.resolved);
}

void AssocDropRegistration(CAnalysisError& error, const CPartErrorMarks& marks, bool redraw)
{
    // A highlight is removed only while the slot still belongs to this error, so another error's
    // highlight in that slot is left alone. The stored slot is reset in either case.
    if (AssocAlreadyRegistered(error, marks)) {
        AnalysisView().RemoveHighlightProc(error.GetHighlightSlot());
        if (redraw)
            error.Redraw();
    }
    error.SetHighlightSlot(-1);
}

void AssocEraseMarks(CPartErrorMarks& marks, int family)
{
    // The layer is asked for without creating it. When it is gone, the item pointers are forgotten
    // without being used, since they would point to items that went with it.
    if (CLayer* layer = AssocFamilyMarkers(family).Get(false)) {
        for (CDbItem* item : marks.items)
            layer->DeleteItem(item, false, false, true);
        // The marker layer is shared by the errors of a family, so it may go only when no other
        // error still has marks on it.
        AssocFamilyMarkers(family).DropIfEmpty();
    }
    marks.items.clear();
    // This empties the vector that a registration points to, which is why the ReleaseItems methods
    // drop the registration before they erase the marks.
    marks.resolved.clear();
}

// The outer layer of the side switched on when hidden; true when it was.
bool AssocShowSideLayer(bool top)
{
    CLayer* side = AssocOuterLayer(top);
    if (!side || side->Visibility != 0)
        return false;
    side->SetVisible(1, false);
    ColorBarChanged(false);
    return true;
}

void AssocZoomOrRedraw(CAnalysisError& error, bool layerSwitchedOn, int slot)
{
    // At most one of the three steps runs. A view not yet filled by the error is zoomed; otherwise
    // a layer that was just switched on needs a full redraw; otherwise drawing the one highlight
    // is enough. With slot -1 and no layer switched, nothing is drawn.
    if (!RectFillsView(error.GetExtents(), 40))
        error.ZoomTo();
    else if (layerSwitchedOn)
        AnalysisView().AutoRedraw();
    else if (slot >= 0)
        AnalysisView().CallHighlightProc(slot, -2, 13, RopCopyPen);
}

// Leaves the error's extents as they are when the part is missing or has no extents of its own.
void AssocTakePartExtents(CAnalysisError& error, const CPartBlock* part)
{
    TRct<int> box;
    if (part && part->GetExtents(box))
        error.SetExtents(box);
}

// Four zeros count as unset besides the empty value. The Highlight methods use this to fill in a
// box from the part when none has been stored yet.
bool AssocExtentsUnset(const TRct<int>& r) { return r.IsEmptyValue() || (r.x1 == 0 && r.y1 == 0 && r.x2 == 0 && r.y2 == 0); }

}  // namespace

// ---------------------------------------------------------------------------------------
// pins without pads or drills

CAREDeviceError::CAREDeviceError(int type, int tol, const CPartBlock* part) : CPartsError(type), tolerance(tol)
{
    // Without a part the flag vector gets no size here, and SetPin then ignores every pin until
    // ReadHead supplies a count.
    if (!part)
        return;
    partId = part->Id;
    padCount = static_cast<int>(part->GetPins().size());
    // One flag per pin, indexed like the part's pins. The length of this vector is the range check
    // for all later flagging and parsing.
    padFlags.assign(static_cast<std::size_t>(padCount), 0);
    AssocTakePartExtents(*this, part);
}

CAREDeviceError::~CAREDeviceError() { AssocEraseMarks(m_marks, 0); }

std::string CAREDeviceError::GetRuleText() const { return "Tolerance: " + FormatCoord(tolerance); }

void CAREDeviceError::SetPin(int pin)
{
    // Pins outside the flag vector are ignored, which also covers an error built without a part.
    if (pin >= 0 && static_cast<std::size_t>(pin) < padFlags.size())
        padFlags[static_cast<std::size_t>(pin)] = 1;
}

// Reads the numbers in front of the pin list and returns where the list starts, or null when they
// do not scan. The old flags are dropped first, even on failure; part id and tolerance change only
// after the whole head was read. "1f, 3, a, 0, 2" without a drill layer gives part 31, 3 pins and
// tolerance 10, and returns " 0, 2".
const char* CAREDeviceError::ReadHead(const char* text, bool withDrillLayer, CAnalysisLayerRef* drillLayer)
{
    padFlags.clear();
    if (!text)
        return nullptr;
    unsigned layerId = 0, part = 0, count = 0, tol = 0;
    // The drill layer id, when present, comes first. The same number serves as the count of values
    // to scan and of commas to step over.
    const int heads = withDrillLayer ? 4 : 3;
    const int read = withDrillLayer ? std::sscanf(text, "%x, %x, %x, %x", &layerId, &part, &count, &tol)
                                    : std::sscanf(text, "%x, %x, %x", &part, &count, &tol);
    if (read != heads) {
        LogMessage(LOG_WARNING, "Part error: stored data \"" + std::string(text) + "\" cannot be read.");
        return nullptr;
    }
    if (drillLayer)
        drillLayer->SetId(layerId);
    partId = static_cast<int>(part);
    tolerance = static_cast<int>(tol);
    // A count out of range becomes zero, but the head is kept and reading goes on. The empty flag
    // vector then makes the parser pass over every index.
    if (!AssocCountInRange(count, "Part error"))
        count = 0;
    padCount = static_cast<int>(count);
    padFlags.assign(count, 0);
    const std::string_view rest = AssocAfterCommas(text, heads);
    // The view is the tail of the text, so its length gives its position. When no list follows,
    // this is the terminating zero, an empty list rather than a failure.
    return text + (std::strlen(text) - rest.size());
}

std::string CAREDeviceError::FormatHead(bool fileForm, const CAnalysisLayerRef* drillLayer) const
{
    // The file form writes ids in hexadecimal, in the order ReadHead scans them. The readable form
    // shows the layer's present number counted from 1, with 0 for no drill layer. Negative values
    // survive the file form: -1 is written as ffffffff and cast back when read.
    if (drillLayer) {
        CAnalysisLayerRef layer = *drillLayer;
        if (fileForm)
            return AssocPrinted("%x, %x, %x, %x", static_cast<unsigned>(layer.id), static_cast<unsigned>(partId),
                           static_cast<unsigned>(padCount), static_cast<unsigned>(tolerance));
        return AssocPrinted("%d, %d, %d, %d", AssocDrillLayerNumber(layer) + 1, partId, padCount, tolerance);
    }
    if (fileForm)
        return AssocPrinted("%x, %x, %x", static_cast<unsigned>(partId), static_cast<unsigned>(padCount),
                       static_cast<unsigned>(tolerance));
    return AssocPrinted("%d, %d, %d", partId, padCount, tolerance);
}

// A flagged pin gets a line when its pad is found on the part's own side and the footprint knows
// the pin; the others are passed over.
std::string CAREDeviceError::PinLines(const CPartBlock& part, const std::vector<uint8_t>& flags) const
{
    std::string out;
    for (std::size_t i = 0; i < flags.size(); ++i) {
        if (!flags[i])
            continue;
        const int pin = static_cast<int>(i);
        const CDbItem* pad = AssocPinPad(part, pin);
        if (pad && AssocHasFootprintPin(part, pin))
            out += "Pin " + AssocPinName(part, pin) + " at " + AssocPointText(pad->GetLocation()) + "\n";
    }
    return out;
}

std::string CAREDeviceError::GetItemsText()
{
    const CPartBlock* part = AssocPartById(partId);
    if (!part)
        return "Part ???\n";
    return PinLines(*part, padFlags);
}

bool CAREDeviceError::IsValid() { return AssocPartById(partId) != nullptr; }

int CAREDeviceError::CreateHighlight()
{
    // A highlight that is still registered is reused as it is, so repeated calls do not stack
    // marks or slots.
    if (AssocAlreadyRegistered(*this, m_marks))
        return GetHighlightSlot();
    const CPartBlock* part = AssocPartById(partId);
    if (!part)
        return -1;
    CLayer* layer = AssocFamilyMarkers(0).Get(true);
    // Unhighlight drops the registration but keeps the items, so a later call registers the same
    // marks again. They are drawn anew only after ReleaseItems has erased them.
    if (m_marks.items.empty())
        for (std::size_t i = 0; i < padFlags.size(); ++i)
            if (padFlags[i])
                if (const CDbItem* pad = AssocPinPad(*part, static_cast<int>(i)))
                    AssocAddX(*layer, m_marks, pad->GetLocation(), AssocHalfSize(static_cast<double>(AssocItemSize(*pad))));
    const int slot = AssocRegisterMarks(*this, m_marks);
    // No pad to mark leaves no layer behind.
    AssocFamilyMarkers(0).DropIfEmpty();
    return slot;
}

TRct<int> CAREDeviceError::Highlight()
{
    CPartBlock* part = AssocPartById(partId);
    if (!part)
        return TRct<int>::Empty();
    // Data read from a file sets no extents, so an error that was read back takes them from its
    // part on its first highlight, before the zoom needs them.
    if (AssocExtentsUnset(StoredExtents()))
        AssocTakePartExtents(*this, part);
    SetHighlighted(true);
    PartCatalog().ShowInView(*part, false);
    // The slot must exist before AssocZoomOrRedraw, which may draw just that highlight. A slot of
    // -1 does not stop the rest: the part is still shown and zoomed to.
    const int slot = CreateHighlight();
    const bool switched = AssocShowSideLayer(part->Top != 0);
    AssocZoomOrRedraw(*this, switched, slot);
    return TRct<int>::Empty();
}

void CAREDeviceError::Unhighlight()
{
    // The marker items stay on their layer for the next highlight; ReleaseItems is the call that
    // removes them.
    SetHighlighted(false);
    if (CPartBlock* part = AssocPartById(partId))
        PartCatalog().Unhighlight(*part, false);
    AssocDropRegistration(*this, m_marks, true);
}

void CAREDeviceError::ReleaseItems()
{
    SetHighlighted(false);
    if (CPartBlock* part = AssocPartById(partId))
        PartCatalog().Unhighlight(*part, false);
    // The registration goes first, without a redraw, because erasing the marks empties the list it
    // refers to.
    AssocDropRegistration(*this, m_marks, false);
    AssocEraseMarks(m_marks, 0);
}

void CAREMissingPadError::ReadData(const char* text)
{
    // An unreadable head leaves the flags empty and the list unparsed, since ReadHead has already
    // logged the problem.
    if (const char* rest = ReadHead(text, false, nullptr))
        AssocParsePinFlags(rest, padFlags);
}

std::string CAREMissingPadError::FormatData(bool fileForm) const
{
    return FormatHead(fileForm, nullptr) + AssocFlagList(padFlags, fileForm);
}

std::string CAREMissingPadError::GetDescription(int)
{
    const CPartBlock* part = AssocPartById(partId);
    if (!part)
        return "Part ???\n";
    return "Part " + part->GetRefDes() + " missing pads on the " + AssocSideName(part->Top != 0) + " layer\n";
}

bool CAREMissingPadError::IsValid() { return partId != -1 && AssocPartById(partId); }

void CAREMissingDrlError::ReadData(const char* text)
{
    // Same text as for missing pads with the drill layer id in front: "2, 1f, 3, a, 0, 2" is layer
    // id 2, part 31, 3 pins, tolerance 10, and flags 0 and 2.
    if (const char* rest = ReadHead(text, true, &drillLayer))
        AssocParsePinFlags(rest, padFlags);
}

std::string CAREMissingDrlError::FormatData(bool fileForm) const
{
    return FormatHead(fileForm, &drillLayer) + AssocFlagList(padFlags, fileForm);
}

std::string CAREMissingDrlError::GetRuleText() const
{
    return "Tolerance: " + FormatCoord(tolerance) + ", Drill Layer: " + std::to_string(AssocDrillLayerNumber(drillLayer) + 1);
}

std::string CAREMissingDrlError::GetDescription(int)
{
    const CPartBlock* part = AssocPartById(partId);
    if (!part)
        return "Part ???\n";
    return "Part " + part->GetRefDes() + " missing drills\n";
}

bool CAREMissingDrlError::IsValid()
{
    // A layer id of 0 means that no drill layer was recorded, and then only the part decides. A
    // recorded layer must still be found.
    return (drillLayer.id == 0 || drillLayer.Refresh() >= 0) && AssocPartById(partId);
}

// ---------------------------------------------------------------------------------------
// pins without pads on either side or without drills

namespace {

// Entry k labels the flags in perPad[k]; ReadData and FormatData both rely on that order. The
// words are part of the stored text, so changing one makes existing data unreadable for that kind.
constexpr const char* kAssocSublistMarkers[3] = {", Primary", ", Secondary", ", Drill"};

}  // namespace

void CAREMissingPadDrlError::FlagAll(Kind kind)
{
    // Both levels are set together: perPad tells the kinds apart, while padFlags is the union that
    // the base class uses for its marks. FlagAll and Flag must keep the two in step.
    perPad[kind].assign(padFlags.size(), 1);
    std::fill(padFlags.begin(), padFlags.end(), 1);
}

void CAREMissingPadDrlError::Flag(Kind kind, int pin)
{
    if (pin < 0 || static_cast<std::size_t>(pin) >= padFlags.size())
        return;
    // The vector of a kind gets its size at its first flag and stays empty for kinds that were not
    // flagged. Resizing to the same length later keeps the flags set before.
    perPad[kind].resize(padFlags.size(), 0);
    perPad[kind][static_cast<std::size_t>(pin)] = 1;
    padFlags[static_cast<std::size_t>(pin)] = 1;
}

void CAREMissingPadDrlError::SetDrillLayer(int layerNumber)
{
    // The reference is cleared first, so a negative number leaves it without a layer and no former
    // layer remains.
    drillLayer = {};
    if (layerNumber >= 0)
        drillLayer.SetIndex(layerNumber);
}

void CAREMissingPadDrlError::ReadData(const char* text)
{
    for (auto& flags : perPad)
        flags.clear();
    if (!ReadHead(text, true, &drillLayer))
        return;
    const std::string_view all(text);
    // All marker positions are found before any sublist is cut, because each one ends where the
    // next marker starts.
    std::size_t found[3];
    for (int k = 0; k < 3; ++k)
        found[k] = all.find(kAssocSublistMarkers[k]);
    for (int k = 0; k < 3; ++k) {
        // Each kind gets as many flags as the head has pins, also when its marker is absent. With
        // a rejected count of zero, all of them stay empty.
        perPad[k].assign(padFlags.size(), 0);
        if (found[k] == std::string_view::npos)
            continue;
        const std::size_t markerEnd = found[k] + std::strlen(kAssocSublistMarkers[k]);
        // An empty sublist is followed at once by the next marker.
        std::size_t to = all.size();
        // The sublist ends at the nearest marker behind it, or at the end of the text. In "2, 1f,
        // 3, a, Primary, 0, 2, Secondary, Drill, 1" Primary gets 0 and 2, Secondary nothing and
        // Drill 1. A marker must not stay in the list: "Drill" starts with a hexadecimal digit and
        // would be read as pin 13.
        for (int j = 0; j < 3; ++j)
            if (found[j] != std::string_view::npos && found[j] >= markerEnd && found[j] < to)
                to = found[j];
        std::size_t from = markerEnd;
        // Steps over the separator between the marker and its first index. For an empty sublist
        // from equals to, and the comma found there belongs to the next marker.
        if (from < to && all.compare(from, 2, ", ") == 0)
            from += 2;
        from = std::min(from, to);
        AssocParsePinFlags(AssocTrimmed(all.substr(from, to - from)), perPad[k]);
        // Rebuilds the union of the three kinds, since the stored text holds no separate list for
        // it.
        for (std::size_t i = 0; i < padFlags.size(); ++i)
            padFlags[i] = static_cast<uint8_t>(padFlags[i] | perPad[k][i]);
    }
}

std::string CAREMissingPadDrlError::FormatData(bool fileForm) const
{
    std::string out = FormatHead(fileForm, &drillLayer);
    // All three markers are written even when their lists are empty, as in ", Primary, Secondary,
    // 1, Drill", which ReadData accepts.
    for (int k = 0; k < 3; ++k)
        out += kAssocSublistMarkers[k] + AssocFlagList(perPad[k], fileForm);
    return out;
}

std::string CAREMissingPadDrlError::GetRuleText() const
{
    return "Tolerance: " + FormatCoord(tolerance) + ", Drill Layer: " + std::to_string(AssocDrillLayerNumber(drillLayer) + 1);
}

namespace {

// Looks for the exact value 1, so code that sets a flag must store 1 and not another non-zero
// value. An empty vector counts as nothing set.
bool AssocAnySet(const std::vector<uint8_t>& flags) { return std::find(flags.begin(), flags.end(), 1) != flags.end(); }

}  // namespace

std::string CAREMissingPadDrlError::GetDescription(int)
{
    const CPartBlock* part = AssocPartById(partId);
    if (!part)
        return "Part ???\n";
    const bool p = AssocAnySet(perPad[Primary]), s = AssocAnySet(perPad[Secondary]), d = AssocAnySet(perPad[Drill]);
    const std::string head = "Part " + part->GetRefDes();
    // Primary means the part's own side and Secondary the opposite one, so the names follow the
    // part: for a bottom part, Primary reads "Bottom".
    const char* own = AssocSideName(part->Top != 0);
    const char* other = AssocSideName(part->Top == 0);
    // Used only in the sentences about pads; drills missing alone have their own sentence further
    // down.
    const char* what = d ? " missing drills and pads on the " : " missing pads on the ";
    if (p && s)
        return head + what + own + " and " + other + " layers\n";
    if (p || s)
        return head + what + (p ? own : other) + " layer\n";
    if (d)
        return head + " missing drills\n";
    return head + " - unknown error\n";
}

std::string CAREMissingPadDrlError::GetItemsText()
{
    const CPartBlock* part = AssocPartById(partId);
    if (!part)
        return "Part ???\n";
    std::string out;
    // All three lists are located by the pads on the part's own side, because PinLines looks
    // nowhere else. The headings alone tell which side or drill is meant.
    if (AssocAnySet(perPad[Primary]))
        out += std::string("Missing pads on ") + AssocSideName(part->Top != 0) + " layer:\n" + PinLines(*part, perPad[Primary]);
    if (AssocAnySet(perPad[Secondary]))
        out += std::string("Missing pads on ") + AssocSideName(part->Top == 0) + " layer:\n" +
               PinLines(*part, perPad[Secondary]);
    if (AssocAnySet(perPad[Drill]))
        out += "Missing drills:\n" + PinLines(*part, perPad[Drill]);
    return out;
}

bool CAREMissingPadDrlError::IsValid()
{
    return (drillLayer.id == 0 || drillLayer.Refresh() >= 0) && AssocPartById(partId);
}

// ---------------------------------------------------------------------------------------
// pins off their pads

CAREPinAlignmentError::CAREPinAlignmentError(int tolerance, const CPartBlock& part, int pin, const TPt<int>& expected,
                                             CDbItem* item)
    : CPartsError(146), partId(part.Id), value(tolerance)
{
    // The extents are taken at once from the part at hand, so the first highlight need not look
    // them up.
    AssocTakePartExtents(*this, &part);
    AddPin(pin, expected, item, part.Top != 0);
}

std::string CAREPinAlignmentError::GetRuleText() const { return "Tolerance: " + FormatCoord(value); }

CAREPinAlignmentError::~CAREPinAlignmentError() { AssocEraseMarks(m_marks, 1); }

void CAREPinAlignmentError::AddPin(int pin, const TPt<int>& expected, CDbItem* item, bool partOnTop)
{
    // There is one record per pin. A further call for the same pin adds its item to that record
    // and keeps the first expected position; a second item of the same kind replaces the first.
    auto record = std::find_if(pins.begin(), pins.end(), [pin](const tagPINRECORD& r) { return r.pin == pin; });
    if (record == pins.end()) {
        pins.push_back(tagPINRECORD{pin, expected, {}, {}, {}});
        // push_back may move the records, so the iterator has to be taken again.
        record = pins.end() - 1;
    }
    // A pin without an item still keeps its record with the expected position, which gets a line
    // in the description and a mark of its own.
    if (!item)
        return;
    if (item->GetType() == ITEM_DRILL) {
        SetAnalysisItemRefFromItem(record->drill, item);
        return;
    }
    const CLayer* layer = item->GetLayer();
    // Whatever is not on the top layer, an item without a layer included, counts as not top.
    const bool layerTop = layer && layer->Type == LT_TOP;
    // Primary is the part's own side: for a bottom part an item on the bottom layer compares false
    // == false and goes to primary, and one on the top layer goes to secondary.
    SetAnalysisItemRefFromItem(partOnTop == layerTop ? record->primary : record->secondary, item);
}

namespace {

void AssocAppendRefFile(std::string& out, const CAnalysisItemRef& ref)
{
    // Written as a pair of layer id and item id. ReadData takes a pair with a zero in it as an
    // empty reference.
    out += AssocPrinted(", %x, %x", static_cast<unsigned>(ref.layerId), static_cast<unsigned>(ref.itemId));
}

void AssocAppendRefReadable(std::string& out, CAnalysisItemRef ref)
{
    // An empty reference prints as layer 0 and item -1; real layers are counted from 1.
    if (ref.IsEmpty()) {
        out += ", 0, -1";
        return;
    }
    const int index = GetAnalysisItemIndex(ref);
    out += AssocPrinted(", %d, %d", ref.layerIndex + 1, index);
}

}  // namespace

std::string CAREPinAlignmentError::FormatData(bool fileForm) const
{
    std::string records;
    // Each record stands in its own parentheses, which ReadData uses to find the records. In the
    // file form, pin 3 at (256, -1) starts "(3, 100, ffffffff", followed by the primary, secondary
    // and drill pairs in that order.
    for (const tagPINRECORD& r : pins) {
        if (!records.empty())
            records += " ";
        if (fileForm) {
            records += AssocPrinted("(%x, %x, %x", static_cast<unsigned>(r.pin), static_cast<unsigned>(r.at.x),
                               static_cast<unsigned>(r.at.y));
            AssocAppendRefFile(records, r.primary);
            AssocAppendRefFile(records, r.secondary);
            AssocAppendRefFile(records, r.drill);
        } else {
            records += "(" + std::to_string(r.pin) + ", " + FormatCoord(r.at.x) + ", " + FormatCoord(r.at.y);
            AssocAppendRefReadable(records, r.primary);
            AssocAppendRefReadable(records, r.secondary);
            AssocAppendRefReadable(records, r.drill);
        }
        records += ")";
    }
    // Only the head goes through AssocPrinted. The records are appended, because a few of them
    // would exceed its buffer.
    if (fileForm)
        return AssocPrinted("%x, %x, ", static_cast<unsigned>(partId), static_cast<unsigned>(value)) + records;
    return AssocPrinted("%d, %d, ", partId, value) + records;
}

void CAREPinAlignmentError::ReadData(const char* text)
{
    // The old records are dropped even when the text cannot be read; part id and tolerance then
    // keep their values.
    pins.clear();
    unsigned part = 0, tol = 0;
    if (!text || std::sscanf(text, "%x, %x", &part, &tol) != 2) {
        LogMessage(LOG_WARNING, "Pin Alignment: stored data \"" + std::string(text ? text : "") + "\" cannot be read.");
        return;
    }
    partId = static_cast<int>(part);
    value = static_cast<int>(tol);
    for (const char* at = std::strchr(text, '('); at; at = std::strchr(at, '(')) {
        // Moving past the parenthesis before scanning lets the search go on to the next record,
        // also when this one is skipped as malformed.
        ++at;
        unsigned v[9] = {};
        if (std::sscanf(at, "%x, %x, %x, %x, %x, %x, %x, %x, %x", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6],
                        &v[7], &v[8]) != 9)
            continue;
        tagPINRECORD r{static_cast<int>(v[0]), TPt<int>(static_cast<int>(v[1]), static_cast<int>(v[2])), {}, {}, {}};
        CAnalysisItemRef* refs[3] = {&r.primary, &r.secondary, &r.drill};
        for (int k = 0; k < 3; ++k)
            if (v[3 + 2 * k] != 0 && v[4 + 2 * k] != 0)
                ResolveItemRef(*refs[k], v[3 + 2 * k], v[4 + 2 * k]);
        pins.push_back(r);
    }
}

std::string CAREPinAlignmentError::GetDescription(int)
{
    const CPartBlock* part = AssocPartById(partId);
    if (!part)
        return "Part ???\n";
    std::string out = "Part " + part->GetRefDes() + " pin alignment errors:\n\n";
    std::string footprint;
    const CLayerTable* table = GetLayerTable();
    // The footprint name itself is not printed; the check only stops the list when the catalogue
    // cannot name the footprint.
    if (!table || !PartCatalog().GetFootprintName(*table, static_cast<int>(part->FootPrintId), footprint))
        return out + "???\n";
    for (tagPINRECORD& r : pins) {
        out += "  Pin " + AssocPinName(*part, r.pin) + " at " + AssocPointText(r.at) + " misaligned with:\n";
        const char* labels[3] = {"    Pad at %s on layer %d\n", "    Pad at %s on layer %d\n",
                                 "    Drill at %s on layer %d\n"};
        CAnalysisItemRef* refs[3] = {&r.primary, &r.secondary, &r.drill};
        // Each reference is resolved before its layer index is printed. An item that no longer
        // exists loses its line, while the heading of its pin stays.
        for (int k = 0; k < 3; ++k)
            if (const CDbItem* item = refs[k]->IsEmpty() ? nullptr : ResolveItemReference(*refs[k]))
                out += AssocPrinted(labels[k], AssocPointText(item->GetLocation()).c_str(), refs[k]->layerIndex + 1);
    }
    return out;
}

bool CAREPinAlignmentError::IsValid()
{
    if (!AssocPartById(partId))
        return false;
    // One item that still exists is enough, whichever pin it belongs to. With all of them gone
    // there is no misalignment left to show.
    for (tagPINRECORD& r : pins)
        for (CAnalysisItemRef* ref : {&r.primary, &r.secondary, &r.drill})
            if (!ref->IsEmpty() && ResolveItemReference(*ref))
                return true;
    return false;
}

int CAREPinAlignmentError::CreateHighlight()
{
    if (AssocAlreadyRegistered(*this, m_marks))
        return GetHighlightSlot();
    const CPartBlock* part = AssocPartById(partId);
    if (!part)
        return -1;
    CLayer* layer = AssocFamilyMarkers(1).Get(true);
    if (m_marks.items.empty()) {
        // Fallback when the footprint is unknown or no pin has a pad; it gives arms of 19050 after
        // AssocHalfSize. Otherwise the largest pad of the part sets one size for all marks.
        int64_t size = 25400;
        const CLayerTable* table = GetLayerTable();
        std::string footprint;
        if (table && PartCatalog().GetFootprintName(*table, static_cast<int>(part->FootPrintId), footprint)) {
            int64_t largest = 0;
            for (std::size_t i = 0; i < part->GetPins().size(); ++i)
                if (const CDbItem* pad = AssocPinPad(*part, static_cast<int>(i)))
                    largest = std::max(largest, AssocItemSize(*pad));
            if (largest > 0)
                size = largest;
        }
        const int64_t half = AssocHalfSize(static_cast<double>(size));
        for (tagPINRECORD& r : pins) {
            // An X marks the expected position and another each item found there, and a line joins
            // the two, so its length shows the offset.
            AssocAddX(*layer, m_marks, r.at, half);
            for (CAnalysisItemRef* ref : {&r.primary, &r.secondary, &r.drill})
                if (const CDbItem* item = ref->IsEmpty() ? nullptr : ResolveItemReference(*ref)) {
                    AssocAddX(*layer, m_marks, item->GetLocation(), half);
                    AssocAddMarkDraw(*layer, m_marks, item->GetLocation(), r.at);
                }
        }
    }
    const int slot = AssocRegisterMarks(*this, m_marks);
    AssocFamilyMarkers(1).DropIfEmpty();
    return slot;
}

TRct<int> CAREPinAlignmentError::Highlight()
{
    const CPartBlock* part = AssocPartById(partId);
    if (!part)
        return TRct<int>::Empty();
    if (AssocExtentsUnset(StoredExtents()))
        AssocTakePartExtents(*this, part);
    const int slot = CreateHighlight();
    // Nothing to mark ends the call before the error is flagged as highlighted or a layer is
    // switched on, unlike the errors for missing pads.
    if (slot < 0)
        return TRct<int>::Empty();
    SetHighlighted(true);
    const bool switched = AssocShowSideLayer(part->Top != 0);
    AssocZoomOrRedraw(*this, switched, slot);
    return TRct<int>::Empty();
}

void CAREPinAlignmentError::Unhighlight()
{
    SetHighlighted(false);
    if (CPartBlock* part = AssocPartById(partId))
        PartCatalog().Unhighlight(*part, false);
    AssocDropRegistration(*this, m_marks, true);
}

void CAREPinAlignmentError::ReleaseItems()
{
    SetHighlighted(false);
    if (CPartBlock* part = AssocPartById(partId))
        PartCatalog().Unhighlight(*part, false);
    // The registration must go before the marks whose list it refers to.
    AssocDropRegistration(*this, m_marks, false);
    AssocEraseMarks(m_marks, 1);
}

// ---------------------------------------------------------------------------------------
// parts that could not be associated

CAREAssociatePartError::CAREAssociatePartError(int id) : CPartsError(147), partId(id)
{
    // An unknown id leaves the extents unset; the error can still be built and reports the missing
    // part in its description.
    AssocTakePartExtents(*this, AssocPartById(id));
}

CAnalysisError* CAREAssociatePartError::Clone() const
{
    auto* copy = new CAREAssociatePartError(*this);
    // The copy takes the extents that the part has now, not those from when the original was made.
    AssocTakePartExtents(*copy, AssocPartById(partId));
    return copy;
}

void CAREAssociatePartError::ReadData(const char* text)
{
    pins.clear();
    int part = -1;
    // This error stores decimal numbers, unlike the other part errors, whose file form is
    // hexadecimal: "12, 3, 7" is part 12 with pins 3 and 7.
    if (!text || std::sscanf(text, "%d", &part) != 1) {
        LogMessage(LOG_WARNING, "Associate Part Error: stored data \"" + std::string(text ? text : "") +
                                    "\" cannot be read.");
        return;
    }
    partId = part;
    AssocTakePartExtents(*this, AssocPartById(partId));
    // Each comma is tried as the start of a pin index. One that no number follows is skipped
    // without ending the list.
    for (const char* at = std::strchr(text, ','); at; at = std::strchr(at + 1, ',')) {
        int pin = 0;
        if (std::sscanf(at + 1, "%d", &pin) == 1)
            pins.push_back(pin);
    }
}

// The form is ignored: the file and the reader get the same decimal text, which ReadData can read
// back.
std::string CAREAssociatePartError::FormatData(bool) const
{
    std::string out = std::to_string(partId);
    for (const int pin : pins)
        out += ", " + std::to_string(pin);
    return out;
}

std::string CAREAssociatePartError::GetDescription(int)
{
    const CPartBlock* part = AssocPartById(partId);
    if (!part)
        return "Unable to locate part block associated with this error.";
    std::string out = std::string(AssocSideName(part->Top != 0)) + " Part " + part->GetRefDes() + ": association failed";
    if (pins.empty())
        return out + "\n";
    out += ", unable to associate pins:\n";
    for (const int pin : pins)
        out += "\t" + AssocPinName(*part, pin) + "\n";
    return out;
}

// Draws no marks of its own; the catalogue highlights the whole part and supplies the slot, or -1
// when the part is gone.
int CAREAssociatePartError::CreateHighlight()
{
    CPartBlock* part = AssocPartById(partId);
    return part ? PartCatalog().Highlight(*part) : -1;
}

TRct<int> CAREAssociatePartError::Highlight()
{
    if (CPartBlock* part = AssocPartById(partId)) {
        SetHighlighted(true);
        PartCatalog().ShowInView(*part, true);
    }
    return TRct<int>::Empty();
}

void CAREAssociatePartError::Unhighlight()
{
    SetHighlighted(false);
    if (CPartBlock* part = AssocPartById(partId))
        PartCatalog().Unhighlight(*part, true);
}

// The part must exist and the outer layer of its side as well. The order matters, because the
// second test reads the part that the first one found.
bool CAREAssociatePartError::IsValid() { return AssocPartById(partId) && AssocOuterLayer(AssocPartById(partId)->Top != 0); }

// ---------------------------------------------------------------------------------------
// silkscreen designators

namespace {

int AssocTextIndex(CAnalysisItemRef ref) { return ref.IsEmpty() ? -1 : GetAnalysisItemIndex(ref); }

// Goes by the layer id alone, so the layer's number can be shown even when the text on it is no
// longer there.
int AssocTextLayerNumber(CAnalysisItemRef ref)
{
    CAnalysisLayerRef layer;
    layer.id = ref.layerId;
    return ref.layerId ? layer.Refresh() : -1;
}

}  // namespace

void CPISSUndefined::ReadData(const char* data)
{
    unsigned tol = 0, layerId = 0, uid = 0, drillId = 0;
    // The order is tolerance, layer and uid of the silkscreen text, then the drill layer. Nothing
    // is changed unless all four are read.
    if (!data || std::sscanf(data, "%x, %x, %x, %x", &tol, &layerId, &uid, &drillId) != 4) {
        LogMessage(LOG_WARNING, "Undefined Silk Screen Part: stored data \"" + std::string(data ? data : "") +
                                    "\" cannot be read.");
        return;
    }
    value = static_cast<int>(tol);
    // Cleared before the ids are tested, so a zero id leaves an empty reference instead of the
    // text from an earlier read.
    text.Clear();
    if (layerId && uid)
        ResolveItemRef(text, layerId, uid);
    layer = {};
    layer.SetId(drillId);
}

std::string CPISSUndefined::FormatData(bool fileForm) const
{
    if (fileForm)
        return AssocPrinted("%x, %x, %x, %x", static_cast<unsigned>(value), static_cast<unsigned>(text.layerId),
                            static_cast<unsigned>(text.itemId), static_cast<unsigned>(layer.id));
    // The readable form prints layer numbers and the item's index in place of ids. Those follow
    // the present state of the design, so ReadData cannot take this form back.
    return AssocPrinted("%s, %d, %d, %d", FormatCoord(value).c_str(), AssocTextLayerNumber(text) + 1,
                        AssocTextIndex(text), AssocDrillLayerNumber(layer) + 1);
}

bool CPISSUndefined::IsValid()
{
    // Both the text and the drill layer must still be found. An unset layer fails here, while the
    // missing-drill errors accept it.
    return !text.IsEmpty() && ResolveItemReference(text) && layer.id != 0 && layer.Refresh() >= 0;
}

void CPISSDuplicate::ReadData(const char* data)
{
    texts.clear();
    unsigned count = 0;
    unsigned box[4] = {};
    if (!data || std::sscanf(data, "%x, %x, %x, %x, %x", &count, &box[0], &box[1], &box[2], &box[3]) != 5) {
        LogMessage(LOG_WARNING, "Duplicate Silk Screen Ref Des: stored data \"" + std::string(data ? data : "") +
                                    "\" cannot be read.");
        return;
    }
    SetExtents(TRct<int>(static_cast<int>(box[0]), static_cast<int>(box[1]), static_cast<int>(box[2]),
                         static_cast<int>(box[3])));
    // The groups present bound the count: nothing is allocated for what the text does not hold.
    const char* at = data;
    for (unsigned n = 0; n < count; ++n) {
        const char* open = std::strchr(at, '(');
        const char* close = open ? std::strchr(open, ')') : nullptr;
        // A group without its closing parenthesis ends the reading; the texts read so far are
        // kept.
        if (!close)
            break;
        unsigned layerId = 0, uid = 0;
        CAnalysisItemRef ref;
        if (std::sscanf(open + 1, "%x, %x", &layerId, &uid) == 2 && layerId && uid)
            ResolveItemRef(ref, layerId, uid);
        // A group with unreadable or zero ids still adds an empty reference. That keeps the number
        // of texts equal to the groups read, and IsValid then rejects the error.
        texts.push_back(ref);
        at = close + 1;
    }
    if (texts.size() < count)
        LogMessage(LOG_WARNING, "Duplicate Silk Screen Ref Des: " + std::to_string(count) + " texts stored, " +
                                    std::to_string(texts.size()) + " read.");
}

std::string CPISSDuplicate::FormatData(bool fileForm) const
{
    const TRct<int>& box = StoredExtents();
    const auto hex = [](int v) { return static_cast<unsigned>(v); };
    // The box stays hexadecimal in both forms. The readable form has the fix state as an
    // additional number behind it, so the two heads differ in length.
    std::string out =
        fileForm ? AssocPrinted("%x, %x, %x, %x, %x", static_cast<unsigned>(texts.size()), hex(box.x1), hex(box.y1),
                                hex(box.x2), hex(box.y2))
                 : AssocPrinted("%d, %x, %x, %x, %x, %d", static_cast<int>(texts.size()), hex(box.x1), hex(box.y1),
                                hex(box.x2), hex(box.y2), GetFixState());
    for (const CAnalysisItemRef& ref : texts)
        out += fileForm ? AssocPrinted(", (%x, %x)", static_cast<unsigned>(ref.layerId), static_cast<unsigned>(ref.itemId))
                        : AssocPrinted(", (%d, %d)", AssocTextLayerNumber(ref) + 1, AssocTextIndex(ref));
    return out;
}

bool CPISSDuplicate::IsValid()
{
    // Every text must still exist, since a duplicate is about all of them together; one that is
    // missing makes the error invalid.
    for (CAnalysisItemRef& ref : texts)
        if (ref.IsEmpty() || !ResolveItemReference(ref))
            return false;
    return true;
}

// ---------------------------------------------------------------------------------------
// components of the IPC and centroid part identification

namespace {

// The tolerance identification matches a component to a library footprint with.
constexpr int kComponentTolerance = 2540;

// The head numbers of a centroid error: the drill layer id and the tolerance; null when they do
// not scan, else where the part's text starts (behind the second comma).
const char* AssocCentroidHead(const char* text, unsigned& drillId, unsigned& tolerance)
{
    // Two numbers alone are not enough: "1, 2" scans, but has no second comma and so no part text,
    // and gives null. "1, 2, X" returns " X".
    if (!text || std::sscanf(text, "%x, %x", &drillId, &tolerance) != 2)
        return nullptr;
    const char* first = std::strchr(text, ',');
    const char* second = first ? std::strchr(first + 1, ',') : nullptr;
    return second ? second + 1 : nullptr;
}

}  // namespace

std::string CPIIPC::PinName(const tagIPCPIN& pin) { return pin.name.empty() ? std::to_string(pin.number) : pin.name; }

CDbItem* CPIIPC::PinPad(const tagIPCPIN& pin)
{
    // The pad is searched by position, side and whether the pin goes through, at each call, so the
    // answer follows changes to the layers.
    return PartCatalog().FindComponentPad(TPt<int>(pin.x, pin.y), pin.top, pin.through);
}

TPt<int> CPIIPC::PinLocation(const tagIPCPIN& pin)
{
    const CDbItem* pad = PinPad(pin);
    // Prefers the place of the pad that was found; the coordinates stored with the pin serve when
    // there is none.
    return pad ? pad->GetLocation() : TPt<int>(pin.x, pin.y);
}

std::string CPIIPC::GetDescription(int) { return "Part " + component.name + ":\n\n" + PinLines(); }

// Derived from the pins, so it has to be called again after the component is replaced.
void CPIIPC::TakeComponentExtents() { SetExtents(IpcComponentExtents(component.pins)); }

void CPIIPC::ReadData(const char* text)
{
    // Reset first, so that no pins of an earlier component remain when the new text is short or
    // unreadable. Null is read as empty text.
    component = tagIPCCOMPONENT{};
    ReadIpcComponentText(text ? std::string_view(text) : std::string_view(), component);
    TakeComponentExtents();
}

std::string CPIIPC::FormatData(bool fileForm) const { return IpcComponentText(component, fileForm); }

// The component is held in the error itself, so no part is looked up; only the layer of its side
// must exist.
bool CPIIPC::IsValid() { return AssocOuterLayer(component.top) != nullptr; }

CPIIPC::~CPIIPC() { AssocEraseMarks(m_marks, 2); }

int CPIIPC::CreateHighlight()
{
    if (AssocAlreadyRegistered(*this, m_marks))
        return GetHighlightSlot();
    CLayer* layer = AssocFamilyMarkers(2).Get(true);
    if (m_marks.items.empty()) {
        const int h = IpcMarkerSize(component.pins);
        // Each pin gets a plus, whatever the kind of error. AddMarks of the derived class then
        // adds what shows that kind.
        for (const tagIPCPIN& pin : component.pins)
            AssocAddPlus(*layer, m_marks, TPt<int>(pin.x, pin.y), h);
        // The X gets a shorter half size than the plus: h = 100 gives 70, and the ends of its
        // diagonals then lie about 99 from the pin, nearly as far out as the plus reaches.
        AddMarks(*layer, h, static_cast<int>(std::llround(0.7 * h)));
    }
    const int slot = AssocRegisterMarks(*this, m_marks);
    AssocFamilyMarkers(2).DropIfEmpty();
    return slot;
}

TRct<int> CPIIPC::Highlight()
{
    SetHighlighted(true);
    const int slot = CreateHighlight();
    // A derived class decides which layers must be visible; the result tells AssocZoomOrRedraw
    // whether a full redraw is due.
    const bool switched = ShowComponentLayers();
    AssocZoomOrRedraw(*this, switched, slot);
    return TRct<int>::Empty();
}

void CPIIPC::Unhighlight()
{
    SetHighlighted(false);
    AssocDropRegistration(*this, m_marks, true);
}

void CPIIPC::ReleaseItems()
{
    SetHighlighted(false);
    AssocDropRegistration(*this, m_marks, false);
    AssocEraseMarks(m_marks, 2);
}

bool CPIIPC::ShowComponentLayers() { return AssocShowSideLayer(component.top); }

bool CPIIPCPinSide::ShowComponentLayers()
{
    // Both calls are made before their results are combined. Written as one || expression, a top
    // layer that was just switched on would leave the bottom layer hidden.
    const bool top = AssocShowSideLayer(true);
    const bool bottom = AssocShowSideLayer(false);
    return top || bottom;
}

// The pluses drawn for all pins are enough here: a missing pin has no position in the component to
// mark.
void CPIIPCFPPinMissing::AddMarks(CLayer&, int, int) {}

void CPIIPCMissingPad::AddMarks(CLayer& layer, int, int x)
{
    // Only pins without a pad get an X over their plus, which sets them apart from those that were
    // found.
    for (const tagIPCPIN& pin : component.pins)
        if (!PinPad(pin))
            AssocAddX(layer, m_marks, TPt<int>(pin.x, pin.y), x);
}

void CPIIPCDupPinName::AddMarks(CLayer& layer, int, int x)
{
    const std::vector<tagIPCPIN>& pins = component.pins;
    // Goes through the pairs, so a name shared by three pins gives three pairs and marks each of
    // these pins twice at the same spot.
    for (size_t i = 0; i < pins.size(); ++i)
        for (size_t j = i + 1; j < pins.size(); ++j)
            if (pins[i].name == pins[j].name) {
                AssocAddX(layer, m_marks, TPt<int>(pins[i].x, pins[i].y), x);
                AssocAddX(layer, m_marks, TPt<int>(pins[j].x, pins[j].y), x);
            }
}

void CPIIPCPinSide::AddMarks(CLayer& layer, int h, int)
{
    for (const tagIPCPIN& pin : component.pins) {
        if (!PinPad(pin))
            continue;
        // The triangle stands with its tip on the pin, and its base shows the side. For a pin at
        // (1000, 2000) and h = 100, the base runs from x 900 to 1100 at y 2100 for the top and at
        // y 1900 for the bottom. Pins without a pad get none.
        const int64_t d = pin.top ? h : -static_cast<int64_t>(h);
        const TPt<int> apex(pin.x, pin.y);
        const TPt<int> left = AssocClamped(static_cast<int64_t>(pin.x) - h, pin.y + d);
        const TPt<int> right = AssocClamped(static_cast<int64_t>(pin.x) + h, pin.y + d);
        AssocAddMarkDraw(layer, m_marks, apex, left);
        AssocAddMarkDraw(layer, m_marks, left, right);
        AssocAddMarkDraw(layer, m_marks, right, apex);
    }
}

std::string CPIIPCPinSide::PinLines()
{
    std::string out;
    for (const tagIPCPIN& pin : component.pins)
        out += "  " + PinName(pin) + " at " + AssocPointText(PinLocation(pin)) + " is on the " +
            AssocSideName(pin.top) + "\n";
    return out;
}

std::string CPIIPCMissingPad::PinLines()
{
    // Without the outer layer of the component's side there is nothing to look on.
    if (!AssocOuterLayer(component.top))
        return {};
    std::string out;
    for (const tagIPCPIN& pin : component.pins) {
        // One lookup serves both the position and the verdict, so the two cannot disagree.
        const CDbItem* pad = PinPad(pin);
        out += "  Pin " + PinName(pin) + " at " + AssocPointText(pad ? pad->GetLocation() : TPt<int>(pin.x, pin.y)) +
            ": " + (pad ? "Pad exists" : "Pad is missing") + "\n";
    }
    return out;
}

// Without a library footprint that matches the component nothing is listed.
std::string CPIIPCFPPinMissing::PinLines()
{
    // The component's pins are put into the catalogue's own pin form, because the comparison goes
    // by name, position, side and through flag.
    std::vector<tagCATALOGPIN> pins;
    for (const tagIPCPIN& pin : component.pins)
        pins.push_back({pin.name, TPt<int>(pin.x, pin.y), pin.top, pin.through});
    std::vector<std::string> missing;
    if (!PartCatalog().GetFootprintPinsMissing(pins, kComponentTolerance, missing))
        return {};
    std::string out;
    for (const std::string& name : missing)
        out += "  Pin " + name + " is missing\n";
    return out;
}

std::string CPIIPCDupPinName::PinLines()
{
    std::string out;
    const std::vector<tagIPCPIN>& pins = component.pins;
    // Marks pins already listed under an earlier pin of the same name, so each name appears once.
    std::vector<uint8_t> done(pins.size(), 0);
    for (size_t i = 0; i < pins.size(); ++i) {
        if (done[i])
            continue;
        std::string places;
        int count = 0;
        // Starts at the pin itself, so a name used once counts 1 and is left out. For the names A,
        // B, A, A the first pass lists three places under A, B gives nothing, and the last two are
        // skipped.
        for (size_t j = i; j < pins.size(); ++j)
            if (pins[j].name == pins[i].name) {
                done[j] = 1;
                ++count;
                places += "      " + AssocPointText(PinLocation(pins[j])) + "\n";
            }
        if (count > 1)
            out += "  Pin " + pins[i].name + " is located at:\n" + places;
    }
    return out;
}

std::string CPICentroid::GetDescription(int)
{
    std::string out = "Part " + part.refDes + " at " + AssocPointText(part.location) + " is undefined.\n";
    if (!part.pins.empty()) {
        out += "\n  Pins defined:\n";
        for (const tagCENTROIDPIN& pin : part.pins)
            out += "    " + pin.name + " at " + AssocPointText(pin.location) + "\n";
    }
    return out;
}

void CPICentroid::ReadData(const char* text)
{
    unsigned drillId = 0, tolerance = 0;
    // When the head cannot be read, the error keeps all its former values, since nothing is
    // assigned before this check.
    const char* rest = AssocCentroidHead(text, drillId, tolerance);
    if (!rest) {
        LogMessage(LOG_WARNING,
                   "Centroid Part Id: stored data \"" + std::string(text ? text : "") + "\" cannot be read.");
        return;
    }
    value = static_cast<int>(tolerance);
    layer = {};
    layer.SetId(drillId);
    part = tagCENTROIDPART{};
    ReadCentroidPartText(rest, part);
    // Must follow the reading of the part, because the box is computed from it.
    SetExtents(CentroidPartExtents(part));
}

std::string CPICentroid::FormatData(bool fileForm) const
{
    // The drill layer is written as an id for the file and as a number from 1 for reading. The
    // tolerance is hexadecimal in both.
    if (fileForm)
        return AssocPrinted("%x, %x, ", static_cast<unsigned>(layer.id), static_cast<unsigned>(value)) +
            CentroidPartText(part, true);
    return AssocPrinted("%d, %x, ", AssocDrillLayerNumber(layer) + 1, static_cast<unsigned>(value)) +
        CentroidPartText(part, false);
}

int CPICentroid::CreateHighlight()
{
    std::vector<TPt<int>> pins;
    pins.reserve(part.pins.size());
    for (const tagCENTROIDPIN& pin : part.pins)
        pins.push_back(pin.location);
    // The marks are handled by the member object, which gets the part's centre and its pin
    // positions. The slot it returns is stored at once, so that the error and its marks agree.
    SetHighlightSlot(m_marks.Highlight(part.location, pins));
    return GetHighlightSlot();
}

TRct<int> CPICentroid::Highlight()
{
    CLayer* side = CentroidSideLayer(GetLayerTable(), part.side);
    // Without a layer for the part's side nothing is marked, and the error is not flagged as
    // highlighted.
    if (!side)
        return TRct<int>::Empty();
    SetHighlighted(true);
    const int slot = CreateHighlight();
    bool switched = false;
    // The same steps as in AssocShowSideLayer, but for the layer that was chosen from the part's
    // stored side.
    if (side->Visibility == 0) {
        side->SetVisible(1, false);
        ColorBarChanged(false);
        switched = true;
    }
    AssocZoomOrRedraw(*this, switched, slot);
    return TRct<int>::Empty();
}

void CPICentroid::Unhighlight()
{
    SetHighlighted(false);
    // Takes the highlight away, while ReleaseItems calls Remove instead. The slot is reset in
    // both, so that no old number is used later.
    m_marks.Unhighlight(true);
    SetHighlightSlot(-1);
}

void CPICentroid::ReleaseItems()
{
    SetHighlighted(false);
    m_marks.Remove();
    SetHighlightSlot(-1);
}

// Side 1 is looked up as the top; any other value is tested against the bottom layer. The drill
// layer must be set and still be found.
bool CPICentroid::IsValid() { return AssocOuterLayer(part.side == 1) && layer.id != 0 && layer.Refresh() >= 0; }
