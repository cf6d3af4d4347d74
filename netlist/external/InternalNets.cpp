// The internal nets of the external points: what the copper under each point says, for the
// netlist compare to hold against the imported netlist.
#include <algorithm>

#include "analysis/AnalysisView.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "nc/DrillData.h"
#include "netlist/external/ExNetlistBitmap.h"
#include "netlist/external/ExternalNets.h"
#include "netshared/NetShared.h"

namespace {

// A point lies on the layer of its id, a point of no id on Top and Bottom.
bool InternalPointOnLayer(const CExternalNetPt& pt, const CLayer& layer)
{
    return pt.layerId == layer.ID || (pt.layerId == 0 && (layer.Type == LT_TOP || layer.Type == LT_BOTTOM));
}

// ProcessingBitmapNetlist for the life of an assignment, also when a layer throws.
struct tagASSIGNRUN {
    tagASSIGNRUN() { ProcessingBitmapNetlist() = true; }
    ~tagASSIGNRUN() { ProcessingBitmapNetlist() = false; }
    tagASSIGNRUN(const tagASSIGNRUN&) = delete;
    tagASSIGNRUN& operator=(const tagASSIGNRUN&) = delete;
};

}  // namespace

bool CExternalNet::TouchesInternalNet(STRID name) const
{
    // 0 stands for no internal net and must not match the points that hold it.
    if (name == 0)
        return false;
    if (name == internalNet)
        return true;
    // An unsplit net has the same internal net at every point, already compared above, so only a
    // split one needs the walk over its points.
    if (!split)
        return false;
    return std::any_of(points.begin(), points.end(), [&](const auto& p) { return p->internalNet == name; });
}

TRct<int> CExternalNet::GetSideExtents(int side) const
{
    // The box spans point locations only, without pad sizes. A side with no points gives the
    // all-zero box, which looks the same as a single point at the origin.
    TRct<int> r(0, 0, 0, 0);
    bool first = true;
    for (const auto& p : points) {
        // Through points count for whichever side is asked for.
        if (p->side != side && p->side != ExNetThrough)
            continue;
        if (first) {
            r = TRct<int>(p->location.x, p->location.y, p->location.x, p->location.y);
            first = false;
            continue;
        }
        r.x1 = std::min(r.x1, p->location.x);
        r.y1 = std::min(r.y1, p->location.y);
        r.x2 = std::max(r.x2, p->location.x);
        r.y2 = std::max(r.y2, p->location.y);
    }
    return r;
}

bool CExternalNets::IsLegalShortPair(STRID a, STRID b) const
{
    // Both names must stand in the same list: with lists {A, B} and {B, C}, A and C are still not
    // a legal pair.
    for (const auto& s : m_legalShorts) {
        const auto& n = s->nets;
        if (std::find(n.begin(), n.end(), a) != n.end() && std::find(n.begin(), n.end(), b) != n.end())
            return true;
    }
    return false;
}

bool CExternalNets::HasDataOnLayer(const CLayer& layer) const
{
    if (!layer.IsCopperLayer())
        return false;
    return std::any_of(m_nets.begin(), m_nets.end(), [&](const auto& n) { return n->UsesLayer(layer); });
}

int CExternalNets::CountPointsOnLayer(const CLayer& layer) const
{
    int count = 0;
    for (const auto& n : m_nets)
        for (const auto& p : n->points)
            if (InternalPointOnLayer(*p, layer))
                ++count;
    return count;
}

bool CExternalNets::AssignInternalNets()
{
    // Everything is cleared first, so a point that no bitmap reaches keeps 0, and nothing survives
    // from an earlier run. The flag stays false until the end, so a throw on the way leaves the
    // nets marked unassigned.
    assigned = false;
    for (const auto& n : m_nets) {
        n->internalNet = 0;
        n->split = false;
        for (const auto& p : n->points)
            p->internalNet = 0;
    }
    if (m_table) {
        tagASSIGNRUN run;
        if (CApertureList* aps = m_table->GetApertureList()) {
            aps->ResetDrawCache();
            aps->SetMarks(0, -1);
        }
        // One drill set serves the bitmaps of all layers, so it is built once, ahead of the loop.
        CDrillData drills(m_table);
        drills.keepExtra = true;  // the hits carry the nets between layers
        drills.Build(&GetDesignEnv().Netlists[0]);
        for (int number = 0; number < m_table->GetCount(); ++number) {
            CLayer* layer = m_table->GetLayer(number);
            if (!layer || !HasDataOnLayer(*layer))
                continue;
            // Each bitmap frees its aperture rasters with it.
            CExNetlistBitmap bitmap(*layer, &drills);
            bitmap.AssignExternalNets(*this);
        }
    }
    for (const auto& n : m_nets) {
        if (n->points.empty())
            continue;
        // The first point names the net and the others are held against it, with 0 counting as a
        // net of its own: points 5, 5, 0 give net 5 and split, points 0, 5 give net 0 and split. A
        // single point is never split.
        n->internalNet = n->points.front()->internalNet;
        n->split = std::any_of(n->points.begin() + 1, n->points.end(),
                               [&](const auto& p) { return p->internalNet != n->internalNet; });
    }
    IAnalysisView& view = AnalysisView();
    view.InvalidateRect(view.GetViewRect());
    assigned = true;
    return true;
}
