// The composites of the file become composite layers once it has been read: background and
// duplicate layers are added, the members marked, and every composite's layers moved in front
// of all other layers in composite order.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <set>

#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "geom/Polygon.h"
#include "io/cam350/Cam350Read.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"

namespace cam350 {

namespace {

// Turns the composites gathered by the reader into LT_COMPOSITE layers at the front of a layer
// table. CheckCompositeRoom cleans the entries, flags repeated layers as duplicates and counts
// whether enough unused layers exist; BuildCompositeLayers relies on those flags, so the check has
// to come first. The build claims free layers for backgrounds and duplicates, lists the old layer
// indexes in their new order, moves the records by that list and then remaps the layer indexes the
// reader holds.
constexpr int kBackgroundMargin = 1270000;  // 12.7 mm beyond the design's extents

// A name the colour table lacks gives 0 instead of a failure.
uint32_t CompositeColour(const char* name)
{
    const std::optional<int> i = ProgramColors().FindName(name);
    return i ? static_cast<uint32_t>(*i) : 0u;
}

// Adds in 64 bits and holds the result one inside the int limits, so a margin on extreme extents
// cannot wrap. For example 2147000000 + 1270000 = 2148270000 becomes 2147483646.
int ClampedSum(int a, std::int64_t b)
{
    const std::int64_t v = static_cast<std::int64_t>(a) + b;
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min() + 1,
                                                     std::numeric_limits<int>::max() - 1));
}

}  // namespace

bool CCam350Reader::CheckCompositeRoom()
{
    // False here means there is nothing to build and no failure is reported, unlike the false at
    // the end.
    if (m_composites.empty())
        return false;
    const int n = m_design.GetCount();
    // Entries name layer-table indices: one outside the table names no layer and is dropped.
    for (auto& compo : m_composites) {
        auto& entries = compo->layers;
        // The iterator advances only past kept entries, because erase already returns the next
        // one.
        for (auto it = entries.begin(); it != entries.end();) {
            if (it->number >= 0 && it->number < n) {
                ++it;
                continue;
            }
            char text[160];
            std::snprintf(text, sizeof text, "Composite %d names layer %d, which is not a layer of the design: the "
                                             "entry was dropped.", compo->number, it->number);
            AddLogLine(text, LOG_WARNING);
            it = entries.erase(it);
        }
        compo->layerCount = static_cast<int>(entries.size());
    }
    // Filled in two rounds: first with the layers that composites name, later with the targets of
    // the file's layers.
    std::vector<bool> used(static_cast<std::size_t>(n), false);
    int duplicates = 0, backgrounds = 0;
    for (auto& compo : m_composites) {
        for (CCompoLyr& e : compo->layers) {
            // The first mention of a layer over all composites keeps it, and each later one needs
            // a copy. With composites {2, 3} and {3, 4}, the second 3 is flagged and costs one
            // extra layer.
            if (used[static_cast<std::size_t>(e.number)]) {
                e.duplicate = true;
                ++duplicates;
            } else {
                used[static_cast<std::size_t>(e.number)] = true;
            }
        }
        if (compo->dark)
            ++backgrounds;
    }
    if (duplicates == 0 && backgrounds == 0)
        return true;
    // Layers that received a layer of the file are occupied even if no composite names them.
    for (const auto& [number, info] : m_layers)
        if (number >= 0 && info.target >= 0 && info.target < n)
            used[static_cast<std::size_t>(info.target)] = true;
    const int free = static_cast<int>(std::count(used.begin(), used.end(), false));
    if (free >= duplicates + backgrounds)
        return true;
    if (backgrounds > 0 && duplicates > 0)
        ReportFailure("Unable to create composites, insufficient layers available to add background and duplicate "
                      "layers.");
    else if (duplicates > 0)
        ReportFailure("Unable to create composites, insufficient layers available to add duplicate layers.");
    else
        ReportFailure("Unable to create composites, insufficient layers available to add background layers.");
    return false;
}

// order[j] is the old index of the layer that goes to position j. The placed flags let each index
// in once, so order ends as a permutation of 0 to n - 1.
void CCam350Reader::BuildCompositeLayers(CLayerTable& table)
{
    const int n = table.GetCount();
    if (n <= 0)
        return;
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(n));
    std::vector<bool> placed(static_cast<std::size_t>(n), false);
    // Layers that composites name or that this build made are never taken as free layers.
    std::set<int> taken;
    for (const auto& compo : m_composites)
        for (const CCompoLyr& e : compo->layers)
            taken.insert(e.number);
    const bool main = &table == &m_design;
    // Hands out the lowest free index and records it in taken at once, since a layer just claimed
    // may still be empty and would otherwise be found again.
    auto freeLayer = [&]() -> CLayer* {
        for (int i = 0; i < n; ++i) {
            if (taken.count(i) || (main && IsLayerInUse(i)) || (!main && !table.GetLayer(i)->IsEmpty(true)))
                continue;
            taken.insert(i);
            return table.GetLayer(i);
        }
        return nullptr;
    };
    bool short_ = false;
    for (auto& compo : m_composites) {
        // The background enters order before the members, so it lies directly ahead of them.
        if (compo->dark) {
            CLayer* bg = freeLayer();
            if (!bg) {
                short_ = true;
            } else {
                bg->SetType(LT_COMPOSITE, false);
                bg->FlashColor = bg->DrawColor = CompositeColour("green");
                bg->SetVisible(1, false);
                char name[64];
                std::snprintf(name, sizeof name, "CompoBackgrnd%d", compo->number);
                bg->LyrName = name;
                bg->Key = compo->number;
                bg->Polarity = 1;
                placed[static_cast<std::size_t>(bg->number)] = true;
                order.push_back(bg->number);
                // Inside a panel the background layer is still made and placed, but gets no
                // polygon.
                if (!m_insidePanel) {
                    const int m = kBackgroundMargin;
                    const CCam350Extents& x = m_extents;
                    auto poly = std::make_unique<CPolygon>();
                    // The corners run round from the lower left, and the fifth repeats the first
                    // to close the outline.
                    poly->AddCrn(TPt<int>(ClampedSum(x.left, -m), ClampedSum(x.bottom, -m)));
                    poly->AddCrn(TPt<int>(ClampedSum(x.right, m), ClampedSum(x.bottom, -m)));
                    poly->AddCrn(TPt<int>(ClampedSum(x.right, m), ClampedSum(x.top, m)));
                    poly->AddCrn(TPt<int>(ClampedSum(x.left, -m), ClampedSum(x.top, m)));
                    poly->AddCrn(TPt<int>(ClampedSum(x.left, -m), ClampedSum(x.bottom, -m)));
                    poly->SetFlagBits(POLY_CLOSED, true);
                    CDbPoly item(std::move(poly));
                    bg->AddItem(&item, SLOT_INDEXED, false, true);
                }
            }
        }
        // Duplicates are resolved before the members are placed, so the next loop already sees the
        // number of the copy.
        for (CCompoLyr& e : compo->layers) {
            if (!e.duplicate)
                continue;
            CLayer* source = table.GetLayer(e.number);
            CLayer* dup = freeLayer();
            if (!dup) {
                short_ = true;
                e.duplicate = false;
                e.number = -1;  // no layer to stand for it: left out of the composite
                continue;
            }
            dup->SetType(source->Type, false);
            dup->FlashColor = source->FlashColor;
            dup->DrawColor = source->DrawColor;
            dup->SetVisible(1, false);
            dup->LyrName = std::string("CompoDuplicate_") + source->GetName();
            if (source->IsNCLayer())
                if (INcToolTable* tools = source->GetToolTableEntry())
                    dup->SetNCToolTable(tools);
            dup->CopyItemsFrom(*source, false);
            e.number = dup->number;
        }
        for (const CCompoLyr& e : compo->layers) {
            // Skips entries left without a layer and layers already in order; a second push would
            // break the permutation.
            if (e.number < 0 || e.number >= n || placed[static_cast<std::size_t>(e.number)])
                continue;
            CLayer* layer = table.GetLayer(e.number);
            placed[static_cast<std::size_t>(e.number)] = true;
            order.push_back(e.number);
            layer->SetType(LT_COMPOSITE, false);
            layer->Polarity = e.dark ? 1 : 0;
            layer->Key = compo->number;
        }
    }
    if (short_)
        AddLogLine("Composites: no free layer was left for a background or duplicate layer; it was left out.",
                   LOG_WARNING);
    // The remaining layers follow in their old sequence. With n = 5, no background and one
    // composite naming 3 and 1, order is 3, 1, 0, 2, 4.
    for (int i = 0; i < n; ++i)
        if (!placed[static_cast<std::size_t>(i)])
            order.push_back(i);

    // Position j takes the record order[j] names. Scratch records share each layer's storage
    // while the slots are reassigned, and give it up without freeing it.
    std::vector<std::unique_ptr<CLayer>> scratch;
    scratch.reserve(static_cast<std::size_t>(n));
    // All records are copied first, because filling position j overwrites a record that a later
    // position may still need.
    for (int i = 0; i < n; ++i) {
        auto copy = std::make_unique<CLayer>(0, &table, i);
        copy->Assign(*table.GetLayer(i));
        scratch.push_back(std::move(copy));
    }
    // The inverse of order: old index to new position. For the order 3, 1, 0, 2, 4, newIndex[0] is
    // 2 and newIndex[3] is 0.
    std::vector<int> newIndex(static_cast<std::size_t>(n), 0);
    for (int j = 0; j < n; ++j) {
        const int from = order[static_cast<std::size_t>(j)];
        table.GetLayer(j)->Assign(*scratch[static_cast<std::size_t>(from)]);
        newIndex[static_cast<std::size_t>(from)] = j;
    }
    // Has to run before scratch is cleared, while the table's layers use the same storage.
    for (auto& copy : scratch) {
        copy->DropStorage();
        copy->flags |= LF_BORROWED;
    }
    scratch.clear();
    table.RenumberLayers();
    if (CLayerSetList* sets = table.GetLayerSets())
        sets->BuildCompositeSets(true);
    // The indexes below refer to m_design, so reordering another table must not touch them.
    if (!main)
        return;
    // What the reader remembers by layer index moves with the layers.
    auto moved = [&](int& index) {
        if (index >= 0 && index < n)
            index = newIndex[static_cast<std::size_t>(index)];
    };
    for (auto& [number, info] : m_layers)
        moved(info.target);
    moved(m_topTestLayer);
    moved(m_botTestLayer);
    moved(m_centroidLayer);
    // Remapped through a local copy, so that the change goes through SetActiveLayer.
    int active = GetDesignEnv().ActiveLayer;
    if (active >= 0 && active < n) {
        moved(active);
        GetEnvironment().SetActiveLayer(active, false);
    }
}

void CCam350Reader::BuildAllCompositeLayers()
{
    // Passing m_design itself makes the main test true, so the reader's own indexes are remapped
    // too.
    BuildCompositeLayers(m_design);
    // The panel design is not built from the file yet; its composites come with it.
}

}  // namespace cam350
