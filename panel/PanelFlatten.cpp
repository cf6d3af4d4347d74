/*
 * Copies image items into a panel design in a fixed order: list the live instances, check that the
 * apertures fit, merge apertures, copy layer by layer, then prune what the merge left unused.
 * Flattening covers every mapped layer and deletes the instance, while promoting covers one layer,
 * keeps the instances and unmaps the layer. Both meet in MergeInstanceApertures and CopyLayerPair,
 * which hand over D-codes through a CApMergeTable. Nested panel blocks have to be resolved inside
 * the image design first, because CopyLayerPair skips instance items.
 */
#include "panel/PanelFlatten.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/Block.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/NcItem.h"
#include "model/PanelBlock.h"
#include "model/UndoRecorder.h"
#include "panel/ImageMerge.h"
#include "platform/UiPort.h"

namespace {

// An instance counts as live only if its store slot still points back to it and is not marked
// deleted, so a slot that now holds another item does not pass.
bool IsLiveInstance(const CDbInstance& instance)
{
    const CItemSlot* slot = instance.GetStoreSlot();
    return slot && slot->item == &instance && !slot->IsDeleted();
}

// The live instances, taken apart from the block's list (deleting one changes it).
std::vector<CDbInstance*> LiveInstances(const CPanelBlock& block)
{
    std::vector<CDbInstance*> live;
    for (CDbInstance* instance : block.GetInstances())
        if (instance && IsLiveInstance(*instance))
            live.push_back(instance);
    return live;
}

// One angle per instance, duplicates included, in the same order as the instances.
std::vector<int> InstanceAngles(const std::vector<CDbInstance*>& instances)
{
    std::vector<int> angles;
    for (const CDbInstance* instance : instances)
        angles.push_back(instance->GetTransform().GetAngle());
    return angles;
}

// The panel has room for the image's apertures at every angle, else the user is told; checked
// before anything is merged, so that a refused flatten leaves the panel as it was.
bool CheckApertureRoom(CPanelBlock& block, CLayerTable& target, const std::vector<int>& angles)
{
    // The image design is used without a test, so callers must have made sure that the block has
    // one. If either aperture list is absent there is nothing to merge and the check passes.
    const CApertureList* image = block.GetImageDesign()->GetApertureList();
    const CApertureList* panel = target.GetApertureList();
    if (!image || !panel || CanMergeApertures(*image, *panel, angles))
        return true;
    const std::string text = "No free D-code is left in the panel for the apertures of image \"" +
        GetImageFileTitle(block.GetImage()) + "\": the image data was not copied.";
    AddLogLine(text, LOG_ERROR);
    // A running macro gets only the log line, so it is not held up by a message box.
    if (!GetDesignEnv().MacroRunning)
        ShowMessage(MsgOk | MsgIconWarning, "Warning", text);
    return false;
}

// The panel D-code of an item's image D-code: user D-codes through the merge table, hidden ones
// found or added among the panel's hidden D-codes (remembered for the layer).
int PanelDCode(int d, const CApMergeTable& table, const CApertureList& image, CApertureList& panel, int angle,
               std::unordered_map<int, int>& hidden)
{
    if (d < kFirstHiddenDCode)
        return table.Translate(d);
    // The map is keyed by D-code alone, which is enough because it lives for one CopyLayerPair
    // call and so for one instance angle.
    if (auto it = hidden.find(d); it != hidden.end())
        return it->second;
    const int to = MergeHiddenAperture(image, panel, d, angle);
    hidden.emplace(d, to);
    return to;
}

// Steps after the aperture merge for one layer pair: tools and mill tabs merged, the items
// copied, the copied mill paths linked to the panel's tabs.
bool CopyLayerPair(CPanelBlock& block, CLayerTable& target, const CDbInstance& instance, int panelLayer,
                   int imageLayer, const CApMergeTable& table)
{
    // Callers must have checked that the image design exists. A layer that cannot be fetched on
    // either side counts as nothing to do, not as a failure.
    CLayerTable& design = *block.GetImageDesign();
    CLayer* from = design.GetLayer(imageLayer);
    CLayer* into = target.GetLayer(panelLayer);
    if (!from || !into)
        return true;
    MergeLayerNCTools(*from, *into);
    target.MergeMillTabs(design);
    const CApertureList* imageList = design.GetApertureList();
    CApertureList* panelList = target.GetApertureList();
    std::unordered_map<int, int> hidden;
    const TPt<int> offset = block.GetOutlineOffset();
    // Taken before the first copy is added, so that RelinkMillPaths starts at the new items and
    // leaves out those the panel layer already had.
    const int64_t first = into->GetSlotCount();
    bool ok = true;
    for (int64_t i = 0, c = from->GetSlotCount(); i < c && ok; ++i) {
        const CItemSlot* slot = from->GetSlot(i);
        // Instances are not copied as items; the data of nested panel blocks must already lie on
        // this layer as plain items.
        if (!slot || !slot->HasLiveItem() || slot->item->GetType() == ITEM_INSTANCE)
            continue;
        if (slot->item->GetFlags() & (IF_PILOT_HOLE | IF_PERFORATION_HOLE))
            continue;
        std::unique_ptr<CDbItem> copy(slot->item->Clone());
        if (!copy) {
            ok = false;
            break;
        }
        // The offset is in the image's own coordinates, so it must come before the instance's
        // transform. With a quarter turn, an offset of (10, 0) ends up along y; applied after the
        // transform it would stay along x and misplace the item.
        copy->Offset(offset);
        copy->Transform(instance.GetTransform());
        // Gerber items need their D-code translated and NC items their tool number, because both
        // still refer to the image design's tables. Items of other kinds go in as cloned and
        // placed.
        if (auto* gerber = dynamic_cast<CDbGerber*>(copy.get()); gerber && imageList && panelList)
            gerber->SetDCode(PanelDCode(gerber->GetDCode(), table, *imageList, *panelList,
                                         instance.GetTransform().GetAngle(), hidden));
        else if (auto* nc = dynamic_cast<CDbNC*>(copy.get()))
            nc->SetTool(MergedToolNumber(*from, nc->GetTool()));
        // The unique_ptr keeps ownership across this call, so the clone is destroyed at the end of
        // each pass.
        ok = into->AddItem(copy.get(), SLOT_INDEXED, true, false);
    }
    // These closing steps also run when the loop stopped early, so the items copied up to then are
    // linked and the tabs tidied before false is returned.
    RelinkMillPaths(*into, design, first);
    DeleteUnusedMillTabs(target, design);
    if (panelList)
        ClearCustomApLinks(*panelList);
    if (!ok)
        AddLogLine("An item of image \"" + GetImageFileTitle(block.GetImage()) + "\" could not be copied to layer " +
                       std::to_string(panelLayer + 1) + ".",
                   LOG_ERROR);
    return ok;
}

// Merges of one flatten by instance angle: after the first merge at an angle the panel holds
// what it needs, and a second one would translate every D-code the same way.
using MergeCache = std::map<int, CApMergeTable>;

bool MergeInstanceApertures(CPanelBlock& block, CLayerTable& target, const CDbInstance& instance, CApMergeTable& table,
                            MergeCache* cache)
{
    const CApertureList* image = block.GetImageDesign()->GetApertureList();
    CApertureList* panel = target.GetApertureList();
    if (!image || !panel)
        return true;
    const int angle = instance.GetTransform().GetAngle();
    // Without a cache, as in the calls for a single instance, the merge is done each time. With
    // one, instances at angles 0, 0 and 90 cause two merges, and the second instance reuses the
    // first table. A failed merge is not stored.
    if (cache)
        if (auto it = cache->find(angle); it != cache->end()) {
            table = it->second;
            return true;
        }
    if (!MergeApertures(*image, *panel, angle, table))
        return false;
    if (cache)
        cache->emplace(angle, table);
    return true;
}

bool FlattenLayerCached(CPanelBlock& block, CLayerTable& target, CDbInstance& instance, int panelLayer, int imageLayer,
                        MergeCache* cache)
{
    CLayerTable* design = block.GetImageDesign();
    if (!IsLiveInstance(instance) || !design || !target.IsValidLayer(panelLayer, false) ||
        !design->IsValidLayer(imageLayer, false))
        return true;
    CApMergeTable table;
    if (!MergeInstanceApertures(block, target, instance, table, cache))
        return false;
    return CopyLayerPair(block, target, instance, panelLayer, imageLayer, table);
}

bool FlattenInstanceCached(CPanelBlock& block, CLayerTable& target, CDbInstance& instance, MergeCache* cache)
{
    CLayerTable* design = block.GetImageDesign();
    if (!IsLiveInstance(instance) || !design)
        return true;
    // One merge serves all layer pairs of the instance, since the D-code translation depends on
    // the angle and not on the layer.
    CApMergeTable table;
    if (!MergeInstanceApertures(block, target, instance, table, cache))
        return false;
    const CImageLyrMap& map = block.GetImage().LayerMap;
    for (int p = 0; p < target.GetCount(); ++p) {
        // A negative number means that no image layer is mapped to this panel layer.
        const int i = GetImageLayerNumber(map, &target, p);
        if (i < 0 || !design->IsValidLayer(i, false))
            continue;
        if (!CopyLayerPair(block, target, instance, p, i, table))
            return false;
    }
    // Deleted only after every layer was copied, so a failed copy leaves the instance in place.
    // Deletion alters the block's instance list, which is why callers loop over a separate vector.
    if (CLayer* layer = instance.GetLayer())
        layer->DeleteItem(&instance, true, false, true);
    return true;
}

// The nested panel blocks of the image design promote its layer first; true when one did.
bool PromoteNested(CLayerTable& design, int layer)
{
    bool promoted = false;
    // The loop walks a copy of the block list, so changes to the list during a promote cannot
    // invalidate it. The image layer serves as the panel layer of the nested block, and
    // PromoteLayer comes back here for deeper nesting, so the innermost data moves up first.
    // Reloading is turned off because the promoted data must survive until the outer copy has read
    // it.
    for (CBlock* b : std::vector<CBlock*>(design.GetBlocks()))
        if (b && b->GetKind() == BLOCK_PANEL) {
            PromoteLayer(static_cast<CPanelBlock&>(*b), design, layer, false);
            promoted = true;
        }
    return promoted;
}

// Image layer I onto P for every live instance; nested blocks promoted first (reported).
bool CopyForInstances(CPanelBlock& block, CLayerTable& target, int panelLayer, int imageLayer, bool& nested)
{
    CLayerTable* design = block.GetImageDesign();
    nested = false;
    if (!design || !design->IsValidLayer(imageLayer, false))
        return false;
    if (design->ContainsPanelBlocks())
        nested = PromoteNested(*design, imageLayer);
    design->CountToolHits(0);
    const std::vector<CDbInstance*> instances = LiveInstances(block);
    // Comes before the cache and any merge into the target, so a refusal here adds no apertures or
    // items to it.
    if (!CheckApertureRoom(block, target, InstanceAngles(instances)))
        return false;
    MergeCache cache;
    for (CDbInstance* instance : instances)
        if (!FlattenLayerCached(block, target, *instance, panelLayer, imageLayer, &cache))
            return false;
    return true;
}

// Belongs after the last instance, not between instances: a cached table may still translate to a
// merged D-code that no item uses yet, and pruning would remove it too early.
void FinishMerge(CLayerTable& target)
{
    PruneNewUnusedTools(target);
    if (CApertureList* list = target.GetApertureList())
        DeleteUnusedMergedApertures(*list);
}

// A promote step: undo maps the image layer back, redo unmaps it again. It names its block by its
// place in the current design's block list and its image file, never by address.
class CLayerMappingUndo final : public IUndoAction {
public:
    CLayerMappingUndo(size_t index, std::string file, int panelLayer, int imageLayer)
        : m_index(index), m_file(std::move(file)), m_panelLayer(panelLayer), m_imageLayer(imageLayer)
    {
    }
    void Undo() override
    {
        if (CPanelBlock* block = Find())
            block->SetLayerMapping(m_panelLayer, m_imageLayer);
    }
    void Redo() override
    {
        // A panel layer of -1 takes the image layer out of the mapping.
        if (CPanelBlock* block = Find())
            block->SetLayerMapping(-1, m_imageLayer);
    }

private:
    // Looks the block up afresh on each undo or redo. The index must be in range, the entry must
    // be a panel block and its file name must match; otherwise null is returned and the step does
    // nothing.
    CPanelBlock* Find() const
    {
        CLayerTable* design = GetLayerTable();
        if (!design || m_index >= design->GetBlocks().size())
            return nullptr;
        CBlock* b = design->GetBlocks()[m_index];
        if (!b || b->GetKind() != BLOCK_PANEL)
            return nullptr;
        auto* block = static_cast<CPanelBlock*>(b);
        return block->GetImage().FileName == m_file ? block : nullptr;
    }

    size_t m_index;
    std::string m_file;
    int m_panelLayer;
    int m_imageLayer;
};

void RecordLayerMapping(CPanelBlock& block, CLayerTable& target, int panelLayer, int imageLayer)
{
    // Only a block owned by the current design gets a record, because Find searches that design. A
    // nested promote, whose target is an image design, therefore records nothing.
    if (&target != GetLayerTable() || block.GetOwner() != &target)
        return;
    const std::vector<CBlock*>& blocks = target.GetBlocks();
    for (size_t i = 0; i < blocks.size(); ++i)
        if (blocks[i] == &block) {
            UndoRecorder().AddActionUndoRecord(
                UNDO_ACTION_LAYER_MAPPING,
                std::make_unique<CLayerMappingUndo>(i, block.GetImage().FileName, panelLayer, imageLayer));
            return;
        }
}

}  // namespace

// Works without a cache, so each call merges the apertures again, and FinishMerge is not part of
// this path.
bool FlattenLayer(CPanelBlock& block, CLayerTable& target, CDbInstance& instance, int panelLayer, int imageLayer)
{
    return FlattenLayerCached(block, target, instance, panelLayer, imageLayer, nullptr);
}

bool FlattenInstance(CPanelBlock& block, CLayerTable& target, CDbInstance& instance)
{
    return FlattenInstanceCached(block, target, instance, nullptr);
}

bool FlattenPanelBlock(CPanelBlock& block, CLayerTable* target)
{
    if (!target)
        return true;
    const std::vector<CDbInstance*> instances = LiveInstances(block);
    CLayerTable* design = block.GetImageDesign();
    if (instances.empty() || !design)
        return true;
    // Nested panels are resolved within the image design before any of its layers are read; if
    // that fails, the target has not been touched.
    if (design->ContainsPanelBlocks() && !design->UpdatePanelImages(design))
        return false;
    design->CountToolHits(0);
    if (!CheckApertureRoom(block, *target, InstanceAngles(instances)))
        return false;
    MergeCache cache;
    for (CDbInstance* instance : instances)
        if (!FlattenInstanceCached(block, *target, *instance, &cache))
            return false;
    FinishMerge(*target);
    return true;
}

bool CopyImageLayer(CPanelBlock& block, CLayerTable& target, int panelLayer, int imageLayer)
{
    bool nested = false;
    if (!CopyForInstances(block, target, panelLayer, imageLayer, nested))
        return false;
    FinishMerge(target);
    // The nested blocks' data went into the image design: the saved image comes back.
    if (nested)
        block.ReloadDesign();
    return true;
}

bool PromoteLayer(CPanelBlock& block, CLayerTable& target, int panelLayer, bool reload)
{
    const int imageLayer = GetImageLayerNumber(block.GetImage().LayerMap, &target, panelLayer);
    if (imageLayer < 0)
        return true;
    bool nested = false;
    if (!CopyForInstances(block, target, panelLayer, imageLayer, nested))
        return false;
    // Unmapped only once the copy succeeded, so a failed promote keeps its mapping and can be
    // tried again. The undo record follows with the same pair of layers.
    block.GetImage().LayerMap.UnmapLayer(imageLayer);
    RecordLayerMapping(block, target, panelLayer, imageLayer);
    FinishMerge(target);
    // Nested calls pass reload as false and leave the reload to the outermost call, after its copy
    // is done.
    if (reload && nested)
        block.ReloadDesign();
    return true;
}
