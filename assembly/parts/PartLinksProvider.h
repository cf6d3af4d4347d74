// The parts subsystem's answers to the items and layers: which instances place parts, and the
// releasing of parts before an edit changes their pads, with the question the user is asked
// ("%s parts can NOT be un-done!..."), and their re-association after a move or a turn.
#pragma once

#include <string>
#include <vector>

#include "model/PartLinks.h"

// The question before an edit that drops all undo information; the operation's name for %s.
inline constexpr const char* kPartsNoUndoQuestion =
    "%s parts can NOT be un-done!\nAll existing UNDO information will be lost!\n\nContinue?";

// True at once while a macro runs or without a name; else the Yes/No box, true for Yes.
bool ConfirmPartsNoUndo(const char* name);
// "%s flashes caused 1 part to become unassociated." or "... %d parts ..."; empty for 0.
std::string UnassociatedWarningText(const char* name, int count);
// The warning box, not while a macro runs.
void WarnUnassociated(const char* name, int count);

class CPartLinksProvider final : public IPartLinks {
public:
    bool IsPartInstance(CDbItem* instance) override;
    bool PartSideShown(CDbItem* instance) override;
    bool BlockHasItemsOnLayers(CDbItem* instance, const std::vector<int>& layers) override;
    void PartPadUnlinked(CLayerTable* owner, int partId, CDbItem* flash) override;
    CBlock* FindPartBlock(CLayerTable* owner, int partId) override;
    bool PartAffected(CLayerTable* owner, CDbItem* flash) override;
    void ReleasePart(CLayerTable* owner, CDbItem* flash) override;
    void InstanceDeleted(CLayerTable* owner, CDbItem* instance, bool quiet) override;
    void ReleaseSideParts(CLayer* layer, bool keepParts) override;
    int ReleasePartBlocks(CLayerTable* owner, const char* prompt) override;
    void AssociateParts(CLayerTable* owner, const char* operation) override;
    bool BlockUsesLayer(CLayerTable* owner, int layerNumber) override;
    int PreparePartsForEdit(CLayer* layer, const char* text) override;
    int CountUnassociatedParts(CLayerTable* owner) override;
    int ConfirmUnassociateListParts(CLayerTable* owner, const std::vector<CDbItem*>& items,
                                    const char* operation) override;
    void RotatePartPlacements(CLayerTable* owner, const TPt<int>& pivot, int angle) override;
    void TurnUnboundParts(CLayerTable* owner, const TPt<int>& pivot, int angle) override;
    void MovePartPlacements(CLayerTable* owner, const TPt<int>& offset) override;
    void ReportUnassociatedParts(CLayerTable* owner, const char* operation) override;
    void PartDestroyed(CPartBlock& part) override;
};
