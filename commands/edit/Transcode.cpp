/*
 * Changes the D-code or polarity of existing items and moves an item to the end of its layer. The
 * dialogs leave their choices in one shared session state; TranscodeList reads the D-code from
 * there, while ApplyPolarity is handed its value. Items are changed by editing a clone and passing
 * it to the layer, not by writing to the item directly. Each command runs inside one undo frame
 * and marks the design modified when something changed.
 */
#include "commands/edit/Transcode.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/StatusServices.h"
#include "commands/edit/EditRun.h"
#include "commands/edit/Undo.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/Dimensions.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "platform/UiPort.h"

// Returns a reference to the stored value, so assignments by the dialogs are seen by later
// commands.
tagTRANSCODESTATE& TranscodeState()
{
    static CSessionValue<tagTRANSCODESTATE> state(SessionTier::Commands, "commands.transcode");
    return *state;
}

namespace {

CApertureList* TranscodeApertureList()
{
    CLayerTable* design = GetLayerTable();
    return design ? design->GetApertureList() : GetDesignApertureList();
}

// A user D-code (10-9999) the design defines.
bool IsTranscodeTarget(long d)
{
    CApertureList* list = TranscodeApertureList();
    // The range is tested on the long before it is narrowed to int, so a huge number cannot wrap
    // into a valid D-code.
    return d >= kFirstUserDCode && d <= kLastUserDCode && list && list->IsDefined(static_cast<int>(d));
}

// Leading digits are enough: "25abc" reads as 25. Without any digits, read is false and the result
// 0, which is then the number shown in the refusal.
long TranscodeNumber(const std::string& text, bool& read)
{
    char* end = nullptr;
    const long d = std::strtol(text.c_str(), &end, 10);
    read = end != text.c_str();
    return read ? d : 0;
}

void RefuseTranscode(long d)
{
    ShowMessage(MsgOk | MsgIconWarning, "Warning", "Invalid D-Code: " + std::to_string(d));
}

}  // namespace

// Offers the last accepted D-code if the design still defines it, and otherwise looks for a
// replacement. The shared state is not changed until Accept.
void CTranscodeDialog::Open()
{
    int d = TranscodeState().newDcode;
    if (!IsTranscodeTarget(d)) {
        // The first user D-code the design defines, 10 when it has none.
        d = kFirstUserDCode;
        CApertureList* list = TranscodeApertureList();
        // The last D-code is included in the search, and the cap keeps the loop within the user
        // range.
        for (int c = kFirstUserDCode; list && c <= std::min(list->GetLastDCode(), kLastUserDCode); ++c)
            if (list->IsDefined(c)) {
                d = c;
                break;
            }
    }
    dcodeText = std::to_string(d);
    noPrompt = TranscodeState().noPrompt;
}

// Only checks the text; a valid number is stored later by Accept. After a refusal both the text
// and the prompt choice return to the stored state.
bool CTranscodeDialog::LeaveEdit()
{
    bool read = false;
    const long d = TranscodeNumber(dcodeText, read);
    if (read && IsTranscodeTarget(d))
        return true;
    RefuseTranscode(d);
    dcodeText = std::to_string(TranscodeState().newDcode);
    noPrompt = TranscodeState().noPrompt;
    return false;
}

// Checks again by itself, so it does not rely on LeaveEdit having run. On refusal the shared state
// and the typed text stay as they are.
bool CTranscodeDialog::Accept()
{
    bool read = false;
    const long d = TranscodeNumber(dcodeText, read);
    if (!read || !IsTranscodeTarget(d)) {
        RefuseTranscode(d);
        return false;
    }
    TranscodeState().newDcode = static_cast<int>(d);
    TranscodeState().noPrompt = noPrompt;
    return true;
}

// The state holds 128 for clear and 0 otherwise, the same values ApplyPolarity tests for.
void CPolarityDialog::Open() { clear = TranscodeState().polarity == 128; }

void CPolarityDialog::Accept() { TranscodeState().polarity = clear ? 128 : 0; }

// Recode casts to CDbGerber on the strength of this test, so a type added here must derive from
// that class.
bool TakesTranscode(const CDbItem& item)
{
    switch (item.GetType()) {
    case ITEM_FLASH:
    case ITEM_DRAW:
    case ITEM_ARC:
    case ITEM_POLY:
    case ITEM_TEXT:
        return item.IsGerber();
    default:
        return false;
    }
}

namespace {

// The clone stays owned here and is freed on return; the layer is only lent it for the update.
bool Recode(CLayer& layer, CDbItem& item, int dcode)
{
    std::unique_ptr<CDbItem> clone(item.Clone());
    static_cast<CDbGerber&>(*clone).SetDCode(dcode);
    return layer.UpdateItem(&item, clone.get(), true, false, false);
}

}  // namespace

int TranscodeList(CLayerTable& design, const std::vector<CDbItem*>& items, const char* caption, TRct<int>* area)
{
    const int dcode = TranscodeState().newDcode;
    std::vector<TRct<int>> rects;
    int changed = 0;
    {
        CUndoFrameScope frame(caption);
        for (CDbItem* item : items) {
            // Null entries, items without a layer and unsuitable types are skipped and do not
            // count as changed.
            CLayer* layer = item ? LayerOfEditItem(design, *item) : nullptr;
            if (!layer || !TakesTranscode(*item))
                continue;
            // The extents are taken before and after the change, because a new D-code can alter an
            // item's size. The area thus covers both the old and the new shape.
            rects.push_back(item->GetExtents());
            if (Recode(*layer, *item, dcode))
                ++changed;
            rects.push_back(item->GetExtents());
        }
    }
    if (area)
        *area = UnionOf(rects);
    // Or-ing keeps an earlier modified mark when this run changed nothing.
    GetDesignEnv().Modified |= changed > 0;
    return changed;
}

// Leaves out items on NC layers, and those for which no layer is found, before handing over the
// rest.
int TranscodeGroup(CLayerTable& design)
{
    std::vector<CDbItem*> items;
    for (CDbItem* item : SelectGroupItemsOf(design))
        if (CLayer* layer = LayerOfEditItem(design, *item); layer && !layer->IsNCLayer())
            items.push_back(item);
    return TranscodeList(design, items, "Transcode Group", nullptr);
}

int ApplyPolarity(CLayerTable& design, const std::vector<CDbItem*>& items, int polarity, const char* caption)
{
    int changed = 0;
    SetBusy(true, false);
    {
        CUndoFrameScope frame(caption);
        CEditBreak brk;
        for (CDbItem* item : items) {
            CLayer* layer = item ? LayerOfEditItem(design, *item) : nullptr;
            if (!layer || !TakesTranscode(*item))
                continue;
            std::unique_ptr<CDbItem> clone(item->Clone());
            // Any value other than 128 clears the flag.
            clone->SetPolarityFrom(polarity == 128 ? static_cast<uint32_t>(IF_CLEAR) : 0u);
            if (layer->UpdateItem(item, clone.get(), true, false, false))
                ++changed;
            brk.Step();
        }
    }
    // Reached after the inner block has closed the undo frame, so the busy state covers that work
    // too.
    SetBusy(false, false);
    GetDesignEnv().Modified |= changed > 0;
    return changed;
}

// Adds a copy as the layer's last item, then deletes the original. In this order a failed add
// leaves the original in place.
bool BringItemToFront(CLayer& layer, CDbItem& item)
{
    CUndoFrameScope frame("Bring Item To Front");
    std::unique_ptr<CDbItem> copy(item.Clone());
    if (!layer.AddItem(copy.get(), SLOT_INDEXED, true, false))
        return false;
    // The stored item is fetched from the layer, since the local copy is freed on return. This
    // must directly follow the add, while the new item is still the last one.
    CDbItem* added = layer.GetLastItem();
    // The select-group bit and the dimensions go with the item.
    CItemSlot* slot = layer.GetSlot(item.GetStoreIndex());
    if (slot && (slot->state & SLOT_SELECTED))
        layer.SetItemFlag(added, true, SLOT_SELECTED, true);
    // Must happen before the delete below, while the original is still there to hand over its
    // dimensions.
    if (item.GetFlags() & IF_DIMENSION_ANCHOR)
        Dimensions().MoveItemDimensions(&item, added);
    GetDesignEnv().Modified = 1;
    // The result is that of the delete alone; the design is already marked modified because the
    // copy has been added.
    return layer.DeleteItem(&item, true, false, false);
}
