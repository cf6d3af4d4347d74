/*
 * Keeps the vertex editor's items and selected vertices, and deletes, fillets or chamfers the
 * selected corners. An entry names its vertex by layer, slot, contour and corner, and the item is
 * looked up afresh whenever it is needed. An edit takes the selection split by item, changes a
 * clone, renumbers the entries as corners come and go, and swaps the clone in through
 * ReplaceEditedItem, which yields a new slot that the entries must take over. Polygons and mill
 * paths have parallel functions, because a polygon stores an arc as a corner of its own and a mill
 * path stores it on the start vertex.
 */
#include "commands/edit/VertexEdit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/MessageBoxEx.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/Units.h"
#include "appsvc/WindowPlacement.h"
#include "apertures/ApertureList.h"
#include "commands/edit/Undo.h"
#include "commands/edit/VertexMarkers.h"
#include "geom/Intersect.h"
#include "geom/PointOps.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "libs/polygon/ZandroPEdge.h"
#include "model/DbItem.h"
#include "model/Dimensions.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/PolyItem.h"
#include "nc/millpath/MillPath.h"
#include "nc/millpath/MillRouts.h"
#include "platform/UiPort.h"

void CVertexEditor::DropAllLists()
{
    // Only the lists and the pending state are reset; the corner size, the tolerance and the
    // confirm settings stay for the next use.
    ClearVertexMarkers();
    items.clear();
    selection.clear();
    subPolyCheck.clear();
    pending = VP_NONE;
    fromSet = fromAuto = false;
}

CVertexEditor& VertexEditor()
{
    // The one editor state that the commands, markers and look-ups share; it is built on first
    // use.
    static CVertexEditor editor;
    return editor;
}

// ---- live look-up ------------------------------------------------------------------------------

CLayer* VertexLayer(uint32_t layerId)
{
    CLayerTable* design = GetLayerTable();
    return design ? design->FindLayerById(layerId) : nullptr;
}

CDbPoly* VertexPolyItem(uint32_t layerId, int32_t slot)
{
    // The slot is checked against the store before it is read, so -1, left by a failed
    // replacement, simply gives null. An empty slot or an item of another type gives null too.
    CLayer* layer = VertexLayer(layerId);
    if (!layer || !layer->HasStorage() || slot < 0 || slot >= layer->GetSlotCount())
        return nullptr;
    CItemSlot* s = layer->GetSlot(slot);
    return s && s->HasLiveItem() ? dynamic_cast<CDbPoly*>(s->item) : nullptr;
}

CDbMillPath* VertexMillItem(uint32_t layerId, int32_t slot)
{
    // The same look-up for mill paths. A slot that now holds a polygon gives null because of the
    // cast.
    CLayer* layer = VertexLayer(layerId);
    if (!layer || !layer->HasStorage() || slot < 0 || slot >= layer->GetSlotCount())
        return nullptr;
    CItemSlot* s = layer->GetSlot(slot);
    return s && s->HasLiveItem() ? dynamic_cast<CDbMillPath*>(s->item) : nullptr;
}

CMillPath* VertexMillPath(uint32_t layerId, int32_t slot) { return MillPathOf(VertexMillItem(layerId, slot)); }

CPolygon* VertexContour(CDbPoly& poly, int contour)
{
    // Contour 0 is the outline and the voids count from 1, so contour 2 is one step past the first
    // void. The voids are a list, so the look-up walks through it.
    if (contour == 0)
        return poly.GetOutline();
    if (contour < 0 || contour > poly.GetVoidCount())
        return nullptr;
    auto it = poly.GetVoids()->begin();
    std::advance(it, contour - 1);
    return &**it;
}

const CPolygon* VertexContour(const CSelectedVertex& v)
{
    // Mill entries have no contour; callers that get null for them turn to EntryPath.
    if (v.mill)
        return nullptr;
    CDbPoly* poly = VertexPolyItem(v.layerId, v.slot);
    return poly ? VertexContour(*poly, v.contour) : nullptr;
}

namespace {

TPt<int> CornerLocation(const CPolygon& c, int i)
{
    // An arc corner holds the centre, which may lie far from the drawn line, so the arc's midpoint
    // stands for it. Without a corner on both sides there is no arc to measure and the stored
    // point is used.
    const CPolyCrn& k = c.GetCrn(i);
    if (k.IsArc() && i > 0 && i + 1 < c.GetCount())
        return ArcMidPoint(c.GetCrn(i - 1).Loc(), k.Loc(), c.GetCrn(i + 1).Loc(), k.IsCW());
    return k.Loc();
}

bool IsClosedContour(const CPolygon& c)
{
    // Needs both the closed flag and a last corner that repeats the first. The start point then
    // exists twice, and the code that edits it must keep both in step.
    const int n = c.GetCount();
    return c.IsClosed() && n > 1 && c.GetCrn(0).Loc() == c.GetCrn(n - 1).Loc();
}

bool Selected(const std::vector<CSelectedVertex>& list, const CSelectedVertex& like, int corner)
{
    CSelectedVertex v = like;
    v.corner = corner;
    return FindSelectedVertex(list, v) >= 0;
}

bool SelectedMill(const std::vector<CSelectedVertex>& list, const CSelectedVertex& like, int vertex, int arc)
{
    // A mill vertex and the arc that starts there share one index, and only the arc flag tells the
    // two entries apart.
    CSelectedVertex v = like;
    v.corner = vertex;
    v.isArc = static_cast<uint8_t>(arc);
    return FindSelectedVertex(list, v) >= 0;
}

const CMillPath* EntryPath(const CSelectedVertex& v) { return v.mill ? VertexMillPath(v.layerId, v.slot) : nullptr; }

// The vertex's point, or the midpoint of the arc that starts there.
bool MillLocation(const CMillPath& p, int i, bool arc, TPt<int>& out)
{
    const CMPVtx* v = p.GetVertex(i);
    if (!v)
        return false;
    if (!arc) {
        out = v->pt;
        return true;
    }
    // The arc ends at the next vertex, so a last vertex or a line vertex has no midpoint and gives
    // false.
    const CMPVtx* n = p.GetVertex(i + 1);
    if (!v->IsArc() || !n)
        return false;
    out = ArcMidPoint(v->pt, v->GetCentre(), n->pt, v->IsClockwise());
    return true;
}

bool InRect(const TPt<int>& p, const TRct<int>& rect)
{
    // The corners of the rectangle may come in any order, as when it is dragged up or to the left.
    // Points on its edge count as inside.
    return p.x >= std::min(rect.x1, rect.x2) && p.x <= std::max(rect.x1, rect.x2) && p.y >= std::min(rect.y1, rect.y2) &&
        p.y <= std::max(rect.y1, rect.y2);
}

}  // namespace

int VertexItemMarkerSize(uint32_t layerId, int32_t slot)
{
    // Twice the tool size for a mill path, or twice the larger aperture side for a line polygon:
    // 2000 by 5000 gives 10000. Filled polygons, undefined apertures and sizes of zero fall back
    // to 100000.
    CLayer* layer = VertexLayer(layerId);
    if (!layer)
        return 100000;
    if (CDbMillPath* mill = VertexMillItem(layerId, slot)) {
        const int tool = layer->GetNCToolSize(mill->GetTool());
        return tool > 0 ? 2 * tool : 100000;
    }
    CDbPoly* poly = VertexPolyItem(layerId, slot);
    CLayerTable* design = GetLayerTable();
    CApertureList* list = design ? design->GetApertureList() : nullptr;
    if (!poly || poly->IsRaster() || !list || !list->IsDefined(poly->GetDCode()))
        return 100000;
    const TPt<int> size = list->GetSize(poly->GetDCode());
    const int larger = std::max(size.x, size.y);
    return larger > 0 ? 2 * larger : 100000;
}

bool VertexLocation(const CSelectedVertex& v, TPt<int>& out)
{
    // False leaves nothing to rely on in out; it covers a missing item, a corner out of range and
    // a midpoint entry whose vertex starts no arc.
    if (v.mill) {
        const CMillPath* p = EntryPath(v);
        return p && MillLocation(*p, v.corner, v.isArc != 0, out);
    }
    const CPolygon* c = VertexContour(v);
    if (!c || v.corner < 0 || v.corner >= c->GetCount())
        return false;
    out = CornerLocation(*c, v.corner);
    return true;
}

bool IsVertexEditable(const CDbItem& item, bool warn)
{
    // Polygons are accepted without further test. A mill path needs a path and no tabs, and only a
    // refusal because of tabs can show a warning.
    if (dynamic_cast<const CDbPoly*>(&item))
        return true;
    const auto* mill = dynamic_cast<const CDbMillPath*>(&item);
    if (!mill || !MillPathOf(mill))
        return false;
    if (!mill->HasTab(0))
        return true;
    if (warn && !VertexEditor().promptsDisabled && !GetDesignEnv().MacroRunning)
        ShowMessage(MsgOk | MsgIconWarning, "Warning", kTabbedMillPath);
    return false;
}

void DropTabbedMillPaths()
{
    std::vector<CVertexEditItem>& items = VertexEditor().items;
    // Removes more than tabbed paths: entries with an empty slot or an item that cannot be edited
    // go as well. The check runs without warnings, so a long list shows no message boxes.
    items.erase(std::remove_if(items.begin(), items.end(),
                               [](const CVertexEditItem& it) {
                                   CLayer* layer = VertexLayer(it.layerId);
                                   CItemSlot* s = layer && layer->HasStorage() && it.slot >= 0 &&
                                           it.slot < layer->GetSlotCount()
                                       ? layer->GetSlot(it.slot)
                                       : nullptr;
                                   return !s || !s->HasLiveItem() || !IsVertexEditable(*s->item, false);
                               }),
                items.end());
}

bool ConfirmVertexEdit(const char* question, bool shiftHeld)
{
    CVertexEditor& ed = VertexEditor();
    // Answers yes without asking when prompts are off, a macro runs, or the user wants the
    // question only with Shift and Shift is not held.
    if (ed.promptsDisabled || GetDesignEnv().MacroRunning || (ed.confirmShiftOnly && !shiftHeld))
        return true;
    WindowSide().EraseCrossHair();
    // The prompt is saved here and put back after the box closes, whatever the answer.
    const std::string command = GetPromptCommand(), prompt = GetPrompt();
    SetPrompt(command.c_str(), "confirm...");
    CMessageBoxEx box("Confirm...", question, {"Yes", "No"}, true, ed.confirmShiftOnly);
    const CRect place(ed.confirmPlace[0], ed.confirmPlace[1], ed.confirmPlace[2], ed.confirmPlace[3]);
    // A stored rectangle without area means that no position is known, so the box keeps its own
    // placement.
    if (place.Width() > 0 && place.Height() > 0)
        box.SetPlacement(place);
    const int answer = box.DoModal();
    // The check box and the position are kept even when the answer is No.
    ed.confirmShiftOnly = box.GetCheck();
    const CRect closed = box.GetPlacement();
    ed.confirmPlace = {closed.left, closed.top, closed.right, closed.bottom};
    SetPrompt(command.c_str(), prompt.c_str());
    return answer == kBoxSlotIds[0];
}

// ---- selection ---------------------------------------------------------------------------------

int FindSelectedVertex(const std::vector<CSelectedVertex>& list, const CSelectedVertex& v)
{
    // Compares entries through IsSame and returns the first match, or -1. Callers use it both to
    // test membership and to get an index to erase or mark.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].IsSame(v))
            return static_cast<int>(i);
    return -1;
}

std::vector<CSelectedVertex> CollectVerticesInRect(const TRct<int>& rect)
{
    // The result follows the order of items, contours and corners, not any order of picking. Items
    // that can no longer be looked up are passed over.
    std::vector<CSelectedVertex> found;
    for (const CVertexEditItem& it : VertexEditor().items) {
        if (CDbMillPath* item = VertexMillItem(it.layerId, it.slot)) {
            const CMillPath* path = MillPathOf(item);
            const int size = VertexItemMarkerSize(it.layerId, it.slot);
            // A mill vertex can give two entries, its point and the midpoint of its arc, each
            // tested against the rectangle on its own.
            for (int i = 0; path && i < path->GetVertexCount(); ++i)
                for (int arc = 0; arc < 2; ++arc) {
                    TPt<int> at;
                    if (!MillLocation(*path, i, arc != 0, at) || !InRect(at, rect))
                        continue;
                    CSelectedVertex v;
                    v.layerId = it.layerId;
                    v.slot = it.slot;
                    v.mill = 1;
                    v.corner = i;
                    v.isArc = static_cast<uint8_t>(arc);
                    v.markerSize = size;
                    found.push_back(v);
                }
            continue;
        }
        CDbPoly* poly = VertexPolyItem(it.layerId, it.slot);
        if (!poly)
            continue;
        const int size = VertexItemMarkerSize(it.layerId, it.slot);
        // Runs up to and including the void count, because contour 0 is the outline.
        for (int k = 0; k <= poly->GetVoidCount(); ++k) {
            const CPolygon* c = VertexContour(*poly, k);
            if (!c)
                continue;
            for (int i = 0; i < c->GetCount(); ++i) {
                // An arc corner is tested by its midpoint, so a rectangle around the invisible
                // centre does not select it.
                const TPt<int> p = CornerLocation(*c, i);
                if (p.x < std::min(rect.x1, rect.x2) || p.x > std::max(rect.x1, rect.x2) || p.y < std::min(rect.y1, rect.y2) ||
                    p.y > std::max(rect.y1, rect.y2))
                    continue;
                CSelectedVertex v;
                v.layerId = it.layerId;
                v.slot = it.slot;
                v.markerSize = size;
                v.contour = k;
                v.corner = i;
                v.isArc = c->GetCrn(i).IsArc() ? 1 : 0;
                found.push_back(v);
            }
        }
    }
    return found;
}

namespace {

void SelectVertexRange(const CSelectedVertex& picked)
{
    // Adds the picked vertex and then fills the gap to the nearest selected vertex of the same
    // kind on its contour. When none is selected there, only the picked one is added.
    std::vector<CSelectedVertex>& sel = VertexEditor().selection;
    sel.push_back(picked);
    const CPolygon* c = VertexContour(picked);
    const CMillPath* path = EntryPath(picked);
    if (!c && !path)
        return;
    const int n = c ? c->GetCount() : path->GetVertexCount();
    const bool closed = c ? IsClosedContour(*c) : path->IsClosed();
    // A polygon entry names the corner with its own arc flag; a mill entry keeps the picked one's.
    auto arcOf = [&](int i) -> uint8_t { return c ? (c->GetCrn(i).IsArc() ? 1 : 0) : picked.isArc; };
    auto has = [&](int i) {
        CSelectedVertex v = picked;
        v.corner = i;
        v.isArc = arcOf(i);
        return FindSelectedVertex(sel, v) >= 0;
    };
    // A mill vertex without an arc has no midpoint, so its own point is used for the distance
    // instead.
    auto where = [&](int i) {
        TPt<int> p;
        if (c)
            p = CornerLocation(*c, i);
        else if (!MillLocation(*path, i, picked.isArc != 0, p))
            MillLocation(*path, i, false, p);
        return p;
    };
    // The picked entry is already in the selection, so both searches start next to it. On a closed
    // contour they go on around the start; on an open one they stop at the ends.
    int fwd = -1, bwd = -1;
    for (int i = picked.corner + 1; i < n && fwd < 0; ++i)
        if (has(i))
            fwd = i;
    for (int i = 0; closed && fwd < 0 && i < picked.corner; ++i)
        if (has(i))
            fwd = i;
    for (int i = picked.corner - 1; i >= 0 && bwd < 0; --i)
        if (has(i))
            bwd = i;
    for (int i = n - 1; closed && bwd < 0 && i > picked.corner; --i)
        if (has(i))
            bwd = i;
    int from = -1, to = -1;
    if (fwd >= 0 && bwd >= 0) {
        const TPt<int> p = where(picked.corner), b = where(bwd), f = where(fwd);
        // With selected vertices on both sides, the straight distances decide. With the back one
        // at 0, the front one at 10 and the pick at 4, the gap from back to pick is filled, since
        // 10 > 4. With the pick at 30 the gap from pick to front is filled, since 10 <= 30.
        if (PointDistance(b, f) <= PointDistance(b, p))
            from = picked.corner, to = fwd;
        else
            from = bwd, to = picked.corner;
    } else if (fwd >= 0) {
        from = picked.corner, to = fwd;
    } else if (bwd >= 0) {
        from = bwd, to = picked.corner;
    }
    if (from < 0)
        return;
    // Visits the vertices strictly between the two ends, around the start if need be: from 4 to 1
    // with n = 6 it visits 5 and 0. The guard limits the walk to n steps.
    for (int i = (from + 1) % n, guard = 0; i != to && guard < n; i = (i + 1) % n, ++guard) {
        // A midpoint range skips the line vertices, which have no arc to name.
        if (has(i) || (path && picked.isArc && !path->GetVertex(i)->IsArc()))
            continue;
        CSelectedVertex v = picked;
        v.corner = i;
        v.isArc = arcOf(i);
        // The entry is copied from the picked one, whose cached results do not hold for another
        // corner.
        v.ClearCaches();
        sel.push_back(v);
    }
}

}  // namespace

void SelectVerticesInRect(const TRct<int>& rect, bool ctrl, bool shift)
{
    std::vector<CSelectedVertex>& sel = VertexEditor().selection;
    std::vector<CSelectedVertex> found = CollectVerticesInRect(rect);
    // With nothing selected the keys make no difference and the found vertices become the
    // selection.
    if (sel.empty()) {
        sel = found;
        return;
    }
    std::vector<CSelectedVertex> old, fresh;
    for (const CSelectedVertex& v : found)
        (FindSelectedVertex(sel, v) >= 0 ? old : fresh).push_back(v);
    if (ctrl) {
        // Ctrl lets the majority decide. Three old and two new vertices remove the three old ones;
        // two and two add the new ones.
        if (old.size() > fresh.size()) {
            for (const CSelectedVertex& v : old)
                if (int at = FindSelectedVertex(sel, v); at >= 0)
                    sel.erase(sel.begin() + at);
        } else {
            sel.insert(sel.end(), fresh.begin(), fresh.end());
        }
    } else if (shift) {
        // Tested again before use, because the range filled for an earlier vertex may already have
        // taken this one in.
        for (const CSelectedVertex& v : fresh)
            if (FindSelectedVertex(sel, v) < 0)
                SelectVertexRange(v);
    } else {
        sel.insert(sel.end(), fresh.begin(), fresh.end());
    }
}

namespace {

// The rules of IsVertexAdjacent on a mill path; the entries that join it go to with.
bool MillAdjacent(const CSelectedVertex& v, std::vector<std::pair<int, int>>& with)
{
    // The caller needs the partners in with as well as the answer, so that it can mark them
    // adjacent in the same step.
    const std::vector<CSelectedVertex>& sel = VertexEditor().selection;
    const CMillPath* p = EntryPath(v);
    if (!p || v.corner < 0 || v.corner >= p->GetVertexCount())
        return false;
    const int n = p->GetVertexCount(), i = v.corner;
    auto has = [&](int j, int arc) { return j >= 0 && j < n && SelectedMill(sel, v, j, arc); };
    // Consecutive indices alone do not join two vertices; one must start a segment and the next
    // must end it, which rules out the gap between two strokes.
    auto joined = [&](int a) { return a >= 0 && a + 1 < n && p->GetVertex(a)->StartsSegment() && p->GetVertex(a + 1)->EndsSegment(); };
    const CMPVtx* here = p->GetVertex(i);
    // A midpoint counts only when both ends of its arc are selected.
    if (v.isArc) {
        if (here->IsArc() && has(i, 0) && has(i + 1, 0))
            with = {{i, 0}, {i + 1, 0}};
        return !with.empty();
    }
    // A vertex that starts an arc without a selected midpoint is turned down here, before the
    // vertex behind it is considered.
    if (here->IsArc() && !has(i, 1))
        return false;
    // The segment ahead is tried first and the one behind only if that fails. For an arc its
    // midpoint entry joins as a partner.
    if (joined(i) && has(i + 1, 0)) {
        with = {{i + 1, 0}};
        if (here->IsArc())
            with.push_back({i, 1});
    } else if (joined(i - 1) && has(i - 1, 0) && (!p->GetVertex(i - 1)->IsArc() || has(i - 1, 1))) {
        with = {{i - 1, 0}};
        if (p->GetVertex(i - 1)->IsArc())
            with.push_back({i - 1, 1});
    }
    return !with.empty();
}

}  // namespace

bool IsVertexAdjacent(CSelectedVertex& v)
{
    // Only a positive result is cached; an entry found not adjacent is worked out again at the
    // next call. HasAdjacentSelection clears the cache when the selection may have changed.
    if (v.adjacent == 1)
        return true;
    std::vector<CSelectedVertex>& sel = VertexEditor().selection;
    if (v.mill) {
        std::vector<std::pair<int, int>> with;
        if (!MillAdjacent(v, with))
            return false;
        v.adjacent = 1;
        for (const auto& [j, arc] : with) {
            CSelectedVertex like = v;
            like.corner = j;
            like.isArc = static_cast<uint8_t>(arc);
            if (int at = FindSelectedVertex(sel, like); at >= 0)
                sel[at].adjacent = 1;
        }
        // v may be a copy rather than the entry in the selection, so the mark is also written to
        // the stored entry.
        if (int at = FindSelectedVertex(sel, v); at >= 0)
            sel[at].adjacent = 1;
        return true;
    }
    const CPolygon* c = VertexContour(v);
    if (!c || v.corner < 0 || v.corner >= c->GetCount())
        return false;
    const int n = c->GetCount(), i = v.corner;
    auto has = [&](int j) { return j >= 0 && j < n && Selected(sel, v, j); };
    std::vector<int> with;
    // An arc centre needs the corners on both sides. A point needs its neighbour, and when an arc
    // lies between, both the centre and the arc's far corner. With straight corners 1 and 2
    // selected, testing 1 marks both, and the later test of 2 returns at once.
    if (c->GetCrn(i).IsArc()) {
        if (has(i - 1) && has(i + 1))
            with = {i - 1, i + 1};
    } else if (i + 1 < n && (c->GetCrn(i + 1).IsArc() ? has(i + 1) && has(i + 2) : has(i + 1))) {
        with = c->GetCrn(i + 1).IsArc() ? std::vector<int>{i + 1, i + 2} : std::vector<int>{i + 1};
    } else if (i > 0 && (c->GetCrn(i - 1).IsArc() ? has(i - 1) && has(i - 2) : has(i - 1))) {
        with = c->GetCrn(i - 1).IsArc() ? std::vector<int>{i - 1, i - 2} : std::vector<int>{i - 1};
    }
    if (with.empty())
        return false;
    v.adjacent = 1;
    for (int j : with) {
        CSelectedVertex like = v;
        like.corner = j;
        if (int at = FindSelectedVertex(sel, like); at >= 0)
            sel[at].adjacent = 1;
    }
    if (int at = FindSelectedVertex(sel, v); at >= 0)
        sel[at].adjacent = 1;
    return true;
}

bool IsContourStart(const CSelectedVertex& v)
{
    // Holds only for closed contours. On an open one the first corner is an ordinary point with no
    // twin at the end.
    if (v.mill) {
        const CMillPath* p = EntryPath(v);
        return p && !v.isArc && p->IsClosed() && v.corner == 0;
    }
    const CPolygon* c = VertexContour(v);
    return c && IsClosedContour(*c) && v.corner == 0;
}

bool IsContourEnd(const CSelectedVertex& v)
{
    // The twin of IsContourStart: on a closed contour this entry names the same point as corner 0.
    if (v.mill) {
        const CMillPath* p = EntryPath(v);
        return p && !v.isArc && p->IsClosed() && v.corner == p->GetVertexCount() - 1;
    }
    const CPolygon* c = VertexContour(v);
    return c && IsClosedContour(*c) && v.corner == c->GetCount() - 1;
}

// ---- corner geometry ---------------------------------------------------------------------------

int VectorDirection(double x, double y)
{
    // Angles are whole thousandths of a degree, counter-clockwise from the x axis. The angle is
    // taken in the first quadrant and then mirrored by the signs, so (-5, 0) gives 180000.
    const int l = static_cast<int>(std::atan2(std::fabs(y), std::fabs(x)) * 180000.0 / std::numbers::pi);
    int a;
    if (x >= 0 && y >= 0)
        a = l;
    else if (x >= 0)
        a = 360000 - l;
    else if (y >= 0)
        a = 180000 - l;
    else
        a = 180000 + l;
    // A tiny negative y can truncate to l = 0 and give 360000, for example at (1000000, -1). The
    // remainder brings this back to 0, so results stay from 0 to 359999.
    return a % 360000;
}

int TurnBetween(int e, int d)
{
    // Takes the shorter way around: 350000 and 10000 differ by 340000, which gives a turn of
    // 20000. The result is at most 180000.
    const int raw = std::abs(e - d);
    return std::min(raw, 360000 - raw);
}

namespace {

int SegLength(const tagVERTEXSEG& s)
{
    // For an arc this is the chord, not the length along the curve. The coordinates become doubles
    // before the subtraction, which could overflow in int.
    return static_cast<int>(
        std::hypot(static_cast<double>(s.end.x) - s.start.x, static_cast<double>(s.end.y) - s.start.y));
}

// The direction of travel at the corner: prev ends there, next starts there.
int SegDirection(const tagVERTEXSEG& s, bool atEnd)
{
    if (!s.arc)
        return VectorDirection(static_cast<double>(s.end.x) - s.start.x, static_cast<double>(s.end.y) - s.start.y);
    // The tangent of an arc is its radius turned by a quarter. At (10, 0) around (0, 0) the
    // direction is (0, 10) counter-clockwise and (0, -10) clockwise.
    const TPt<int>& at = atEnd ? s.end : s.start;
    const double rx = static_cast<double>(at.x) - s.centre.x, ry = static_cast<double>(at.y) - s.centre.y;
    return s.cw ? VectorDirection(ry, -rx) : VectorDirection(-ry, rx);
}

}  // namespace

bool CornerSegments(const CPolygon& c, int i, tagVERTEXSEG& prev, tagVERTEXSEG& next)
{
    const int n = c.GetCount();
    // An arc centre is no corner and has no segments of its own.
    if (i < 0 || i >= n || c.GetCrn(i).IsArc())
        return false;
    const TPt<int> here = c.GetCrn(i).Loc();
    // The segment that ends at corner j (j > 0).
    auto ending = [&](int j, tagVERTEXSEG& s) {
        // Collects the segment that arrives. When an arc centre precedes corner j, the segment
        // starts two corners back, so j must be at least 2.
        if (j < 1)
            return false;
        s = tagVERTEXSEG();
        s.end = here;
        const CPolyCrn& before = c.GetCrn(j - 1);
        if (before.IsArc()) {
            if (j < 2)
                return false;
            s.arc = true;
            s.cw = before.IsCW();
            s.centre = before.Loc();
            s.start = c.GetCrn(j - 2).Loc();
        } else {
            s.start = before.Loc();
        }
        return true;
    };
    if (i == 0) {
        // The start of a closed contour is reached by the segment that ends at its repeated last
        // corner. On an open contour corner 0 has nothing before it.
        if (!IsClosedContour(c) || !ending(n - 1, prev))
            return false;
    } else if (!ending(i, prev)) {
        return false;
    }
    // Also refuses the repeated last corner of a closed contour; that point is edited through
    // corner 0 alone.
    if (i + 1 >= n)
        return false;
    next = tagVERTEXSEG();
    next.start = here;
    const CPolyCrn& after = c.GetCrn(i + 1);
    if (after.IsArc()) {
        if (i + 2 >= n)
            return false;
        next.arc = true;
        next.cw = after.IsCW();
        next.centre = after.Loc();
        next.end = c.GetCrn(i + 2).Loc();
    } else {
        next.end = after.Loc();
    }
    return true;
}

bool CornerQualifies(const CPolygon& c, int i, int size, int tolerance, bool chamfer)
{
    tagVERTEXSEG prev, next;
    if (!CornerSegments(c, i, prev, next))
        return false;
    // Both segments must be longer than size + 10: for 25400 a length of 25410 fails and 25411
    // passes. The sum is made in 64 bits, so a large size cannot overflow it.
    const int64_t least = static_cast<int64_t>(size) + 10;
    if (SegLength(prev) <= least || SegLength(next) <= least)
        return false;
    if (chamfer && (prev.arc || next.arc))
        return false;
    // The turn must exceed the tolerance, which leaves out corners that are almost straight.
    return TurnBetween(SegDirection(prev, true), SegDirection(next, false)) > tolerance;
}

bool ComputeFillet(const tagVERTEXSEG& prev, const tagVERTEXSEG& next, int radius, TPt<int>& s, TPt<int>& e,
                   TPt<int>& centre, bool& cw)
{
    // The edges are handed to the polygon library, which finds the tangent arc between lines or
    // arcs in any mix. No fillet gives false and leaves the outputs unset.
    const CZandroPt pc(prev.centre.x, prev.centre.y), nc(next.centre.x, next.centre.y);
    CZandroPEdge e1(CZandroPt(prev.start.x, prev.start.y), CZandroPt(prev.end.x, prev.end.y), prev.arc, prev.cw,
                    prev.arc ? &pc : nullptr);
    CZandroPEdge e2(CZandroPt(next.start.x, next.start.y), CZandroPt(next.end.x, next.end.y), next.arc, next.cw,
                    next.arc ? &nc : nullptr);
    std::unique_ptr<CZandroPEdge> fillet(e1.MakeTangentFillet(&e2, radius, false));
    if (!fillet)
        return false;
    s = TPt<int>(fillet->GetStart().x, fillet->GetStart().y);
    e = TPt<int>(fillet->GetEnd().x, fillet->GetEnd().y);
    // The rounded centre held at the same distance from both rounded ends, as every reader of
    // the arc will hold it.
    centre = RecentreArc(s, TPt<int>(fillet->GetCenter()->x, fillet->GetCenter()->y), e);
    cw = fillet->IsCW();
    return true;
}

bool ChamferPoints(const TPt<int>& p, const TPt<int>& c, const TPt<int>& n, int size, int tolerance, TPt<int>& a,
                   TPt<int>& b)
{
    // Works out the two cut points: a on the line that arrives at the corner, b on the line that
    // leaves it.
    const int dP = VectorDirection(static_cast<double>(c.x) - p.x, static_cast<double>(c.y) - p.y);
    const int dN = VectorDirection(static_cast<double>(n.x) - c.x, static_cast<double>(n.y) - c.y);
    if (TurnBetween(dP, dN) < tolerance)
        return false;
    tagVERTEXSEG s1{p, c, {}, false, false}, s2{c, n, {}, false, false};
    // Both lines must be longer than the size, or a cut point would fall on or beyond the far end
    // of its line.
    if (SegLength(s1) <= size || SegLength(s2) <= size)
        return false;
    // The negative length cuts a line back from the corner instead of lengthening it. The second
    // line is passed in reverse, so that the corner is its end too.
    return ExtendLine(p, c, -size, a) && ExtendLine(n, c, -size, b);
}

bool FilletContourCorner(CPolygon& c, int i, int radius, int tolerance, tagCORNEREDIT& edit)
{
    if (radius <= 0 || !CornerQualifies(c, i, radius, tolerance, false))
        return false;
    tagVERTEXSEG prev, next;
    TPt<int> s, e, centre;
    bool cw = false;
    if (!CornerSegments(c, i, prev, next) || !ComputeFillet(prev, next, radius, s, e, centre, cw))
        return false;
    const int n = c.GetCount();
    edit = tagCORNEREDIT();
    if (i != 0) {
        // The old corner becomes the arc's end, and its start and centre are inserted before it.
        // For i = 2 the start is at 2, the centre at 3 and the end at 4. Entries from 2 on shift
        // by 2, so the corner's own entry follows to 4.
        c.GetCrn(i).SetLoc(e);
        c.InsertCrn(i, CPolyCrn(s, false, false));
        c.InsertCrn(i + 1, CPolyCrn(centre, true, cw));
        edit.at = i;
        edit.count = 2;
        edit.added = {i, i + 1};
    } else {
        // The start point exists twice. The last corner becomes the arc's start, corner 0 its end,
        // and the centre and the end are appended, so first and last agree again. With n = 5 the
        // new corners are 4, 5 and 6.
        c.GetCrn(n - 1).SetLoc(s);
        c.GetCrn(0).SetLoc(e);
        c.AddCrn(CPolyCrn(centre, true, cw));
        c.AddCrn(CPolyCrn(e, false, false));
        // Lies behind the last corner, so no entry is renumbered; corners were only appended.
        edit.at = n + 2;
        edit.added = {n - 1, n, n + 1};
    }
    c.ResetExtents();
    return true;
}

bool ChamferContourCorner(CPolygon& c, int i, int size, int tolerance, tagCORNEREDIT& edit)
{
    if (size <= 0 || !CornerQualifies(c, i, size, tolerance, true))
        return false;
    const int n = c.GetCount();
    TPt<int> a, b;
    edit = tagCORNEREDIT();
    if (i != 0) {
        if (c.GetCrn(i - 1).IsArc() || i + 1 >= n || c.GetCrn(i + 1).IsArc())
            return false;
        if (!ChamferPoints(c.GetCrn(i - 1).Loc(), c.GetCrn(i).Loc(), c.GetCrn(i + 1).Loc(), size, tolerance, a, b))
            return false;
        // The old corner takes the second cut point and the first is inserted before it. Entries
        // from i on shift by one.
        c.GetCrn(i).SetLoc(b);
        c.InsertCrn(i, CPolyCrn(a, false, false));
        edit.at = i;
        edit.count = 1;
        edit.added = {i};
    } else {
        // A closed contour needs at least three distinct corners here, which makes four with the
        // repeated start. Both lines at the start point must be straight.
        if (!IsClosedContour(c) || n < 4 || c.GetCrn(1).IsArc() || c.GetCrn(n - 2).IsArc())
            return false;
        if (!ChamferPoints(c.GetCrn(n - 2).Loc(), c.GetCrn(0).Loc(), c.GetCrn(1).Loc(), size, tolerance, a, b))
            return false;
        // The last corner becomes a, corner 0 becomes b, and b is appended to close the contour.
        // With n = 5, a is at 4 and the closing b at 5.
        c.GetCrn(n - 1).SetLoc(a);
        c.GetCrn(0).SetLoc(b);
        c.AddCrn(CPolyCrn(b, false, false));
        edit.at = n + 1;
        edit.added = {n - 1, n};
    }
    c.ResetExtents();
    return true;
}

// ---- mill-path corners --------------------------------------------------------------------------

bool MillCornerSegments(const CMillPath& p, int i, tagVERTEXSEG& prev, tagVERTEXSEG& next)
{
    const int n = p.GetVertexCount();
    const CMPVtx* v = p.GetVertex(i);
    // The last vertex and a vertex followed by no segment end have nothing leaving them and are
    // refused.
    if (!v || !p.GetVertex(i + 1) || !p.GetVertex(i + 1)->EndsSegment())
        return false;
    // The segment from vertex a to a + 1.
    auto segment = [&](int a, tagVERTEXSEG& s) {
        const CMPVtx* from = p.GetVertex(a);
        const CMPVtx* to = p.GetVertex(a + 1);
        // Neighbouring vertices form a segment only if the first starts one and the second ends
        // one. The arc data comes from the first, where a mill path keeps it.
        if (!from || !to || !from->StartsSegment() || !to->EndsSegment())
            return false;
        s = tagVERTEXSEG();
        s.start = from->pt;
        s.end = to->pt;
        s.arc = from->IsArc();
        s.centre = from->GetCentre();
        s.cw = from->IsClockwise();
        return true;
    };
    if (i == 0) {
        // On a closed path the last vertex repeats the first, so the segment that arrives at
        // vertex 0 starts at n - 2.
        if (!p.IsClosed() || n < 3 || !segment(n - 2, prev))
            return false;
    } else if (v->GetKind() != MP_SEG && v->GetKind() != MP_ARC) {
        return false;
    } else if (!segment(i - 1, prev)) {
        return false;
    }
    return segment(i, next);
}

bool MillCornerQualifies(const CMillPath& p, int i, int size, int tolerance, bool chamfer)
{
    tagVERTEXSEG prev, next;
    if (!MillCornerSegments(p, i, prev, next))
        return false;
    // The same limits as in CornerQualifies, applied to the segments of a mill path.
    if (chamfer && (prev.arc || next.arc))
        return false;
    const int64_t least = static_cast<int64_t>(size) + 10;
    if (SegLength(prev) <= least || SegLength(next) <= least)
        return false;
    return TurnBetween(SegDirection(prev, true), SegDirection(next, false)) > tolerance;
}

bool FilletMillVertex(CMillPath& p, int i, int radius, int tolerance, int& at)
{
    if (radius <= 0 || !MillCornerQualifies(p, i, radius, tolerance, false))
        return false;
    tagVERTEXSEG prev, next;
    TPt<int> s, e, centre;
    bool cw = false;
    if (!MillCornerSegments(p, i, prev, next) || !ComputeFillet(prev, next, radius, s, e, centre, cw))
        return false;
    // The vertex takes the arc's end point, and the arc vertex put in before it carries the start
    // and centre. The segment behind then ends at the arc's start.
    p.GetVertex(i)->pt = e;
    at = i;
    // On a closed path both copies of the start point move to the arc's end, and the arc goes in
    // before the last vertex. With n = 5 it is inserted at 4, and the closing vertex moves to 5.
    if (i == 0) {
        at = p.GetVertexCount() - 1;
        p.GetVertex(at)->pt = e;
    }
    p.InsertAt(at, new CMPArc(s, centre, cw));
    p.RecalcExtents();
    return true;
}

bool ChamferMillVertex(CMillPath& p, int i, int size, int tolerance, int& at)
{
    if (size <= 0 || !MillCornerQualifies(p, i, size, tolerance, true))
        return false;
    const CMPVtx* v = p.GetVertex(i);
    // The vertex before the start of a closed path is the last but one, since the last one repeats
    // the start.
    const CMPVtx* before = p.GetVertex(i == 0 ? p.GetVertexCount() - 2 : i - 1);
    const CMPVtx* after = p.GetVertex(i + 1);
    if (!v || !before || !after || !v->IsLine() || !before->IsLine())
        return false;
    TPt<int> a, b;
    if (!ChamferPoints(before->pt, v->pt, after->pt, size, tolerance, a, b))
        return false;
    // Unlike the fillet, the vertex keeps the first cut point and the second is inserted after it.
    // The entries behind i shift, while the one at i stays.
    p.GetVertex(i)->pt = a;
    // The closing vertex follows the start point, or the path would no longer be closed.
    if (i == 0)
        p.GetLastVertex()->pt = a;
    at = i + 1;
    p.InsertAt(at, new CMPSeg(b));
    p.RecalcExtents();
    return true;
}

// ---- write-back --------------------------------------------------------------------------------

namespace {

void DropItemDimensions(CDbItem& item)
{
    // Dimensions anchored to the item are deleted with it, since the item that replaces it is a
    // different object.
    if (item.GetFlags() & IF_DIMENSION_ANCHOR)
        Dimensions().DeleteItemDimensions(&item);
}

void ForgetItem(std::vector<CVertexEditItem>& list, const CVertexEditItem& it)
{
    list.erase(std::remove(list.begin(), list.end(), it), list.end());
}

// The old item goes, the clone comes (unless null); the editor's lists follow. The new slot, or -1.
int32_t ReplaceEditedItem(CLayer& layer, CDbItem& old, CDbItem* clone)
{
    CVertexEditor& ed = VertexEditor();
    // Taken before the deletion, because the store index is the key by which the lists find the
    // item.
    const CVertexEditItem was{layer.ID, old.GetStoreIndex()};
    ForgetItem(ed.items, was);
    ForgetItem(ed.subPolyCheck, was);
    DropItemDimensions(old);
    if (!layer.DeleteItem(&old, true, false, false))
        return -1;
    // Without a clone this is a plain deletion and also returns -1, so -1 is not a failure in that
    // case.
    if (!clone)
        return -1;
    if (auto* mill = dynamic_cast<CDbMillPath*>(clone)) {
        if (CMillPath* path = MillPathOf(mill))
            path->RecalcExtents();
        // The offset path was made for the old vertices and must not be kept with the changed
        // ones.
        mill->DiscardOffsetPath(true);
    }
    if (!layer.AddItem(clone, SLOT_INDEXED, true, false))
        return -1;
    // The new slot is known only from the item just added, so it must be read before anything else
    // goes into the layer.
    CDbItem* added = layer.GetLastItem();
    if (!added)
        return -1;
    const CVertexEditItem now{layer.ID, added->GetStoreIndex()};
    ed.items.push_back(now);
    // An edit can make a filled polygon cross itself, so it is queued for RemoveSubPolys.
    if (auto* p = dynamic_cast<CDbPoly*>(added); p && p->IsRaster())
        ed.subPolyCheck.push_back(now);
    return now.slot;
}

// The selection split by item, in the order of first appearance.
std::vector<std::vector<CSelectedVertex>> GroupsByItem(const std::vector<CSelectedVertex>& sel)
{
    std::vector<std::vector<CSelectedVertex>> groups;
    for (const CSelectedVertex& v : sel) {
        auto g = std::find_if(groups.begin(), groups.end(), [&](const auto& x) { return x.front().SameItem(v); });
        if (g == groups.end())
            groups.push_back({v});
        else
            g->push_back(v);
    }
    return groups;
}

bool ReadSize(const char* key, int def, int& out)
{
    const int v = ProfileGetInt("Settings", key, def);
    // A stored value of zero or less is replaced by the default, so the size and tolerance start
    // out positive.
    out = v > 0 ? v : def;
    return true;
}

void Report(const std::string& text, LOGENTRYTYPE type, const char* caption, unsigned icon)
{
    AddLogLine(text, type);
    if (!VertexEditor().promptsDisabled && !GetDesignEnv().MacroRunning)
        ShowMessage(MsgOk | icon, caption, text);
}

bool CornerEligible(CSelectedVertex& v, bool fillet, int size, int tolerance)
{
    // A negative cache means not yet worked out. Fillet and chamfer have separate caches, both
    // valid only for one size, tolerance and shape; whoever changes these must call ClearCaches.
    // Midpoint entries are never eligible.
    int& cache = fillet ? v.filletOk : v.chamferOk;
    if (cache < 0) {
        if (v.mill) {
            const CMillPath* p = EntryPath(v);
            cache = p && !v.isArc && MillCornerQualifies(*p, v.corner, size, tolerance, !fillet) ? 1 : 0;
        } else {
            const CPolygon* c = VertexContour(v);
            cache = c && !v.isArc && CornerQualifies(*c, v.corner, size, tolerance, !fillet) ? 1 : 0;
        }
    }
    return cache == 1;
}

int EditMillCorners(std::vector<CSelectedVertex>& group, bool fillet, int size, int tolerance)
{
    CDbMillPath* item = VertexMillItem(group.front().layerId, group.front().slot);
    CLayer* layer = VertexLayer(group.front().layerId);
    if (!item || !layer)
        return 0;
    // The corners are edited on a clone, so the live path stays as it is until at least one corner
    // has been changed.
    std::unique_ptr<CDbItem> owned(item->Clone());
    CMillPath* path = MillPathOf(owned.get());
    if (!path) {
        owned->Unlink();
        return 0;
    }
    int count = 0;
    // Only the entries present at the start are worked on. Those appended for new vertices are not
    // filleted or chamfered again.
    const size_t original = group.size();
    for (size_t k = 0; k < original; ++k) {
        if (group[k].isArc)
            continue;
        int at = -1;
        const int i = group[k].corner;
        const bool done = fillet ? FilletMillVertex(*path, i, size, tolerance, at) : ChamferMillVertex(*path, i, size, tolerance, at);
        if (!done)
            continue;
        ++count;
        // Entries at or behind the inserted vertex shift by one. A fillet at 3 moves the corner's
        // own entry to 4, a chamfer inserts at 4 and leaves it at 3.
        for (CSelectedVertex& o : group)
            if (o.corner >= at)
                ++o.corner;
        CSelectedVertex like = group[k];
        group[k].ClearCaches();
        like.ClearCaches();
        like.corner = at;
        // A fillet adds two entries, the arc's start point and its midpoint; a chamfer adds only
        // the new point.
        for (int arc = 0; arc < (fillet ? 2 : 1); ++arc) {
            like.isArc = static_cast<uint8_t>(arc);
            if (FindSelectedVertex(group, like) < 0)
                group.push_back(like);
        }
    }
    // Nothing changed, so the item stays in place and the entries keep their slot.
    if (count == 0) {
        owned->Unlink();
        return 0;
    }
    const int32_t slot = ReplaceEditedItem(*layer, *item, owned.get());
    for (CSelectedVertex& v : group) {
        v.slot = slot;
        v.ClearCaches();
    }
    return count;
}

int EditCornersOfItem(std::vector<CSelectedVertex>& group, bool fillet, int size, int tolerance)
{
    if (group.front().mill)
        return EditMillCorners(group, fillet, size, tolerance);
    CDbPoly* item = VertexPolyItem(group.front().layerId, group.front().slot);
    CLayer* layer = VertexLayer(group.front().layerId);
    if (!item || !layer)
        return 0;
    std::unique_ptr<CDbItem> owned(item->Clone());
    auto* clone = static_cast<CDbPoly*>(owned.get());
    int count = 0;
    // The bound is fixed before entries are appended, as in EditMillCorners.
    const size_t original = group.size();
    for (size_t k = 0; k < original; ++k) {
        CSelectedVertex& v = group[k];
        CPolygon* c = VertexContour(*clone, v.contour);
        if (!c || v.isArc)
            continue;
        tagCORNEREDIT edit;
        const bool done = fillet ? FilletContourCorner(*c, v.corner, size, tolerance, edit)
                                 : ChamferContourCorner(*c, v.corner, size, tolerance, edit);
        if (!done)
            continue;
        ++count;
        // Only entries of the edited contour are renumbered; the numbers on the other contours
        // still hold.
        for (CSelectedVertex& o : group)
            if (o.contour == v.contour && o.corner >= edit.at)
                o.corner += edit.count;
        // Taken by value, because appending to the group may move its storage and v would then
        // refer to freed memory.
        const CSelectedVertex like = group[k];
        group[k].ClearCaches();
        for (int idx : edit.added) {
            CSelectedVertex n = like;
            n.corner = idx;
            // The arc flag is read from the edited contour, since an inserted corner may be an arc
            // centre.
            n.isArc = c->GetCrn(idx).IsArc() ? 1 : 0;
            n.ClearCaches();
            if (FindSelectedVertex(group, n) < 0)
                group.push_back(n);
        }
    }
    if (count == 0) {
        owned->Unlink();
        return 0;
    }
    // The item moved to a new slot, so the entries take it over and forget results that were
    // worked out for the old shape.
    const int32_t slot = ReplaceEditedItem(*layer, *item, clone);
    for (CSelectedVertex& v : group) {
        v.slot = slot;
        v.ClearCaches();
    }
    return count;
}

int CornerCommand(bool fillet, const CornerAsk& ask)
{
    CVertexEditor& ed = VertexEditor();
    const char* sizeKey = fillet ? "Fillet Size" : "Chamfer Size";
    const char* tolKey = fillet ? "Fillet Tolerance" : "Chamfer Tolerance";
    // The stored sizes are read at each call; the defaults are 25400 and 1000. Without a dialog
    // these values are used as they are.
    ReadSize(sizeKey, 25400, ed.size);
    ReadSize(tolKey, 1000, ed.tolerance);
    for (CSelectedVertex& v : ed.selection)
        CornerEligible(v, fillet, ed.size, ed.tolerance);
    if (ask && !ed.promptsDisabled && !GetDesignEnv().MacroRunning) {
        // Set while the dialog is open, so QualifiesForPending judges the entries by the right
        // operation; cleared again whatever the answer.
        ed.pending = fillet ? VP_FILLET : VP_CHAMFER;
        ShowUnqualifiedMarkers();
        CEditPolyLineCornerDlg dlg(fillet ? 1 : 0, ed.size, ed.tolerance);
        dlg.Open();
        const bool yes = ask(dlg);
        ClearUnqualifiedMarkers();
        ed.pending = VP_NONE;
        // A refusal leaves the items, the selection and the stored settings untouched.
        if (!yes)
            return 0;
        ed.size = dlg.size;
        ed.tolerance = dlg.tolerance;
        ProfilePutInt("Settings", sizeKey, ed.size);
        ProfilePutInt("Settings", tolKey, ed.tolerance);
        // Eligibility follows the values typed.
        for (CSelectedVertex& v : ed.selection) {
            v.ClearCaches();
            CornerEligible(v, fillet, ed.size, ed.tolerance);
        }
    }
    // Markers are taken down before the items change and shown again from the rebuilt selection.
    ClearSelectedVertexMarkers();
    ClearAllVertexMarkers();
    std::vector<std::vector<CSelectedVertex>> groups = GroupsByItem(ed.selection);
    int count = 0;
    {
        CUndoFrameScope frame(fillet ? "Add Fillets" : "Add Chamfers");
        for (std::vector<CSelectedVertex>& g : groups) {
            // An item without an eligible corner is passed over and is neither cloned nor
            // replaced.
            const bool any = std::any_of(g.begin(), g.end(),
                                         [&](CSelectedVertex& v) { return CornerEligible(v, fillet, ed.size, ed.tolerance); });
            if (any)
                count += EditCornersOfItem(g, fillet, ed.size, ed.tolerance);
        }
    }
    // Entries with slot -1 lost their item in a failed replacement and are left out. The order now
    // follows the groups.
    ed.selection.clear();
    for (std::vector<CSelectedVertex>& g : groups)
        for (CSelectedVertex& v : g)
            if (v.slot >= 0)
                ed.selection.push_back(v);
    ShowAllVertexMarkers();
    ShowSelectedVertexMarkers();
    Report(CornerResultText(fillet, count), LOG_INFORMATION, "Note", MsgIconInformation);
    return count;
}

}  // namespace

bool QualifiesForPending(CSelectedVertex& v)
{
    // Tells whether an entry would take part in the pending operation. Move and no operation
    // accept any entry. The answer may be cached in v, which is why v is not const.
    const CVertexEditor& ed = VertexEditor();
    switch (ed.pending) {
    case VP_COPY:
        return IsVertexAdjacent(v);
    case VP_FILLET:
        return CornerEligible(v, true, ed.size, ed.tolerance);
    case VP_CHAMFER:
        return CornerEligible(v, false, ed.size, ed.tolerance);
    default:
        return true;
    }
}

std::string CornerResultText(bool fillet, int count)
{
    const char* verb = fillet ? "Filleted" : "Chamfered";
    if (count == 0)
        return std::string("Unable to ") + (fillet ? "fillet" : "chamfer") + " any of the seletected corners.";
    if (count == 1)
        return std::string(verb) + " one corner.";
    char text[64];
    std::snprintf(text, sizeof text, "%s %d corners.", verb, count);
    return text;
}

int AddFilletsCommand(const CornerAsk& ask) { return CornerCommand(true, ask); }
int AddChamfersCommand(const CornerAsk& ask) { return CornerCommand(false, ask); }

void CEditPolyLineCornerDlg::Open()
{
    // Mode 1 means fillet, any other value chamfer. The tolerance is kept in thousandths of a
    // degree and shown in degrees, so 1000 appears as 1.000.
    const bool fillet = mode == 1;
    title = fillet ? "Edit Polyline: Add Fillet" : "Edit Polyline: Add Chamfer";
    sizeLabel = fillet ? "Fillet Radius:" : "Chamfer Size:";
    question = fillet ? kFilletQuestion : kChamferQuestion;
    sizeText = FormatCoord(size);
    char text[64];
    std::snprintf(text, sizeof text, "%.3lf", tolerance / 1000.0);
    toleranceText = text;
    place = ParseDialogRect(ProfileGetString("Settings", kCornerDialogPosKey));
}

bool CEditPolyLineCornerDlg::Accept(const std::array<int, 4>& rect)
{
    double v = 0.0;
    const double limit = 2.0e9;
    // Text that is no number, or a value beyond the limit, becomes 0 and is refused below with the
    // same message as zero or less.
    const int typed = ParseNumber(sizeText, v) && std::fabs(v) < limit ? UserToDbUnits(v, GetDesignEnv().ViewMetric != 0) : 0;
    if (typed <= 0) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning",
                    mode == 1 ? "Fillet radius must be greater than zero." : "Chamfer size must be greater than zero.");
        return false;
    }
    double t = 0.0;
    // The upper bound keeps the product below 2.0e9, which fits an int. A tolerance of 0.0005
    // truncates to 0 and is refused too.
    const int tol = ParseNumber(toleranceText, t) && t > 0.0 && t < 2.0e6 ? static_cast<int>(t * 1000.0) : 0;
    if (tol <= 0) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "Tolerance must be greater than zero.");
        return false;
    }
    // The fields change only after both values have passed, so a refused entry leaves the former
    // pair intact.
    size = typed;
    tolerance = tol;
    ProfilePutString("Settings", kCornerDialogPosKey, FormatDialogRect(rect));
    return true;
}

// ---- delete ------------------------------------------------------------------------------------

bool IsDegenerateContour(const CPolygon& c)
{
    // A closed contour of two corners only runs out and back. Three corners of a filled one
    // enclose no area either, unless the middle one is an arc centre.
    const int n = c.GetCount();
    if (n < 2)
        return true;
    if (n == 2 && c.IsClosed())
        return true;
    const bool filled = (c.GetFlags() & POLY_RASTER) != 0;
    return n == 3 && filled && !c.GetCrn(1).IsArc();
}

namespace {

// The corner at i goes with its entry; the entries behind it move up.
void RemoveCorner(CPolygon& c, int i, int contour, std::vector<CSelectedVertex>& group)
{
    c.RemoveCrn(i);
    // An entry for the removed corner goes, and higher ones drop by one, so the remaining entries
    // keep naming the same points.
    for (size_t k = 0; k < group.size();) {
        CSelectedVertex& o = group[k];
        if (o.contour == contour && o.corner == i) {
            group.erase(group.begin() + static_cast<long>(k));
            continue;
        }
        if (o.contour == contour && o.corner > i)
            --o.corner;
        ++k;
    }
}

void DropEntry(std::vector<CSelectedVertex>& group, int contour, int corner)
{
    // Removes the entry but not the corner, so nothing is renumbered. Used when a corner takes
    // over another one's position.
    group.erase(std::remove_if(group.begin(), group.end(),
                               [&](const CSelectedVertex& o) { return o.contour == contour && o.corner == corner; }),
                group.end());
}

// Arc centre at arcAt from corner arcAt-1 to arcAt+1: laid through its start, the old midpoint and
// its end; removed when no circle exists.
void RefitArc(CPolygon& c, int arcAt, const TPt<int>& mid, int contour, std::vector<CSelectedVertex>& group)
{
    TPt<int> centre;
    int radius = 0;
    bool cw = false;
    if (ArcFromThreePoints(c.GetCrn(arcAt - 1).Loc(), mid, c.GetCrn(arcAt + 1).Loc(), centre, radius, cw)) {
        c.GetCrn(arcAt).SetLoc(centre);
        c.GetCrn(arcAt).SetCW(cw);
    } else {
        RemoveCorner(c, arcAt, contour, group);
    }
}

void ClearContour(CPolygon& c, int contour, std::vector<CSelectedVertex>& group)
{
    // Empties the contour instead of removing it, so void numbers stay valid while other entries
    // are still to be deleted. IsDegenerateItem clears empty voids away afterwards.
    while (c.GetCount())
        c.RemoveCrn(c.GetCount() - 1);
    group.erase(std::remove_if(group.begin(), group.end(), [&](const CSelectedVertex& o) { return o.contour == contour; }),
                group.end());
}

void DeleteContourCorner(CPolygon& c, const CSelectedVertex& v, std::vector<CSelectedVertex>& group)
{
    const int n = c.GetCount(), i = v.corner, k = v.contour;
    if (i < 0 || i >= n)
        return;
    // Must be known before a corner goes, because removing the first or last one breaks the match
    // that the test looks for.
    const bool closed = IsClosedContour(c);
    const int least = c.IsClosed() ? 3 : 2;
    auto mid = [&](int arcAt) {
        return ArcMidPoint(c.GetCrn(arcAt - 1).Loc(), c.GetCrn(arcAt).Loc(), c.GetCrn(arcAt + 1).Loc(),
                           c.GetCrn(arcAt).IsCW());
    };
    // Removing the centre leaves both end points in place, which turns the arc into a straight
    // line.
    if (c.GetCrn(i).IsArc()) {
        RemoveCorner(c, i, k, group);
    } else if (i == n - 1) {
        RemoveCorner(c, i, k, group);
        // The arc that led to the deleted last corner has lost its end, so its centre goes too.
        if (c.GetCount() && c.GetCrn(c.GetCount() - 1).IsArc())
            RemoveCorner(c, c.GetCount() - 1, k, group);
        if (c.GetCount() < least) {
            ClearContour(c, k, group);
        } else if (closed) {
            const bool arc = c.GetCount() > 2 && c.GetCrn(1).IsArc();
            const TPt<int> m = arc ? mid(1) : TPt<int>();
            // Closes the contour again at the new last corner: A, B, C, D, A without its last
            // corner becomes D, B, C, D. The entry for corner 0 is dropped, since it named the
            // deleted point.
            c.GetCrn(0).SetLoc(c.GetCrn(c.GetCount() - 1).Loc());
            DropEntry(group, k, 0);
            if (arc)
                RefitArc(c, 1, m, k, group);
        }
    } else if (i == 0) {
        RemoveCorner(c, 0, k, group);
        if (c.GetCount() && c.GetCrn(0).IsArc())
            RemoveCorner(c, 0, k, group);
        if (c.GetCount() < least) {
            ClearContour(c, k, group);
        } else if (closed) {
            const int last = c.GetCount() - 1;
            // The mirror case: A, B, C, D, A without its first corner becomes B, C, D, B. The
            // midpoint of an arc at the end is measured before its end corner moves.
            const bool arc = last >= 2 && c.GetCrn(last - 1).IsArc();
            const TPt<int> m = arc ? mid(last - 1) : TPt<int>();
            c.GetCrn(last).SetLoc(c.GetCrn(0).Loc());
            DropEntry(group, k, last);
            if (arc)
                RefitArc(c, last - 1, m, k, group);
        }
    } else {
        // An arc in front of the corner survives and is stretched to the next one. Its midpoint
        // has to be taken now, while the old end is still there.
        const bool arcBefore = i >= 2 && c.GetCrn(i - 1).IsArc();
        const TPt<int> m = arcBefore ? mid(i - 1) : TPt<int>();
        RemoveCorner(c, i, k, group);
        // The corner after the deleted one has moved to i. If it is a centre, its arc has lost its
        // start and goes as well.
        if (i < c.GetCount() && c.GetCrn(i).IsArc())
            RemoveCorner(c, i, k, group);
        if (c.GetCount() < least)
            ClearContour(c, k, group);
        else if (arcBefore && i < c.GetCount())
            RefitArc(c, i - 1, m, k, group);
    }
    c.ResetExtents();
}

// Degenerate voids go; true when the outline itself is degenerate.
bool IsDegenerateItem(CDbPoly& poly)
{
    CPolygon* outline = poly.GetOutline();
    if (!outline || IsDegenerateContour(*outline))
        return true;
    if (CBasePoly::VoidList* voids = poly.GetVoids()) {
        // The filled flag is read from the outline, since a void may not carry it and
        // IsDegenerateContour would then let a void of three corners pass.
        const bool filled = (outline->GetFlags() & POLY_RASTER) != 0;
        for (auto it = voids->begin(); it != voids->end();) {
            const CPolygon& v = **it;
            // A void of a filled polygon counts as filled.
            const bool degenerate =
                IsDegenerateContour(v) || (filled && v.GetCount() == 3 && !v.GetCrn(1).IsArc());
            it = degenerate ? voids->erase(it) : std::next(it);
        }
    }
    return false;
}

}  // namespace

namespace {

// Vertex j of the path goes with its entries; the entries behind it move up.
void RemoveMillVertex(CMillPath& p, int j, std::vector<CSelectedVertex>& group)
{
    p.DeleteAt(j);
    for (size_t k = 0; k < group.size();) {
        // Matches on the index alone, so the point entry and the midpoint entry of the vertex both
        // go.
        if (group[k].corner == j) {
            group.erase(group.begin() + static_cast<long>(k));
            continue;
        }
        if (group[k].corner > j)
            --group[k].corner;
        ++k;
    }
}

void DropMillEntry(std::vector<CSelectedVertex>& group, int vertex, int arc)
{
    // Drops one of the two entries that a vertex can have; the vertex stays, so the others keep
    // their numbers.
    group.erase(std::remove_if(group.begin(), group.end(),
                               [&](const CSelectedVertex& o) { return o.corner == vertex && o.isArc == arc; }),
                group.end());
}

// An arc vertex becomes a line vertex of the same place in the stroke; its midpoint entry goes.
void MillArcToLine(CMillPath& p, int i, std::vector<CSelectedVertex>& group)
{
    const CMPVtx* v = p.GetVertex(i);
    if (!v || !v->IsArc())
        return;
    // A plunge stays a plunge, because the stroke still has to start at this vertex.
    p.ReplaceAt(i, NewVertexOfKind(v->IsPlunge() ? MP_SEG_PLG : MP_SEG, v->pt, TPt<int>(), false));
    DropMillEntry(group, i, 1);
}

void DeleteMillVertex(CMillPath& p, const CSelectedVertex& v, std::vector<CSelectedVertex>& group)
{
    // The kind of vertex decides. A midpoint flattens its arc, an end shortens the stroke, a
    // plunge hands its role to the next vertex, and any other vertex joins its neighbours
    // directly.
    int i = v.corner;
    const CMPVtx* here = p.GetVertex(i);
    if (!here)
        return;
    if (v.isArc) {
        MillArcToLine(p, i, group);
        return;
    }
    if (here->IsEnd()) {
        int j = i - 1;
        // Tabs in front of the end go with the last segment. The index i drops along with them, so
        // it still names the end vertex.
        while (j >= 0 && p.GetVertex(j)->IsTab()) {
            RemoveMillVertex(p, j--, group);
            --i;
        }
        if (j >= 0 && p.GetVertex(j)->StartsSegment()) {
            const CMPVtx* w = p.GetVertex(j);
            DropMillEntry(group, j, 1);
            // With only a plunge before the end, the stroke has no segment left and both vertices
            // go. Otherwise the vertex before becomes the new end: plunge 0, segment 1, end 2
            // turns into plunge 0, end 1.
            if (w->IsPlunge()) {
                RemoveMillVertex(p, j, group);
                --i;
            } else {
                p.ReplaceAt(j, NewVertexOfKind(MP_EXT, w->pt, TPt<int>(), false));
            }
        }
        RemoveMillVertex(p, i, group);
        return;
    }
    if (here->IsPlunge()) {
        RemoveMillVertex(p, i, group);
        while (p.GetVertex(i) && p.GetVertex(i)->IsTab())
            RemoveMillVertex(p, i, group);
        // After the removal the next vertex stands at i. An end there means the stroke is used up
        // and goes as well; any other vertex becomes the plunge, so that the stroke still has a
        // start.
        if (const CMPVtx* n = p.GetVertex(i)) {
            if (n->IsEnd())
                RemoveMillVertex(p, i, group);
            else if (!n->IsPlunge())
                p.ReplaceAt(i, n->MakePlunge());
        }
        return;
    }
    // Tabs on the segment that leaves this vertex go with it.
    while (p.GetVertex(i + 1) && p.GetVertex(i + 1)->IsTab())
        RemoveMillVertex(p, i + 1, group);
    const CMPVtx* before = p.GetVertex(i - 1);
    const CMPVtx* after = p.GetVertex(i + 1);
    if (!before || !before->StartsSegment() || !after)
        return;
    if (before->IsArc()) {
        // The arc behind will end at the next vertex, so its midpoint is taken while the old end
        // still exists. When no circle fits, the arc becomes a line.
        const TPt<int> mid = ArcMidPoint(before->pt, before->GetCentre(), here->pt, before->IsClockwise());
        TPt<int> centre;
        int radius = 0;
        bool cw = false;
        if (ArcFromThreePoints(before->pt, mid, after->pt, centre, radius, cw))
            p.ReplaceAt(i - 1, NewVertexOfKind(before->GetKind(), before->pt, centre, cw));
        else
            MillArcToLine(p, i - 1, group);
    }
    RemoveMillVertex(p, i, group);
}

}  // namespace

int DeleteVerticesCommand(bool shiftHeld)
{
    CVertexEditor& ed = VertexEditor();
    if (!ConfirmVertexEdit(kDeleteQuestion, shiftHeld))
        return 0;
    ClearSelectedVertexMarkers();
    ClearAllVertexMarkers();
    std::vector<std::vector<CSelectedVertex>> groups = GroupsByItem(ed.selection);
    // The groups hold the entries from here on. Deleted vertices cannot stay selected, so the
    // selection ends up empty.
    ed.selection.clear();
    int changed = 0;
    {
    CUndoFrameScope frame("Delete Vertices");
    for (std::vector<CSelectedVertex>& g : groups) {
        CLayer* layer = VertexLayer(g.front().layerId);
        CDbItem* item = g.front().mill ? static_cast<CDbItem*>(VertexMillItem(g.front().layerId, g.front().slot))
                                       : static_cast<CDbItem*>(VertexPolyItem(g.front().layerId, g.front().slot));
        if (!item || !layer)
            continue;
        std::unique_ptr<CDbItem> owned(item->Clone());
        bool gone = false;
        if (g.front().mill) {
            CMillPath* path = MillPathOf(owned.get());
            while (path && !g.empty()) {
                // Taken by value and removed from the group first, because the deletion renumbers
                // or drops the entries that are left. The loop therefore takes the front one until
                // none remain.
                const CSelectedVertex v = g.front();
                g.erase(g.begin());
                DeleteMillVertex(*path, v, g);
            }
            // A path without segments is not written back; the item is then deleted outright.
            gone = !path || path->GetSegmentCount() == 0;
        } else {
            auto* clone = static_cast<CDbPoly*>(owned.get());
            while (!g.empty()) {
                const CSelectedVertex v = g.front();
                g.erase(g.begin());
                if (CPolygon* c = VertexContour(*clone, v.contour))
                    DeleteContourCorner(*c, v, g);
            }
            // Also clears degenerate voids from the clone, so it must run even when the outline is
            // sound.
            gone = IsDegenerateItem(*clone);
        }
        if (gone)
            owned->Unlink();
        // A null clone makes this a deletion without replacement. The count goes by items, not by
        // vertices.
        ReplaceEditedItem(*layer, *item, gone ? nullptr : owned.get());
        ++changed;
    }
    }
    ShowAllVertexMarkers();
    return changed;
}

// ---- the command around them ---------------------------------------------------------------------

bool RequireSelectedVertices()
{
    if (!VertexEditor().selection.empty())
        return true;
    // Under a macro only the return value reports the empty selection.
    if (!GetDesignEnv().MacroRunning)
        ShowMessage(MsgOk | MsgIconWarning, "Warning", kNoVerticesSelected);
    return false;
}

int TakeVertexItems(CLayer& layer, const std::vector<CDbItem*>& found, bool warn)
{
    CVertexEditor& ed = VertexEditor();
    for (CDbItem* item : found)
        if (item && IsVertexEditable(*item, false)) {
            const CVertexEditItem it{layer.ID, item->GetStoreIndex()};
            // An item already in the list is not added twice, so a repeated pick does no harm.
            if (std::find(ed.items.begin(), ed.items.end(), it) == ed.items.end())
                ed.items.push_back(it);
        }
    if (warn && !found.empty() && ed.items.empty() && !ed.promptsDisabled && !GetDesignEnv().MacroRunning)
        ShowMessage(MsgOk | MsgIconWarning, "Warning", kNoValidVertexItems);
    // Returns the length of the whole list, not the number of items added by this call.
    return static_cast<int>(ed.items.size());
}

int VertexPhaseKey(int key)
{
    // Small letters are folded to capitals, and 0 stands for a key that means nothing to the
    // vertex editor.
    const int k = key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key;
    return k == 'C' || k == 'D' || k == 'F' || k == 'H' || k == 'M' ? k : 0;
}

bool RunVertexKey(int key, const CornerAsk& ask, bool shiftHeld)
{
    const int k = VertexPhaseKey(key);
    // C and M are valid phase keys but are not run here, so false leaves them to the caller. The
    // other three return true even without a selection, as the key has been dealt with.
    if (k != 'D' && k != 'F' && k != 'H')
        return false;
    if (!RequireSelectedVertices())
        return true;
    if (k == 'D') {
        DeleteVerticesCommand(shiftHeld);
    } else if (k == 'F') {
        AddFilletsCommand(ask);
    } else {
        AddChamfersCommand(ask);
    }
    return true;
}

int RemoveSubPolys()
{
    CVertexEditor& ed = VertexEditor();
    std::vector<CVertexEditItem> list;
    // Swapping empties the shared list at once, so an item is checked once and a later edit can
    // queue new ones.
    list.swap(ed.subPolyCheck);
    std::unique_ptr<CUndoFrameScope> frame;
    int done = 0;
    for (const CVertexEditItem& it : list) {
        CDbPoly* item = VertexPolyItem(it.layerId, it.slot);
        CLayer* layer = VertexLayer(it.layerId);
        if (!item || !layer)
            continue;
        // The undo frame is opened at the first item that is still there, so a list without live
        // items leaves no empty step. It stays open until the function returns and spans the rest
        // of the loop.
        if (!frame)
            frame = std::make_unique<CUndoFrameScope>("Remove Subpolys");
        std::unique_ptr<CDbItem> clone(item->Clone());
        // The layer is updated only when normalizing reports success; otherwise the item stays as
        // it is and does not count.
        if (static_cast<CDbPoly&>(*clone).Normalize(true) && layer->UpdateItem(item, clone.get(), true, false, false))
            ++done;
    }
    return done;
}

int32_t ReplaceVertexItem(CLayer& layer, CDbItem& old, CDbItem* clone) { return ReplaceEditedItem(layer, old, clone); }

std::vector<std::vector<CSelectedVertex>> VertexGroupsByItem(const std::vector<CSelectedVertex>& sel)
{
    return GroupsByItem(sel);
}

CDbItem* VertexItem(const CSelectedVertex& v)
{
    // Null when the slot no longer holds an item of the entry's kind; the copy and move code uses
    // this to drop stale entries.
    return v.mill ? static_cast<CDbItem*>(VertexMillItem(v.layerId, v.slot))
                  : static_cast<CDbItem*>(VertexPolyItem(v.layerId, v.slot));
}
