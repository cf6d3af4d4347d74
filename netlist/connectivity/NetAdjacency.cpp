/*
 * Finds the nets whose copper comes within a given distance of each other on some copper layer and
 * stores the result in the nets themselves. Each net gets a slot, its position in the list plus
 * one, with slot 0 for copper of no known net. Layer by layer, copper is gathered into slots, from
 * net polygons or, on negative planes, from regions named by their drill hits, and the slots are
 * then compared. The found pairs are shared by all layers and turned back into nets only at the
 * end.
 */
#include "netlist/connectivity/NetAdjacency.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "core/Exceptions.h"
#include "fab/BoxBuckets.h"
#include "fab/LayerPolys.h"
#include "fab/PolyListItems.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "nc/DrillData.h"
#include "netlist/extract/NetlistGeneration.h"
#include "netshared/NetList.h"
#include "platform/UiPort.h"

namespace {

using PolySlots = std::vector<std::unique_ptr<CZandroPolyList>>;
using PairLists = std::vector<std::vector<int>>;

// The box of the list's outlines, the boxes the polygons' own distance test starts from.
TRct<long long> OutlineBox(const CZandroPolyList& list)
{
    // Stays empty when no polygon has an outline, and PairTest then skips the slot.
    TRct<long long> box = TRct<long long>::Empty();
    for (auto* node = list.GetFirst(); node; node = list.GetNext(node)) {
        const CZandroPoly* poly = node->Obj();
        if (!poly || !poly->GetOutline())
            continue;
        const CZandroRect r = poly->GetOutline()->BBox();
        // The first outline replaces the empty box instead of being merged, so the corners of
        // Empty() never enter the minimum and maximum.
        box = box.IsEmpty() ? TRct<long long>(r.minX, r.minY, r.maxX, r.maxY)
                            : TRct<long long>(std::min<long long>(box.x1, r.minX), std::min<long long>(box.y1, r.minY),
                                              std::max<long long>(box.x2, r.maxX), std::max<long long>(box.y2, r.maxY));
    }
    return box;
}

// Every pair of slots whose copper comes within the distance, each pair under its earlier slot
// and in slot order. Only pairs whose outline boxes come that close are measured: two lists
// farther apart fail every polygon's own box test.
void PairTest(const PolySlots& slots, PairLists& pairs, std::unordered_set<uint64_t>& listed, int distance)
{
    const int n = static_cast<int>(slots.size());
    std::vector<TRct<long long>> boxes(slots.size(), TRct<long long>::Empty());
    for (int i = 0; i < n; ++i)
        if (slots[i])
            boxes[i] = OutlineBox(*slots[i]);
    const CBoxBuckets index(boxes);
    for (int i = 0; i < n; ++i) {
        if (!slots[i] || boxes[i].IsEmpty())
            continue;
        const TRct<long long>& b = boxes[i];
        // A negative distance does not shrink the search box, though the exact test below still
        // gets it unchanged. With a box from 0 to 1000 and a distance of 200, the reach is -200 to
        // 1200.
        const long long d = std::max(distance, 0);
        const TRct<long long> reach(b.x1 - d, b.y1 - d, b.x2 + d, b.y2 + d);
        for (const int k : index.Meeting(reach)) {
            // Skips the slot itself and pairs already met from their earlier slot.
            if (k <= i || !slots[k])
                continue;
            // The earlier slot fills the high 32 bits and the later one the low 32, so slots 3 and
            // 7 give 12884901895. Slot numbers mean the same net on every layer, so a pair found
            // on one layer is not measured again on the next; a pair that was too far apart is.
            const uint64_t key = (uint64_t(uint32_t(i)) << 32) | uint32_t(k);
            if (listed.count(key))
                continue;
            CheckAbort();
            if (slots[i]->IsCloserThan(*slots[k], distance)) {
                pairs[i].push_back(k);
                listed.insert(key);
            }
        }
    }
}

// The plane's copper regions, each given the net of the first drill pad inside it.
void PlaneProcessing(CLayer& layer, CDrillData& drills, const std::unordered_map<uint64_t, int>& number,
                     PairLists& pairs, std::unordered_set<uint64_t>& listed, int distance)
{
    char text[64];
    std::snprintf(text, sizeof text, "Processing plane layer %ld", long(layer.GetNumber() + 1));
    SetPromptText(text);
    std::unique_ptr<CZandroPolyList> plane = PlanePolygons(layer, nullptr);
    if (!plane)
        return;
    CLayerTable* table = layer.GetOwner();
    for (auto* node = plane->GetFirst(); node; node = plane->GetNext(node)) {
        CZandroPoly* poly = node->Obj();
        if (!poly)
            continue;
        int net = 0;
        CDrillDataIterator it(drills, layer.GetNumber());
        // Goes on through the drill entries until one yields a known net.
        for (tagDRILLDATAENTRY* e = it.Current(); e && net == 0; e = it.Next()) {
            CLayer* nc = table ? table->GetLayer(e->layer) : nullptr;
            for (const tagDRILLREC& hit : e->points) {
                const CZandroPt p(hit.pt.x, hit.pt.y);
                if (!poly->PointInPoly(&p))
                    continue;
                const CDbItem* item = nc && hit.itemIndex >= 0 ? nc->GetItem(hit.itemIndex) : nullptr;
                const auto found = item ? number.find(item->GetNet()) : number.end();
                net = found == number.end() ? 0 : found->second;
                // Leaves only this entry's points. If the pad inside the region has no item or a
                // net outside the list, net is still 0 and the next entry gets its turn.
                break;
            }
        }
        // What is stored is the slot number, not the net's id.
        poly->SetNetNumber(net);
    }
    PolySlots slots(pairs.size());
    // Each region is taken off the plane's list before it joins a slot's list. Regions of one net
    // share a slot and so are never compared with each other.
    while (CZandroPoly* poly = plane->Pop()) {
        const int net = std::clamp(poly->GetNetNumber(), 0, static_cast<int>(slots.size()) - 1);
        if (!slots[net])
            slots[net] = std::make_unique<CZandroPolyList>();
        slots[net]->Add(poly);
    }
    // Regions that hold no drill pad take part in no pair.
    slots[0].reset();
    PairTest(slots, pairs, listed, distance);
}

bool ListsLayer(const COneNet& net, int layer)
{
    return std::find(net.layers.begin(), net.layers.end(), layer) != net.layers.end();
}

}  // namespace

// Used before a search, so that old results do not mix with new ones, and after a failed one, so
// that no partial result stays.
void ClearAdjacency(CNetList& list)
{
    for (const auto& net : list.Nets())
        net->adjacent.clear();
}

bool FindAdjacentNets(CNetList* list, int distance)
{
    if (!list || !list->GetTable())
        return false;
    CLayerTable& table = *list->GetTable();
    ClearAdjacency(*list);
    const auto& nets = list->Nets();
    const int count = static_cast<int>(nets.size());
    std::unordered_map<uint64_t, int> number;
    // Slots start at 1 to leave 0 for "no net". If an id occurs twice, emplace keeps the first
    // position.
    for (int i = 0; i < count; ++i)
        number.emplace(nets[i]->net, i + 1);
    PairLists pairs(static_cast<size_t>(count) + 1);
    std::unordered_set<uint64_t> listed;
    BeginAbortCheck(true);
    SetBusy(true, false);
    SetPromptText("Finding adjacent nets...");
    bool ok = false;
    try {
        CDrillData drills(&table);
        drills.keepExtra = true;
        // Only PlaneProcessing reads the drill data, so it is built once, and only when the table
        // has a negative plane.
        for (int n = 0; n < table.GetCount(); ++n)
            if (table.GetLayer(n) && table.GetLayer(n)->Type == LT_PLANE_NEG) {
                drills.Build(&GetDesignEnv().Netlists[0]);
                break;
            }
        bool processed = false;
        for (int n = 0; n < table.GetCount(); ++n) {
            CLayer* layer = table.GetLayer(n);
            if (!layer || layer->IsEmpty(true) || !layer->IsCopperLayer())
                continue;
            // Set before looking at the nets, so the warning below means that no filled copper
            // layer exists, not that no net was found on one.
            processed = true;
            SetPromptText(("Processing layer " + NetLayerLabel(*layer)).c_str());
            if (layer->Type == LT_PLANE_NEG) {
                // A plane that no net lists is passed over before its polygons are made.
                const bool used =
                    std::any_of(nets.begin(), nets.end(), [&](const auto& net) { return ListsLayer(*net, n); });
                if (used)
                    PlaneProcessing(*layer, drills, number, pairs, listed, distance);
                continue;
            }
            // Two lists in step: entry j of slotOf is the slot for entry j of onLayer. If only the
            // first and third nets are on the layer, slotOf is {1, 3} and copper[1] goes to slot
            // 3.
            std::vector<uint64_t> onLayer;
            std::vector<int> slotOf;
            for (int i = 0; i < count; ++i) {
                const COneNet& net = *nets[i];
                if (net.net == 0 || !ListsLayer(net, n))
                    continue;
                onLayer.push_back(net.net);
                slotOf.push_back(i + 1);
            }
            CheckAbort();
            std::vector<std::unique_ptr<CZandroPolyList>> copper = MakeNetPolyLists(*layer, onLayer);
            // Sized for all the nets and not just those on this layer, because pairs and listed
            // are indexed by the same slot numbers throughout.
            PolySlots slots(static_cast<size_t>(count) + 1);
            for (std::size_t j = 0; j < copper.size(); ++j) {
                // A missing list is logged and leaves its slot null, which PairTest skips.
                if (!copper[j])
                    AddLogLine("Internal inconsistency: no copper for a net of its layer (NetAdjacency.cpp).",
                               LOG_ERROR);
                slots[static_cast<std::size_t>(slotOf[j])] = std::move(copper[j]);
            }
            PairTest(slots, pairs, listed, distance);
        }
        if (!processed && !GetDesignEnv().MacroRunning)
            ShowMessage(
                MsgOk | MsgIconWarning, "Warning",
                "No layers eligible for Net Adjacency!\nCheck for correct layer types of TOP, BOTTOM or INNER.");
        // Slots become net ids again by subtracting one: a 5 under slot 2 adds the id of nets[4]
        // to nets[1]. Only the earlier net of a pair lists the other.
        for (int i = 0; i < count; ++i)
            for (const int k : pairs[static_cast<size_t>(i) + 1])
                nets[i]->adjacent.push_back(static_cast<STRID>(nets[static_cast<size_t>(k) - 1]->net));
        ok = true;
    } catch (const std::bad_alloc&) {
        ReportError("Memory allocation failure.", -2);
        AddLogLine("Memory allocation failure.", LOG_ERROR);
    } catch (const CMallocException&) {
        ReportError("Memory allocation failure.", -2);
        AddLogLine("Memory allocation failure.", LOG_ERROR);
    } catch (const CCommandAbortException& e) {
        // A user abort shows no box. As in the other handlers, ok stays false.
        if (!e.IsUserAbort() && e.GetReason()[0])
            ShowMessage(MsgOk | MsgIconWarning, e.GetTitle(), e.GetReason());
        if (e.GetReason()[0])
            AddLogLine(e.GetReason(), e.GetLogType());
    } catch (const CZandroException& e) {
        ReportZandroException(e);
    } catch (...) {
        AddLogLine("Unknown exception during Net Adjacency analysis.", LOG_ERROR);
        ShowMessage(MsgOk | MsgIconError, "Error", "Unknown exception during Net Adjacency analysis.");
    }
    // An exception may strike while the results are being copied, so what was stored is removed
    // before returning false.
    if (!ok)
        ClearAdjacency(*list);
    EndAbortCheck();
    SetBusy(false, false);
    SetPromptText("");
    return ok;
}
