// Drill tools, plated holes of pins and vias, blind and buried drill layers, unplated holes.
#include <algorithm>
#include <memory>
#include <tuple>

#include "core/Session.h"
#include "libs/gencad/GenCADImportSupport.h"
#include "libs/gencad/GenCADImporter.h"
#include "libs/gencad/GenCADReader.h"
#include "pxdb/Domain.h"
#include "pxdb/Geometry.h"
#include "pxdb/Layers.h"
#include "pxdb/Nets.h"
#include "pxdb/Parts.h"

namespace ambery {

using namespace importdetail;

namespace {

// One drilled pad on one copper layer. A hole with pads on four copper layers yields four of
// these, which CreateDrillLayers gathers into one hole again by position and size.
struct tagDrillHitData {
    int x = 0, y = 0;
    int layer = 0;
    int size = 0;
    bool via = false;
};

// One distinct span of copper layers, with the drill layer set and the hole shape made for it.
// Until the end of CreateDrillLayers the record is the sole holder of the orphans shape, which is
// why the error path there deletes it.
struct tagLayerSetData {
    std::vector<int> layers;
    pxdb::CDrillLayerSet* set = nullptr;
    pxdb::CShape* orphans = nullptr;
};

// Names of blind/buried drill layer sets count on through the imports of one session.
CSessionCounter& DrillSetCounter()
{
    static CSessionCounter counter(SessionTier::Domain, "gencad.drillSetName", 0);
    return counter;
}

}  // namespace

// Makes one database tool for each tool of the model, numbered from 1 in model order. Holes refer
// to their tool as the FindTool index plus 1, so both the order and the offset must stay in step
// with AddHoles and CreateDrillLayers. The first tool that cannot be fetched ends the loop.
void CGenCADImporter::CreateDrillTools()
{
    const CGenCADModel& m = Model();
    for (int i = 0; i < m.GetToolCount(); ++i) {
        int size = 0;
        bool plated = false;
        if (!m.GetTool(i, size, plated))
            break;
        auto* tool = new pxdb::CDrillTool;
        Give(tool);
        SetInt(tool, 192, i + 1);
        // The property holds the opposite sense of the model's flag: true means unplated.
        SetBool(tool, 90, !plated);
        for (int number : {64, 45, 62, 63})
            SetInt(tool, number, size);
    }
}

// Adds one unplated round hole for each entry to the given shape, on the given layer. The tool is
// looked up by size among the unplated ones, so a plated tool of equal size is not what is asked
// for.
void CGenCADImporter::AddHoles(const std::vector<CGenCADHole>& holes, pxdb::CShape* orphans, int layer)
{
    const CGenCADModel& m = Model();
    for (const CGenCADHole& h : holes) {
        auto* hole = new pxdb::CHole(0);
        Give(hole);
        hole->GetLoc() = CTransform(TPt<int>(h.m_x, h.m_y), 0);
        hole->SetDrillTool(m.FindTool(h.m_size, false) + 1);
        auto* prim = new pxdb::CPrimitive(0);
        Give(prim);
        SetInt(prim, 173, DbShape(0));
        // A round primitive has the same extent in both directions, so the hole size is written
        // twice.
        SetInt(prim, 202, h.m_size);
        SetInt(prim, 72, h.m_size);
        prim->SetLayer(layer);
        SetField(hole, pxdb::PropId::Primitive, pxdb::VARIABLE::Object(prim));
        orphans->AddChild(hole);
    }
}

// Rebuilds plated holes from the pads that carry a drill. Hits are collected from component pins
// and from vias, sorted so that the hits of one hole lie side by side, and then taken group by
// group. A group reaching through the board becomes one through hole; any other becomes one hole
// for each unbroken run of copper layers. It needs the layers, components and nets to be in the
// domain already.
void CGenCADImporter::CreateDrillLayers()
{
    const CGenCADModel& m = Model();
    // Filled in rising layer number, which the binary search below and the walk over the spans
    // both depend on.
    std::vector<int> copper;
    for (int n = 1; n <= m_domain->GetLayerCount(); ++n) {
        pxdb::CLayer* l = m_domain->GetLayer(n);
        if (!l || l->GetClass() != pxdb::DBC_SINGLELAYER)
            continue;
        const int use = (int)static_cast<pxdb::CSingleLayer*>(l)->GetLayerUse();
        if (IsCopperUse(use))
            copper.push_back(n);
    }
    auto isCopper = [&](int layer) { return std::binary_search(copper.begin(), copper.end(), layer); };

    std::vector<tagDrillHitData> hits;
    pxdb::CLinearFilter comps(m_domain, pxdb::DBC_COMP);
    for (comps.Rewind(); ++comps;) {
        auto* comp = static_cast<pxdb::CComp*>(comps.Get());
        pxdb::CFootprint* fp = comp->GetFootprint();
        if (!fp)
            continue;
        for (auto pin = fp->GetFirstFootprintPin(); pin; ++pin) {
            if (!*pin)
                continue;
            // The pin's location is relative to its footprint; the component's placement then
            // takes it to board coordinates.
            CTransform t = (*pin)->GetLoc();
            comp->GetLoc().Transform(t);
            auto* ps = const_cast<pxdb::CPadStack*>((*pin)->GetPadStack());
            if (!ps)
                continue;
            for (auto pad = ps->GetFirstPad(); pad; ++pad) {
                pxdb::CNamedEntity* p = *pad;
                if (!p || !isCopper(p->GetLayer()))
                    continue;
                const int drill = PadDrill(p);
                if (drill <= 0)
                    continue;
                // At the pin: a pad's own origin is its outline's centre, which may lie off the hole.
                const TPt<int> at = t.Apply(TPt<int>(0, 0));
                hits.push_back({at.x, at.y, p->GetLayer(), drill, false});
            }
        }
    }
    pxdb::CLinearFilter nets(m_domain, pxdb::DBC_NET);
    for (nets.Rewind(); ++nets;) {
        auto* net = static_cast<pxdb::CNet*>(nets.Get());
        for (auto np = net->GetFirstNetPad(); np; ++np) {
            if (!*np || (*np)->GetUsage() != pxdb::CNetPad::NPU_VIA)
                continue;
            auto* ps = const_cast<pxdb::CPadStack*>((*np)->GetPadStack());
            if (!ps)
                continue;
            // A via's location is used as it stands, since no component placement applies to it.
            const TPt<int> at = (*np)->GetLoc().GetOrigin();
            for (auto pad = ps->GetFirstPad(); pad; ++pad) {
                pxdb::CNamedEntity* p = *pad;
                if (!p || !isCopper(p->GetLayer()))
                    continue;
                const int drill = PadDrill(p);
                if (drill > 0)
                    hits.push_back({at.x, at.y, p->GetLayer(), drill, true});
            }
        }
    }
    // The layer comes last in the key, so the hits of one hole are neighbours and their layers
    // rise. The grouping loop looks only at neighbours and needs both.
    auto key = [](const tagDrillHitData& h) { return std::make_tuple(h.x, h.y, h.size, h.layer); };
    std::sort(hits.begin(), hits.end(),
              [&](const tagDrillHitData& a, const tagDrillHitData& b) { return key(a) < key(b); });
    // Exact repeats are dropped. A pin and a via that share place, size and layer may both stay,
    // but the list of layers built for the group still names that layer once.
    hits.erase(std::unique(hits.begin(), hits.end(),
                           [&](const tagDrillHitData& a, const tagDrillHitData& b) {
                               return key(a) == key(b) && a.via == b.via;
                           }),
               hits.end());

    // Without a layer of this name the through holes are put on layer number 0.
    pxdb::CLayer* thLayer = m_domain->FindLayer(StringId("NC_TH_DRILL"));
    const int th = thLayer ? thLayer->GetLayer() : 0;
    auto* plated = new pxdb::CShape(StringId("TH_Plated_Drill_Orphans"));
    Give(plated);
    plated->SetLayer(th);

    std::vector<tagLayerSetData> spans;
    // Builds one plated hole from the first hit of its group, which supplies the position, the
    // size and whether the hole is marked as a via's.
    auto makeHole = [&](const tagDrillHitData& first, int layer, pxdb::CShape* into) {
        auto* hole = new pxdb::CHole(0);
        Give(hole);
        hole->GetLoc() = CTransform(TPt<int>(first.x, first.y), 0);
        hole->SetDrillTool(m.FindTool(first.size, true) + 1);
        auto* prim = new pxdb::CPrimitive(0);
        Give(prim);
        SetInt(prim, 173, DbShape(0));
        SetInt(prim, 202, first.size);
        SetInt(prim, 72, first.size);
        SetInt(prim, 65, first.via ? 1 : 0);
        prim->SetLayer(layer);
        SetField(hole, pxdb::PropId::Primitive, pxdb::VARIABLE::Object(prim));
        into->AddChild(hole);
    };
    // Puts a hole on the drill layer of its span, creating that layer, its set and its shape when
    // the span is met for the first time. Holes of different sizes and places share them as long
    // as they join the same copper layers.
    auto finishSpan = [&](const std::vector<int>& span, const tagDrillHitData& first) {
        tagLayerSetData* rec = nullptr;
        // Layers do not repeat within a span, so equal length plus containment means the two spans
        // are the same.
        for (tagLayerSetData& r : spans)
            if (r.layers.size() == span.size() && std::all_of(span.begin(), span.end(), [&](int l) {
                    return std::find(r.layers.begin(), r.layers.end(), l) != r.layers.end();
                })) {
                rec = &r;
                break;
            }
        // The drill layer is numbered from the layer count: with 8 layers present, the new one is
        // NC_BB_DRILL_9. The set's name takes its number from the session counter instead, so the
        // two numbers need not agree.
        if (!rec) {
            tagLayerSetData r;
            r.layers = span;
            pxdb::CSingleLayer* layer =
                m_domain->CreateLayer(StringId(Format("NC_BB_DRILL_%d", m_domain->GetLayerCount() + 1)));
            if (!layer)
                throw CParserException(
                    Format("Too many layers: the design holds at most %d", pxdb::CPcbDomain::MAX_LAYERS - 1));
            SetInt(layer, 106, DbLayerUse(10));
            SetInt(layer, 188, DbSurface(6));
            r.set = m_domain->CreateDrillLayerSet(StringId(Format("NC_BB_SET_%d", (int)DrillSetCounter().Next())));
            if (!r.set)
                throw CParserException(
                    Format("Too many layers: the design holds at most %d", pxdb::CPcbDomain::MAX_LAYERS - 1));
            r.set->SetDrillLayer(layer->GetLayer());
            for (int l : span)
                if (auto* single = dynamic_cast<pxdb::CSingleLayer*>(m_domain->GetLayer(l)))
                    r.set->AddChild(single);
            // Not passed to Give yet: the shape stays with its record until all holes are placed.
            r.orphans = new pxdb::CShape(StringId("BB_Drill_Orphans"));
            r.orphans->SetLayer(r.set->GetDrillLayer());
            spans.push_back(r);
            // This pointer into the vector is used at once and not kept, as a later push_back may
            // move the records.
            rec = &spans.back();
        }
        makeHole(first, rec->set->GetDrillLayer(), rec->orphans);
    };

    // Creating a layer or a set can throw halfway through, when the shapes in the records still
    // have no other holder.
    try {
        std::size_t g = 0;
        while (g < hits.size()) {
            // The group is the range from g up to, but not including, end.
            std::size_t end = g + 1;
            while (end < hits.size() && hits[end].x == hits[g].x && hits[end].y == hits[g].y &&
                   hits[end].size == hits[g].size)
                ++end;
            // The layers of this hole in rising order, each once.
            std::vector<int> layers;
            for (std::size_t i = g; i < end; ++i)
                if (layers.empty() || layers.back() != hits[i].layer)
                    layers.push_back(hits[i].layer);
            // A hole from the first to the last copper layer goes through the board, also when a
            // layer between has no pad (a layer only unused flipped pad stacks name, for one).
            const bool through = (int)layers.size() == (int)copper.size() ||
                (!copper.empty() && layers.front() == copper.front() && layers.back() == copper.back());
            if (through) {
                makeHole(hits[g], th, plated);
            } else {
                // Splits the hole where a copper layer has no pad. With copper 1 to 6 and pads on
                // 1, 2, 4 and 5, the walk collects 1 and 2, finds 3 missing and finishes that
                // span, skips 3 while the span is empty, then collects 4 and 5 and finishes them
                // when the pads run out: two holes, on two drill layers.
                std::vector<int> span;
                std::size_t k = 0, h = 0;
                while (true) {
                    if (h >= layers.size()) {
                        if (!span.empty())
                            finishSpan(span, hits[g]);
                        break;
                    }
                    if (k >= copper.size()) {
                        ++h;
                        ++k;
                    } else if (layers[h] == copper[k]) {
                        span.push_back(layers[h]);
                        ++h;
                        ++k;
                    } else if (span.empty()) {
                        ++k;
                    } else {
                        // The copper index stays put here; with the span now empty, the next pass
                        // steps over the missing layer.
                        finishSpan(span, hits[g]);
                        span.clear();
                    }
                }
            }
            g = end;
        }
    } catch (...) {
        for (tagLayerSetData& r : spans)
            delete r.orphans;
        throw;
    }
    // All holes are placed, so the shapes can be handed over. The record's pointer is cleared
    // first, leaving no second holder.
    for (tagLayerSetData& r : spans) {
        pxdb::CShape* s = r.orphans;
        r.orphans = nullptr;
        Give(s);
    }
}

}  // namespace ambery
