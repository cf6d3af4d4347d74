/*
 * Moves the properties of NC items between the stored items and plain structs, and carries out the
 * edits that reshape a mill path. The Apply functions for properties read the current values,
 * return false when nothing differs, and otherwise change a copy that UpdateItem puts into the
 * layer. The reshaping edits work on a clone and then swap it in by deleting the stored path and
 * adding the clone. Extra control data is read, compared and written just while its machine
 * dialect is active.
 */
#include "nc/NcItemProperties.h"

#include <cmath>
#include <memory>

#include "appsvc/Env.h"
#include "layers/Layer.h"
#include "model/DrillItems.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/UndoRecorder.h"
#include "nc/millpath/MillPath.h"
#include "nc/millpath/MillRouts.h"

namespace {

bool PropsInSiebMeyer() { return GetEnvironment().IsSiebMeyerDialect(); }

double PropsDistance(const TPt<int>& a, const TPt<int>& b)
{
    // Converting before the subtraction keeps far-apart points from overflowing int: 2000000000
    // and -2000000000 are 4000000000 apart.
    return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
}

// The readers take every code but 2 as plated, so an item with code 0 reads as plated and is
// stored with 1 once any other property changes.
int PlatingOf(bool plated) { return plated ? 1 : 2; }

void WriteSiebMeyer(CDbItem& item, const SiebMeyerItemData& data)
{
    // Outside the dialect the copy keeps the values it was cloned with, so an edit made there does
    // not wipe them.
    if (!PropsInSiebMeyer())
        return;
    SetPinlessRout(item, data.pinlessRout);
    SetDepthControlH(item, data.h);
    SetDepthControlK(item, data.k);
    SetDepthControlZ(item, data.z);
}

// The result points into the path's own rout, so it must not be used after that path is gone. Null
// when the rout is of another type.
CMillPath* PropsGeometry(CDbMillPath& path)
{
    auto* rout = dynamic_cast<CMillRout*>(path.GetPath());
    return rout ? &rout->Path() : nullptr;
}

// The stored path replaced by the copy: undo records inside the caller's frame.
bool PutCopyInPlace(CDbMillPath& path, CDbMillPath& copy)
{
    CLayer* layer = path.GetLayer();
    if (!layer)
        return false;
    // Afterwards the layer holds a different item, so a caller must not go on using `path` as the
    // live one.
    path.DiscardOffsetPath();
    if (!layer->DeleteItem(&path, true, false, false))
        return false;
    copy.DiscardOffsetPath();
    return layer->AddItem(&copy, SLOT_INDEXED, true, false);
}

}  // namespace

bool IsDrillKindItem(const CDbItem& item)
{
    const int t = item.GetType();
    return t == ITEM_DRILL || t == ITEM_SLOT || t == ITEM_DRILLED_CIRCLE || t == ITEM_DRILLED_TEXT;
}

SiebMeyerItemData ReadSiebMeyerData(const CDbItem& item)
{
    SiebMeyerItemData data;
    // Outside the dialect the struct keeps its defaults, which is why the Apply functions skip
    // comparing it then.
    if (!PropsInSiebMeyer())
        return data;
    data.pinlessRout = IsPinlessRout(item);
    data.h = GetDepthControlH(item);
    data.k = GetDepthControlK(item);
    data.z = GetDepthControlZ(item);
    return data;
}

NCDrillProperties ReadDrillProperties(const CDbItem& item)
{
    NCDrillProperties p;
    if (const auto* nc = dynamic_cast<const CDbNC*>(&item)) {
        p.tool = nc->GetTool();
        p.plated = nc->GetPlating() != 2;
    }
    p.peckDrilled = IsPecked(item);
    p.siebMeyer = ReadSiebMeyerData(item);
    return p;
}

NCMillCircleProperties ReadMillCircleProperties(const CDbMillCirc& circle)
{
    NCMillCircleProperties p;
    p.tool = circle.GetTool();
    p.plated = circle.GetPlating() != 2;
    p.feedRate = circle.GetFeedRate();
    p.cw = circle.IsClockwise();
    p.inside = circle.IsInside();
    p.siebMeyer = ReadSiebMeyerData(circle);
    return p;
}

NCMillPathProperties ReadMillPathProperties(const CDbMillPath& path)
{
    NCMillPathProperties p;
    p.tool = path.GetTool();
    p.plated = path.GetPlating() != 2;
    p.plungeLength = path.GetPlungeLength();
    p.plungeAngle = path.GetPlungeAngle();
    p.overshoot = path.GetOvershoot();
    p.feedRate = path.GetFeedRate();
    p.compensation = path.GetCompensation();
    p.compensationIndex = path.GetCompensationIndex();
    p.siebMeyer = ReadSiebMeyerData(path);
    return p;
}

// False covers both a refused item and one that already has these values, so it is not a sign of
// failure by itself. For a slot, a difference in the peck setting alone counts as no change.
bool ApplyDrillProperties(CDbItem* item, const NCDrillProperties& props)
{
    auto* nc = dynamic_cast<CDbNC*>(item);
    CLayer* layer = item ? item->GetLayer() : nullptr;
    if (!nc || !layer || !IsDrillKindItem(*item))
        return false;
    const NCDrillProperties now = ReadDrillProperties(*item);
    // Only drills carry the peck flag.
    const bool peckDiffers = item->IsDrill() && now.peckDrilled != props.peckDrilled;
    if (now.tool == props.tool && now.plated == props.plated && !peckDiffers &&
        (!PropsInSiebMeyer() || now.siebMeyer == props.siebMeyer))
        return false;
    std::unique_ptr<CDbItem> copy(item->Clone());
    auto* c = static_cast<CDbNC*>(copy.get());
    c->SetTool(props.tool);
    c->SetPlating(PlatingOf(props.plated));
    SetPecked(*c, props.peckDrilled);
    WriteSiebMeyer(*c, props.siebMeyer);
    return layer->UpdateItem(item, c, true, false, false);
}

bool ApplyMillCircleProperties(CDbItem* item, const NCMillCircleProperties& props)
{
    auto* circle = dynamic_cast<CDbMillCirc*>(item);
    CLayer* layer = item ? item->GetLayer() : nullptr;
    if (!circle || !layer)
        return false;
    const NCMillCircleProperties now = ReadMillCircleProperties(*circle);
    // The feed rate is compared exactly, so even a tiny difference leads to an update.
    if (now.tool == props.tool && now.plated == props.plated && now.cw == props.cw && now.inside == props.inside &&
        now.feedRate == props.feedRate && (!PropsInSiebMeyer() || now.siebMeyer == props.siebMeyer))
        return false;
    CDbMillCirc copy(*circle);
    copy.SetTool(props.tool);
    copy.SetPlating(PlatingOf(props.plated));
    copy.SetClockwise(props.cw);
    copy.SetInside(props.inside);
    copy.SetFeedRate(props.feedRate);
    WriteSiebMeyer(copy, props.siebMeyer);
    return layer->UpdateItem(circle, &copy, true, false, false);
}

bool ApplyMillPathProperties(CDbItem* item, const NCMillPathProperties& props)
{
    auto* path = dynamic_cast<CDbMillPath*>(item);
    CLayer* layer = item ? item->GetLayer() : nullptr;
    if (!path || !layer)
        return false;
    const NCMillPathProperties now = ReadMillPathProperties(*path);
    // These are the values the cut path depends on; a change of feed or plating alone needs no new
    // check.
    const bool recheck = now.compensation != props.compensation || now.compensationIndex != props.compensationIndex ||
                         now.tool != props.tool;
    if (!recheck && now.plated == props.plated && now.plungeLength == props.plungeLength &&
        now.plungeAngle == props.plungeAngle && now.overshoot == props.overshoot && now.feedRate == props.feedRate &&
        (!PropsInSiebMeyer() || now.siebMeyer == props.siebMeyer))
        return false;
    CDbMillPath copy(*path);
    copy.SetTool(props.tool);
    copy.SetPlating(PlatingOf(props.plated));
    copy.SetPlunge(props.plungeLength, props.plungeAngle);
    copy.SetOvershoot(props.overshoot);
    copy.SetFeedRate(props.feedRate);
    copy.SetCompensation(props.compensation);
    copy.SetCompensationIndex(props.compensationIndex);
    WriteSiebMeyer(copy, props.siebMeyer);
    // The copy may have brought along an offset path made with the old values, so it is dropped
    // before the copy is stored.
    copy.DiscardOffsetPath(true);
    if (!layer->UpdateItem(path, &copy, true, false, false))
        return false;
    if (recheck)
        if (const int problem = path->CheckCompensation(); problem != 0)
            path->ReportCompensationProblem(problem, GetDesignEnv().MacroRunning != 0, false);
    return true;
}

// Just a closed path qualifies, its start and end being exactly equal. No undo frame is opened
// here, so the caller has to provide one.
bool DoubleMillPath(CDbItem* item)
{
    auto* path = dynamic_cast<CDbMillPath*>(item);
    if (!path || !path->GetLayer() || path->GetPathStartPoint() != path->GetPathEndPoint())
        return false;
    // Dropped before cloning so that the clone cannot carry an outdated offset path. The geometry
    // is then changed on the clone, and a failure leaves the stored geometry as it was.
    path->DiscardOffsetPath();
    std::unique_ptr<CDbMillPath> copy(static_cast<CDbMillPath*>(path->Clone()));
    CMillPath* geometry = PropsGeometry(*copy);
    if (!geometry || geometry->IsEmpty())
        return false;
    geometry->DoubleClosed();
    return PutCopyInPlace(*path, *copy);
}

// Refuses a path with compensation 0, as there is nothing to apply. Like DoubleMillPath, it relies
// on the caller's undo frame.
bool ApplyCompensation(CDbItem* item)
{
    auto* path = dynamic_cast<CDbMillPath*>(item);
    if (!path || !path->GetLayer() || path->GetCompensation() == 0)
        return false;
    path->DiscardOffsetPath();
    std::unique_ptr<CDbMillPath> copy(static_cast<CDbMillPath*>(path->Clone()));
    if (!copy->ApplyCompensation())
        return false;
    return PutCopyInPlace(*path, *copy);
}

CDbItem* ChangePlunge(CDbItem* item, const TPt<int>& point, int pickTolerance)
{
    auto* path = dynamic_cast<CDbMillPath*>(item);
    CLayer* layer = item ? item->GetLayer() : nullptr;
    if (!path || !layer)
        return nullptr;
    path->DiscardOffsetPath();
    std::unique_ptr<CDbMillPath> copy(static_cast<CDbMillPath*>(path->Clone()));
    CMillPath* geometry = PropsGeometry(*copy);
    if (!geometry)
        return nullptr;
    const int toolWidth = path->GetToolSize();
    // With a tool 100 wide and a pick tolerance of 20, a segment is found up to 120 units from the
    // point.
    const int tolerance = toolWidth + pickTolerance;
    CMPVtx *from = nullptr, *to = nullptr;
    if (!geometry->FindSegmentNear(point, from, to, tolerance))
        return nullptr;
    TPt<int> start;
    TPt<int> nearest;
    // A vertex within reach is reused, which avoids a very short segment beside it. The segment's
    // first vertex is tried first and wins even when the second is nearer; with a reach of 120,
    // distances of 110 and 40 still choose the first.
    if (PropsDistance(point, from->pt) <= tolerance) {
        start = from->pt;
    } else if (PropsDistance(point, to->pt) <= tolerance) {
        start = to->pt;
    } else {
        // Neither end is within reach, so a vertex is added at the nearest point of the segment,
        // giving the path a place to start from.
        DistanceToSegment(point, from, to, nearest);
        if (!geometry->InsertVertexAfter(*from, nearest, toolWidth))
            return nullptr;
        start = nearest;
    }
    if (!geometry->SetStartPoint(start))
        return nullptr;
    // Opened after the last early return, so a pick that fails leaves no empty undo step.
    UndoRecorder().BeginUndoFrame();
    const bool done = PutCopyInPlace(*path, *copy);
    UndoRecorder().EndUndoFrame("Change Mill Path Plunge");
    // The replacement was added last, so the layer's last item is the new path; the caller should
    // continue with it instead of `item`.
    return done ? layer->GetLastItem() : nullptr;
}
