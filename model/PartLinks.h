// What items and layers ask of the blocks and parts subsystem: whether an instance places a part
// and which of its side is shown, which layers a block uses, and the releasing and associating of
// parts around changes of flashes, instances and layers. Without it no item belongs to a part and
// every block counts as placing items everywhere.
#pragma once

#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"

class CLayer;
class CLayerTable;
class CDbItem;
class CBlock;
class CPartBlock;

class IPartLinks {
public:
    virtual ~IPartLinks();

    // --- items
    // A block instance of a part block.
    virtual bool IsPartInstance(CDbItem* instance) = 0;
    // Parts of the instance's side are shown (the environment's part-side switches).
    virtual bool PartSideShown(CDbItem* instance) = 0;
    virtual bool BlockHasItemsOnLayers(CDbItem* instance, const std::vector<int>& layers) = 0;
    // A flash that stops being a pad: the part block re-associates its pads.
    virtual void PartPadUnlinked(CLayerTable* owner, int partId, CDbItem* flash) = 0;
    virtual CBlock* FindPartBlock(CLayerTable* owner, int partId) = 0;

    // --- layers
    // Deleting the flash affects a part (the user's consent is needed), and releasing that part.
    virtual bool PartAffected(CLayerTable* owner, CDbItem* flash) = 0;
    virtual void ReleasePart(CLayerTable* owner, CDbItem* flash) = 0;
    // An instance was deleted: its part block goes with it.
    virtual void InstanceDeleted(CLayerTable* owner, CDbItem* instance, bool quiet) = 0;
    // A Top or Bottom layer was cleared: the parts of that side are released.
    virtual void ReleaseSideParts(CLayer* layer, bool keepParts) = 0;
    // Before a change of origin: -1 cancelled, 0 none released, 1 released.
    virtual int ReleasePartBlocks(CLayerTable* owner, const char* prompt) = 0;
    // After it: the parts are associated again and the ones left out reported under the operation.
    virtual void AssociateParts(CLayerTable* owner, const char* operation) = 0;
    // A block of the design places items on the layer number.
    virtual bool BlockUsesLayer(CLayerTable* owner, int layerNumber) = 0;
    // Before every item of a layer changes: the parts placed on its side are made ready after the
    // user agreed ("%s parts can NOT be un-done!..." with the text for %s). -1 refused, 0 no
    // parts, 1 parts touched (the caller then drops all undo information). Without parts: 0.
    virtual int PreparePartsForEdit(CLayer* /*layer*/, const char* /*text*/) { return 0; }
    // The parts that lost their association by the last edit.
    virtual int CountUnassociatedParts(CLayerTable* /*owner*/) { return 0; }
    // Before the listed items change: when flashes of them are part pins, asks ("%s parts can NOT
    // be un-done!..." with the operation) and unassociates them. -1 refused, 0 none, 1 unassociated
    // (the caller then drops all undo information). Without parts: 0.
    virtual int ConfirmUnassociateListParts(CLayerTable* /*owner*/, const std::vector<CDbItem*>& /*items*/,
                                            const char* /*operation*/)
    {
        return 0;
    }
    // After a rotation: the placements of the parts whose pads turned turn about the pivot by the
    // angle (thousandths of a degree).
    virtual void RotatePartPlacements(CLayerTable* /*owner*/, const TPt<int>& /*pivot*/, int /*angle*/) {}
    // After a rotation of the whole design, before RotatePartPlacements: the parts bound to no pad,
    // which no pad takes along, turn with it; recorded in the open undo frame.
    virtual void TurnUnboundParts(CLayerTable* /*owner*/, const TPt<int>& /*pivot*/, int /*angle*/) {}
    // After a move: the placements of the parts whose pads moved move by the offset.
    virtual void MovePartPlacements(CLayerTable* /*owner*/, const TPt<int>& /*offset*/) {}
    // Tells the user how many parts became unassociated by the operation.
    virtual void ReportUnassociatedParts(CLayerTable* /*owner*/, const char* /*operation*/) {}
    // A part block goes (its destructor): the marks of its pads and fiducials are released unless
    // its table is deleting all its blocks.
    virtual void PartDestroyed(CPartBlock& /*part*/) {}
};

class CNullPartLinks : public IPartLinks {
public:
    bool IsPartInstance(CDbItem*) override { return false; }
    bool PartSideShown(CDbItem*) override { return true; }
    bool BlockHasItemsOnLayers(CDbItem*, const std::vector<int>&) override { return true; }
    void PartPadUnlinked(CLayerTable*, int, CDbItem*) override {}
    CBlock* FindPartBlock(CLayerTable*, int) override { return nullptr; }
    bool PartAffected(CLayerTable*, CDbItem*) override { return false; }
    void ReleasePart(CLayerTable*, CDbItem*) override {}
    void InstanceDeleted(CLayerTable*, CDbItem*, bool) override {}
    void ReleaseSideParts(CLayer*, bool) override {}
    int ReleasePartBlocks(CLayerTable*, const char*) override { return 0; }
    void AssociateParts(CLayerTable*, const char*) override {}
    bool BlockUsesLayer(CLayerTable*, int) override { return false; }
};

// The installed links (never null).
IPartLinks& PartLinks();
// Installs the links; null uninstalls. The caller keeps ownership.
void SetPartLinks(IPartLinks* links);
