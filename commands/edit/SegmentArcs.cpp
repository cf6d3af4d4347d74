/*
 * Replaces arcs with chains of straight chords, in single arc items, mill paths and mill circles.
 * SegmentList drives it: it opens one undo frame, looks up the layer of each item and hands the
 * item to the function for its type, stopping once the user breaks off. In each case the
 * replacement is put on the layer before the old item is deleted, and attached dimensions are
 * dropped for an arc but moved for a mill item. The chord angle comes from the shared design
 * settings, which the dialog model reads and writes.
 */
#include "commands/edit/SegmentArcs.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/StatusServices.h"
#include "commands/edit/EditRun.h"
#include "commands/edit/Undo.h"
#include "geom/PointOps.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/ArcItem.h"
#include "model/DbItem.h"
#include "model/Dimensions.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "nc/millpath/MillPath.h"
#include "nc/millpath/MillRouts.h"

// The test is negated so that a NaN setting also ends up as 1. Fractions are cut off, not rounded:
// 22.9 gives 22.
int ChordAngleDegrees()
{
    const double a = GetDesignEnv().SegmentArcs.ChordAngle;
    if (!(a >= 1.0))
        return 1;
    return a >= 180.0 ? 179 : static_cast<int>(a);
}

void CSegmentArcsDialog::Open()
{
    char text[32];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(GetDesignEnv().SegmentArcs.ChordAngle));
    chordText = text;
}

void CSegmentArcsDialog::Accept()
{
    // Text that does not start with a number parses as 0 and so becomes 1.
    long v = std::strtol(chordText.c_str(), nullptr, 10);
    if (v <= 0)
        v = 1;
    else if (v >= 180)
        v = 90;
    GetDesignEnv().SegmentArcs.ChordAngle = static_cast<double>(v);
}

std::vector<TPt<int>> ArcChordPoints(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw,
                                     int step)
{
    // With a sweep of 90000 and a step of 30000 the points lie at 30000 and 60000; the end itself
    // is left out because the caller joins it on. Each point is turned from the start, not from
    // the previous point, so rounding does not add up along the chain.
    std::vector<TPt<int>> points;
    if (step <= 0)
        return points;
    const int sweep = ArcSweepAngle(start, centre, end, cw);
    // The wide counter keeps the last addition from overflowing when the step is large.
    for (long long a = step; a < sweep; a += step)
        points.push_back(RotatePointAbout(start, centre, static_cast<int>(cw ? -a : a)));
    return points;
}

bool MarkMillPathArcs(CDbItem& millPath, const TRct<int>& rect)
{
    CMillPath* path = MillPathOf(&millPath);
    CLayer* layer = millPath.GetLayer();
    if (!path)
        return false;
    // Without a layer there is no tool size to ask for, and the rectangle is used as it is.
    const int64_t half = layer ? layer->GetNCToolSize(millPath.GetTool()) / 2 : 0;
    // Grown in 64 bits and clamped: the whole plane grown stays the whole plane.
    auto clamp = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -INT_MAX + 1, INT_MAX - 1)); };
    const TRct<int> grown(clamp(int64_t{rect.x1} - half), clamp(int64_t{rect.y1} - half),
                          clamp(int64_t{rect.x2} + half), clamp(int64_t{rect.y2} + half));
    return path->SelectArcsInWindow(grown, 0);
}

bool SegmentArcItem(CLayer& layer, CDbItem& item, int chordDegrees)
{
    const CBaseArc* arc = GetBaseArc(&item);
    // An item without an arc is left alone and does not stop the list.
    if (!arc)
        return true;
    const std::vector<TPt<int>> points =
        ArcChordPoints(arc->GetStart(), arc->GetCentre(), arc->GetEnd(), arc->IsClockwise(), chordDegrees * 1000);
    const int dcode = item.GetDCodeValue();
    // The dimensions of the arc are deleted below, so the draws must not carry the anchor flag.
    const uint32_t flags = item.GetFlags() & ~static_cast<uint32_t>(IF_DIMENSION_ANCHOR);
    const uint64_t net = item.GetNet();
    const STRID userData = item.GetUserData();
    TPt<int> from = arc->GetStart();
    const TPt<int> end = arc->GetEnd();
    CEditBreak brk;
    for (const TPt<int>& p : points) {
        layer.AddDraw(from, p, dcode, flags, net, userData, true);
        from = p;
        // A break is noted here but does not leave the loop: the chain is finished first, so an
        // arc is not left half replaced.
        brk.Step();
    }
    // The last chord ends on the arc's own end point, free of rotation rounding. With no points
    // between, this is the one draw from start to end.
    layer.AddDraw(from, end, dcode, flags, net, userData, true);
    if (item.GetFlags() & IF_DIMENSION_ANCHOR)
        Dimensions().DeleteItemDimensions(&item);
    layer.DeleteItem(&item, true, false, false);
    return !brk.Broken();
}

namespace {

bool PutChangedMillPath(CLayer& layer, CDbItem& item, std::unique_ptr<CDbItem> changed)
{
    if (!layer.AddItem(changed.get(), SLOT_INDEXED, true, false))
        return false;
    // The last item of the layer is the one just added, so the dimensions must move now, before
    // the old item goes.
    if (item.GetFlags() & IF_DIMENSION_ANCHOR)
        Dimensions().MoveItemDimensions(&item, layer.GetLastItem());
    return layer.DeleteItem(&item, true, false, false);
}

}  // namespace

bool SegmentMillPath(CLayer& layer, CDbItem& item, MillArcs which)
{
    // The path of the item itself: the compensated or expanded working path would be
    // compensated again once it became the item's path.
    std::unique_ptr<CDbItem> clone(item.Clone());
    CMillPath* path = MillPathOf(clone.get());
    if (!path)
        return true;
    // Marked arcs are read from the marks the clone carries, so the marks can be cleared only
    // afterwards.
    path->SegmentArcs(which == MillArcs::Marked);
    path->ClearSelection();
    // The item's own marks go too, since the item stays on the layer when the changed path cannot
    // be added.
    if (CMillPath* own = MillPathOf(&item))
        own->ClearSelection();
    PutChangedMillPath(layer, item, std::move(clone));
    return !CheckUserBreak(true, false);
}

bool SegmentMillCircle(CLayer& layer, CDbItem& item)
{
    if (item.GetType() != ITEM_MILL_CIRCLE)
        return true;
    // A circle has no arcs to mark, so it is turned into a path and segmented whole.
    std::unique_ptr<CDbItem> path = std::make_unique<CDbMillPath>(static_cast<const CDbMillCirc&>(item));
    if (CMillPath* mp = MillPathOf(path.get()))
        mp->SegmentArcs(false);
    PutChangedMillPath(layer, item, std::move(path));
    return !CheckUserBreak(true, false);
}

int SegmentList(CLayerTable& design, const std::vector<CDbItem*>& items, const char* caption, MillArcs which)
{
    const int chord = ChordAngleDegrees();
    int done = 0;
    SetBusy(true, false);
    {
        // The inner block closes the undo frame before the busy state ends.
        CUndoFrameScope frame(caption);
        for (CDbItem* item : items) {
            CLayer* layer = item ? LayerOfEditItem(design, *item) : nullptr;
            if (!layer)
                continue;
            bool go = true;
            switch (item->GetType()) {
            case ITEM_ARC:
                go = SegmentArcItem(*layer, *item, chord);
                break;
            case ITEM_MILL_PATH:
                go = SegmentMillPath(*layer, *item, which);
                break;
            case ITEM_MILL_CIRCLE:
                go = SegmentMillCircle(*layer, *item);
                break;
            default:
                // Continues the item loop, so other types are not counted.
                continue;
            }
            // Counted before the break test, because the item on which the user breaks off has
            // already been handled.
            ++done;
            if (!go)
                break;
        }
    }
    SetBusy(false, false);
    GetDesignEnv().Modified = 1;
    return done;
}
