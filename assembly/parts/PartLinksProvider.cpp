/*
 * Answers the questions that items and layers ask about parts, and takes parts off their pads
 * before an edit and puts them back after it. An edit first calls one of the releasing methods,
 * which may ask the user; it then changes the pads, and a move, a turn or AssociateParts binds the
 * released parts again. The class holds no state of its own: the list of released parts lives
 * behind CountReleasedParts and ReleasedPartsOf, and the methods that reassociate return early
 * while it is empty. Parts without any item take no part in this cycle and are turned by
 * TurnUnboundParts, with an undo record of their own.
 */
#include "assembly/parts/PartLinksProvider.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "assembly/parts/PartRecord.h"
#include "assembly/parts/PartUnassociation.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NavigatorUpdates.h"
#include "model/Block.h"
#include "model/DbItem.h"
#include "model/PartBlock.h"
#include "model/UndoRecorder.h"
#include "platform/UiPort.h"

bool ConfirmPartsNoUndo(const char* name)
{
    if (GetDesignEnv().MacroRunning || !name || !*name)
        return true;
    char text[256];
    // The name is an argument and not the format, so a percent sign in it is harmless; a text
    // longer than the buffer is cut.
    std::snprintf(text, sizeof text, kPartsNoUndoQuestion, name);
    return ShowMessage(MsgYesNo | MsgIconWarning, "Confirm", text) == IdYes;
}

std::string UnassociatedWarningText(const char* name, int count)
{
    // The empty text for a count of 0 or less lets a caller use the result without testing the
    // count first.
    if (count <= 0)
        return {};
    char text[256];
    if (count == 1)
        std::snprintf(text, sizeof text, "%s flashes caused 1 part to become unassociated.", name ? name : "");
    else
        std::snprintf(text, sizeof text, "%s flashes caused %d parts to become unassociated.", name ? name : "", count);
    return text;
}

void WarnUnassociated(const char* name, int count)
{
    if (GetDesignEnv().MacroRunning || count <= 0)
        return;
    ShowMessage(MsgOk | MsgIconWarning, "Warning", UnassociatedWarningText(name, count));
}

namespace {

CDbInstance* AsInstance(CDbItem* item)
{
    return item && item->GetType() == ITEM_INSTANCE ? static_cast<CDbInstance*>(item) : nullptr;
}

// A part whose pins found no item on opening has nothing an edit could move away from it.
bool HoldsAnyItem(const CPartBlock& part)
{
    // Looks at the recorded ids only, not at whether the items still exist.
    for (const tagPARTPIN& pin : part.GetPins())
        for (uint32_t uid : pin.uid)
            if (uid)
                return true;
    return false;
}

// The Parts and Nets branches (nothing while a caller holds navigator updates off).
void RefreshNavigatorParts() { UpdateNavigatorPartsAndNets(); }

// Parts turned with the whole design, by Id: undo and redo put back the placements they had and
// were given, for the parts of the current design that are still there.
class CPartPlacementUndo final : public IUndoAction {
public:
    // Holds the Id instead of a pointer, since the part may be deleted and its memory gone before
    // the record is undone.
    struct Placed {
        int32_t id;
        TPt<int> location;
        CTransform placement;
    };
    CPartPlacementUndo(std::vector<Placed> before, std::vector<Placed> after)
        : m_before(std::move(before)), m_after(std::move(after))
    {
    }
    void Undo() override { Put(m_before); }
    void Redo() override { Put(m_after); }

private:
    static void Put(const std::vector<Placed>& list)
    {
        CLayerTable* design = GetLayerTable();
        if (!design)
            return;
        // Parts that are no longer found are skipped, and the rest still get their placement.
        for (const Placed& p : list)
            if (CPartBlock* part = design->FindPartBlock(p.id)) {
                part->Location = p.location;
                part->Placement = p.placement;
                // Whatever the part has cached was worked out for the placement just replaced.
                part->DropCaches();
            }
        if (CLayer* work = design->GetWorkLayer())
            work->extentsDirty = 1;
    }
    std::vector<Placed> m_before, m_after;
};

// Parks the parts (pins kept, so that a move or a turn can give them their pads back) and asks
// first; -1 refused, 0 none, 1 released.
int ReleaseAfterConsent(const std::vector<CPartBlock*>& parts, const char* name)
{
    // The question comes before any change, so a refusal leaves every part as it was. With no
    // parts there is no question at all, and the result 0 lets the edit go on.
    if (parts.empty())
        return 0;
    if (!ConfirmPartsNoUndo(name))
        return -1;
    UnassociateParts(parts, true);
    RefreshNavigatorParts();
    return 1;
}

}  // namespace

bool CPartLinksProvider::IsPartInstance(CDbItem* instance)
{
    const CDbInstance* i = AsInstance(instance);
    return i && i->IsPartInstance();
}

bool CPartLinksProvider::PartSideShown(CDbItem* instance)
{
    // An item that is no instance counts as shown, so this can be asked of any item.
    const CDbInstance* i = AsInstance(instance);
    return !i || i->IsShown();
}

bool CPartLinksProvider::BlockHasItemsOnLayers(CDbItem* instance, const std::vector<int>& layers)
{
    const CDbInstance* i = AsInstance(instance);
    const CBlock* block = i ? i->GetInstanceBlock() : nullptr;
    if (!block)
        return false;
    // One layer in use is enough; an empty list gives false.
    for (int layer : layers)
        if (!block->IsLayerFree(layer))
            return true;
    return false;
}

void CPartLinksProvider::PartPadUnlinked(CLayerTable* owner, int partId, CDbItem* flash)
{
    // The part is released only when UnbindItemFromPins reports true for this flash; otherwise it
    // stays associated with the pads it still has.
    CPartBlock* part = owner && flash ? owner->FindPartBlock(partId) : nullptr;
    if (part && UnbindItemFromPins(*part, *flash))
        UnassociatePart(*part, false);
}

CBlock* CPartLinksProvider::FindPartBlock(CLayerTable* owner, int partId)
{
    return owner ? owner->FindPartBlock(partId) : nullptr;
}

bool CPartLinksProvider::PartAffected(CLayerTable* owner, CDbItem* flash)
{
    return owner && flash && FlashAffectsPart(*owner, *flash);
}

void CPartLinksProvider::ReleasePart(CLayerTable* owner, CDbItem* flash)
{
    CPartBlock* part = owner && flash ? PartOfFlash(*owner, *flash) : nullptr;
    if (!part)
        return;
    // A pin without any pad left cannot get it back: its records go.
    const bool lastPad = UnbindItemFromPins(*part, *flash);
    UnassociatePart(*part, !lastPad);
    RefreshNavigatorParts();
}

// Deleting the instance that places a part removes the part's block from the table as well; other
// instances are left alone. With quiet the navigator is not refreshed, which is then up to the
// caller.
void CPartLinksProvider::InstanceDeleted(CLayerTable* owner, CDbItem* instance, bool quiet)
{
    CDbInstance* i = AsInstance(instance);
    CBlock* block = i && i->IsPartInstance() ? i->GetInstanceBlock() : nullptr;
    if (!owner || !block)
        return;
    owner->RemoveBlock(block);
    if (!quiet)
        RefreshNavigatorParts();
}

void CPartLinksProvider::ReleaseSideParts(CLayer* layer, bool keepParts)
{
    CLayerTable* owner = layer ? layer->GetOwner() : nullptr;
    if (!owner || keepParts || (layer->Type != LT_TOP && layer->Type != LT_BOTTOM))
        return;
    // The parts are collected first and released together after the loop, so the list of blocks is
    // not walked while parts are being released.
    std::vector<CPartBlock*> affected;
    for (CPartBlock* part : owner->GetPartBlocks()) {
        // Asked before the slot is cleared, because clearing removes the very records that tie the
        // part to this layer. The slot is cleared on every part, including those already
        // unassociated.
        const bool hit = !part->Unassociated && LayerAffectsPart(*part, *layer);
        ClearSlotOfLayerType(*part, layer->Type, layer);
        if (hit)
            affected.push_back(part);
    }
    // The pins are not kept here, unlike in ReleaseAfterConsent: the pads of this side are not
    // expected back.
    if (UnassociateParts(affected, false) > 0)
        RefreshNavigatorParts();
}

int CPartLinksProvider::ReleasePartBlocks(CLayerTable* owner, const char* prompt)
{
    std::vector<CPartBlock*> parts;
    // Parts already unassociated, or without any item, have nothing to release and must not cause
    // a question.
    if (owner)
        for (CPartBlock* part : owner->GetPartBlocks())
            if (!part->Unassociated && HoldsAnyItem(*part))
                parts.push_back(part);
    return ReleaseAfterConsent(parts, prompt);
}

void CPartLinksProvider::AssociateParts(CLayerTable* owner, const char* operation)
{
    if (!owner || CountReleasedParts(*owner) == 0)
        return;
    // A move by nothing: the pads are expected where they were, and the count returned goes into
    // the warning. No box appears when it is 0.
    WarnUnassociated(operation, ReassociateAfterMove(*owner, TPt<int>(0, 0)));
    RefreshNavigatorParts();
}

bool CPartLinksProvider::BlockUsesLayer(CLayerTable* owner, int layerNumber)
{
    // Looks at every block of the table, not just at parts.
    if (owner)
        for (const CBlock* block : owner->GetBlocks())
            if (block && !block->IsLayerFree(layerNumber))
                return true;
    return false;
}

// To be called before the layer's items change. Returns -1 when the user refuses, and the edit
// must then not go on; 0 when no part depends on the layer; 1 when parts were released and wait to
// be associated again. An empty text skips the question.
int CPartLinksProvider::PreparePartsForEdit(CLayer* layer, const char* text)
{
    CLayerTable* owner = layer ? layer->GetOwner() : nullptr;
    std::vector<CPartBlock*> parts;
    if (owner)
        for (CPartBlock* part : owner->GetPartBlocks())
            if (!part->Unassociated && LayerAffectsPart(*part, *layer))
                parts.push_back(part);
    return ReleaseAfterConsent(parts, text);
}

int CPartLinksProvider::CountUnassociatedParts(CLayerTable* owner) { return owner ? CountReleasedParts(*owner) : 0; }

int CPartLinksProvider::ConfirmUnassociateListParts(CLayerTable* owner, const std::vector<CDbItem*>& items,
                                                    const char* operation)
{
    // Same results as PreparePartsForEdit, but for the parts touched by the given items instead of
    // a whole layer.
    return owner ? ReleaseAfterConsent(PartsAffectedByItems(*owner, items), operation) : 0;
}

// Pivot and angle must be those the pads were turned by, because the released parts look for their
// pads at the turned places.
void CPartLinksProvider::RotatePartPlacements(CLayerTable* owner, const TPt<int>& pivot, int angle)
{
    if (!owner || CountReleasedParts(*owner) == 0)
        return;
    ReassociateAfterRotate(*owner, pivot, angle);
    RefreshNavigatorParts();
}

void CPartLinksProvider::TurnUnboundParts(CLayerTable* owner, const TPt<int>& pivot, int angle)
{
    if (!owner || angle == 0)
        return;
    // The listed parts turn with their parked pads in RotatePartPlacements.
    const std::vector<CPartBlock*> listed = ReleasedPartsOf(*owner);
    // Both lists are filled in step, one entry per turned part, so undo and redo cover the same
    // parts.
    std::vector<CPartPlacementUndo::Placed> before, after;
    for (CPartBlock* part : owner->GetPartBlocks()) {
        // A part that holds items is skipped even when it is not listed: its place follows from
        // its pads, and turning it here would move it apart from them.
        if (HoldsAnyItem(*part) || std::find(listed.begin(), listed.end(), part) != listed.end())
            continue;
        before.push_back({part->Id, part->Location, part->Placement});
        TurnPart(*part, pivot, angle);
        part->DropCaches();
        after.push_back({part->Id, part->Location, part->Placement});
    }
    // Without a turned part there is no undo record and the design is not marked as modified.
    if (after.empty())
        return;
    if (CLayer* work = owner->GetWorkLayer())
        work->extentsDirty = 1;
    UndoRecorder().AddActionUndoRecord(UNDO_ACTION_PART_PLACEMENT,
                                       std::make_unique<CPartPlacementUndo>(std::move(before), std::move(after)));
    GetDesignEnv().Modified = 1;
}

void CPartLinksProvider::MovePartPlacements(CLayerTable* owner, const TPt<int>& offset)
{
    // Without released parts there is nothing to bind, and the navigator is spared a refresh.
    if (!owner || CountReleasedParts(*owner) == 0)
        return;
    ReassociateAfterMove(*owner, offset);
    RefreshNavigatorParts();
}

void CPartLinksProvider::ReportUnassociatedParts(CLayerTable* owner, const char* operation)
{
    // Counts the parts still waiting for their pads; it changes nothing.
    if (owner)
        WarnUnassociated(operation, CountReleasedParts(*owner));
}

void CPartLinksProvider::PartDestroyed(CPartBlock& part)
{
    // Done first and in every case, so that the released list cannot keep the Id of a part that no
    // longer exists, even when the part has no table.
    ForgetReleasedPart(part.Id);
    CLayerTable* design = part.GetOwner();
    // A table deleting all its blocks takes the marked items with it.
    if (!design || design->GetBlockBusy() != 0)
        return;
    // The items outlive the part here, so their marks must stop naming it.
    ReleasePartMarks(part);
    GetDesignEnv().Modified = 1;
}
