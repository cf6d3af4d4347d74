/*
 * Places panel tooling holes on the active NC layer, and fiducials through the design, in
 * rectangular areas measured inward from the border layer's extents. Each run takes a set record,
 * lists the layers to clear once, then for each area walks grid candidates nearest a reference
 * first and keeps the first one that is clear and can be added. A placed point is handed to
 * neighbouring areas as a fixed X or Y so that the set lines up, which makes the order of
 * placement matter. Failures gather in the record's message, with grid refusals appended last. The
 * placing functions do not call Validate themselves.
 */
#include "panel/tooling/ToolingSets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "fab/LayerPolys.h"
#include "geom/PointOps.h"
#include "layers/Fiducials.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/UndoRecorder.h"
#include "nc/ToolingHoles.h"
#include "panel/tooling/ToolingArea.h"

namespace {

constexpr const char* kMissingPrefix = "Invalid paramter settings: ";
constexpr const char* kUnableHoles = "Unable to add tooling hole(s) at: ";
constexpr const char* kUnableFiducials = "Unable to place fiducials at the following locations: ";
constexpr const char* kNoOrigin = "Origin not contained within tooling hole area";
constexpr int kFiducialStep = 50000;  // 0.5 mm

template <typename F>
void ForLiveItems(CLayer& layer, F&& f)
{
    // The callback returns false to end the walk early and true to go on. Empty slots, slots
    // without an item and items that are not live are passed over, so the callback gets a valid
    // reference.
    for (int64_t k = 0; layer.HasStorage() && k < layer.GetSlotCount(); ++k) {
        CItemSlot* slot = layer.GetSlot(k);
        if (slot && slot->item && slot->IsLive() && !f(*slot->item))
            return;
    }
}

bool IsOuterPadLayer(int type)
{
    return type == LT_TOP || type == LT_BOTTOM || type == LT_MASK_TOP || type == LT_MASK_BOT;
}

// The flash just added to the layer, marked as a panel tooling pad.
void MarkLastFlash(CLayer& layer)
{
    // Must follow the AddFlash call directly, since it goes by the layer's last item. If that item
    // is not a flash, nothing is marked.
    if (auto* flash = dynamic_cast<CDbFlash*>(layer.GetLastItem()))
        flash->SetMark(CDbFlash::kMarkPanelTooling);
}

// The window grown by half the layer's largest item size: an item's extents may be its centre
// line or location alone, and a wide stroke or flash just outside still reaches in.
TRct<int> LayerWindow(CLayer& layer, const TRct<int>& window)
{
    const TPt<int> size = GetMaxItemSizes(layer, {});
    // The larger dimension serves both axes, and the 1 makes up for the halving: a size of 25
    // gives 12 + 1 = 13, which covers 12.5. The 64-bit type carries the sums below past the int
    // range, where they are clamped rather than wrapped.
    const int64_t g = std::max(size.x, size.y) / 2 + 1;
    const auto clamp = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    return TRct<int>(clamp(window.x1 - g), clamp(window.y1 - g), clamp(window.x2 + g), clamp(window.y2 + g));
}

// The checked layers' items near one search area, gathered once for all its candidates: a real
// board layer holds tens of thousands of items and an area hundreds of candidates.
class CAreaItems {
public:
    // The window is the area grown by the radius, so Clear must not be asked about a larger radius
    // than the one given here. The list holds plain pointers to the layers' items and is meant to
    // live only while one area is being placed.
    CAreaItems(const std::vector<CLayer*>& layers, const CToolingArea& area, int radius)
    {
        const int64_t r = std::max(radius, 0);
        const auto clamp = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
        const TRct<int> window(clamp(area.x1 - r), clamp(area.y1 - r), clamp(area.x2 + r), clamp(area.y2 + r));
        for (CLayer* layer : layers) {
            // V-score items are measured to their segment instead of through DistanceToPoint, so
            // the layer's type is remembered with each item.
            const bool vscore = layer->Type == LT_VSCORE;
            const TRct<int> grown = LayerWindow(*layer, window);
            ForLiveItems(*layer, [&](CDbItem& item) {
                if (item.HitTestRect(grown, true))
                    m_items.emplace_back(&item, vscore);
                return true;
            });
        }
    }
    // As CheckClearanceAtPoint over the gathered items.
    bool Clear(const TPt<int>& p, int radius) const
    {
        for (const auto& [item, vscore] : m_items) {
            const int d = vscore ? PointToSegmentDistance(p, item->GetSegment()) : item->DistanceToPoint(p);
            // A distance equal to the radius passes: with a radius of 5000, an item at 5000 is
            // clear and one at 4999 is not. The first item too near settles the answer.
            if (d < radius)
                return false;
        }
        return true;
    }

private:
    std::vector<std::pair<CDbItem*, bool>> m_items;
};

// One run of a tooling-hole set: its areas, the active NC layer and the layers checked.
class CHoleRun {
public:
    CHoleRun(CLayerTable& design, tagTOOLINGHOLESET& set, CLayer& nc) : m_design(design), m_set(set), m_nc(nc)
    {
        // The layer list is made once and shared by the areas of the run, so a layer that is empty
        // at this moment is not in it.
        BuildClearanceLayers(design, m_layers);
    }

    // Both arrays are indexed by the corner kinds 0 to 3, and the caller fills them after
    // construction and before Corners.
    std::array<CToolingArea, 4> areas;
    std::array<bool, 4> on{};
    // Set when four corners are asked for at the origin and no area contains it. The caller then
    // leaves out the centre holes as well.
    bool stopped = false;

    bool PlaceNear(CToolingArea& area, int tool, const TPt<int>& reference)
    {
        // Takes the nearest candidate that is clear and that AddToolingHole accepts; when the add
        // fails, the next candidate is tried. Whether the grid is refused or no candidate works,
        // the area's name goes into the message. The refusal's own text is held back, because
        // names are joined with commas and it has to stand on a line of its own.
        std::string refusal;
        if (area.BuildCandidates(reference, refusal)) {
            // Gathered anew for each area, after its candidates are known to be buildable, so a
            // refused grid costs no walk over the layers.
            const CAreaItems near(m_layers, area, m_set.clearanceRadius);
            for (const TPt<int>& p : area.Candidates())
                if (near.Clear(p, m_set.clearanceRadius) &&
                    AddToolingHole(m_nc, p, tool, m_set.maskClearance, m_set.planeClearance)) {
                    area.placed = true;
                    area.placedPoint = p;
                    return true;
                }
        } else {
            m_refusals.push_back(refusal);
        }
        AppendToolingMessage(m_set.message, kUnableHoles, area.Name());
        return false;
    }
    bool PlaceNearCentre(CToolingArea& area) { return PlaceNear(area, m_set.holeTool, area.Centre()); }
    bool PlaceAtOrigin(CToolingArea& area)
    {
        // An origin outside the area fails without touching the message, while a failed clearance
        // check or add sets it. NoOrigin depends on that difference. The origin need not lie on
        // the grid, since no candidates are built here.
        if (!area.ContainsOrigin())
            return false;
        const TPt<int> origin(0, 0);
        if (!CheckClearanceAtPoint(m_design, origin, m_set.clearanceRadius, m_layers)) {
            m_set.message = "Clearance check failed, cannot add tooling hole at origin";
            return false;
        }
        if (!AddToolingHole(m_nc, origin, m_set.holeTool, m_set.maskClearance, m_set.planeClearance)) {
            m_set.message = "Unable to add tooling hole at origin";
            return false;
        }
        area.placed = true;
        area.placedPoint = origin;
        return true;
    }
    bool NoOrigin()
    {
        // Keeps a more exact reason left by PlaceAtOrigin and supplies the general one only when
        // there is none. The result is false in either case, so callers can return it directly.
        if (m_set.message.empty())
            m_set.message = kNoOrigin;
        return false;
    }

    bool Corners();
    bool CentreHoles();
    // The refusals of over-large grids, one line each after the message.
    void FinishMessage()
    {
        // Call once, after the last placement: a name appended later would be joined to the end of
        // a refusal line.
        for (const std::string& line : m_refusals)
            m_set.message += (m_set.message.empty() ? "" : "\n") + line;
    }

private:
    bool EdgePair(int a, int b, bool shareY);
    bool DiagonalPair(int a, int b);
    bool Hub(int hub, int h, int v);

    CLayerTable& m_design;
    tagTOOLINGHOLESET& m_set;
    CLayer& m_nc;
    std::vector<CLayer*> m_layers;
    std::vector<std::string> m_refusals;
};

void Share(CToolingArea& to, const CToolingArea& from, bool shareY)
{
    // Corners on the bottom or top edge share Y, and those on the left or right edge share X.
    if (shareY)
        to.FixY(from.placedPoint.y);
    else
        to.FixX(from.placedPoint.x);
}

bool CHoleRun::EdgePair(int a, int b, bool shareY)
{
    // Places one hole, then aims the second at the same offset from its own outer corner, on the
    // shared line. The pair is reported as placed only when both holes are in.
    CToolingArea& A = areas[a];
    CToolingArea& B = areas[b];
    CToolingArea* first = &A;
    CToolingArea* second = &B;
    if (m_set.atOrigin) {
        // The first area gets the origin if it can, otherwise the second one does. After the swap,
        // first is the area that holds the origin and second is the one still to be placed.
        if (!PlaceAtOrigin(A)) {
            if (!PlaceAtOrigin(B))
                return NoOrigin();
            std::swap(first, second);
        }
        // The hole already placed is at (0, 0), so the coordinate shared along the edge is 0.
        if (shareY)
            second->FixY(0);
        else
            second->FixX(0);
    } else {
        // When the first hole fails, the second is still tried near its own centre, but the pair
        // counts as failed. There is no placed point to share or mirror in that case.
        if (!PlaceNearCentre(A)) {
            PlaceNearCentre(B);
            return false;
        }
        Share(B, A, shareY);
    }
    return PlaceNear(*second, m_set.holeTool, second->AtCornerOffset(first->CornerOffset(first->placedPoint)));
}

bool CHoleRun::DiagonalPair(int a, int b)
{
    // Diagonal corners have neither a row nor a column in common, so no coordinate is fixed and
    // only the corner offset is carried over. Unlike EdgePair, a failed first hole ends the
    // attempt without trying the second.
    CToolingArea* first = &areas[a];
    CToolingArea* second = &areas[b];
    if (m_set.atOrigin) {
        if (!PlaceAtOrigin(*first)) {
            if (!PlaceAtOrigin(*second))
                return NoOrigin();
            std::swap(first, second);
        }
    } else if (!PlaceNearCentre(*first)) {
        return false;
    }
    return PlaceNear(*second, m_set.holeTool, second->AtCornerOffset(first->CornerOffset(first->placedPoint)));
}

// The hub corner and its neighbours along the horizontal (h) and the vertical (v) edge.
bool CHoleRun::Hub(int hub, int h, int v)
{
    CToolingArea& H = areas[hub];
    CToolingArea& Hn = areas[h];
    CToolingArea& Vn = areas[v];
    // Without the origin the hub goes first, because it lies on both edges: its Y fixes the
    // horizontal neighbour and its X the vertical one. If it fails, both neighbours are placed
    // freely and the result is still false.
    if (!m_set.atOrigin) {
        if (PlaceNearCentre(H)) {
            Hn.FixY(H.placedPoint.y);
            Vn.FixX(H.placedPoint.x);
        }
        // Each result is stored before being combined. Putting the calls inside one && expression
        // would skip the second neighbour whenever the first one failed.
        const bool hOk = PlaceNearCentre(Hn);
        const bool vOk = PlaceNearCentre(Vn);
        return H.placed && hOk && vOk;
    }
    if (PlaceAtOrigin(H)) {
        Hn.FixY(0);
        Vn.FixX(0);
        const bool hOk = PlaceNearCentre(Hn);
        const bool vOk = PlaceNearCentre(Vn);
        return hOk && vOk;
    }
    // With the origin in the horizontal neighbour, alignment runs the other way: the hub takes Y =
    // 0 from it, and the vertical neighbour then takes its X from the hub. If the hub fails, the
    // vertical neighbour is placed with no fixed coordinate.
    if (PlaceAtOrigin(Hn)) {
        H.FixY(0);
        if (PlaceNearCentre(H))
            Vn.FixX(H.placedPoint.x);
        const bool vOk = PlaceNearCentre(Vn);
        return H.placed && vOk;
    }
    // The mirror of the case above: the hub takes X = 0 from the vertical neighbour and passes its
    // Y on to the horizontal one.
    if (PlaceAtOrigin(Vn)) {
        H.FixX(0);
        if (PlaceNearCentre(H))
            Hn.FixY(H.placedPoint.y);
        const bool hOk = PlaceNearCentre(Hn);
        return H.placed && hOk;
    }
    return NoOrigin();
}

// These values index the areas, the switches and the three tables below, so the corner kinds must
// stay 0 to 3 in this order.
constexpr int LL = kAreaLowerLeft, LR = kAreaLowerRight, UL = kAreaUpperLeft, UR = kAreaUpperRight;

// The corner's neighbours along the bottom or top edge and along the left or right edge.
constexpr int kHorizontalOf[4] = {LR, LL, UR, UL};
constexpr int kVerticalOf[4] = {UL, UR, LL, LR};
// Equals the two tables above applied in turn: LL goes to LR along the bottom and from there to UR
// along the right edge. A change to one table has to be carried through to the others.
constexpr int kDiagonalOf[4] = {UR, UL, LR, LL};

bool CHoleRun::Corners()
{
    // Expects at least one corner to be on. A count of 0 would fall through to the four-corner
    // branch, so PlaceToolingHoleSet tests CornerCount before calling.
    const int count = on[LL] + on[LR] + on[UL] + on[UR];
    if (count == 1) {
        const int c = on[LL] ? LL : on[LR] ? LR : on[UL] ? UL : UR;
        if (m_set.atOrigin)
            return PlaceAtOrigin(areas[c]) || NoOrigin();
        return PlaceNearCentre(areas[c]);
    }
    if (count == 2) {
        if (on[LL] && on[LR])
            return EdgePair(LL, LR, true);
        if (on[UL] && on[UR])
            return EdgePair(UL, UR, true);
        if (on[LL] && on[UL])
            return EdgePair(LL, UL, false);
        if (on[LR] && on[UR])
            return EdgePair(LR, UR, false);
        if (on[LL] && on[UR])
            return DiagonalPair(LL, UR);
        // The four edge pairs and the other diagonal are ruled out above, so only upper left with
        // lower right remains.
        return DiagonalPair(UL, LR);
    }
    if (count == 3) {
        // The hub is the corner diagonal to the one switched off.
        const int off = !on[LL] ? LL : !on[LR] ? LR : !on[UL] ? UL : UR;
        const int hub = kDiagonalOf[off];
        // With UR off the hub is LL, and its edge neighbours LR and UL are exactly the two other
        // corners that are on.
        return Hub(hub, kHorizontalOf[hub], kVerticalOf[hub]);
    }
    int hub = LL;
    // Any corner could serve as hub when four are on, so LL is used unless the origin decides.
    // Where several areas contain the origin, the first in the order LL, LR, UL, UR is taken.
    if (m_set.atOrigin) {
        hub = -1;
        for (int c : {LL, LR, UL, UR})
            if (areas[c].ContainsOrigin()) {
                hub = c;
                break;
            }
        if (hub < 0) {
            // The whole set fails: not even the centre holes go in.
            m_set.message = kNoOrigin;
            stopped = true;
            return false;
        }
    }
    const int h = kHorizontalOf[hub], v = kVerticalOf[hub];
    const bool three = Hub(hub, h, v);
    // The fourth corner closes the rectangle: it lies on the hub's horizontal neighbour's vertical
    // edge and on the vertical neighbour's horizontal edge. For hub LL that gives UR the X of LR
    // and the Y of UL. A neighbour that was not placed leaves its coordinate free.
    CToolingArea& fourth = areas[kDiagonalOf[hub]];
    if (areas[h].placed)
        fourth.FixX(areas[h].placedPoint.x);
    if (areas[v].placed)
        fourth.FixY(areas[v].placedPoint.y);
    // Tried even when one of the first three failed, so that as many holes as possible go in; the
    // result still needs all four.
    const bool last = PlaceNearCentre(fourth);
    return three && last;
}

bool CHoleRun::CentreHoles()
{
    struct tagPAIR {
        int a, b, kind;
        bool horizontal;  // along the bottom or top edge
    };
    // In each pair a is the left or lower corner and b the right or upper one. The midpoint below
    // relies on this, as it takes the far side of A and the near side of B.
    static constexpr tagPAIR kPairs[] = {{LL, LR, kAreaBottomCentre, true},
                                         {LR, UR, kAreaRightCentre, false},
                                         {UL, UR, kAreaTopCentre, true},
                                         {LL, UL, kAreaLeftCentre, false}};
    bool ok = true;
    for (const tagPAIR& pair : kPairs) {
        if (!on[pair.a] || !on[pair.b])
            continue;
        const CToolingArea& A = areas[pair.a];
        const CToolingArea& B = areas[pair.b];
        // Along the edge (u) and across it (w).
        auto along = [&](const TPt<int>& p) { return pair.horizontal ? p.x : p.y; };
        auto across = [&](const TPt<int>& p) { return pair.horizontal ? p.y : p.x; };
        // The middle of the gap between the two areas, not between the holes: facing sides at
        // 40000 and 200000 give 120000 wherever the corner holes landed.
        const int mid = pair.horizontal ? (A.x2 + B.x1) / 2 : (A.y2 + B.y1) / 2;
        const int ua = A.placed ? along(A.placedPoint) : along(A.Centre());
        const int ub = B.placed ? along(B.placedPoint) : along(B.Centre());
        // The centre hole is kept in line with the corner holes. When both are placed, the
        // position of B is the one used.
        int w = A.placed ? across(A.placedPoint) : 0;
        if (B.placed)
            w = across(B.placedPoint);
        // Corners closer together than centreWidth get no centre hole, and that is not a failure;
        // a spacing equal to it still gets one. The difference is taken in 64 bits so that far
        // apart coordinates cannot overflow.
        if (std::llabs(static_cast<long long>(ub) - ua) < m_set.centreWidth)
            continue;
        const TPt<int> centre = pair.horizontal ? TPt<int>(mid, w) : TPt<int>(w, mid);
        // The size is added to the left and bottom sides rather than halved twice, so an odd width
        // is kept in full: 30001 runs from 15000 left of the centre to 15001 right of it.
        const int left = centre.x - m_set.width / 2, bottom = centre.y - m_set.height / 2;
        CToolingArea area(TRct<int>(left, bottom, left + m_set.width, bottom + m_set.height), m_set.grid, pair.kind);
        if (A.placed || B.placed) {
            if (pair.horizontal)
                area.FixY(w);
            else
                area.FixX(w);
        }
        // A pair that fails does not stop the remaining pairs; it only makes the final result
        // false.
        if (!PlaceNear(area, m_set.centreTool, centre))
            ok = false;
    }
    return ok;
}

// Brackets one set run in one undo frame.
class CSetUndoFrame {
public:
    // The destructor closes the frame on whichever path the run returns, and copying is disabled
    // so that it is closed once. Only the pointer to the label is kept, so pass a string literal
    // or other text that outlives the object.
    explicit CSetUndoFrame(const char* label) : m_label(label) { UndoRecorder().BeginUndoFrame(); }
    ~CSetUndoFrame() { UndoRecorder().EndUndoFrame(m_label); }
    CSetUndoFrame(const CSetUndoFrame&) = delete;
    CSetUndoFrame& operator=(const CSetUndoFrame&) = delete;

private:
    const char* m_label;
};

bool BorderExtents(CLayerTable& design, TRct<int>& out)
{
    // The output is left untouched when there is no border layer, so callers must test the result
    // before using it.
    CLayer* border = design.FindLayerByType(LT_BORDER);
    if (!border)
        return false;
    out = border->GetExtents(false);
    return true;
}

}  // namespace

// ---- clearance ---------------------------------------------------------------------------------

void BuildClearanceLayers(CLayerTable& design, std::vector<CLayer*>& out)
{
    out.clear();
    // Filters out null and empty layers as well as the types listed below, whose items therefore
    // never block a hole or fiducial. The work layer goes through the same filter after the
    // indexed ones.
    auto take = [&](CLayer* layer) {
        if (!layer || layer->IsEmpty(true))
            return;
        switch (layer->Type) {
        case LT_PLANE_NEG:
        case LT_PLANE_POS:
        case LT_DRAWING:
        case LT_INSULATOR:
        case LT_PASSIVE_SUB:
        case LT_PASSIVE_ADD:
        case LT_EXTERNAL_NET: return;
        default: out.push_back(layer);
        }
    };
    for (int i = 0; i < design.GetCount(); ++i)
        take(design.GetLayer(i));
    take(design.GetWorkLayer());
}

bool CheckClearanceAtPoint(CLayerTable&, const TPt<int>& point, int radius, const std::vector<CLayer*>& layers)
{
    // Answers for a single point by walking the layers directly, with the same rule as CAreaItems:
    // a distance equal to the radius is clear. Use CAreaItems when many points of one area are to
    // be tested.
    const TRct<int> window(point.x - radius, point.y - radius, point.x + radius, point.y + radius);
    bool clear = true;
    for (CLayer* layer : layers) {
        const bool vscore = layer->Type == LT_VSCORE;
        const TRct<int> grown = LayerWindow(*layer, window);
        ForLiveItems(*layer, [&](CDbItem& item) {
            if (!item.HitTestRect(grown, true))
                return true;
            const int d = vscore ? PointToSegmentDistance(point, item.GetSegment()) : item.DistanceToPoint(point);
            clear = d >= radius;
            return clear;
        });
        if (!clear)
            return false;
    }
    return true;
}

bool CheckClearanceAroundRect(CLayerTable& design, const TRct<int>& rect, int radius,
                              const std::vector<CLayer*>& layers)
{
    // Grows the rectangle by the radius and measures items against a temporary flash of that size.
    // A rectangle from 0 to 1000 with a radius of 200 becomes a probe 1200 wide centred on 500.
    // The sums are made in 64 bits, and a result whose corners or sides do not fit an int is
    // reported as not clear.
    const int64_t gx1 = static_cast<int64_t>(rect.x1) - radius, gy1 = static_cast<int64_t>(rect.y1) - radius;
    const int64_t gx2 = static_cast<int64_t>(rect.x2) + radius, gy2 = static_cast<int64_t>(rect.y2) + radius;
    if (gx1 < INT32_MIN || gy1 < INT32_MIN || gx2 > INT32_MAX || gy2 > INT32_MAX || gx2 - gx1 > INT32_MAX ||
        gy2 - gy1 > INT32_MAX)
        return false;
    const TRct<int> grown(static_cast<int>(gx1), static_cast<int>(gy1), static_cast<int>(gx2), static_cast<int>(gy2));
    CApertureList* apertures = design.GetApertureList();
    if (!apertures)
        return false;
    // The probe needs a real aperture, so a hidden one is added for the length of this check. From
    // here on there must be no return before DeleteHidden.
    const int d = apertures->AddHiddenShape(ApShapeRectangle, grown.x2 - grown.x1, grown.y2 - grown.y1, 0, -1, false);
    if (d < 0)
        return false;
    bool clear = true;
    {
        // The probe lives in a block of its own so that it is destroyed before the aperture it
        // refers to is deleted.
        CDbFlash probe(TPt<int>(static_cast<int>((gx1 + gx2) / 2), static_cast<int>((gy1 + gy2) / 2)), d);
        probe.SetOwner(&design);
        for (CLayer* layer : layers) {
            probe.SetLayerNumber(layer->GetNumber());
            const TRct<int> near = LayerWindow(*layer, grown);
            ForLiveItems(*layer, [&](CDbItem& item) {
                if (!item.HitTestRect(near, true))
                    return true;
                // The radius is already part of the probe, so a gap of one unit is enough, and an
                // item that touches the probe fails.
                clear = item.DistanceTo(&probe) >= 1;
                return clear;
            });
            // Leaves the loop instead of returning, so that the hidden aperture is still removed.
            if (!clear)
                break;
        }
    }
    apertures->DeleteHidden(d);
    return clear;
}

// ---- tooling-hole set --------------------------------------------------------------------------

void tagTOOLINGHOLESET::Reset() { *this = tagTOOLINGHOLESET(); }

void tagTOOLINGHOLESET::SetToolSize(int size)
{
    toolSize = size;
    // Kept equal to half the tool plus the plane clearance by both setters that touch those
    // values, so their order does not matter. A tool of 125 with a clearance of 50 gives 62 + 50 =
    // 112. Code that writes the fields directly has to update this one too.
    clearanceRadius = toolSize / 2 + planeClearance;
}

void tagTOOLINGHOLESET::SetClearance(int clearance)
{
    // Sets both clearances. To give the planes a different value, call SetPlaneClearance
    // afterwards, as the reverse order would overwrite it.
    maskClearance = clearance;
    SetPlaneClearance(clearance);
}

void tagTOOLINGHOLESET::SetPlaneClearance(int clearance)
{
    planeClearance = clearance;
    clearanceRadius = toolSize / 2 + planeClearance;
}

bool tagTOOLINGHOLESET::Validate()
{
    // Collects the names of the bad numeric values into one message instead of stopping at the
    // first. Zero is accepted for everything but the grid.
    message.clear();
    const std::pair<int, const char*> values[] = {{toolSize, "tool size"},     {maskClearance, "mask clearance"},
                                                  {planeClearance, "plane clearance"}, {width, "X Offset"},
                                                  {height, "Y Offset"},        {grid, "grid"}};
    for (const auto& [value, name] : values)
        // A grid step of 0 would never advance: it counts as missing.
        if (value < 0 || (value == 0 && std::string(name) == "grid"))
            AppendToolingMessage(message, kMissingPrefix, name);
    if (!message.empty())
        return false;
    if (CornerCount() == 0) {
        message = "Invalid parameter settings: no corners are set";
        return false;
    }
    // A negative centre size means the same size as the corner tool. Zero passes through here, and
    // PlaceToolingHoleSet treats it as the tool size too.
    if (centreSize < 0)
        centreSize = toolSize;
    return true;
}

bool PlaceToolingHoleSet(CLayerTable& design, tagTOOLINGHOLESET& set)
{
    set.message.clear();
    // The layer, size and border checks come before the undo frame is opened, so a run refused by
    // them leaves no frame behind.
    const int active = GetDesignEnv().ActiveLayer;
    CLayer* nc = design.IsValidLayer(active, false) ? design.GetLayer(active) : nullptr;
    if (!nc || !nc->IsNCLayer()) {
        set.message = "Active layer is not an NC layer";
        return false;
    }
    // A tool of 1000 with clearances of 200 and 300 needs 1300. As each area starts one tool size
    // in from the border, that leaves it at least 300 across. The sum is 64-bit so that large
    // settings cannot overflow.
    const int64_t needed = static_cast<int64_t>(set.toolSize) + std::max(set.maskClearance, set.planeClearance);
    if (set.width < needed || set.height < needed) {
        set.message = "Area specified is too small to contain tooling holes";
        return false;
    }
    TRct<int> e;
    if (!BorderExtents(design, e)) {
        set.message = "Unable to locate border layer";
        return false;
    }
    CSetUndoFrame frame("Add Panel Tooling Holes");
    // A tool number of 0 or less is looked up by size on the NC layer and written back to the
    // record, while a positive one is used as given.
    if (set.holeTool <= 0)
        set.holeTool = GetToolForToolingHole(*nc, set.toolSize);
    if (set.centreTool <= 0)
        set.centreTool = GetToolForToolingHole(*nc, set.centreSize > 0 ? set.centreSize : set.toolSize);
    CHoleRun run(design, set, *nc);
    const int t = set.toolSize, w = set.width, h = set.height;
    run.on = {set.lowerLeft, set.lowerRight, set.upperLeft, set.upperRight};
    // Each area spans from one tool size to the set's width or height in from its border corner.
    // With a border from 0 to 100000, a tool of 1000 and a width of 30000, LL covers X 1000 to
    // 30000 and LR covers 70000 to 99000.
    run.areas[LL].Init(TRct<int>(e.x1 + t, e.y1 + t, e.x1 + w, e.y1 + h), set.grid, LL);
    run.areas[LR].Init(TRct<int>(e.x2 - w, e.y1 + t, e.x2 - t, e.y1 + h), set.grid, LR);
    run.areas[UL].Init(TRct<int>(e.x1 + t, e.y2 - h, e.x1 + w, e.y2 - t), set.grid, UL);
    run.areas[UR].Init(TRct<int>(e.x2 - w, e.y2 - h, e.x2 - t, e.y2 - t), set.grid, UR);
    const bool corners = set.CornerCount() > 0 && run.Corners();
    // Centre holes are tried even when some corner failed, because they align with whichever
    // corners were placed. They must come after Corners, which sets both the placed points and the
    // stopped flag.
    const bool centres = !run.stopped && run.CentreHoles();
    run.FinishMessage();
    return corners && centres;
}

// ---- fiducial set ------------------------------------------------------------------------------

bool IsFiducialShape(int shape)
{
    switch (shape) {
    case ApShapeRound:
    case ApShapeSquare:
    case ApShapeOctagon:
    case ApShapeDonut:
    case ApShapeHexagon:
    case ApShapeButterFly: return true;
    default: return false;
    }
}

void tagFIDUCIALSET::Reset() { *this = tagFIDUCIALSET(); }

void tagFIDUCIALSET::SetSize(int s)
{
    size = s;
    // Selects the single-size path in AddFiducialAt. Validate rejects it together with shape or
    // size lists.
    sizeGiven = true;
}

void tagFIDUCIALSET::SetHorizontalRange(int a, int b)
{
    // The bounds may be given in either order and are stored sorted: 60000 and 10000 become 10000
    // to 60000.
    hMin = std::min(a, b);
    hMax = std::max(a, b);
}

void tagFIDUCIALSET::SetVerticalRange(int a, int b)
{
    vMin = std::min(a, b);
    vMax = std::max(a, b);
}

bool tagFIDUCIALSET::AddShapes(bool mask, const std::vector<int>& shapes, std::string& error)
{
    // The whole input is checked before anything is added, so one invalid shape leaves the lists
    // unchanged. Shapes and sizes are matched by index, which makes the order of the calls that
    // add them significant.
    for (int s : shapes)
        if (!IsFiducialShape(s)) {
            error = std::string("AddPanelFiducialSet: Invalid ") + (mask ? "mask" : "elec") + " shape specified.";
            return false;
        }
    std::vector<int>& list = mask ? maskShapes : elecShapes;
    list.insert(list.end(), shapes.begin(), shapes.end());
    // The D-codes already made no longer match the lists, so the next placement has to make them
    // again.
    dcodesMade = false;
    return true;
}

bool tagFIDUCIALSET::AddSizes(bool mask, const std::vector<int>& sizes, std::string& error)
{
    for (int s : sizes)
        if (s < 1) {
            error = mask ? "AddPanelFiducialSet: Mask size is too small." : "AddPanelFiducialSet: Elec size is too small.";
            return false;
        }
    std::vector<int>& list = mask ? maskSizes : elecSizes;
    list.insert(list.end(), sizes.begin(), sizes.end());
    dcodesMade = false;
    return true;
}

bool tagFIDUCIALSET::Validate()
{
    message.clear();
    // Using one list requires all four to be filled, with equal counts within each shape and size
    // pair. Two mask shapes with a single mask size are reported as a count mismatch.
    if (!maskShapes.empty() || !maskSizes.empty() || !elecShapes.empty() || !elecSizes.empty()) {
        const std::pair<bool, const char*> lists[] = {
            {maskShapes.empty(), "mask shape not specified"},
            {maskSizes.empty(), "mask size not specified"},
            {elecShapes.empty(), "elec shape not specified"},
            {elecSizes.empty(), "elec size not specified"},
            {maskShapes.size() != maskSizes.size(), "mask shape and size count different"},
            {elecShapes.size() != elecSizes.size(), "elec shape and size count different"},
            {sizeGiven, "size may not be specified when size/shape parameters are used"}};
        for (const auto& [bad, name] : lists)
            if (bad)
                AppendToolingMessage(message, kMissingPrefix, name);
    }
    const std::pair<int, const char*> values[] = {{size, "size"},
                                                  {clearance, "clearance"},
                                                  {minClearance, "minimum clearance"},
                                                  {hMin, "minimum horizontal offset"},
                                                  {hMax, "maximum horizontal offset"},
                                                  {vMin, "minimum vertical offset"},
                                                  {vMax, "maximum vertical offset"}};
    for (const auto& [value, name] : values)
        if (value < 0)
            AppendToolingMessage(message, kMissingPrefix, name);
    if (grid < 1)
        AppendToolingMessage(message, kMissingPrefix, "grid");
    if (!message.empty())
        return false;
    // Reached only when no value is missing or negative. These checks report just the first
    // problem found.
    if (size <= 100000)
        message = "Invalid parameter setting: size is too small";
    else if (clearance < size || clearance < minClearance)
        message = "Invalid parameter setting: minimum clearance is less than clearance";
    else if (hMax < hMin)
        message = "Invalid parameter setting: minimum horizontal offset is more than maximum horizontal offset";
    else if (vMax < vMin)
        message = "Invalid parameter setting: minimum vertical offset is more than maximum vertical offset";
    else if (!lowerLeft && !lowerRight && !upperLeft && !upperRight)
        message = "Invalid parameter setting: no corners are set";
    return message.empty();
}

namespace {

class CFiducialRun {
public:
    CFiducialRun(CLayerTable& design, tagFIDUCIALSET& set) : m_design(design), m_set(set)
    {
        BuildClearanceLayers(design, m_layers);
    }

    bool Place(CToolingArea& area, const TPt<int>& reference)
    {
        std::string refusal;
        if (!area.BuildCandidates(reference, refusal)) {
            m_refusals.push_back(refusal);
            return false;
        }
        const int step = kFiducialStep;
        // Gathered with the full clearance, the largest radius the loop asks about, so one list
        // serves each pass.
        const CAreaItems near(m_layers, area, m_set.clearance);
        // The candidates are all tried at one clearance before it is lowered, so a wider clearance
        // wins over a nearer point. The last pass runs at exactly the minimum: from 200000 with a
        // minimum of 80000 the passes are 200000, 150000, 100000 and 80000.
        for (int r = m_set.clearance;; r = std::max(r - step, m_set.minClearance)) {
            for (const TPt<int>& p : area.Candidates())
                if (near.Clear(p, r) && AddFiducialAt(p)) {
                    area.placed = true;
                    area.placedPoint = p;
                    return true;
                }
            if (r <= m_set.minClearance)
                return false;
        }
    }
    void FinishMessage()
    {
        for (const std::string& line : m_refusals)
            m_set.message += (m_set.message.empty() ? "" : "\n") + line;
    }

private:
    bool MakeDcodes()
    {
        if (m_set.dcodesMade)
            return true;
        CApertureList* list = m_design.GetApertureList();
        if (!list)
            return false;
        auto make = [&](const std::vector<int>& shapes, const std::vector<int>& sizes, std::vector<int>& out) {
            // Cleared first so that another attempt after a failure does not add the same D-codes
            // twice.
            out.clear();
            for (size_t i = 0; i < shapes.size() && i < sizes.size(); ++i) {
                const int s = sizes[i];
                // A donut takes 0.8 of its size as the second dimension, rounded to the nearest
                // unit: 1000 gives 800. The other shapes use the size for both.
                const int y = shapes[i] == ApShapeDonut ? static_cast<int>(std::lround(s * 0.8)) : s;
                const int d = list->FindOrAddShape(shapes[i], s, y, ApTypeSMT, -1, true);
                if (d < 0)
                    return false;
                out.push_back(d);
            }
            return true;
        };
        // The flag is set only when both lists succeed. Empty lists also succeed, which is why
        // AddFiducialAt tests for empty D-code lists itself.
        m_set.dcodesMade = make(m_set.maskShapes, m_set.maskSizes, m_set.maskDcodes) &&
                           make(m_set.elecShapes, m_set.elecSizes, m_set.elecDcodes);
        return m_set.dcodesMade;
    }
    bool AddFiducialAt(const TPt<int>& p)
    {
        if (m_set.sizeGiven)
            return AddFiducial(m_design, p, m_set.size, m_set.size);
        if (!MakeDcodes() || m_set.maskDcodes.empty() || m_set.elecDcodes.empty())
            return false;
        for (int i = 0; i < m_design.GetCount(); ++i) {
            CLayer* layer = m_design.GetLayer(i);
            if (!layer || !IsOuterPadLayer(layer->Type))
                continue;
            const bool mask = layer->Type == LT_MASK_TOP || layer->Type == LT_MASK_BOT;
            // Each D-code in the list is flashed at the same point, so several shapes lie on top
            // of one another on that layer.
            for (int d : mask ? m_set.maskDcodes : m_set.elecDcodes) {
                if (!layer->AddFlash(p, d, 0, 0, 0, true))
                    return false;
                MarkLastFlash(*layer);
            }
        }
        return true;
    }

    CLayerTable& m_design;
    tagFIDUCIALSET& m_set;
    std::vector<CLayer*> m_layers;
    std::vector<std::string> m_refusals;
};

}  // namespace

int PlaceFiducialSet(CLayerTable& design, tagFIDUCIALSET& set)
{
    set.message.clear();
    TRct<int> e;
    // Returns the number of fiducials placed, so a design without a border layer gives 0, before
    // any undo frame is opened.
    if (!BorderExtents(design, e))
        return 0;
    CSetUndoFrame frame("Add Panel Fiducials");
    CFiducialRun run(design, set);
    std::array<CToolingArea, 4> a;
    // Each area lies between the minimum and maximum offsets from its border corner. With the
    // right side at 500000 and offsets of 10000 to 60000, LR covers X 440000 to 490000.
    a[LL].Init(TRct<int>(e.x1 + set.hMin, e.y1 + set.vMin, e.x1 + set.hMax, e.y1 + set.vMax), set.grid, LL);
    a[LR].Init(TRct<int>(e.x2 - set.hMax, e.y1 + set.vMin, e.x2 - set.hMin, e.y1 + set.vMax), set.grid, LR);
    a[UL].Init(TRct<int>(e.x1 + set.hMin, e.y2 - set.vMax, e.x1 + set.hMax, e.y2 - set.vMin), set.grid, UL);
    a[UR].Init(TRct<int>(e.x2 - set.hMax, e.y2 - set.vMax, e.x2 - set.hMin, e.y2 - set.vMin), set.grid, UR);
    // Each area's corner nearest the board's corner: candidates nearest it come first.
    const TPt<int> ref[4] = {TPt<int>(a[LL].x1, a[LL].y1), TPt<int>(a[LR].x2, a[LR].y1), TPt<int>(a[UL].x1, a[UL].y2),
                             TPt<int>(a[UR].x2, a[UR].y2)};
    const bool on[4] = {set.lowerLeft, set.lowerRight, set.upperLeft, set.upperRight};
    int count = 0;
    auto place = [&](int c) {
        // A corner that is switched off gives false just like one that fails, so the constrained
        // branches can test a lead corner with a single call.
        if (!on[c] || !run.Place(a[c], ref[c]))
            return false;
        ++count;
        return true;
    };
    if (set.constrain) {
        // LL leads and gives its Y to LR and its X to UL. UR then takes its X from LR and its Y
        // from UL, so it must come last; a neighbour that was not placed leaves UR free on that
        // axis.
        if (place(LL)) {
            a[LR].FixY(a[LL].placedPoint.y);
            a[UL].FixX(a[LL].placedPoint.x);
            place(LR);
            place(UL);
            if (a[LR].placed)
                a[UR].FixX(a[LR].placedPoint.x);
            if (a[UL].placed)
                a[UR].FixY(a[UL].placedPoint.y);
            place(UR);
            run.FinishMessage();
            return count;
        }
        // Reached when LL is off or could not be placed, so UR leads instead and only the two
        // corners beside it remain to be aligned.
        if (place(UR)) {
            a[LR].FixX(a[UR].placedPoint.x);
            a[UL].FixY(a[UR].placedPoint.y);
            place(LR);
            place(UL);
            run.FinishMessage();
            return count;
        }
    }
    // Runs when no constraint is asked for, or when neither lead corner could be placed. Each
    // remaining corner is placed on its own, and only corners that are on and fail are named in
    // the message.
    for (int c : {LL, LR, UL, UR}) {
        if (!on[c] || a[c].placed)
            continue;
        a[c].Init(TRct<int>(a[c].x1, a[c].y1, a[c].x2, a[c].y2), set.grid, c);
        if (!place(c))
            AppendToolingMessage(set.message, kUnableFiducials, ToolingAreaName(c));
    }
    run.FinishMessage();
    return count;
}

// ---- records -----------------------------------------------------------------------------------

tagTOOLINGHOLESET& ToolingHoleSet()
{
    // The static object is a handle to a value kept in the session under this key. Callers get a
    // reference to the stored record, so changes made through it remain for later calls.
    static CSessionValue<tagTOOLINGHOLESET> set(SessionTier::Domain, "panel.toolingHoleSet");
    return *set;
}

tagFIDUCIALSET& FiducialSet()
{
    static CSessionValue<tagFIDUCIALSET> set(SessionTier::Domain, "panel.fiducialSet");
    return *set;
}
