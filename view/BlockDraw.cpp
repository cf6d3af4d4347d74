/*
 * Draws the block instances kept on a table's work layer, in two ways. DrawLayerInstances passes
 * them on at once while a single layer is drawn. CollectDeferredParts instead copies the visible
 * parts into a list in the view session, which DrawDeferredParts later draws and leaves empty. The
 * drawing itself goes through the port that SetBlockDrawing fills.
 */
#include "view/BlockDraw.h"

#include <vector>

#include "appsvc/Env.h"
#include "core/Port.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/Block.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "view/ViewSession.h"

namespace {

// constinit has the port ready before any dynamic initialisation, so code that runs at start-up
// can use it.
constinit TPort<IBlockDrawing, CNullBlockDrawing> blockDrawingPort;

// An instance hidden from the view.
constexpr uint32_t kInstanceHidden = 0x80000;

template <class Visit>
void ForEachInstance(CLayer* work, Visit visit)
{
    if (!work || !work->HasStorage())
        return;
    // The slot count is read once, so slots added during a visit are not visited.
    for (long long i = 0, n = work->GetSlotCount(); i < n; ++i) {
        CItemSlot* slot = work->GetSlot(i);
        if (slot && slot->HasLiveItem() && slot->item->GetType() == ITEM_INSTANCE)
            visit(static_cast<const CDbInstance&>(*slot->item));
    }
}

// The instance's placement, then the given transform.
CTransform Placement(const CDbInstance& instance, const CTransform* t)
{
    CTransform placed = instance.GetTransform();
    if (t)
        t->Transform(placed);
    return placed;
}

}  // namespace

IBlockDrawing::~IBlockDrawing() = default;

void SetBlockDrawing(IBlockDrawing* drawing) { blockDrawingPort.Install(drawing); }

IBlockDrawing& BlockDrawing() { return blockDrawingPort.Get(); }

void DrawLayerInstances(CLayer* layer, CDrawPort& dc, bool panels, int layerNumber, const TPt<int>& offset, int colour,
                        const CTransform* t)
{
    if (!layer || (layer->flags & LF_COUNT_ALWAYS) || ViewStateRecord().bitmapNetlist)
        return;
    CLayerTable* table = layer->GetOwner();
    CLayer* work = table ? table->GetWorkLayer() : nullptr;
    // The work layer is the source of the instances, so drawing it must not draw them again.
    if (!work || work == layer || work->IsEmpty(true))
        return;
    const tagDESIGNENV& env = GetDesignEnv();
    ForEachInstance(work, [&](const CDbInstance& instance) {
        if (instance.IsPanelInstance() != panels)
            return;
        // The switches for top and bottom parts hide part instances only; other instances are
        // still drawn.
        if (instance.IsPartInstance() &&
            ((layer->Type == LT_TOP && !env.ViewTopParts) || (layer->Type == LT_BOTTOM && !env.ViewBottomParts)))
            return;
        BlockDrawing().DrawBlockLayer(instance, dc, layerNumber, offset, colour, t);
    });
}

void CollectDeferredParts(CLayerTable* table, const CTransform* t)
{
    std::vector<tagDEFERREDPART>& list = ViewSession().layerDraw.deferred;
    CLayer* work = table ? table->GetWorkLayer() : nullptr;
    ForEachInstance(work, [&](const CDbInstance& instance) {
        if ((instance.GetFlags() & kInstanceHidden) || !instance.IsPartInstance() || !instance.IsShown())
            return;
        tagDEFERREDPART part;
        part.block = instance.GetInstanceBlock();
        part.offset = instance.GetLocation();
        part.transform = Placement(instance, t);
        part.colour = -1;
        list.push_back(part);
    });
}

void DrawDeferredParts(CDrawPort& dc)
{
    // Taken first: a provider that redraws starts a list of its own.
    std::vector<tagDEFERREDPART> list;
    list.swap(ViewSession().layerDraw.deferred);
    // An instance without a block is collected all the same and passed over here.
    for (const tagDEFERREDPART& p : list)
        if (p.block)
            BlockDrawing().DrawPart(*p.block, dc, p.offset, p.transform, p.colour);
}
