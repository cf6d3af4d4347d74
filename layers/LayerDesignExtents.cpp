/*
 * Computes the rectangles that a layer or a whole design covers. One rule picks the virtual panel
 * that repeats a layer, and both the extents and the zoom limits build on it. Each total starts as
 * an empty rectangle and grows by union. Whether GetLayerExtentsWithRepeats counts the copies
 * depends on a shared switch, which callers set through a CRepeatExtentsScope before asking.
 */
#include "layers/LayerDesignExtents.h"

#include <algorithm>

#include "appsvc/Env.h"
#include "appsvc/VirtualPanelRule.h"
#include "layers/LayerTable.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "core/Log.h"
#include "model/DesignExtents.h"
#include "model/ItemStore.h"
#include "model/PanelBlock.h"
#include "model/PartLinks.h"

namespace {

void Order(TRct<int>& r)
{
    // An empty rectangle is left as it is, so that swapping its corners cannot make it look like a
    // real area.
    if (r.IsEmptyValue())
        return;
    if (r.x1 > r.x2)
        std::swap(r.x1, r.x2);
    if (r.y1 > r.y2)
        std::swap(r.y1, r.y2);
}

}  // namespace

const tagPANEL* GetLayerVirtualPanel(const CLayer& layer)
{
    const tagDESIGNENV& env = GetDesignEnv();
    // The upper bound keeps the index at or below kMaxPanels - 1 even if PanelCount is larger.
    const int last = std::min(env.PanelCount, kMaxPanels - 1);
    if (layer.Virtual < 1 || layer.Virtual > last || !IsVirtualPanelActive(env, layer.Virtual))
        return nullptr;
    return &env.Panels[static_cast<size_t>(layer.Virtual)];
}

bool HasStepAndRepeat(const CLayer& layer) { return GetLayerVirtualPanel(layer) != nullptr; }

TRct<int> GetLayerExtentsWithRepeats(CLayer* layer)
{
    if (!layer)
        return TRct<int>::Empty();
    // One row, one column and zero steps describe the layer alone, the result when no panel
    // applies or the switch is off.
    int rows = 1, columns = 1, xStep = 0, yStep = 0;
    const tagPANEL* set = ExtentsIncludeRepeats() ? GetLayerVirtualPanel(*layer) : nullptr;
    if (set) {
        rows = set->Rows;
        columns = set->Columns;
        xStep = set->ImageOffsetX;
        yStep = set->ImageOffsetY;
    }
    // Every copy is the recomputed extents moved by its step: the union spans the outermost copies.
    return RepeatedExtents(layer->GetExtents(true), rows, columns, xStep, yStep);
}

TRct<int> GetBlockInstanceExtents(CLayer* layer)
{
    TRct<int> all = TRct<int>::Empty();
    CLayerTable* design = layer ? layer->GetOwner() : nullptr;
    if (!design)
        return all;
    for (CBlock* block : design->GetBlocks()) {
        if (!block) {
            LogAssume("Extents", __LINE__);
            continue;
        }
        const auto* panel = dynamic_cast<const CPanelBlock*>(block);
        if (!panel)
            continue;
        // A negative result means the block has no image layer for this layer number, so it adds
        // nothing here.
        const int image = panel->ImageLayerOf(layer->number);
        if (image < 0)
            continue;
        // A block read from a file has no image design until panelisation loads it: it places
        // nothing yet, which is no inconsistency worth an error on every view change.
        CLayerTable* source = panel->GetImageDesign();
        if (!source || !source->IsValidLayer(image, false))
            continue;
        const TRct<int> r = source->GetLayer(image)->GetExtents(false);
        if (r.IsEmpty())
            continue;
        for (const CDbInstance* instance : panel->GetInstances()) {
            // Transform changes the rectangle in place, so each instance starts from a fresh copy
            // of the image extents.
            TRct<int> placed = r;
            instance->GetTransform().Transform(placed);
            UnionExtents(all, placed);
        }
    }
    return all;
}

TRct<int> GetDesignExtents(CLayerTable* table, int selector, bool withRepeats)
{
    TRct<int> all = TRct<int>::Empty();
    if (!table)
        return all;
    const bool shadows = GetShadowLayerMode();
    for (int i = 0; i < table->GetCount(); ++i) {
        CLayer* l = table->GetLayer(i);
        if (l->IsEmpty(true))
            continue;
        // Selector 4 takes layer 4 even when it is hidden, kVisibleLayers skips layers with
        // Visibility 0, and kAllLayers skips none.
        if (selector >= 0 ? selector != i : (selector == kVisibleLayers && l->Visibility == 0))
            continue;
        TRct<int> r;
        if (withRepeats) {
            // GetLayerExtentsWithRepeats reads the switch, so without this scope it could return a
            // single copy despite withRepeats.
            CRepeatExtentsScope on(true);
            r = GetLayerExtentsWithRepeats(l);
            Order(r);
        } else {
            r = l->GetExtents(true);
        }
        UnionExtents(all, r);
        // The redline layer counts only if its own layer passed the tests above, and it is added
        // without repeats.
        CLayer* shadow = l->GetRedlineLayer();
        if (shadows && shadow && shadow->GetStore())
            UnionExtents(all, shadow->GetExtents(true));
    }
    return all;
}

TRct<int> GetDesignExtentsForView(CLayerTable* table, int selector)
{
    // The scope must stay alive through the call below, because the switch is consulted while the
    // extents are computed.
    CRepeatExtentsScope view(GetDesignEnv().ViewVirtualPanels != 0);
    return GetDesignExtents(table, selector, false);
}

TRct<int> CalcDesignLimits(CLayerTable* table)
{
    TRct<int> limits = TRct<int>::Empty();
    const tagDESIGNENV& env = GetDesignEnv();
    if (table) {
        for (int i = 0; i < table->GetCount(); ++i) {
            CLayer* l = table->GetLayer(i);
            if (l->IsEmpty(true) || l->Visibility == 0)
                continue;
            // This reads the stored extents without asking for a recalculation, so the limits are
            // only as current as that field.
            TRct<int> r = l->extents;
            const tagPANEL* set = env.ViewVirtualPanels ? GetLayerVirtualPanel(*l) : nullptr;
            if (set)
                r = ViewRepeatBounds(r, set->Rows, set->Columns, set->ImageOffsetX, set->ImageOffsetY);
            UnionExtents(limits, r);
            UnionExtents(limits, GetBlockInstanceExtents(l));
        }
        CLayer* work = table->GetWorkLayer();
        // Part instances on the work layer count one by one, and only those whose side is shown,
        // whatever that layer's own visibility.
        if (work && (env.ViewTopParts || env.ViewBottomParts))
            for (int64_t i = 0, c = work->GetSlotCount(); i < c; ++i) {
                CItemSlot* s = work->GetSlot(i);
                if (s && s->HasLiveItem() && PartLinks().IsPartInstance(s->item) && PartLinks().PartSideShown(s->item))
                    UnionExtents(limits, s->item->GetExtents());
            }
    }
    // With nothing to show, or no table at all, the film box from the origin serves as the area.
    if (limits.IsEmpty())
        limits = TRct<int>(0, 0, env.FilmBox.Width, env.FilmBox.Height);
    // Widening comes last so that it applies to the film box fallback as well.
    WidenToZoomLimit(limits, ZoomLimitDbUnits());
    return limits;
}
