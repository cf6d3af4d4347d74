/*
 * Turns the selected vertices of the vertex editor into copied items or shifts them in place.
 * Points arrive in VertexPointEntry: the first becomes the from point, the next gives the offset d
 * from it, and the copy or move runs with d. Copying takes wholly selected filled polygons first,
 * then whole voids, then writes what is left as open runs. Moving edits a clone of each item and
 * swaps it in only when the edit succeeded. The pending state and the selection live in
 * VertexEditor(), and the preview layers live in VertexPreview().
 */
#include "commands/edit/VertexCopyMove.h"

#include <algorithm>
#include <cstdio>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "commands/edit/Undo.h"
#include "commands/edit/VertexEdit.h"
#include "commands/edit/VertexMarkers.h"
#include "commands/edit/EditRun.h"
#include "fab/ItemPolys.h"
#include "geom/Intersect.h"
#include "geom/PointOps.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/PolyItem.h"
#include "nc/millpath/MillPath.h"
#include "nc/millpath/MillRouts.h"
#include "platform/UiPort.h"

namespace {

bool Macro() { return GetDesignEnv().MacroRunning != 0; }

// Copies a whole entry and changes only its corner and arc flag, so the search stays within the
// layer, slot and contour of like.
bool Has(const std::vector<CSelectedVertex>& group, const CSelectedVertex& like, int corner, int arc)
{
    CSelectedVertex v = like;
    v.corner = corner;
    v.isArc = static_cast<uint8_t>(arc);
    return FindSelectedVertex(group, v) >= 0;
}

// Ends the current run and leaves an empty one behind, whether or not it was kept. A run needs two
// corners: a point followed by an arc centre loses the centre, is left with one corner and is
// dropped.
void Finish(CPolygon& run, std::vector<CPolygon>& runs)
{
    // An arc centre means nothing without the corner the arc ends at, so centres at the tail are
    // stripped before the length is tested.
    while (run.GetCount() && run.GetCrn(run.GetCount() - 1).IsArc())
        run.RemoveCrn(run.GetCount() - 1);
    if (run.GetCount() >= 2) {
        run.SetFlagBits(POLY_RASTER, false);
        run.SetFlagBits(POLY_CLOSED, false);
        runs.push_back(run);
    }
    run = CPolygon();
}


// The entries of one contour (polygon) or of the whole path (mill), in groups.
std::vector<std::vector<CSelectedVertex>> ByContour(const std::vector<CSelectedVertex>& group)
{
    // A group is created with its first entry, so front() is valid in the search. Mill entries
    // ignore the contour number and stay together for the whole path.
    std::vector<std::vector<CSelectedVertex>> out;
    for (const CSelectedVertex& v : group) {
        auto g = std::find_if(out.begin(), out.end(), [&](const auto& x) {
            return x.front().SameItem(v) && (v.mill || x.front().contour == v.contour);
        });
        if (g == out.end())
            out.push_back({v});
        else
            g->push_back(v);
    }
    return out;
}

// Null for a mill entry as well as for an item that is no longer found; the run builders test for
// it.
const CPolygon* ContourOf(const CSelectedVertex& v) { return VertexContour(v); }

bool Circle(const TPt<int>& a, const TPt<int>& m, const TPt<int>& b, TPt<int>& centre, bool& cw)
{
    int radius = 0;
    return ArcFromThreePoints(a, m, b, centre, radius, cw);
}

}  // namespace

// ---- runs ------------------------------------------------------------------------------------------

std::vector<CPolygon> BuildVertexRuns(const std::vector<CSelectedVertex>& group)
{
    // Walks the contour in corner order, not in the order of picking. With straight corners 0 to 5
    // and 1, 2 and 4 selected, corner 3 closes the run {1, 2}, and corner 5 closes {4}, which is
    // too short and is dropped. The entries must belong to one contour or one mill path, because
    // only the first one is used for the look-up.
    std::vector<CPolygon> runs;
    if (group.empty())
        return runs;
    const CSelectedVertex& like = group.front();
    CPolygon run;
    if (!like.mill) {
        const CPolygon* c = ContourOf(like);
        for (int i = 0; c && i < c->GetCount(); ++i) {
            const CPolyCrn& k = c->GetCrn(i);
            if (Has(group, like, i, k.IsArc() ? 1 : 0)) {
                // A run cannot open with an arc centre, since the corner the arc starts from would
                // be absent. Such a centre is passed over and the next selected corner opens the
                // run.
                if (run.GetCount() || !k.IsArc())
                    run.AddCrn(k);
            } else {
                Finish(run, runs);
            }
        }
        // Runs do not wrap around the start. On a closed contour of corners 0 to 4 with 0, 1, 3
        // and 4 selected, the result is the two runs {0, 1} and {3, 4}.
        Finish(run, runs);
        return runs;
    }
    const CMillPath* p = VertexMillPath(like.layerId, like.slot);
    for (int i = 0; p && i < p->GetVertexCount(); ++i) {
        const CMPVtx* v = p->GetVertex(i);
        // A tab breaks a run even when it is selected, and an end vertex cannot open one because
        // no segment starts there.
        if (!Has(group, like, i, 0) || v->IsTab() || (v->IsEnd() && !run.GetCount())) {
            Finish(run, runs);
            continue;
        }
        run.AddCrn(v->pt);
        // The end of a stroke closes the run, so a run never joins two strokes of the path.
        if (v->IsEnd()) {
            Finish(run, runs);
        } else if (v->IsArc()) {
            // A mill arc is stored on its start vertex, so its centre is added as an extra corner
            // after that point. When the midpoint is not selected the run stops at the start point
            // and the arc is left out.
            if (Has(group, like, i, 1))
                run.AddCrn(v->GetCentre(), true, v->IsClockwise());
            else
                Finish(run, runs);
        }
    }
    Finish(run, runs);
    return runs;
}

std::vector<tagVERTEXRUN> BuildVertexMoveRuns(const std::vector<CSelectedVertex>& group)
{
    // Mill paths give no move runs; MoveMillPathVertices works on their vertices directly. For
    // straight corners 0 to 5 with 2 and 3 selected, the result is one run of 1, 2, 3 and 4 in
    // which 1 and 4 are fixed.
    std::vector<tagVERTEXRUN> runs;
    if (group.empty() || group.front().mill)
        return runs;
    const CSelectedVertex& like = group.front();
    const CPolygon* c = ContourOf(like);
    if (!c)
        return runs;
    const int n = c->GetCount();
    tagVERTEXRUN run;
    // Keeps the corner list and the fixed flags the same length; Fixed(i) relies on the shared
    // index.
    auto add = [&](const CPolyCrn& k, bool fixed) {
        run.run.AddCrn(k);
        run.fixed.push_back(fixed);
    };
    auto close = [&] {
        if (run.run.GetCount() >= 2) {
            run.run.SetFlagBits(POLY_RASTER, false);
            runs.push_back(run);
        }
        run = tagVERTEXRUN();
    };
    for (int i = 0; i < n; ++i) {
        const CPolyCrn& k = c->GetCrn(i);
        if (Has(group, like, i, k.IsArc() ? 1 : 0)) {
            // The first selected corner brings its unselected neighbour along as a fixed corner.
            // Corner 0 has none before it, so its run starts with a corner that moves.
            if (!run.run.GetCount() && i > 0) {
                // With an arc in front, the arc's start corner is the fixed one. The centre goes
                // in unfixed because it has to be recalculated when the arc's end moves.
                if (c->GetCrn(i - 1).IsArc() && i >= 2) {
                    add(c->GetCrn(i - 2), true);
                    add(c->GetCrn(i - 1), false);
                } else {
                    add(c->GetCrn(i - 1), true);
                }
            }
            add(k, false);
        } else if (run.run.GetCount()) {
            // The mirror case behind the selection: the arc centre is added unfixed and the arc's
            // far corner fixed, so MoveVertexRun can refit the arc between them.
            if (k.IsArc() && i + 1 < n) {
                add(k, false);
                add(c->GetCrn(i + 1), true);
            } else {
                add(k, true);
            }
            close();
        }
    }
    close();
    return runs;
}

void MoveVertexRun(CPolygon& copy, const tagVERTEXRUN& moveRun, const TPt<int>& d, const TPt<int>& p)
{
    // Positions are read from the original run and written to copy, so no step works on corners
    // already shifted. The copy must have as many corners as the run; otherwise nothing is
    // changed.
    const CPolygon& run = moveRun.run;
    const int n = run.GetCount();
    if (n < 1 || copy.GetCount() != n)
        return;
    auto at = [&](int i) { return run.GetCrn(i).Loc(); };
    auto plus = [&](const TPt<int>& q) { return TPt<int>(q.x + d.x, q.y + d.y); };
    // When no circle goes through the three points, the centre and direction in copy stay as they
    // were.
    auto refit = [&](int arc, const TPt<int>& a, const TPt<int>& m, const TPt<int>& b) {
        TPt<int> centre;
        bool cw = false;
        if (Circle(a, m, b, centre, cw)) {
            copy.GetCrn(arc).SetLoc(centre);
            copy.GetCrn(arc).SetCW(cw);
        }
    };
    // The corners from "from" up to but not including "to" are plainly shifted. For fixed, arc,
    // moved, arc, fixed (n = 5) the range becomes 2 to 3: corner 2 is shifted, and the centres 1
    // and 3 are refitted.
    int from = 0, to = n;
    if (n >= 3 && moveRun.Fixed(0) && run.GetCrn(1).IsArc()) {
        const TPt<int> mid = ArcMidPoint(at(0), at(1), at(2), run.GetCrn(1).IsCW());
        // Both ends fixed means that only the arc's midpoint was selected. The arc is then laid
        // through the insertion point p itself, and d plays no part.
        if (moveRun.Fixed(2)) {
            refit(1, at(0), p, at(2));
            return;
        }
        // The start stays while the midpoint and the end shift, which bends the arc to its new
        // end. The end corner itself is shifted by the loop below, so the range starts at 2.
        refit(1, at(0), plus(mid), plus(at(2)));
        from = 2;
    } else if (moveRun.Fixed(0)) {
        from = 1;
    }
    // Refits the last arc in the same way, with its end held. The range then stops before the
    // centre, which would otherwise be shifted on top of the refit.
    if (n >= 3 && moveRun.Fixed(n - 1) && run.GetCrn(n - 2).IsArc() && n - 2 >= from) {
        const TPt<int> mid = ArcMidPoint(at(n - 3), at(n - 2), at(n - 1), run.GetCrn(n - 2).IsCW());
        refit(n - 2, plus(at(n - 3)), plus(mid), at(n - 1));
        to = n - 2;
    } else if (moveRun.Fixed(n - 1)) {
        to = n - 1;
    }
    // Arcs with both ends inside this range shift together with their centres and keep their
    // shape.
    for (int i = from; i < to; ++i)
        copy.GetCrn(i).SetLoc(plus(at(i)));
    copy.ResetExtents();
}

// ---- starting -------------------------------------------------------------------------------------

bool HasAdjacentSelection()
{
    // Adjacency is cached in the entries and depends on the whole selection, so the cache is set
    // back to unknown before it is worked out again.
    std::vector<CSelectedVertex>& sel = VertexEditor().selection;
    for (CSelectedVertex& v : sel)
        v.adjacent = -1;
    bool any = false;
    // The call stands to the left of ||, so it runs for each entry even after one was found.
    // RasterCopyAllowed reads the adjacent flags that this leaves behind.
    for (size_t i = 0; i < sel.size(); ++i)
        any = IsVertexAdjacent(sel[i]) || any;
    return any;
}

bool RasterCopyAllowed()
{
    // Runs taken from a filled polygon are written as lines with the current D-Code, so that
    // aperture must be round, square or rectangular. With another or undefined one, copying is
    // allowed only if no adjacent entry lies on a filled polygon. HasAdjacentSelection must have
    // run first.
    CLayerTable* design = GetLayerTable();
    CApertureList* list = design ? design->GetApertureList() : nullptr;
    const int d = GetDesignEnv().CurrentDcode;
    if (list && list->IsDefined(d)) {
        if (const CAperture* ap = list->GetAperture(d)) {
            const int shape = ap->GetShapeType();
            if (shape == ApShapeRound || shape == ApShapeSquare || shape == ApShapeRectangle)
                return true;
        }
    }
    for (CSelectedVertex& v : VertexEditor().selection)
        if (!v.mill && v.adjacent == 1)
            if (CDbPoly* p = VertexPolyItem(v.layerId, v.slot); p && p->IsRaster())
                return false;
    return true;
}

bool IsSingleMovePoint()
{
    // A closed contour stores its start point twice, as first and last corner. Picking that point
    // selects two entries, and they count here as one point.
    const std::vector<CSelectedVertex>& sel = VertexEditor().selection;
    if (sel.size() == 1)
        return true;
    return sel.size() == 2 && sel[0].SameItem(sel[1]) && (sel[0].mill || sel[0].contour == sel[1].contour) &&
        ((IsContourStart(sel[0]) && IsContourEnd(sel[1])) || (IsContourStart(sel[1]) && IsContourEnd(sel[0])));
}

bool StartVertexCopy()
{
    CVertexEditor& ed = VertexEditor();
    if (!RequireSelectedVertices())
        return false;
    // This test comes before RasterCopyAllowed because it sets the adjacent flags that the other
    // one reads. Under a macro both refusals are silent and only the return value tells.
    if (!HasAdjacentSelection()) {
        if (!Macro())
            ShowMessage(MsgOk | MsgIconWarning, "Warning", kOnlyAdjacentCopy);
        return false;
    }
    if (!RasterCopyAllowed()) {
        if (!Macro())
            ShowMessage(MsgOk | MsgIconWarning, "Warning", kRasterCopyDcode);
        return false;
    }
    // Set before the markers are shown, since QualifiesForPending judges an entry by the pending
    // operation.
    ed.pending = VP_COPY;
    ed.fromSet = ed.fromAuto = false;
    ShowUnqualifiedMarkers();
    SetPromptText("Copy - enter from point...");
    return true;
}

bool StartVertexMove()
{
    CVertexEditor& ed = VertexEditor();
    if (!RequireSelectedVertices())
        return false;
    ed.pending = VP_MOVE;
    ed.fromSet = ed.fromAuto = false;
    TPt<int> at;
    // A single point serves as its own from point, so the next point entered is already the
    // insertion point. fromAuto records this for CancelVertexPending, which then has no from point
    // to go back to.
    if (IsSingleMovePoint() && VertexLocation(ed.selection.front(), at)) {
        ed.from = at;
        ed.fromSet = ed.fromAuto = true;
        StartVertexMovePreview(at);
        SetPromptText("Move - enter insertion point...");
    } else {
        SetPromptText("Move - enter from point...");
    }
    return true;
}

// ---- copy -------------------------------------------------------------------------------------------

namespace {

bool AllCornersSelected(const std::vector<CSelectedVertex>& sel, const CVertexEditItem& it, int contour, int count)
{
    // Compares a count of entries with the corner count, which relies on the selection holding a
    // corner no more than once. Arc centres are corners too and must be selected as well. An empty
    // contour never counts as whole.
    int n = 0;
    for (const CSelectedVertex& v : sel)
        if (!v.mill && v.layerId == it.layerId && v.slot == it.slot && v.contour == contour)
            ++n;
    return count > 0 && n == count;
}

void SetAside(std::vector<CSelectedVertex>& sel, std::vector<CSelectedVertex>& aside, const CVertexEditItem& it,
              int contour)
{
    // Takes the entries out of the working selection so the later steps do not copy them again as
    // runs; CopyVerticesCommand puts them back at the end. The index advances only when nothing
    // was erased, because erasing brings the next entry to k.
    for (size_t k = 0; k < sel.size();) {
        const CSelectedVertex& v = sel[k];
        if (!v.mill && v.layerId == it.layerId && v.slot == it.slot && v.contour == contour) {
            aside.push_back(v);
            sel.erase(sel.begin() + static_cast<long>(k));
        } else {
            ++k;
        }
    }
}

int CopyWholePolygons(std::vector<CSelectedVertex>& sel, std::vector<CSelectedVertex>& aside, const TPt<int>& d)
{
    int added = 0;
    // Loops over a copy of the item list, so the loop does not depend on the live list while items
    // are added.
    for (const CVertexEditItem& it : std::vector<CVertexEditItem>(VertexEditor().items)) {
        CDbPoly* poly = VertexPolyItem(it.layerId, it.slot);
        CLayer* layer = VertexLayer(it.layerId);
        if (!poly || !layer || !poly->IsRaster() || !AllCornersSelected(sel, it, 0, poly->GetOutline()->GetCount()))
            continue;
        std::unique_ptr<CDbItem> owned(poly->Clone());
        auto* clone = static_cast<CDbPoly*>(owned.get());
        // The clone starts without voids and gets back only those that are wholly selected. Voids
        // count from 1, because contour 0 is the outline.
        clone->DeleteVoids();
        for (int k = 1; k <= poly->GetVoidCount(); ++k) {
            const CPolygon* v = VertexContour(*poly, k);
            if (v && AllCornersSelected(sel, it, k, v->GetCount())) {
                CPolygon* copy = clone->AddVoid();
                *copy = *v;
                copy->SetFlagBits(POLY_VOID, true);
                SetAside(sel, aside, it, k);
            }
        }
        SetAside(sel, aside, it, 0);
        clone->Offset(d);
        if (layer->AddItem(clone, SLOT_INDEXED, true, false))
            ++added;
    }
    return added;
}

bool ContoursTouch(const CPolygon& a, const CPolygon& b)
{
    // The extents are compared first, which spares building two polygons for contours that lie
    // apart. A contour that cannot be converted counts as not touching.
    if (!a.GetExtents().Intersect(b.GetExtents()))
        return false;
    std::unique_ptr<CZandroPoly> pa(PolygonToZandroPoly(a)), pb(PolygonToZandroPoly(b));
    return pa && pb && pa->Touching(*pb);
}

// A void copy goes into the first filled polygon of the layer whose outline it touches (else
// into its own item), which is replaced by a clone holding it.
int CopyWholeVoids(std::vector<CSelectedVertex>& sel, std::vector<CSelectedVertex>& aside, const TPt<int>& d)
{
    struct Pending {
        CVertexEditItem source;
        CPolygon contour;
    };
    // The copies are gathered before anything is written. ReplaceVertexItem changes the editor's
    // item list and the slots, which would break the loop over that list and the selection
    // look-ups.
    std::vector<Pending> copies;
    for (const CVertexEditItem& it : VertexEditor().items) {
        CDbPoly* poly = VertexPolyItem(it.layerId, it.slot);
        for (int k = 1; poly && k <= poly->GetVoidCount(); ++k) {
            const CPolygon* v = VertexContour(*poly, k);
            if (!v || !AllCornersSelected(sel, it, k, v->GetCount()))
                continue;
            // Holds the contour by value, so it stays usable after the item it came from has been
            // replaced.
            Pending p{it, *v};
            p.contour.Offset(d);
            p.contour.SetFlagBits(POLY_VOID, true);
            copies.push_back(p);
            SetAside(sel, aside, it, k);
        }
    }
    int written = 0;
    // A pass removes at least the first pending void, so the loop ends even when a void touches no
    // polygon or its item is not found.
    while (!copies.empty()) {
        const Pending first = copies.front();
        CLayer* layer = VertexLayer(first.source.layerId);
        CDbPoly* own = VertexPolyItem(first.source.layerId, first.source.slot);
        if (!layer || !own) {
            copies.erase(copies.begin());
            continue;
        }
        CDbPoly* target = own;
        if (!ContoursTouch(first.contour, *own->GetOutline()))
            for (CDbItem* item : LiveItemsOf(*layer))
                if (auto* p = dynamic_cast<CDbPoly*>(item); p && p != own && p->IsRaster() &&
                    ContoursTouch(first.contour, *p->GetOutline())) {
                    target = p;
                    break;
                }
        std::unique_ptr<CDbItem> owned(target->Clone());
        auto* clone = static_cast<CDbPoly*>(owned.get());
        for (auto c = copies.begin(); c != copies.end();) {
            if (c == copies.begin() || (c->source.layerId == first.source.layerId &&
                                        ContoursTouch(c->contour, *target->GetOutline()))) {
                *clone->AddVoid() = c->contour;
                c = copies.erase(c);
            } else {
                ++c;
            }
        }
        // A negative slot means that the clone did not get into the layer.
        if (ReplaceVertexItem(*layer, *target, clone) >= 0)
            ++written;
    }
    return written;
}

int WritePolygonRuns(const std::vector<CPolygon>& runs, const CSelectedVertex& like, const TPt<int>& d)
{
    CDbPoly* src = VertexPolyItem(like.layerId, like.slot);
    CLayer* layer = VertexLayer(like.layerId);
    if (!src || !layer)
        return 0;
    // A filled polygon's edges become lines and need a D-Code to be drawn with, so they take the
    // current one. A line polygon keeps its own.
    const int dcode = src->IsRaster() ? GetDesignEnv().CurrentDcode : src->GetDCode();
    int added = 0;
    for (const CPolygon& r : runs) {
        CPolygon c = r;
        c.SetFlagBits(POLY_RASTER, false);
        c.Offset(d);
        CDbPoly poly(c);
        poly.SetDCode(dcode);
        if (layer->AddItem(&poly, SLOT_INDEXED, true, false))
            ++added;
    }
    return added;
}

int WriteMillPathRuns(const std::vector<CPolygon>& runs, const CSelectedVertex& like, const TPt<int>& d)
{
    // Reverses what BuildVertexRuns did for mill paths: an arc-centre corner is folded back into
    // the vertex that starts the arc. The new item takes the tool, compensation and overshoot of
    // its source.
    CDbMillPath* src = VertexMillItem(like.layerId, like.slot);
    CLayer* layer = VertexLayer(like.layerId);
    if (!src || !layer)
        return 0;
    int added = 0;
    for (const CPolygon& r : runs) {
        CDbMillPath item(src->GetTool(), src->GetCompensation(), src->GetOvershoot());
        CMillPath* path = MillPathOf(&item);
        if (!path)
            continue;
        const int n = r.GetCount();
        for (int i = 0; i < n; ++i) {
            const CPolyCrn& k = r.GetCrn(i);
            if (k.IsArc())
                continue;
            const TPt<int> pt(k.Loc().x + d.x, k.Loc().y + d.y);
            const bool arc = i + 1 < n && r.GetCrn(i + 1).IsArc();
            const TPt<int> centre = arc ? TPt<int>(r.GetCrn(i + 1).Loc().x + d.x, r.GetCrn(i + 1).Loc().y + d.y) : TPt<int>();
            // The first vertex plunges, the last one ends the stroke and those between are plain.
            // A run A, centre, B, C gives an arc plunge at A, a segment vertex at B and an end at
            // C. Finish guarantees that the last corner is a point, so an end is always written.
            const int kind = i == 0 ? (arc ? MP_ARC_PLG : MP_SEG_PLG) : i == n - 1 ? MP_EXT : (arc ? MP_ARC : MP_SEG);
            path->AddTail(NewVertexOfKind(kind, pt, centre, arc && r.GetCrn(i + 1).IsCW()));
        }
        path->RecalcExtents();
        item.DiscardOffsetPath(true);
        if (layer->AddItem(&item, SLOT_INDEXED, true, false))
            ++added;
    }
    return added;
}

}  // namespace

int CopyVerticesCommand(const TPt<int>& d, bool shiftHeld)
{
    CVertexEditor& ed = VertexEditor();
    if (!ConfirmVertexEdit("Copy selected vertices?", shiftHeld))
        return 0;
    ClearSelectedVertexMarkers();
    ClearAllVertexMarkers();
    // Works on a copy of the selection that shrinks as whole contours are set aside. The order
    // matters: polygons go with their wholly selected voids, then the remaining whole voids, and
    // only the rest becomes open runs.
    std::vector<CSelectedVertex> sel = ed.selection, aside;
    int added = 0;
    {
        CUndoFrameScope frame("Copy Vertices");
        added += CopyWholePolygons(sel, aside, d);
        added += CopyWholeVoids(sel, aside, d);
        for (const std::vector<CSelectedVertex>& g : VertexGroupsByItem(sel))
            for (const std::vector<CSelectedVertex>& c : ByContour(g)) {
                const std::vector<CPolygon> runs = BuildVertexRuns(c);
                added += c.front().mill ? WriteMillPathRuns(runs, c.front(), d) : WritePolygonRuns(runs, c.front(), d);
            }
    }
    // Whole voids written into their items moved those items to new slots: entries follow.
    std::vector<CSelectedVertex> all = sel;
    all.insert(all.end(), aside.begin(), aside.end());
    ed.selection.clear();
    // Entries whose item can no longer be looked up are dropped here, so the markers are drawn
    // only for live items.
    for (const CSelectedVertex& v : all)
        if (VertexItem(v))
            ed.selection.push_back(v);
    ShowAllVertexMarkers();
    ShowSelectedVertexMarkers();
    return added;
}

// ---- move ---------------------------------------------------------------------------------------------

namespace {

bool MovePolygonContour(CPolygon& contour, const std::vector<CSelectedVertex>& group, const TPt<int>& d,
                        const TPt<int>& p)
{
    // The runs are built from the live item, while contour belongs to its clone. The first corner
    // of a run is therefore searched for in the clone by location, arc flag and direction.
    for (const tagVERTEXRUN& run : BuildVertexMoveRuns(group)) {
        int at = -1;
        for (int i = 0; i < contour.GetCount() && at < 0; ++i) {
            const CPolyCrn& k = contour.GetCrn(i);
            const CPolyCrn& r = run.run.GetCrn(0);
            if (k.Loc() == r.Loc() && k.IsArc() == r.IsArc() && k.IsCW() == r.IsCW())
                at = i;
        }
        // May leave the contour partly changed; MoveItem then gives up the whole clone, so the
        // item in the layer stays as it was.
        if (at < 0)
            return false;
        CPolygon copy = run.run;
        MoveVertexRun(copy, run, d, p);
        if (at + copy.GetCount() > contour.GetCount())
            return false;
        // Corners are overwritten in place. The corner count does not change, so the corner
        // numbers in the selection still hold after a move.
        for (int i = 0; i < copy.GetCount(); ++i) {
            CPolyCrn& k = contour.GetCrn(at + i);
            k.SetLoc(copy.GetCrn(i).Loc());
            k.SetArc(copy.GetCrn(i).IsArc());
            k.SetCW(copy.GetCrn(i).IsCW());
        }
    }
    contour.ResetExtents();
    return true;
}

bool MoveMillPathVertices(CMillPath& path, const std::vector<CSelectedVertex>& group, const TPt<int>& d,
                          const TPt<int>& p)
{
    const CSelectedVertex& like = group.front();
    // Reads come from this untouched clone, because an arc needs the old position of the next
    // vertex and the loop has already changed earlier ones.
    std::unique_ptr<CMillPath> old(path.Clone());
    auto plus = [&](const TPt<int>& q) { return TPt<int>(q.x + d.x, q.y + d.y); };
    for (int i = 0; i < old->GetVertexCount(); ++i) {
        const CMPVtx* v = old->GetVertex(i);
        const bool a = Has(group, like, i, 0);
        const bool m = v->IsArc() && Has(group, like, i, 1);
        // An arc lives on its start vertex, so that vertex must be replaced even when only the
        // arc's end point is selected.
        const bool endMoves = v->IsArc() && Has(group, like, i + 1, 0);
        if (!a && !m && !endMoves)
            continue;
        // A line has no shape to keep, so shifting its own point is enough; its end belongs to the
        // next vertex.
        if (!v->IsArc() || !old->GetVertex(i + 1)) {
            if (a)
                path.GetVertex(i)->pt = plus(v->pt);
            continue;
        }
        const CMPVtx* nx = old->GetVertex(i + 1);
        const bool ns = Has(group, like, i + 1, 0);
        const TPt<int> mid = ArcMidPoint(v->pt, v->GetCentre(), nx->pt, v->IsClockwise());
        TPt<int> s = v->pt, centre = v->GetCentre();
        bool cw = v->IsClockwise();
        bool ok = true;
        // With start, midpoint and end selected the arc shifts as a whole. In the cases below a
        // circle is laid through three points, where the selected ones are shifted and the others
        // mostly stay.
        if (ns && a && m) {
            s = plus(v->pt);
            centre = plus(v->GetCentre());
        } else if (ns && !a) {
            // Its midpoint selected, or neither end but the next: the arc keeps its start.
            ok = Circle(v->pt, plus(mid), plus(nx->pt), centre, cw);
        } else if (ns) {
            s = plus(v->pt);
            ok = Circle(s, mid, plus(nx->pt), centre, cw);
        } else if (a && m) {
            s = plus(v->pt);
            ok = Circle(s, plus(mid), nx->pt, centre, cw);
        } else if (a) {
            s = plus(v->pt);
            ok = Circle(s, mid, nx->pt, centre, cw);
        } else {
            // Only the midpoint is selected: both ends stay and the arc is drawn through the
            // insertion point p instead of an offset midpoint.
            ok = Circle(v->pt, p, nx->pt, centre, cw);
        }
        if (!ok)
            return false;
        // Replaces only vertex i. The arc's end is the point of vertex i + 1, which moves in its
        // own turn of the loop.
        path.ReplaceAt(i, NewVertexOfKind(v->GetKind(), s, centre, cw));
    }
    path.RecalcExtents();
    return true;
}

bool MoveItem(std::vector<CSelectedVertex>& group, const TPt<int>& d, const TPt<int>& p)
{
    CDbItem* item = VertexItem(group.front());
    CLayer* layer = VertexLayer(group.front().layerId);
    if (!item || !layer)
        return false;
    // The edit is made on a clone, so a contour that fails leaves the live item and the entries'
    // slots untouched, and the vertices stay selected.
    std::unique_ptr<CDbItem> owned(item->Clone());
    bool ok = true;
    if (group.front().mill) {
        CMillPath* path = MillPathOf(owned.get());
        ok = path && MoveMillPathVertices(*path, group, d, p);
    } else {
        auto* clone = static_cast<CDbPoly*>(owned.get());
        for (const std::vector<CSelectedVertex>& c : ByContour(group)) {
            CPolygon* contour = VertexContour(*clone, c.front().contour);
            ok = ok && contour && MovePolygonContour(*contour, c, d, p);
        }
    }
    if (!ok) {
        owned->Unlink();
        return false;
    }
    // The replaced item gets a new slot, which the entries must take over. On failure the slot is
    // -1; MoveVertices then finds no item for these entries and drops them.
    const int32_t slot = ReplaceVertexItem(*layer, *item, owned.get());
    for (CSelectedVertex& v : group) {
        v.slot = slot;
        v.ClearCaches();
    }
    return slot >= 0;
}

}  // namespace

bool MoveVertices(const TPt<int>& d, const TPt<int>& p)
{
    CVertexEditor& ed = VertexEditor();
    // Grouping by item makes one clone and one replacement per item, however many of its vertices
    // are selected.
    std::vector<std::vector<CSelectedVertex>> groups = VertexGroupsByItem(ed.selection);
    int moved = 0, failed = 0;
    {
        CUndoFrameScope frame("Move Vertices");
        for (std::vector<CSelectedVertex>& g : groups)
            (MoveItem(g, d, p) ? moved : failed) += 1;
    }
    ed.selection.clear();
    for (const std::vector<CSelectedVertex>& g : groups)
        for (const CSelectedVertex& v : g)
            if (VertexItem(v))
                ed.selection.push_back(v);
    if (failed) {
        char text[96];
        std::snprintf(text, sizeof text, "Unable to move the selected vertices of %d objects.", failed);
        AddLogLine(text, LOG_WARNING);
        if (!Macro() && !ed.promptsDisabled)
            ShowMessage(MsgOk | MsgIconWarning, "Warning", text);
    }
    // Two moved and two failed count as success, one moved and two failed do not. VertexPointEntry
    // takes the new from point only on true.
    return moved >= failed;
}

// ---- points and Esc -----------------------------------------------------------------------------------

int VertexPointEntry(const TPt<int>& p, bool shiftHeld)
{
    CVertexEditor& ed = VertexEditor();
    // A pending fillet or chamfer is cancelled by a point. The result 0 tells the caller that the
    // point was not used here.
    if (ed.pending != VP_COPY && ed.pending != VP_MOVE) {
        if (ed.pending != VP_NONE) {
            ClearUnqualifiedMarkers();
            ed.pending = VP_NONE;
            ed.fromSet = false;
            SetPromptText(kVertexPrompt);
        }
        return 0;
    }
    if (!ed.fromSet) {
        ed.from = p;
        ed.fromSet = true;
        ed.fromAuto = false;
        if (ed.pending == VP_COPY) {
            StartVertexCopyPreview(p);
            SetPromptText("Copy - enter insertion point...");
        } else {
            StartVertexMovePreview(p);
            SetPromptText("Move - enter insertion point...");
        }
        return 1;
    }
    // The from point and the pending state outlast a copy, so further insertion points place more
    // copies, measured from the same from point.
    const TPt<int> d(p.x - ed.from.x, p.y - ed.from.y);
    if (ed.pending == VP_COPY) {
        CopyVerticesCommand(d, shiftHeld);
        return 2;
    }
    if (!ConfirmVertexEdit("Move selected vertices?", shiftHeld))
        return 2;
    EndVertexPreview();
    ClearSelectedVertexMarkers();
    ClearAllVertexMarkers();
    // After a successful move the vertices sit at p, so the next offset is measured from there.
    // Otherwise the old from point stays valid.
    if (MoveVertices(d, p))
        ed.from = p;
    ShowAllVertexMarkers();
    ShowSelectedVertexMarkers();
    // The preview is built again because the moved items were replaced and the old runs show the
    // former shape.
    StartVertexMovePreview(ed.from);
    return 2;
}

void CancelVertexPending()
{
    CVertexEditor& ed = VertexEditor();
    if (ed.pending != VP_COPY && ed.pending != VP_MOVE)
        return;
    EndVertexPreview();
    // The first Esc gives up the from point and asks for it again, the second ends the operation.
    // A from point taken from the single selected vertex was never entered, so there Esc ends the
    // move at once.
    if (ed.fromSet && !(ed.pending == VP_MOVE && ed.fromAuto)) {
        ed.fromSet = false;
        SetPromptText(ed.pending == VP_COPY ? "Copy - enter from point..." : "Move - enter from point...");
        return;
    }
    ed.pending = VP_NONE;
    ed.fromSet = ed.fromAuto = false;
    ClearUnqualifiedMarkers();
}

// ---- previews ---------------------------------------------------------------------------------------------

CVertexPreview& VertexPreview()
{
    static CVertexPreview preview;
    return preview;
}

namespace {

std::unique_ptr<CLayer> PreviewLayer() { return MakeVertexEditorLayer(); }

void AddRun(CLayer& layer, const CPolygon& run)
{
    CPolygon c = run;
    c.SetFlagBits(POLY_RASTER, false);
    CDbPoly poly(c);
    poly.SetDCode(0);
    layer.AddItem(&poly, SLOT_INDEXED, false, false);
}

}  // namespace

void StartVertexCopyPreview(const TPt<int>& from)
{
    CVertexPreview& pv = VertexPreview();
    // An absent moved layer marks the preview as a copy; VertexPreviewLayer tests for it.
    pv.moved.reset();
    pv.runs = PreviewLayer();
    pv.anchor = from;
    if (!pv.runs)
        return;
    for (const std::vector<CSelectedVertex>& g : VertexGroupsByItem(VertexEditor().selection))
        for (const std::vector<CSelectedVertex>& c : ByContour(g))
            for (const CPolygon& r : BuildVertexRuns(c))
                AddRun(*pv.runs, r);
    pv.shown = true;
}

void StartVertexMovePreview(const TPt<int>& from)
{
    CVertexPreview& pv = VertexPreview();
    pv.runs = PreviewLayer();
    pv.moved = PreviewLayer();
    // The fixed lists and the items of both layers belong together by index, so the three must be
    // filled in the same order.
    pv.fixed.clear();
    pv.anchor = from;
    if (!pv.runs || !pv.moved)
        return;
    for (const std::vector<CSelectedVertex>& g : VertexGroupsByItem(VertexEditor().selection)) {
        if (g.front().mill) {
            // A mill path's moved vertices shown as the run of its selected points and arcs.
            for (const CPolygon& r : BuildVertexRuns(g)) {
                AddRun(*pv.runs, r);
                AddRun(*pv.moved, r);
                // All flags are false, so MoveVertexRun shifts a mill run as a whole and refits no
                // arc in the preview.
                pv.fixed.emplace_back(static_cast<size_t>(r.GetCount()), false);
            }
            continue;
        }
        for (const std::vector<CSelectedVertex>& c : ByContour(g))
            for (const tagVERTEXRUN& r : BuildVertexMoveRuns(c)) {
                AddRun(*pv.runs, r.run);
                AddRun(*pv.moved, r.run);
                pv.fixed.push_back(r.fixed);
            }
    }
    pv.shown = true;
}

CLayer* VertexPreviewLayer(const TPt<int>& cursor)
{
    CVertexPreview& pv = VertexPreview();
    if (!pv.shown || !pv.runs)
        return nullptr;
    if (!pv.moved)
        return pv.runs.get();
    // The cursor serves both as the offset from the anchor and as the point for an arc whose
    // midpoint alone is selected.
    const TPt<int> d(cursor.x - pv.anchor.x, cursor.y - pv.anchor.y);
    std::vector<CDbItem*> runs = LiveItemsOf(*pv.runs), moved = LiveItemsOf(*pv.moved);
    for (size_t i = 0; i < runs.size() && i < moved.size(); ++i) {
        auto* r = static_cast<CDbPoly*>(runs[i]);
        auto* m = static_cast<CDbPoly*>(moved[i]);
        // Starts from the unmoved run at each call, so rounding does not add up while the cursor
        // moves.
        tagVERTEXRUN run{*r->GetOutline(), i < pv.fixed.size() ? pv.fixed[i] : std::vector<bool>()};
        CPolygon copy = run.run;
        // Runs without fixed neighbours (mill paths) move whole.
        MoveVertexRun(copy, run, d, cursor);
        *m->GetOutline() = copy;
        m->GetOutline()->ResetExtents();
    }
    return pv.moved.get();
}

void EndVertexPreview()
{
    CVertexPreview& pv = VertexPreview();
    pv.runs.reset();
    pv.moved.reset();
    pv.fixed.clear();
    pv.shown = false;
}
