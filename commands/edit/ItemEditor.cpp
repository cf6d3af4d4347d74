/*
 * Turns one stored item into editable text, and that text back into a change of the design. Fill
 * writes the fields and remembers where the item sits; CurrentLayer and Current find it again from
 * that, and editing and searching start from them. Apply has ReadEdits check the typed text on a
 * clone, then deletes, updates or moves the item inside one undo frame and refills the fields. The
 * Find methods walk the slots of the current layer through FindAfter and return an index without
 * changing which item is current.
 */
#include "commands/edit/ItemEditor.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/ShellUtils.h"
#include "appsvc/Units.h"
#include "commands/edit/EditRun.h"
#include "commands/edit/Undo.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/Dimensions.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/NcItem.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "platform/UiPort.h"

namespace {

bool EditorMetric() { return GetDesignEnv().ViewMetric != 0; }

// The design offset of the axis is added for display: with an offset of 500, a stored 1000 is
// formatted from 1500.
std::string ShownCoord(int value, int axis) { return FormatCoord(value + GetDesignEnv().DesignOffset[axis]); }

// Inverse of ShownCoord: the typed value is converted to database units and the offset taken off
// after that, so text that converts to 1500 gives 1000 again with an offset of 500. The two must
// change together, or an untouched item would move on Apply.
int TypedCoord(double value, int axis)
{
    return UserToDbUnits(value, EditorMetric()) - GetDesignEnv().DesignOffset[axis];
}

// These types have a start and an end point: Fill writes four numbers for them and ReadEdits
// demands four.
bool HasLinePart(int type) { return type == ITEM_DRAW || type == ITEM_ARC || type == ITEM_SLOT; }

// The format must hold one conversion for a long, such as %ld.
void Warn(const char* format, long value)
{
    char text[128];
    std::snprintf(text, sizeof text, format, value);
    ReportError(text, -3);
}

// Reads as strtol does: the number ends at the first character that doesn't belong to it, and text
// without a number gives 0. An empty layer field therefore becomes 0, which ReadEdits refuses.
long LeadingInteger(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }

// The numbers of the XY text, at most four.
std::vector<double> XyNumbers(const std::string& text)
{
    std::vector<double> out;
    const char* p = text.c_str();
    while (out.size() < 4) {
        char* end = nullptr;
        const double v = std::strtod(p, &end);
        // Nothing was converted, so the text is at its end or at something that is no number.
        // White space is the separator: "10 20 x 5" gives 10 and 20, and "10, 20" gives 10 alone.
        if (end == p)
            break;
        out.push_back(v);
        p = end;
    }
    return out;
}

CLayerTable* Design() { return GetLayerTable(); }

}  // namespace

CItemEditor& ItemEditor()
{
    static CSessionValue<CItemEditor> editor(SessionTier::Commands, "commands.itemEditor");
    return *editor;
}

// Assigning a fresh object also sets the held index to -1, so Current gives null until Fill runs.
void CItemEditor::Init()
{
    *this = CItemEditor();
    // ActiveLayer counts from 0 and the field from 1: active layer 2 shows as 3, and ReadEdits
    // takes the 1 off again.
    const int active = GetDesignEnv().ActiveLayer;
    layerText = std::to_string(active + 1);
    CLayerTable* design = Design();
    CLayer* layer = design && design->IsValidLayer(active, true) ? design->GetLayer(active) : nullptr;
    numberLabel = layer && layer->IsNCLayer() ? "Tool:" : "Dcode:";
}

CLayer* CItemEditor::CurrentLayer() const
{
    CLayerTable* design = Design();
    if (!design || m_index < 0)
        return nullptr;
    CLayer* layer = design->FindLayerById(m_layerId);
    // The lookup by id can miss the work layer, so that one is compared here before the layer
    // counts as gone.
    if (!layer && design->GetWorkLayer() && design->GetWorkLayer()->ID == m_layerId)
        layer = design->GetWorkLayer();
    return layer;
}

CDbItem* CItemEditor::Current() const
{
    CLayer* layer = CurrentLayer();
    // The index dates from the last Fill or move, so it is tested against the present slot count,
    // and the slot must still hold a live item.
    if (!layer || !layer->HasStorage() || m_index >= layer->GetSlotCount())
        return nullptr;
    CItemSlot* slot = layer->GetSlot(m_index);
    return slot && slot->HasLiveItem() ? slot->item : nullptr;
}

// The item must be stored in this layer, because its store index is used with the layer's slots
// here and in Current. Pending edits and the delete choice are overwritten.
void CItemEditor::Fill(CLayer& layer, CDbItem& item)
{
    m_layerId = layer.ID;
    m_index = item.GetStoreIndex();
    m_layerNumber = item.GetLayerNumber();
    char text[256];
    if (item.IsNC()) {
        std::snprintf(text, sizeof text, "%d", item.GetTool());
        numberText = text;
        numberLabel = "Tool:";
        std::snprintf(text, sizeof text, "%s - Size:%s", item.GetTypeName(),
                      FormatCoord(layer.GetNCToolSize(item.GetTool())).c_str());
        description = text;
    } else {
        // Padded with blanks to four characters; LeadingInteger stops at the blank when the text
        // is read back.
        std::snprintf(text, sizeof text, "%-4d", item.GetDCodeValue());
        numberText = text;
        numberLabel = "D-Code:";
        // Without an owner, an aperture list or a defined aperture the shape reads "Undefined" and
        // both sizes are formatted from 0.
        CApertureList* list = layer.GetOwner() ? layer.GetOwner()->GetApertureList() : nullptr;
        const CAperture* ap = list ? list->GetAperture(item.GetDCodeValue()) : nullptr;
        const bool defined = ap && list->IsDefined(item.GetDCodeValue(), true);
        std::snprintf(text, sizeof text, "%s/%s  X:%s,Y:%s", item.GetTypeName(),
                      defined ? CApertureList::ShapeName(ap->GetShapeType()) : "Undefined",
                      FormatCoord(defined ? ap->GetWidth() : 0).c_str(),
                      FormatCoord(defined ? ap->GetHeight() : 0).c_str());
        description = text;
    }
    layerText = std::to_string(item.GetLayerNumber() + 1);
    std::string file;
    layerName = SplitFileName(layer.GetName() ? layer.GetName() : "", nullptr, &file)
        ? file
        : (layer.GetName() ? layer.GetName() : "");
    seqNo = std::to_string(item.GetStoreIndex());
    const char* net = item.GetNet() ? StringPtr(static_cast<STRID>(item.GetNet())) : nullptr;
    netText = net ? net : "None";
    polarity = item.IsClear() ? 1 : 0;
    const char* ud = item.GetUserData() ? StringPtr(item.GetUserData()) : nullptr;
    userDataText = ud ? ud : "";
    // Group membership is a state bit of the slot, not of the item, which is why ReadEdits returns
    // it apart from the copy and Apply sets it with SetItemFlag.
    CItemSlot* slot = layer.GetSlot(item.GetStoreIndex());
    selectGroup = slot && (slot->state & SLOT_SELECTED);
    if (HasLinePart(item.GetType())) {
        const TLine<int> seg = item.GetSegment();
        xyText = ShownCoord(seg.p1.x, 0) + " " + ShownCoord(seg.p1.y, 1) + " " + ShownCoord(seg.p2.x, 0) + " " +
            ShownCoord(seg.p2.y, 1);
    } else if (item.GetType() == ITEM_INSTANCE) {
        // ReadEdits skips the XY text for an instance, so its place can't be changed through this
        // field.
        xyText.clear();
    } else {
        const TPt<int> p = item.GetLocation();
        xyText = ShownCoord(p.x, 0) + " " + ShownCoord(p.y, 1);
    }
    deleteItem = false;
    canApply = true;
}

// Drops what was typed; if the item has gone, the typed text stays.
void CItemEditor::Reset()
{
    CDbItem* item = Current();
    CLayer* layer = CurrentLayer();
    if (item && layer)
        Fill(*layer, *item);
}

// The edits go into a clone, handed over after the last check. targetLayer is written before the
// checks, so a caller must ignore it when the result is false.
bool CItemEditor::ReadEdits(std::unique_ptr<CDbItem>& copy, int& targetLayer, bool& inGroup) const
{
    CDbItem* item = Current();
    CLayer* layer = CurrentLayer();
    CLayerTable* design = Design();
    if (!item || !layer || !design)
        return false;
    const long typedLayer = LeadingInteger(layerText);
    targetLayer = static_cast<int>(typedLayer - 1);
    // The range is tested on the long because narrowing could turn a huge number into a valid
    // index: where long has 64 bits, 4294967297 would become layer 0.
    if (typedLayer < 1 || typedLayer > 100000 || !design->IsValidLayer(targetLayer, true)) {
        Warn("Layer: %ld, doesn't exist...", typedLayer);
        return false;
    }
    const long number = LeadingInteger(numberText);
    std::unique_ptr<CDbItem> edited(item->Clone());
    if (item->IsNC()) {
        CNCToolTable* table = layer->GetNCToolTable();
        if (table && (number < 0 || number > INT32_MAX || !table->FindTool(static_cast<int>(number)))) {
            Warn("Tool: %ld, doesn't exist...", number);
            return false;
        }
        static_cast<CDbNC&>(*edited).SetTool(static_cast<int>(number));
    } else if (item->IsGerber() && !(item->GetType() == ITEM_POLY && !item->IsStroked())) {
        // A polygon that isn't stroked doesn't get here and keeps its D-code, whatever the number
        // field says.
        CApertureList* list = design->GetApertureList();
        // On an external-net layer a number from 0 to 29999 is enough; elsewhere the aperture must
        // also be defined, so a missing aperture list refuses the edit.
        const bool wide = layer->Type == LT_EXTERNAL_NET;
        const bool ok = number >= 0 && number <= 29999 && (wide || (list && list->IsDefined(static_cast<int>(number))));
        if (!ok) {
            Warn("D-Code: %ld, doesn't exist...", number);
            return false;
        }
        static_cast<CDbGerber&>(*edited).SetDCode(static_cast<int>(number));
    }
    const int type = item->GetType();
    if (type != ITEM_INSTANCE) {
        const std::vector<double> v = XyNumbers(xyText);
        // Surplus numbers are ignored: a flash with "10 20 30" goes to 10 20.
        const size_t needed = HasLinePart(type) ? 4 : 2;
        if (v.size() < needed) {
            ReportError(needed == 4 ? "XY: four coordinates are needed (start x y, end x y)."
                                    : "XY: two coordinates are needed (x y).",
                        -3);
            return false;
        }
        if (HasLinePart(type)) {
            if (CBaseLine* line = GetBaseLine(edited.get())) {
                line->SetStart(TPt<int>(TypedCoord(v[0], 0), TypedCoord(v[1], 1)));
                line->SetEnd(TPt<int>(TypedCoord(v[2], 0), TypedCoord(v[3], 1)));
            }
        } else {
            edited->SetLocation(TPt<int>(TypedCoord(v[0], 0), TypedCoord(v[1], 1)));
        }
    }
    // Fill writes "None" for an item without a net, so that word, in upper or lower case, and an
    // empty field both mean net 0.
    if (netText.empty() || strcasecmp(netText.c_str(), "None") == 0)
        edited->SetNet(0);
    else
        edited->SetNet(StringId(netText.substr(0, 1023)));
    edited->SetPolarityFrom(polarity == 1 ? static_cast<uint32_t>(IF_CLEAR) : 0u);
    inGroup = selectGroup;
    const std::string ud = userDataText.substr(0, 255);
    edited->SetUserData(ud.empty() ? 0 : StringId(ud));
    copy = std::move(edited);
    return true;
}

bool CItemEditor::Apply()
{
    std::unique_ptr<CDbItem> copy;
    int target = -1;
    bool inGroup = false;
    if (!ReadEdits(copy, target, inGroup))
        return false;
    // ReadEdits has just succeeded, so item, layer and design are not null; the code below relies
    // on that.
    CDbItem* item = Current();
    CLayer* layer = CurrentLayer();
    CLayerTable* design = Design();
    bool changed = false;
    {
        CUndoFrameScope frame("Edit Item Update");
        if (deleteItem) {
            // With undo switched on, the item is erased without a question.
            if (!GetDesignEnv().Undo &&
                ShowMessage(MsgYesNo | MsgIconQuestion, "Confirm", "Erase selected item?") != IdYes)
                return false;
            // The anchored dimensions are looked up by the item, so they must go while it still
            // exists.
            if (item->GetFlags() & IF_DIMENSION_ANCHOR)
                Dimensions().DeleteItemDimensions(item);
            changed = layer->DeleteItem(item, true, false, false);
            // No item is current from here on, so the refill at the end is skipped and the fields
            // keep their last text.
            m_index = -1;
            canApply = false;
        } else if (target == item->GetLayerNumber()) {
            changed = layer->UpdateItem(item, copy.get(), true, false, false);
            layer->SetItemFlag(item, inGroup, SLOT_SELECTED, true);
        } else {
            CLayer* to = design->GetLayer(target);
            if (item->GetFlags() & IF_DIMENSION_ANCHOR)
                Dimensions().DeleteItemDimensions(item);
            // The dimensions were deleted just above, so the copy must not go on as an anchor in
            // its new layer.
            copy->SetFlags(copy->GetFlags() & ~static_cast<uint32_t>(IF_DIMENSION_ANCHOR));
            if (layer->DeleteItem(item, true, false, false) && to->AddItem(copy.get(), SLOT_INDEXED, true, false)) {
                // The pointer in copy still owns its own object, so the new index is taken from
                // the item the target layer stored last.
                CDbItem* moved = to->GetLastItem();
                m_layerId = to->ID;
                m_index = moved->GetStoreIndex();
                m_layerNumber = target;
                to->SetItemFlag(moved, inGroup, SLOT_SELECTED, true);
                changed = true;
            }
        }
    }
    if (changed)
        GetDesignEnv().Modified = 1;
    // Shows the values as the design holds them, which can differ from the typed ones, for example
    // after conversion to database units.
    if (CDbItem* now = Current())
        Fill(*CurrentLayer(), *now);
    return changed;
}

namespace {

// Starts one past the current slot and wraps by remainder, trying the current slot last: with 5
// slots and index 3 the order is 4, 0, 1, 2, 3. The current index comes back both when that item
// alone matches and when nothing does.
template <class Match>
int64_t FindAfter(const CItemEditor& editor, Match match)
{
    CLayer* layer = editor.CurrentLayer();
    const int64_t from = editor.CurrentIndex();
    if (!layer || from < 0)
        return -1;
    const int64_t n = layer->GetSlotCount();
    for (int64_t k = 1; k <= n; ++k) {
        const int64_t i = (from + k) % n;
        CItemSlot* slot = layer->GetSlot(i);
        if (slot && slot->HasLiveItem() && match(*slot->item))
            return i;
    }
    return from;
}

}  // namespace

int64_t CItemEditor::FindByNumber() const
{
    const int n = static_cast<int>(LeadingInteger(numberText));
    // The label decides what the number means: "Tool:" searches NC items by tool, while "Dcode:"
    // from Init and "D-Code:" from Fill both search by D-code.
    const bool tool = strcasecmp(numberLabel.c_str(), "Tool:") == 0;
    return FindAfter(*this,
                     [&](const CDbItem& i) { return tool ? i.IsNC() && i.GetTool() == n : i.GetDCodeValue() == n; });
}

int64_t CItemEditor::FindByNet() const
{
    // Cut to 1023 characters as in ReadEdits, so a longer name is sought under the id it was
    // stored with.
    const STRID net = StringId(netText.substr(0, 1023));
    return FindAfter(*this, [&](const CDbItem& i) { return i.GetNet() == net; });
}

int64_t CItemEditor::FindByUserData() const
{
    const std::string typed = userDataText.substr(0, 255);
    return FindAfter(*this, [&](const CDbItem& i) {
        const char* ud = i.GetUserData() ? StringPtr(i.GetUserData()) : nullptr;
        // Part of the text is enough and case counts. An empty field matches an item that has
        // user-data text.
        return ud && std::strstr(ud, typed.c_str()) != nullptr;
    });
}

// Needs no current item; for a line's four numbers the result is the start point.
std::optional<TPt<int>> CItemEditor::TypedPoint() const
{
    const std::vector<double> v = XyNumbers(xyText);
    if (v.size() < 2)
        return std::nullopt;
    return TPt<int>(TypedCoord(v[0], 0), TypedCoord(v[1], 1));
}
