#include "commands/edit/Transcode.h"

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

tagTRANSCODESTATE& TranscodeState()
{
    static CSessionValue<tagTRANSCODESTATE> state(SessionTier::Commands, "commands.transcode");
    return *state;
}

void CTranscodeDialog::Open()
{
    dcodeText = std::to_string(TranscodeState().newDcode);
    noPrompt = TranscodeState().noPrompt;
}

bool CTranscodeDialog::Accept()
{
    char* end = nullptr;
    const long d = std::strtol(dcodeText.c_str(), &end, 10);
    CLayerTable* design = GetLayerTable();
    CApertureList* list = design ? design->GetApertureList() : GetDesignApertureList();
    if (end == dcodeText.c_str() || d < 0 || d > 29999 || !list || !list->IsDefined(static_cast<int>(d))) {
        char text[96];
        std::snprintf(text, sizeof text, "D-Code: %ld, doesn't exist...", d);
        ReportError(text, -3);
        return false;
    }
    TranscodeState().newDcode = static_cast<int>(d);
    TranscodeState().noPrompt = noPrompt;
    return true;
}

void CPolarityDialog::Open() { clear = TranscodeState().polarity == 128; }

void CPolarityDialog::Accept() { TranscodeState().polarity = clear ? 128 : 0; }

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
            CLayer* layer = item ? LayerOfEditItem(design, *item) : nullptr;
            if (!layer || !TakesTranscode(*item))
                continue;
            rects.push_back(item->GetExtents());
            if (Recode(*layer, *item, dcode))
                ++changed;
            rects.push_back(item->GetExtents());
        }
    }
    if (area)
        *area = UnionOf(rects);
    GetDesignEnv().Modified |= changed > 0;
    return changed;
}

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
            clone->SetPolarityFrom(polarity == 128 ? static_cast<uint32_t>(IF_CLEAR) : 0u);
            if (layer->UpdateItem(item, clone.get(), true, false, false))
                ++changed;
            brk.Step();
        }
    }
    SetBusy(false, false);
    GetDesignEnv().Modified |= changed > 0;
    return changed;
}

bool BringItemToFront(CLayer& layer, CDbItem& item)
{
    CUndoFrameScope frame("Bring Item To Front");
    std::unique_ptr<CDbItem> copy(item.Clone());
    if (!layer.AddItem(copy.get(), SLOT_INDEXED, true, false))
        return false;
    CDbItem* added = layer.GetLastItem();
    // The select-group bit and the dimensions go with the item.
    CItemSlot* slot = layer.GetSlot(item.GetStoreIndex());
    if (slot && (slot->state & SLOT_SELECTED))
        layer.SetItemFlag(added, true, SLOT_SELECTED, true);
    if (item.GetFlags() & IF_DIMENSION_ANCHOR)
        Dimensions().MoveItemDimensions(&item, added);
    GetDesignEnv().Modified = 1;
    return layer.DeleteItem(&item, true, false, false);
}
