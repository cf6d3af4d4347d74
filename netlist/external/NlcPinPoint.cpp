// Pin-pointing: where the pieces of an open net come closest, and which points of different nets
// share a connected copper region of a short.
#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <memory>

#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "core/Exceptions.h"
#include "fab/ItemPolys.h"
#include "fab/LayerPolys.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "libs/polygon/ZandroPoly.h"
#include "libs/polygon/ZandroPt.h"
#include "model/DbItem.h"
#include "netlist/external/NlcErrors.h"
#include "platform/UiPort.h"

namespace {

// The copper items of the layer (flashes, draws, arcs, polygons).
template <class Visit>
void ForEachCopperItem(CLayer& layer, Visit visit)
{
    std::vector<CDbItem*> items;
    layer.ResetBrowser(false);
    while (CDbItem* item = layer.BrowseNext()) {
        const int t = item->GetType();
        if (t == ITEM_FLASH || t == ITEM_DRAW || t == ITEM_ARC || t == ITEM_POLY)
            items.push_back(item);
    }
    for (CDbItem* item : items)
        visit(item);
}

std::vector<CDbItem*> ItemsOfNet(CLayer& layer, STRID net)
{
    std::vector<CDbItem*> out;
    layer.ResetBrowser(false);
    while (CDbItem* item = layer.BrowseNext())
        if (item->GetNet() == net)
            out.push_back(item);
    return out;
}

bool HasLiveItems(const CLayer& layer) { return layer.HasStorage() && layer.CountItems(false, ITEM_LIST_END) > 0; }

// The fields of a point a short pin point keeps.
CExternalNetPt PinCopy(const CExternalNetPt& pt)
{
    CExternalNetPt c;
    c.location = pt.location;
    c.side = pt.side;
    c.padShape = pt.padShape;
    c.padWidth = pt.padWidth;
    c.padHeight = pt.padHeight;
    c.padRotation = pt.padRotation;
    c.layerDCode = pt.layerDCode;
    c.internalNet = pt.internalNet;
    c.netName = pt.netName;
    c.layerIndex = pt.layerIndex;
    c.layerId = pt.layerId;
    c.reference = pt.reference;
    c.pin = pt.pin;
    c.accessPresent = pt.accessPresent;
    c.accessFlag1 = pt.accessFlag1;
    c.accessFlag2 = pt.accessFlag2;
    c.accessSide = pt.accessSide;
    c.legalShort = pt.legalShort;
    return c;
}

}  // namespace

void GetConnectedLayers(int layerNumber, std::vector<int>& out)
{
    out.clear();
    CLayerTable* table = GetLayerTable();
    if (!table)
        return;
    const auto validNc = [&](int n) {
        const CLayer* l = n >= 0 && n < table->GetCount() ? table->GetLayer(n) : nullptr;
        return l && l->IsNCLayer();
    };
    const int drill = GetDesignEnv().Netlists[0].DrillLayer;
    if (validNc(drill))
        out.push_back(drill);
    const CLayerSetList* sets = table->GetLayerSets();
    for (int i = 0; sets && i < sets->GetCount(); ++i) {
        const auto* set = dynamic_cast<const CDrillLayerSet*>(sets->GetAt(i));
        if (!set || !set->IsValid() || !validNc(set->drillLayer))
            continue;
        const auto& m = set->Members();
        if (std::find(m.begin(), m.end(), layerNumber) == m.end())
            continue;
        if (std::find(out.begin(), out.end(), set->drillLayer) != out.end())
            continue;
        out.insert(std::upper_bound(out.begin(), out.end(), set->drillLayer), set->drillLayer);
    }
}

bool PinPointInRegion(CNLCShortError& error, CLayer& layer, const CZandroPoly& region)
{
    CExternalNets* ex = GetExternalNets();
    if (!ex)
        return false;
    std::vector<const CExternalNetPt*> collected;
    for (const auto& n : ex->Nets())
        for (const auto& p : n->points) {
            const CZandroPt at(p->location.x, p->location.y);
            if (p->IsOnLayer(layer) && region.PointInPoly(&at))
                collected.push_back(p.get());
        }
    // The names in the order of their handles, with their points in collection order.
    std::map<STRID, std::vector<const CExternalNetPt*>> byName;
    for (const CExternalNetPt* p : collected)
        byName[p->netName].push_back(p);
    if (byName.size() < 2)
        return false;
    auto main = byName.begin();
    for (auto it = byName.begin(); it != byName.end(); ++it)
        if (it->second.size() > main->second.size())
            main = it;
    const std::vector<const CExternalNetPt*> a = main->second;
    byName.erase(main);
    bool any = false;
    for (const auto& [name, points] : byName)
        for (const CExternalNetPt* p : points) {
            const CExternalNetPt* nearest = nullptr;
            long long best = LLONG_MAX;
            for (const CExternalNetPt* q : a) {
                const long long d = static_cast<long long>(
                    std::hypot(double(q->location.x) - p->location.x, double(q->location.y) - p->location.y));
                if (d < best) {
                    best = d;
                    nearest = q;
                }
            }
            if (!nearest || best == 0)
                continue;
            CNLCShortErrorPinPoint pp;
            pp.a = PinCopy(*nearest);
            pp.b = PinCopy(*p);
            pp.layer.SetIndex(layer.GetNumber());
            error.pinPoints.push_back(pp);
            any = true;
        }
    return any;
}

// ---------------------------------------------------------------------------------------
// shorts

namespace {

bool PinPointRegions(CNLCShortError& error, CLayer& layer, CZandroPolyList* list)
{
    bool any = false;
    if (!list)
        return false;
    for (auto* node = list->GetFirst(); node; node = list->GetNext(node))
        if (const CZandroPoly* poly = node->Obj())
            any = PinPointInRegion(error, layer, *poly) || any;
    return any;
}

std::vector<CDbItem*> ConnectedItems(int layerNumber, STRID net)
{
    std::vector<CDbItem*> out;
    std::vector<int> connected;
    GetConnectedLayers(layerNumber, connected);
    CLayerTable* table = GetLayerTable();
    for (int n : connected)
        if (CLayer* l = table ? table->GetLayer(n) : nullptr; l && l->HasStorage()) {
            const auto items = ItemsOfNet(*l, net);
            out.insert(out.end(), items.begin(), items.end());
        }
    return out;
}

}  // namespace

bool CNLCShortError::PinPoint()
{
    CLayerTable* table = GetLayerTable();
    if (!table)
        return false;
    SetBusy(true, false);
    BeginAbortCheck(true);
    SetPrompt("Pin Point Short", nullptr);
    bool any = false;
    try {
        for (int n = 0; n < table->GetCount(); ++n) {
            CLayer* layer = table->GetLayer(n);
            if (!layer || !HasLiveItems(*layer) || !layer->IsCopperLayer())
                continue;
            if (layer->Type == LT_PLANE_NEG) {
                SetPrompt("Pin Point Short", ("Processing negative plane layer " + layer->GetLabel()).c_str());
                std::unique_ptr<CZandroPolyList> plane = MakePolyList(*layer, PolyListMode{}, false, 0);
                if (!plane || plane->IsEmpty())
                    continue;
                const std::vector<CDbItem*> items = ConnectedItems(n, internalNet.name);
                if (!items.empty()) {
                    std::unique_ptr<CZandroPolyList> extra = ItemListToPolyList(items, false);
                    if (extra && !extra->IsEmpty())
                        plane.reset(plane->Merge(extra.get(), 4));
                }
                any = PinPointRegions(*this, *layer, plane.get()) || any;
            } else {
                SetPrompt("Pin Point Short", ("Processing layer " + layer->GetLabel()).c_str());
                std::vector<CDbItem*> items = ItemsOfNet(*layer, internalNet.name);
                const std::vector<CDbItem*> more = ConnectedItems(n, internalNet.name);
                items.insert(items.end(), more.begin(), more.end());
                if (items.empty())
                    continue;
                std::unique_ptr<CZandroPolyList> regions = ItemListToPolyList(items, false);
                any = PinPointRegions(*this, *layer, regions.get()) || any;
            }
        }
        const int c = static_cast<int>(pinPoints.size());
        if (c > 0) {
            ShowMessage(MsgOk | MsgIconInformation, "Note",
                        "Pin-pointing complete, " + std::to_string(c) + " possiblities detected");
            GetDesignEnv().Modified = 1;
        } else {
            ShowMessage(MsgOk | MsgIconInformation, "Note", "Unable to pin point the short");
        }
    } catch (const CMallocException&) {
        ShowMessage(MsgOk | MsgIconError, "Error", "Memory allocation failure.");
    } catch (const CCommandAbortException&) {
        // The pairs found so far stay.
    }
    EndAbortCheck();
    SetBusy(false, false);
    SetPrompt(nullptr, nullptr);
    return any;
}

void CNLCShortError::DeletePinPoints()
{
    pinPoints.clear();
    GetDesignEnv().Modified = 1;
}

void CNLCShortError::PinPointAgain()
{
    DeletePinPoints();
    PinPoint();
}

// ---------------------------------------------------------------------------------------
// opens

void CNLCOpenError::PinPoint()
{
    pinPoints.clear();
    CLayerTable* table = GetLayerTable();
    if (!table)
        return;
    SetPrompt("Pin-pointing errors", "Initializing...");
    SetBusy(true, false);
    const std::size_t n = internalNets.size();
    std::vector<int> best(n, INT_MAX);
    std::vector<CDbItem*> a(n, nullptr), b(n, nullptr);
    std::vector<std::vector<CDbItem*>> pieces(n);
    for (int number = 0; number < table->GetCount(); ++number) {
        CLayer* layer = table->GetLayer(number);
        if (!layer || !HasLiveItems(*layer) || !layer->IsCopperLayer())
            continue;
        ForEachCopperItem(*layer, [&](CDbItem* item) {
            for (std::size_t k = 0; k < n; ++k)
                if (item->GetNet() != 0 && item->GetNet() == internalNets[k].name) {
                    pieces[k].push_back(item);
                    break;
                }
        });
    }
    std::size_t gathered = 0;
    for (const auto& p : pieces)
        gathered += p.size();
    if (gathered > 1) {
        long long total = 0;
        for (std::size_t k = 0; k < n; ++k)
            for (std::size_t j = 0; j < k; ++j)
                total += static_cast<long long>(pieces[j].size()) * static_cast<long long>(pieces[k].size());
        BeginAbortCheck(true);
        UiPort().ProgressBegin("working...");
        long long done = 0;
        bool stop = false;
        for (std::size_t j = 0; j < n && !stop; ++j)
            for (std::size_t k = j + 1; k < n && !stop; ++k)
                for (CDbItem* x : pieces[j]) {
                    for (CDbItem* y : pieces[k]) {
                        const int d = x->DistanceTo(y);
                        if (d < best[j]) {
                            best[j] = d;
                            a[j] = x;
                            b[j] = y;
                        }
                        ++done;
                        if (total > 0)
                            UiPort().ProgressSet(static_cast<int>(done * 100 / total));
                        if (CheckAbort(false)) {
                            stop = true;
                            break;
                        }
                    }
                    if (stop)
                        break;
                }
        EndAbortCheck();
        UiPort().ProgressEnd();
        for (std::size_t j = 0; j < n; ++j)
            if (a[j] && b[j]) {
                CNLCOpenErrorPinPoint pp;
                SetAnalysisItemRefFromItem(pp.a, a[j]);
                SetAnalysisItemRefFromItem(pp.b, b[j]);
                pinPoints.push_back(pp);
            }
    }
    SetBusy(false, false);
    SetPrompt(nullptr, nullptr);
}
