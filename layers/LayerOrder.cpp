#include "layers/LayerOrder.h"

#include <memory>
#include <mutex>

#include "appsvc/Env.h"
#include "appsvc/ServicePorts.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "model/Highlights.h"

namespace {

// A record that holds a layer's contents for a moment: it shares the storage and never frees it.
std::unique_ptr<CLayer> HoldLayer(CLayerTable& table, const CLayer& layer)
{
    auto held = std::make_unique<CLayer>(0, &table, layer.GetNumber());
    held->Assign(layer);
    return held;
}

void ReleaseHeld(std::unique_ptr<CLayer>& held)
{
    if (held) {
        held->flags |= LF_BORROWED;
        held->DropStorage();
        held.reset();
    }
}

void TakeRecord(CLayer& target, const CLayer& source, int index)
{
    target.Assign(source);
    target.flags &= ~LF_BORROWED;
    target.Renumber(index);
}

}  // namespace

bool MoveLayerTo(CLayerTable& table, int index, int destination)
{
    const int count = table.GetCount();
    if (index < 0 || index >= count || destination < 0 || destination >= count)
        return false;
    if (index == destination)
        return true;
    CLayerSetList* sets = table.GetLayerSets();
    if (sets)
        sets->NotifyLayersChanging(false);
    {
        std::lock_guard<std::recursive_mutex> lock(table.StorageLock());
        std::unique_ptr<CLayer> held = HoldLayer(table, *table.GetLayer(index));
        if (index < destination)
            for (int k = index + 1; k <= destination; ++k)
                TakeRecord(*table.GetLayer(k - 1), *table.GetLayer(k), k - 1);
        else
            for (int k = index - 1; k >= destination; --k)
                TakeRecord(*table.GetLayer(k + 1), *table.GetLayer(k), k + 1);
        TakeRecord(*table.GetLayer(destination), *held, destination);
        ReleaseHeld(held);
    }
    if (sets)
        sets->NotifyLayersChanging(true);
    SetLayerSetsChanged(true);
    return true;
}

int CheckLayerOrder(const CLayerTable& table, const std::vector<int>& order, int& reason)
{
    const int count = table.GetCount();
    reason = 0;
    std::vector<char> named(static_cast<size_t>(count > 0 ? count : 0), 0);
    for (int j = 0; j < static_cast<int>(order.size()); ++j) {
        int n = order[static_cast<size_t>(j)];
        if (n <= 0)
            n = j + 1;
        if (n > count) {
            reason = 1;
            return n;
        }
        if (named[static_cast<size_t>(n - 1)]) {
            reason = 2;
            return n;
        }
        named[static_cast<size_t>(n - 1)] = 1;
    }
    return 0;
}

int SetLayerOrder(CLayerTable& table, const std::vector<int>& order)
{
    const int count = table.GetCount();
    int reason = 0;
    if (static_cast<int>(order.size()) != count || CheckLayerOrder(table, order, reason) != 0)
        return -1;
    auto source = [&](int j) {
        const int n = order[static_cast<size_t>(j)];
        return n <= 0 ? j : n - 1;
    };
    // The layer sets name layers by number: they keep their layers, not their places.
    CLayerSetList* sets = table.GetLayerSets();
    if (sets)
        sets->NotifyLayersChanging(false);
    int moved = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(table.StorageLock());
        std::vector<std::unique_ptr<CLayer>> held(static_cast<size_t>(count));
        for (int j = 0; j < count; ++j)
            if (source(j) != j)
                held[static_cast<size_t>(j)] = HoldLayer(table, *table.GetLayer(j));
        for (int j = 0; j < count; ++j)
            if (source(j) != j) {
                TakeRecord(*table.GetLayer(j), *held[static_cast<size_t>(source(j))], j);
                ++moved;
            }
        for (auto& h : held)
            ReleaseHeld(h);
        table.RenumberLayers();
    }
    if (sets)
        sets->NotifyLayersChanging(true);
    if (moved) {
        SetLayerSetsChanged(true);
        LayerBarChanged();
        GetDesignEnv().Modified = 1;
    }
    return moved;
}

bool FreeTempLayer(CLayerTable& table, int index)
{
    if (!table.IsValidLayer(index, false))
        return false;
    CLayer* layer = table.GetLayer(index);
    if (!layer || !(layer->flags & LF_MACRO_TEMP))
        return false;
    layer->Clear(false);
    Highlights().ClearHighlightProcs();
    layer->Init(false);
    return true;
}
