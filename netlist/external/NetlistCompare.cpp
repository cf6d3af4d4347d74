// The searches of the netlist compare: the external nets (each point with the internal net found
// under it) held against the copper.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisSetup.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "core/AsciiText.h"
#include "fab/ItemPolys.h"
#include "fab/PolyMeasures.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "libs/polygon/ZandroPoly.h"
#include "libs/polygon/ZandroPt.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "netlist/external/ExternalNets.h"
#include "netlist/external/NlcErrors.h"
#include "netshared/SortedLayerItems.h"

namespace {

// A point lies on the layer of its id, a point of no id on Top and Bottom.
bool ComparePointOnLayer(const CExternalNetPt& pt, const CLayer& layer)
{
    return pt.layerId == layer.ID || (pt.layerId == 0 && (layer.Type == LT_TOP || layer.Type == LT_BOTTOM));
}

// Nets whose name says they are not meant to be connected. "N/C" must be the whole name, in either
// case; "Unused" may stand anywhere in it but only in this spelling.
bool NeverOpenName(STRID name)
{
    const char* s = name ? StringPtr(name) : nullptr;
    if (!s)
        return false;
    return SameNoCase(s, "N/C") || std::strstr(s, "Unused") != nullptr;
}

// Positions equal within the connectivity index's tolerance, else ordered by x, then y.
constexpr int kPadMatchTolerance = 10000;
int ComparePositions(int ax, int ay, int bx, int by)
{
    // The difference is taken in 64 bits because two int coordinates far apart could overflow an
    // int.
    const long long dx = static_cast<long long>(ax) - bx, dy = static_cast<long long>(ay) - by;
    // Integer division drops the fraction, so differences of up to 9999 either way count as equal,
    // and 10000 does not. Both axes must be within it: dx = 5 with dy = -20000 is no match, and x
    // then decides the order, giving 1.
    if (dx / kPadMatchTolerance == 0 && dy / kPadMatchTolerance == 0)
        return 0;
    if (dx != 0)
        return dx < 0 ? -1 : 1;
    return dy < 0 ? -1 : 1;
}

using OwnedPolys = std::unique_ptr<CZandroPolyList>;

// The probe outline of the point's pad.
OwnedPolys ProbeOutline(const CExternalNetPt& p)
{
    const int w = p.padWidth, h = p.padHeight;
    // Height 0 marks a round pad whose size is padWidth alone, so it needs no rotation.
    if (h == 0)
        return CircleToPolyList(p.location, w);
    if (p.padRotation == 0)
        return RectAtPointToPolyList(p.location, w, h);
    // padRotation counts thousandths of a degree: 90000 is 90 degrees.
    const double a = p.padRotation / 1000.0 * M_PI / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    // The corners are turned about the pad's centre and then moved to its location. For w = 200, h
    // = 100 at 90 degrees, the corner (-100, -50) lands at (50, -100) from the centre. Rounding
    // rather than truncating keeps a tiny cosine error from shifting a corner by a unit.
    const double hw = w / 2.0, hh = h / 2.0;
    const double corners[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    TPt<int> pts[4];
    for (int i = 0; i < 4; ++i)
        pts[i] = TPt<int>(static_cast<int>(std::lround(p.location.x + corners[i][0] * c - corners[i][1] * s)),
                          static_cast<int>(std::lround(p.location.y + corners[i][0] * s + corners[i][1] * c)));
    return PointsToPolyList(pts, 4);
}

bool EmptyList(const CZandroPolyList* l) { return !l || l->IsEmpty(); }

}  // namespace

// ---------------------------------------------------------------------------------------
// sorted points

std::vector<tagEXNETPOINTREC> CExternalNets::GetSortedPoints(const CLayer& layer) const
{
    std::vector<tagEXNETPOINTREC> out;
    for (const auto& n : m_nets)
        for (const auto& p : n->points)
            if (ComparePointOnLayer(*p, layer))
                out.push_back({p->location.x, p->location.y, p->padWidth, p->padHeight, p->padRotation, p.get()});
    // The same x, then y order that ComparePositions uses outside its tolerance, which the merge
    // in CheckPadSizes relies on. The stable sort leaves points at one position in net list order.
    // The records point into the nets, so they must not outlive the points.
    std::stable_sort(out.begin(), out.end(), [](const tagEXNETPOINTREC& a, const tagEXNETPOINTREC& b) {
        return a.x != b.x ? a.x < b.x : a.y < b.y;
    });
    return out;
}

// ---------------------------------------------------------------------------------------
// shorts

bool CExternalNets::CheckShorts(CAnalysisErrorList& errors)
{
    // Grouped by internal net: only the nets that touch b can join q's error, and they are met
    // in list order, so the errors and their members come out as a walk over every later net.
    std::unordered_map<STRID, std::vector<std::size_t>> touching;
    for (std::size_t i = 0; i < m_nets.size(); ++i) {
        const CExternalNet& n = *m_nets[i];
        // The distinct internal nets this net touches. A split net with points on 5, 7 and 5 gives
        // 5 and 7, and so enters each group once.
        std::vector<STRID> names;
        if (n.internalNet)
            names.push_back(n.internalNet);
        if (n.split)
            for (const auto& p : n.points)
                if (p->internalNet && std::find(names.begin(), names.end(), p->internalNet) == names.end())
                    names.push_back(p->internalNet);
        for (STRID b : names)
            touching[b].push_back(i);
    }
    std::unordered_set<STRID> reported;
    for (std::size_t qi = 0; qi < m_nets.size(); ++qi) {
        CExternalNet& q = *m_nets[qi];
        const STRID b = q.internalNet;
        // A net already reported has its later members in the existing error, so it does not start
        // a second one.
        if (reported.count(b))
            continue;
        if (b == 0)
            continue;
        const auto it = touching.find(b);
        if (it == touching.end())
            continue;
        CNLCShortError* error = nullptr;
        for (std::size_t pi : it->second) {
            // Only nets after q in the list may join, which also keeps q from being paired with
            // itself.
            if (pi <= qi)
                continue;
            CExternalNet& p = *m_nets[pi];
            // Legality is judged against q alone. If A, B and C share a net and A may short with
            // both others, A reports nothing and the net stays unmarked, so B can still report its
            // short with C.
            if (IsLegalShortPair(q.name, p.name))
                continue;
            if (!error) {
                reported.insert(b);
                error = new CNLCShortError(q, p, b);
            } else {
                // The first offending net creates the error together with q; each further one adds
                // its name and widens the extents to take in its points.
                error->nets.push_back(p.name);
                TRct<int> r = error->StoredExtents();
                r.Union(p.GetExtents());
                error->SetExtents(r);
            }
        }
        if (error)
            errors.Append(error);
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// opens

CNLCOpenError* CExternalNet::MakeOpenError()
{
    // Both fields are worked out anew from the points. A net that returns early below keeps 0 and
    // unsplit, and CheckShorts then no longer groups it under any internal net.
    internalNet = 0;
    split = false;
    if (NeverOpenName(name) || points.empty())
        return nullptr;
    // The reference is the first point that has copper, not simply the first point as in
    // AssignInternalNets. Points 0, 5, 5 therefore give net 5, with the error built on the second
    // point and the first one added to it.
    const auto first = std::find_if(points.begin(), points.end(), [](const auto& p) { return p->internalNet != 0; });
    if (first == points.end()) {
        // No point has copper, so the error holds every point of the net, even when there is just
        // one.
        auto* e = new CNLCOpenError(*this, *points.front());
        for (std::size_t i = 1; i < points.size(); ++i)
            e->AddPoint(*points[i]);
        return e;
    }
    internalNet = (*first)->internalNet;
    // Built before it is known whether any point differs; the unique_ptr frees it again when none
    // does.
    std::unique_ptr<CNLCOpenError> e(new CNLCOpenError(*this, **first));
    // A point on no copper holds 0 and so differs from the reference too: it makes the net open
    // just as a point on another net does.
    for (const auto& p : points)
        if (p->internalNet != internalNet) {
            split = true;
            e->AddPoint(*p);
        }
    return split ? e.release() : nullptr;
}

void CExternalNets::CheckOpens(CAnalysisErrorList& errors)
{
    // MakeOpenError rewrites internalNet and split, so this walk changes the nets even where it
    // reports nothing.
    for (const auto& n : m_nets)
        if (CNLCOpenError* e = n->MakeOpenError())
            errors.Append(e);
}

// ---------------------------------------------------------------------------------------
// points on no copper

void CExternalNets::CheckNoCopper(CAnalysisErrorList& errors)
{
    if (!m_table)
        return;
    for (int number = 0; number < m_table->GetCount(); ++number) {
        const CLayer* layer = m_table->GetLayer(number);
        if (!layer || !HasDataOnLayer(*layer))
            continue;
        // Top and Bottom have the odd side codes 1 and 3, which the test of the lowest bit below
        // picks out. A through point of no layer id can thus be reported once for each of the two.
        const int s = LayerSideCode(*layer);
        for (const auto& n : m_nets)
            for (const auto& p : n->points)
                // A point of no layer id counts on Top and Bottom, a one-sided one on its own side
                // only: the assignment never looked for it on the other.
                if ((p->layerId == layer->ID ||
                     (p->layerId == 0 && (s & 1) && (p->side == ExNetThrough || p->side == s))) &&
                    p->internalNet == 0)
                    errors.Append(new CNLCNoCopperError(*n, *p, s));
    }
}

// ---------------------------------------------------------------------------------------
// flashes of no external net

void CExternalNets::CheckNoExternal(CAnalysisErrorList& errors)
{
    if (!m_table)
        return;
    // Only the outer layers are searched, under the side codes 1 for Top and 3 for Bottom.
    for (const int side : {1, 3}) {
        CLayer* layer = m_table->FindLayerByType(side == 1 ? LT_TOP : LT_BOTTOM);
        if (!layer || !layer->HasStorage())
            continue;
        // The points of the side (and through points), sorted by x for the search by flash extents.
        std::vector<TPt<int>> pts;
        for (const auto& n : m_nets)
            for (const auto& p : n->points)
                if (p->side == side || p->side == ExNetThrough)
                    pts.push_back(p->location);
        // A pad the netlist lists as not connected is the netlist's too, though of no net.
        for (const tagEXNETFREEPAD& f : notConnectedPads)
            if (f.side == side || f.side == ExNetThrough)
                pts.push_back(f.location);
        std::sort(pts.begin(), pts.end(),
                  [](const TPt<int>& a, const TPt<int>& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
        std::vector<CDbItem*> flashes;
        layer->ResetBrowser(false);
        // Flashes without an internal net are passed over, as there is no net to report for them.
        while (CDbItem* item = layer->BrowseNext())
            if (item->GetType() == ITEM_FLASH && item->GetNet() != 0)
                flashes.push_back(item);
        for (CDbItem* flash : flashes) {
            // The hit test reaches 10 units beyond the aperture, turned any way: search its
            // circumscribed square and a little more.
            const TRct<int> e = flash->GetExtents();
            const CAperture* ap = static_cast<const CDbFlash*>(flash)->GetItemAperture();
            // Half the diagonal reaches the corners at any rotation. A 60 by 80 aperture has a
            // diagonal of 100, so half is 50, and a flash at x = 1000 is searched at least from
            // 930 to 1070. Without an aperture only the extents count.
            const long long half = ap ? static_cast<long long>(std::hypot(ap->GetWidth(), ap->GetHeight()) / 2) : 0;
            const TPt<int> at = flash->GetLocation();
            const long long x1 = std::min<long long>(e.x1, at.x - half) - 20,
                            x2 = std::max<long long>(e.x2, at.x + half) + 20;
            const long long y1 = std::min<long long>(e.y1, at.y - half) - 20,
                            y2 = std::max<long long>(e.y2, at.y + half) + 20;
            // The sort is by x first, so the binary search finds the start of the window and the
            // loop can stop past x2. The y values are in no overall order and must be tested point
            // by point.
            auto it =
                std::lower_bound(pts.begin(), pts.end(), x1, [](const TPt<int>& p, long long x) { return p.x < x; });
            bool hit = false;
            for (; it != pts.end() && it->x <= x2 && !hit; ++it)
                if (it->y >= y1 && it->y <= y2 && FlashContainsPoint(it->x, it->y, *flash))
                    hit = true;
            if (!hit)
                errors.Append(new CNLCNoExNetError(flash->GetLocation(), e, side, flash->GetNet()));
        }
    }
}

// ---------------------------------------------------------------------------------------
// pads smaller than the external pad

bool PadCoversProbe(const CExternalNetPt& p, const CDbItem& item, int margin)
{
    const int w = p.padWidth, h = p.padHeight;
    // Sizes can be compared directly only when pad and probe share centre and rotation. Whatever
    // this block does not decide falls through to the polygons.
    if (item.GetType() == ITEM_FLASH && item.GetLocation() == p.location) {
        CAperture* ap = static_cast<const CDbFlash&>(item).GetItemAperture();
        if (!ap)
            return false;
        if (ap->GetRotation() == p.padRotation) {
            switch (ap->GetShapeType()) {
            case ApShapeRound:
                // With a margin of 100, a round probe of 1100 passes on a round pad of 1000 and
                // one of 1101 does not.
                if (h == 0)
                    return w <= ap->GetWidth() + margin;
                break;
            case ApShapeSquare:
                return w <= ap->GetWidth() + margin;
            case ApShapeRectangle: {
                const int kind = static_cast<const CApRectangle*>(ap)->GetCornerKind();
                // A round probe needs its width in both directions. Rounded and chamfered
                // rectangles lack full corners, so width and height alone cannot prove cover and
                // the polygons decide.
                if (kind != AP_CORNER_ROUNDED && kind != AP_CORNER_CHAMFERED)
                    return w <= ap->GetWidth() + margin && (h ? h : w) <= ap->GetHeight() + margin;
                break;
            }
            default:
                break;
            }
        }
    }
    OwnedPolys probe = ProbeOutline(p);
    OwnedPolys pad = MakeItemPolyList(&item);
    // Without an outline on either side cover cannot be shown, and the caller reports the pad.
    if (EmptyList(probe.get()) || EmptyList(pad.get()))
        return false;
    // The margin is applied by resizing one outline before the subtraction; a margin of 100 gives
    // m = 55. A probe wider than 65 is shrunk, while a smaller one could vanish, so the pad is
    // grown instead.
    const int m = (margin + 10) / 2;
    const int d = h == 0 ? w : std::min(w, h);
    OwnedPolys rest;
    if (m + 10 < d) {
        OwnedPolys shrunk(probe->Size(m, 4));
        if (EmptyList(shrunk.get()))
            return true;
        rest.reset(shrunk->Subtract(pad.get(), 4));
    } else {
        OwnedPolys grown(pad->Size(-m, 4));
        if (EmptyList(grown.get()))
            return false;
        rest.reset(probe->Subtract(grown.get(), 4));
    }
    // Nothing of the probe left outside the pad means it is covered.
    return EmptyList(rest.get());
}

void CExternalNets::CheckPadSizes(CAnalysisErrorList& errors)
{
    if (!m_table)
        return;
    CApertureList* aps = m_table->GetApertureList();
    for (int number = 0; number < m_table->GetCount(); ++number) {
        CLayer* layer = m_table->GetLayer(number);
        if (!layer || !HasDataOnLayer(*layer) || CountPointsOnLayer(*layer) == 0)
            continue;
        const std::vector<tagEXNETPOINTREC> points = GetSortedPoints(*layer);
        CSortedLayerItems index(layer, SLI_NO_DRAWS, kDefaultIndexStep);
        const std::vector<CPadRec>& pads = index.pads;
        const std::size_t padCount = std::min<std::size_t>(index.padCount, pads.size());
        std::size_t i = 0, j = 0;
        // A merge walk over two lists in position order: whichever side lies behind moves on, and
        // a point with no pad at its position is dropped without an error.
        while (i < points.size() && j < padCount) {
            const CPadRec& pad = pads[j];
            if (pad.item && pad.item->IsClear()) {
                ++j;
                continue;
            }
            const int c = ComparePositions(points[i].x, points[i].y, pad.x, pad.y);
            if (c == 0) {
                // A pad without an item, or whose D-code is outside 10 to 9999 or not defined in
                // the aperture list, is matched but not judged.
                const int d = pad.item ? pad.item->GetDCodeValue() : -1;
                if (pad.item && d >= 10 && d <= 9999 && aps && aps->IsDefined(d) &&
                    !PadCoversProbe(*points[i].point, *pad.item, 100))
                    errors.Append(new CNLCPadSizeError(*points[i].point, pad.item));
                // Only the point moves on, so further points at the same position are tested
                // against this pad as well.
                ++i;
            } else if (c < 0) {
                ++i;
            } else {
                ++j;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------
// the checks' runs

namespace {

// The short, no-copper and no-external checks assign first when the points have not been.
bool AssignedForCheck(CExternalNets& nets) { return nets.assigned || nets.AssignInternalNets(); }

}  // namespace

void RegisterNetlistCompareCheckRuns()
{
    // A run returns 1 when it is done, which includes having no external nets to check, and 0 when
    // the assignment or the check fails.
    RegisterCheckRun(104, [](CAnalysisCheck&, CAnalysisPass& pass, int) {
        CExternalNets* nets = GetExternalNets();
        if (!nets)
            return 1;
        if (!AssignedForCheck(*nets))
            return 0;
        return nets->CheckShorts(pass.Errors()) ? 1 : 0;
    });
    RegisterCheckRun(105, [](CAnalysisCheck&, CAnalysisPass& pass, int) {
        if (CExternalNets* nets = GetExternalNets())
            nets->CheckOpens(pass.Errors());
        return 1;
    });
    RegisterCheckRun(106, [](CAnalysisCheck&, CAnalysisPass& pass, int) {
        CExternalNets* nets = GetExternalNets();
        if (!nets)
            return 1;
        if (!AssignedForCheck(*nets))
            return 0;
        nets->CheckNoCopper(pass.Errors());
        return 1;
    });
    RegisterCheckRun(107, [](CAnalysisCheck&, CAnalysisPass& pass, int) {
        CExternalNets* nets = GetExternalNets();
        if (!nets)
            return 1;
        if (!AssignedForCheck(*nets))
            return 0;
        nets->CheckNoExternal(pass.Errors());
        return 1;
    });
    // This check compares outlines and never reads the internal nets, so it needs no assignment
    // first.
    RegisterCheckRun(108, [](CAnalysisCheck&, CAnalysisPass& pass, int) {
        if (CExternalNets* nets = GetExternalNets())
            nets->CheckPadSizes(pass.Errors());
        return 1;
    });
}
