/*
 * Moves a whole layer by the difference between two reference points and keeps the move undoable
 * where it can. The function first settles the offset and the question about parts, then gathers
 * and clones the items, and only then updates them inside one frame. Lost part associations are
 * counted after that frame has closed, when the flashes are in their new places.
 */
#include "commands/add/AlignLayer.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "commands/edit/Undo.h"
#include "commands/edit/UndoItems.h"
#include "core/Log.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/PartLinks.h"
#include "netlist/external/ExternalNets.h"
#include "platform/UiPort.h"

TPt<int> AlignReferencePoint(const CDbItem& item, const TPt<int>& pick)
{
    switch (item.GetType()) {
    case ITEM_DRAW:
    case ITEM_MILL_PATH:
    case ITEM_POLY:
        return item.SnapPoint(pick, SnapMode::ItemPoints);
    default:
        return item.GetLocation();
    }
}

AlignResult AlignLayerToBase(const CDbItem& base, const TPt<int>& basePick, CLayer& layer, const CDbItem& item,
                             const TPt<int>& itemPick)
{
    const TPt<int> from = AlignReferencePoint(item, itemPick);
    const TPt<int> to = AlignReferencePoint(base, basePick);
    // An item reference at (100, 50) and a base reference at (400, 30) give the offset (300, -20).
    const TPt<int> offset(to.x - from.x, to.y - from.y);
    SetPromptText("working...");
    // The parts question comes before anything changes.
    const int parts = PartLinks().PreparePartsForEdit(&layer, "Aligning");
    if (parts < 0)
        return AlignResult::Refused;
    // The items are gathered before the updates, so the browser is not walking the layer while its
    // items change.
    std::vector<CDbItem*> items;
    layer.ResetBrowser(true);
    for (CDbItem* i = layer.BrowseNext(); i; i = layer.BrowseNext())
        items.push_back(i);
    std::vector<std::unique_ptr<CDbItem>> copies;
    copies.reserve(items.size());
    for (CDbItem* i : items) {
        std::unique_ptr<CDbItem> copy(i->Clone());
        if (!copy) {
            LogAssume("Align.cpp", static_cast<int>(copies.size()));
            return AlignResult::CopyFailed;
        }
        copy->Offset(offset);
        copies.push_back(std::move(copy));
    }
    bool ok = true;
    {
        CUndoFrameScope frame("Align Layer");
        // The update stands before "&& ok", so one failure does not stop the loop: the remaining
        // items still move and the result is Failed.
        for (std::size_t k = 0; k < items.size(); ++k)
            ok = layer.UpdateItem(items[k], copies[k].get(), true, false, false) && ok;
        // The external nets are the data an External Net layer shows: they move with it, and
        // back with its undo.
        if (layer.Type == LT_EXTERNAL_NET && layer.GetOwner() == GetLayerTable())
            OffsetExternalNetsWithUndo(offset.x, offset.y);
    }
    if (const int lost = PartLinks().CountUnassociatedParts(layer.GetOwner()); lost > 0) {
        char text[96];
        if (lost == 1)
            std::snprintf(text, sizeof text, "%s flashes caused 1 part to become unassociated.", "Align");
        else
            std::snprintf(text, sizeof text, "%s flashes caused %d parts to become unassociated.", "Align", lost);
        ShowMessage(MsgOk | MsgIconWarning, "Warning", text);
    }
    // With a count of zero the frame above stays available for undo; otherwise it is dropped with
    // the rest.
    if (parts > 0)
        ResetUndo();
    return ok ? AlignResult::Moved : AlignResult::Failed;
}
