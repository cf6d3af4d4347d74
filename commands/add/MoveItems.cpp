/*
 * Moves items through MoveOne, which either updates an item on its own layer or copies it to the
 * destination layer and deletes the original. Both public moves keep one order: the part question,
 * the moves inside an undo frame, the shift of part placements, then an undo reset if parts were
 * released. The rest keeps the session's destination layer, stored from zero with -1 for none, and
 * shows it to the user counted from one.
 */
#include "commands/add/MoveItems.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <memory>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "core/Session.h"
#include "commands/edit/Undo.h"
#include "layers/ItemCopy.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/Block.h"
#include "model/DbItem.h"
#include "model/PartLinks.h"
#include "model/Dimensions.h"

namespace {

CLayer* LayerOf(const CDbItem& item)
{
    CLayerTable* table = item.GetOwner();
    return table ? table->GetLayer(item.GetLayerNumber()) : nullptr;
}

bool IsPartInstance(const CDbItem& item)
{
    return item.GetType() == ITEM_INSTANCE && static_cast<const CDbInstance&>(item).IsPartInstance();
}

// Nothing means the item has no layer and was left alone; MoveItemTo reports it as not moved, just
// like Failed.
enum class MoveOutcome { InPlace, Across, Failed, Nothing };

MoveOutcome MoveOne(CDbItem* item, const TPt<int>& offset, int destination, bool moveGroup, bool shiftHeld)
{
    CLayer* own = LayerOf(*item);
    if (!own)
        return MoveOutcome::Nothing;
    CLayerTable* table = item->GetOwner();
    CLayer* target = destination >= 0 ? table->GetLayer(destination) : nullptr;
    // A negative destination, a number with no layer and the item's own layer all end in an
    // in-place move.
    if (!target || target == own) {
        std::unique_ptr<CDbItem> copy(item->Clone());
        copy->Offset(offset);
        return own->UpdateItem(item, copy.get(), true, false, false) ? MoveOutcome::InPlace : MoveOutcome::Failed;
    }
    std::vector<CDbItem*> added;
    // The original is given up only when the copy succeeded and produced something, so a failed
    // conversion loses no item.
    if (!target->CopyItem(item, offset, tagCOPYITEM{moveGroup, shiftHeld, &added}) || added.empty())
        return MoveOutcome::Failed;
    if (item->HasFlag(IF_DIMENSION_ANCHOR)) {
        // Dimensions can follow a single replacement. If the conversion split the item, say into
        // three pieces, no one piece stands for it and its dimensions are deleted. This has to
        // happen before the original goes.
        if (added.size() == 1)
            Dimensions().MoveItemDimensions(item, added[0]);
        else
            Dimensions().DeleteItemDimensions(item);
    }
    own->DeleteItem(item, true, false, false);
    return MoveOutcome::Across;
}

}  // namespace

bool MoveItemTo(CDbItem* item, const TPt<int>& offset, int destination, bool moveGroup, bool shiftHeld)
{
    if (!item)
        return false;
    CLayerTable* design = item->GetOwner();
    const int parts = design ? PartLinks().ConfirmUnassociateListParts(design, {item}, "Moving") : 0;
    if (parts < 0)
        return false;
    MoveOutcome m;
    {
        // The frame ends with this block, so it is closed before ResetUndo can run.
        CUndoFrameScope frame("Move Item");
        m = MoveOne(item, offset, destination, moveGroup, shiftHeld);
    }
    if (design) {
        PartLinks().MovePartPlacements(design, offset);
        PartLinks().ReportUnassociatedParts(design, "Move");
    }
    if (parts > 0)
        ResetUndo();
    return m == MoveOutcome::InPlace || m == MoveOutcome::Across;
}

tagMOVECOUNTS MoveSelectedItems(const std::vector<CDbItem*>& items, const TPt<int>& offset, int destination,
                                bool group, bool shiftHeld)
{
    tagMOVECOUNTS counts;
    bool across = false;
    CLayerTable* design = nullptr;
    // The first item that has an owner supplies the table for all part handling; with none, the
    // part steps are skipped.
    for (CDbItem* item : items)
        if (item && (design = item->GetOwner()) != nullptr)
            break;
    // Parts whose pads move are released before anything changes (a refusal moves nothing) and
    // follow their pads afterwards.
    const int parts = design ? PartLinks().ConfirmUnassociateListParts(design, items, "Moving") : 0;
    if (parts < 0)
        return counts;
    {
        CUndoFrameScope frame(group ? "Move Group" : "Move Window");
        for (CDbItem* item : items) {
            if (!item || IsPartInstance(*item))
                continue;
            CLayer* own = LayerOf(*item);
            // Worked out before MoveOne, because a move across deletes the item and it must not be
            // read afterwards.
            const bool toOther = destination >= 0 && own && own->GetNumber() != destination;
            if (toOther) {
                across = true;
                // Counts attempts, not successes: with five items bound for another layer and two
                // failing, movedAcross is 5, failed is 2 and the log reads "Failed to move 2 of 5
                // items".
                ++counts.movedAcross;
            }
            const MoveOutcome m = MoveOne(item, offset, destination, group, shiftHeld);
            if (toOther && m != MoveOutcome::Across)
                ++counts.failed;
        }
    }
    if (design) {
        PartLinks().MovePartPlacements(design, offset);
        PartLinks().ReportUnassociatedParts(design, "Move");
    }
    if (parts > 0)
        ResetUndo();
    // Moves that stay on their own layers log nothing.
    if (!across)
        return counts;
    char text[96];
    if (counts.failed) {
        std::snprintf(text, sizeof text, "Failed to move %d of %d items", counts.failed, counts.movedAcross);
        AddLogLine(text, LOG_WARNING);
    } else {
        std::snprintf(text, sizeof text, "Moved %d items", counts.movedAcross);
        AddLogLine(text, LOG_INFORMATION);
    }
    return counts;
}

// ---- the Move command's destination ----

int& MoveDestination()
{
    static CSessionValue<int> destination(SessionTier::Commands, "commands.moveDestination", -1);
    return *destination;
}

namespace {

bool IsDesignLayer(int n)
{
    CLayerTable* design = GetLayerTable();
    return design && n >= 0 && design->IsValidLayer(n, true);
}

}  // namespace

// Destination 3 shows as "4". If 3 is not a layer and the active layer is 0, the field shows "1",
// while the stored destination stays unchanged until Accept.
void CMoveDialog::Open()
{
    const int d = MoveDestination();
    if (d < 0)
        layerText = "Same";
    else
        layerText = std::to_string((IsDesignLayer(d) ? d : GetDesignEnv().ActiveLayer) + 1);
}

void CMoveDialog::Accept()
{
    // atoi gives 0 for text without a leading number, so "Same" becomes -1 and fails the layer
    // test; "4" becomes 3.
    const int n = std::atoi(layerText.c_str()) - 1;
    MoveDestination() = IsDesignLayer(n) ? n : -1;
}

std::string CMoveDialog::ButtonText()
{
    char text[64];
    // Without a destination the number shown is 0, as -1 plus one.
    std::snprintf(text, sizeof text, "Destination Layer(%d)...", MoveDestination() + 1);
    return text;
}
