/*
 * Gathers a closed list of corners in one of two ways and hands it to CPolygonFill as a CPolygon.
 * AddPolygonFromBorder starts at a picked item and lets TraceBorder chain the pieces of its layer
 * end to end, while AddPolygonPoint collects points over several calls in the session state until
 * one lands on the first. Both refuse an active NC destination, build inside an
 * AddPolygonUndoFrame and restore the prompt even when the build throws. An arc travels through
 * the lists as three corners, start, centre and end, and the centre corner carries its direction.
 */
#include "commands/add/AddPolygon.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

#include "apertures/Aperture.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "appsvc/Units.h"
#include "commands/add/AddShapes.h"
#include "core/Session.h"
#include "fab/ItemPolys.h"
#include "fab/PolygonFill.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/ArcItem.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "model/UndoRecorder.h"
#include "platform/UiPort.h"

namespace {

constexpr int kBorderDefaultGap = 2540;
constexpr const char* kAddPolygonCaption = "Add Polygon";

// One piece of the border: its corners from one end to the other.
struct BorderPieceRec {
    // Borrowed from the layer's slot, or the picked item itself.
    CDbItem* item = nullptr;
    std::vector<CPolyCrn> corners;
    bool used = false;
    // Needs at least two corners, which BorderPieceOf ensures: a draw gives two, an arc three, and
    // a polyline with fewer is refused.
    const TPt<int>& Start() const { return corners.front().Loc(); }
    const TPt<int>& End() const { return corners.back().Loc(); }
};

// The corners walked the other way: the arc corners turn their direction.
std::vector<CPolyCrn> BorderReversed(const std::vector<CPolyCrn>& corners)
{
    // An arc from A round C to B, clockwise, becomes B, C, A and must then run counter-clockwise
    // to cover the same curve.
    std::vector<CPolyCrn> out(corners.rbegin(), corners.rend());
    for (CPolyCrn& c : out)
        if (c.IsArc())
            c.ToggleCW();
    return out;
}

// Turns an item into a chainable piece, or gives none for a type that cannot be part of a border.
std::optional<BorderPieceRec> BorderPieceOf(CDbItem* item)
{
    BorderPieceRec piece;
    piece.item = item;
    switch (item->GetType()) {
    case ITEM_DRAW: {
        const auto* d = static_cast<const CDbDraw*>(item);
        piece.corners = {CPolyCrn(d->GetStart(), false, false), CPolyCrn(d->GetEnd(), false, false)};
        break;
    }
    case ITEM_ARC: {
        const auto* a = static_cast<const CDbArc*>(item);
        piece.corners = {CPolyCrn(a->GetStart(), false, false), CPolyCrn(a->GetCentre(), true, a->IsClockwise()),
                         CPolyCrn(a->GetEnd(), false, false)};
        break;
    }
    case ITEM_POLY: {
        const auto* p = static_cast<const CDbPoly*>(item);
        // Only an unfilled polyline can serve as a border line. One corner alone has no second end
        // to chain from.
        if (IsFilledItem(*p) || !p->GetOutline() || p->GetOutline()->GetCount() < 2)
            return std::nullopt;
        for (int i = 0; i < p->GetOutline()->GetCount(); ++i)
            piece.corners.push_back(p->GetOutline()->GetCrn(i));
        // An arc corner holds a centre, not a point on the line, so a list ending in one would
        // give a false end point.
        if (piece.corners.back().IsArc())
            return std::nullopt;
        break;
    }
    default:
        return std::nullopt;
    }
    return piece;
}

long long BorderDist2(const TPt<int>& a, const TPt<int>& b)
{
    // Widening before the subtraction keeps the difference of two far apart coordinates from
    // overflowing an int.
    const long long dx = static_cast<long long>(a.x) - b.x, dy = static_cast<long long>(a.y) - b.y;
    return dx * dx + dy * dy;
}

bool BorderWithin(const TPt<int>& a, const TPt<int>& b, int tol) { return BorderDist2(a, b) <= 1LL * tol * tol; }

void BorderAppend(std::vector<CPolyCrn>& outline, const CPolyCrn& c)
{
    // Only a straight corner repeated right after a straight one is dropped. The end of a full
    // circle equals its start but follows the centre corner, so it stays.
    if (!c.IsArc() && !outline.empty() && !outline.back().IsArc() && outline.back().Loc() == c.Loc())
        return;
    outline.push_back(c);
}

// Appends the piece's corners after its first (the point it joins at), or all of them when it
// only comes within the tolerance.
void BorderAppendPiece(std::vector<CPolyCrn>& outline, const std::vector<CPolyCrn>& corners, bool exact)
{
    for (size_t i = exact ? 1 : 0; i < corners.size(); ++i)
        BorderAppend(outline, corners[i]);
}

bool PolyDestIsActive()
{
    // A destination of -1 means the active layer, whichever that is at the time.
    const int dest = GetDesignEnv().ApPour.DestLayer;
    return dest == -1 || dest == GetDesignEnv().ActiveLayer;
}

bool PolyActiveIsNC()
{
    CLayer* layer = ActiveAddLayer();
    return PolyDestIsActive() && layer && layer->IsNCLayer();
}

void PolyWarnActiveNC()
{
    ShowMessage(MsgOk | MsgIconWarning, kAddPolygonCaption,
                "The active layer is an NC layer, polygons cannot be added to NC layers!\n\nChange the active layer.");
}

// Closes the undo frame on each way out of the block, an exception included, so that Begin and End
// stay paired.
struct AddPolygonUndoFrame {
    AddPolygonUndoFrame() { UndoRecorder().BeginUndoFrame(); }
    ~AddPolygonUndoFrame() { UndoRecorder().EndUndoFrame(kAddPolygonCaption); }
    AddPolygonUndoFrame(const AddPolygonUndoFrame&) = delete;
    AddPolygonUndoFrame& operator=(const AddPolygonUndoFrame&) = delete;
};

CPolygon CornersToPolygon(const std::vector<CPolyCrn>& corners)
{
    CPolygon polygon;
    for (const CPolyCrn& c : corners)
        polygon.AddCrn(c);
    return polygon;
}

}  // namespace

int BorderGapTolerance(const CDbItem& item)
{
    const int type = item.GetType();
    if (type != ITEM_DRAW && type != ITEM_ARC && type != ITEM_FLASH && type != ITEM_POLY)
        return kBorderDefaultGap;
    const CAperture* ap = item.GetAperture(item.GetDCodeValue());
    if (!ap)
        return kBorderDefaultGap;
    // An aperture of 100 by 60 gives 2 * 60 - 2 = 118. A smaller size of 0 gives -2 and so the
    // default, while a size of 1 gives 0, where only exact meetings count. The upper cap lets the
    // result fit an int and its square fit a long long.
    const long long tol = 2LL * std::min(ap->GetWidth(), ap->GetHeight()) - 2;
    return tol < 0 ? kBorderDefaultGap : static_cast<int>(std::min<long long>(tol, INT_MAX / 4));
}

std::optional<std::vector<CPolyCrn>> TraceBorder(CDbItem& item, std::vector<CDbItem*>& used)
{
    // Cleared first so that the early returns below leave no items from an earlier trace.
    used.clear();
    if (item.GetType() == ITEM_ARC) {
        const auto& arc = static_cast<const CDbArc&>(item);
        // An arc that ends where it starts is a full circle and closes by itself, so no neighbours
        // are searched.
        if (arc.GetStart() == arc.GetEnd()) {
            used.push_back(&item);
            return std::vector<CPolyCrn>{CPolyCrn(arc.GetStart(), false, false),
                                         CPolyCrn(arc.GetCentre(), true, arc.IsClockwise()),
                                         CPolyCrn(arc.GetEnd(), false, false)};
        }
    }
    std::optional<BorderPieceRec> first = BorderPieceOf(&item);
    CLayer* layer = item.GetLayer();
    if (!first || !layer)
        return std::nullopt;
    // Every other piece of the layer, sorted by its lower-left end for the searches by x.
    std::vector<BorderPieceRec> pieces;
    for (int64_t i = 0; i < layer->GetSlotCount(); ++i) {
        CItemSlot* s = layer->GetSlot(i);
        // The picked item opens the chain, so it is kept out of the candidates and cannot be
        // joined a second time.
        if (!s || !s->HasLiveItem() || s->item == &item)
            continue;
        if (std::optional<BorderPieceRec> p = BorderPieceOf(s->item))
            pieces.push_back(std::move(*p));
    }
    struct End {
        int x, y;
        size_t piece;
        bool start;
    };
    std::vector<End> ends;
    ends.reserve(pieces.size() * 2);
    for (size_t i = 0; i < pieces.size(); ++i) {
        // Each piece is entered twice, once per end, because the chain may reach it from either
        // side. The flag tells later whether the piece has to be reversed.
        ends.push_back({pieces[i].Start().x, pieces[i].Start().y, i, true});
        ends.push_back({pieces[i].End().x, pieces[i].End().y, i, false});
    }
    // The x order is what the binary search below relies on. The piece index settles ties between
    // ends at the same point, so the piece from the earlier slot comes first.
    std::sort(ends.begin(), ends.end(), [](const End& a, const End& b) {
        return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.piece < b.piece;
    });
    // The picked item's aperture sets the tolerance for the whole chain; the apertures of the
    // other pieces are not consulted.
    const int tol = BorderGapTolerance(item);
    // The first unused end at the point (exact), else the nearest one within the tolerance.
    auto find = [&](const TPt<int>& p, bool exact, bool wantStart) -> const End* {
        // With p.x = 1000 and a tolerance of 118 the scan runs from x = 882 to 1118. The bounds
        // are long long so that a point near the int limits does not wrap.
        const long long lo = exact ? p.x : static_cast<long long>(p.x) - tol;
        auto it = std::lower_bound(ends.begin(), ends.end(), lo, [](const End& e, long long x) { return e.x < x; });
        const End* best = nullptr;
        long long bestD = LLONG_MAX;
        for (; it != ends.end() && it->x <= (exact ? 1LL * p.x : 1LL * p.x + tol); ++it) {
            // Both ends of a used piece stay in the sorted list and are passed over here, which
            // avoids erasing from it and keeps the returned pointers valid.
            if (it->start != wantStart || pieces[it->piece].used)
                continue;
            const TPt<int> q(it->x, it->y);
            // The x window says nothing about y, so the real distance is still tested.
            if (exact ? q == p : BorderWithin(q, p, tol)) {
                const long long d = BorderDist2(q, p);
                // The strict comparison keeps the earlier end in sort order when two are equally
                // near.
                if (d < bestD) {
                    best = &*it;
                    bestD = d;
                }
                if (exact)
                    break;
            }
        }
        return best;
    };
    const TPt<int> s = first->Start();
    std::vector<CPolyCrn> outline;
    // The whole first piece goes in, its starting corner included, since nothing comes before it.
    BorderAppendPiece(outline, first->corners, false);
    used.push_back(&item);
    TPt<int> at = first->End();
    // Each pass uses up one piece, so the loop ends after at most as many passes as there are
    // pieces. It stops early only on an exact return to the start; a near return is judged after
    // the loop, once no further piece can be joined.
    while (at != s) {
        // The order of preference is an exact start, an exact end, a near start, a near end. Exact
        // meetings win over gaps, and among near ones a start wins even if some end lies closer.
        // Taking starts first follows pieces in their own direction where possible.
        const End* e = find(at, true, true);
        bool exact = true;
        if (!e)
            e = find(at, true, false);
        if (!e) {
            exact = false;
            e = find(at, false, true);
            if (!e)
                e = find(at, false, false);
        }
        if (!e)
            break;
        BorderPieceRec& piece = pieces[e->piece];
        piece.used = true;
        // After an exact meeting the joining corner is already the last one in the outline. Across
        // a gap it is a different point and must be added, which bridges the gap with a straight
        // line.
        BorderAppendPiece(outline, e->start ? piece.corners : BorderReversed(piece.corners), exact);
        if (std::find(used.begin(), used.end(), piece.item) == used.end())
            used.push_back(piece.item);
        // The chain goes on from the far end of the piece, the one opposite to where it was
        // entered.
        at = e->start ? piece.End() : piece.Start();
    }
    if (at == s)
        return outline;
    if (BorderWithin(at, s, tol)) {
        // Adds the start again as a last corner, so that an outline closed over a gap also ends
        // exactly where it began.
        BorderAppend(outline, CPolyCrn(s, false, false));
        return outline;
    }
    if (!GetDesignEnv().MacroRunning) {
        char text[256];
        std::snprintf(text, sizeof text, "Polygon not closed between %s,%s and %s,%s", FormatCoord(s.x).c_str(),
                      FormatCoord(s.y).c_str(), FormatCoord(at.x).c_str(), FormatCoord(at.y).c_str());
        ShowMessage(MsgOk | MsgIconWarning, kAddPolygonCaption, text);
    }
    // The chain failed, so the items gathered so far must not reach a caller that would delete
    // them.
    used.clear();
    return std::nullopt;
}

tagADDPOLYGONDRAW& AddPolygonDrawState()
{
    // The static is only a handle to the session's value, so calls within a session share one
    // outline.
    static CSessionValue<tagADDPOLYGONDRAW> state(SessionTier::Commands, "commands.addPolygonDraw");
    return *state;
}

bool& AddPolygonOutset()
{
    static CSessionValue<bool> outset(SessionTier::Commands, "commands.addPolygonOutset", false);
    return *outset;
}

bool RefuseNCDestination()
{
    const int dest = GetDesignEnv().ApPour.DestLayer;
    CLayerTable* table = GetLayerTable();
    // The layer number is validated before GetLayer is dereferenced. A destination of -1 passes
    // here because PolyActiveIsNC tests the active layer when the polygon is built.
    if (dest == -1 || !table || !table->IsValidLayer(dest, true) || !table->GetLayer(dest)->IsNCLayer())
        return false;
    ShowMessage(MsgOk | MsgIconWarning, kAddPolygonCaption,
                "The destination layer is an NC layer, polygons cannot be added to NC layers!");
    return true;
}

bool AddPolygonFromBorder(CDbItem& item)
{
    // Tested before the trace, so a refusal costs no search and shows only this one message.
    if (PolyActiveIsNC()) {
        PolyWarnActiveNC();
        return false;
    }
    std::vector<CDbItem*> used;
    std::optional<std::vector<CPolyCrn>> outline = TraceBorder(item, used);
    if (!outline)
        return false;
    SetPrompt(kAddPolygonCaption, "working...");
    SetBusy(true, false);
    bool built = false;
    try {
        // Being inside the try block, the frame is closed before the handler below runs. It spans
        // the deletions too, so one undo brings back the border items along with removing the
        // polygon.
        AddPolygonUndoFrame frame;
        CPolygonFill filler;
        const CPolygon border = CornersToPolygon(*outline);
        built = filler.BuildPolygon(&border, used, AddPolygonOutset());
        // The items are removed only once the polygon exists, since a failed build would otherwise
        // lose the border. Pattern 3 is the dotted fill.
        if (built && filler.Settings().VectorPattern != 3 && PolyDestIsActive())
            for (CDbItem* u : used)
                if (CLayer* l = u->GetLayer())
                    l->DeleteItem(u, true, false, false);
    } catch (...) {
        // The busy state and the prompt are reset before the exception goes on to the caller.
        SetBusy(false, false);
        SetPrompt(kAddPolygonCaption, "select polygon border...");
        throw;
    }
    SetBusy(false, false);
    SetPrompt(kAddPolygonCaption, "select polygon border...");
    return built;
}

bool AddPolygonPoint(const TPt<int>& point)
{
    const TPt<int> p = point;  // the caller may pass a corner of the list itself
    tagADDPOLYGONDRAW& d = AddPolygonDrawState();
    if (d.step == 0 || d.corners.empty()) {
        // The D-code is checked on the first point only; a refusal leaves the state without an
        // outline.
        if (!CheckDrawDcode(GetDesignEnv().CurrentDcode))
            return false;
        d.corners = {CPolyCrn(p, false, false)};
        d.step = 1;
        SetPrompt(kAddPolygonCaption, "enter next point...[End] to close");
        return false;
    }
    // A point entered twice in a row is stored once. The closing point differs from the last
    // corner and is stored, so the finished list ends on its first point.
    if (d.corners.back().Loc() != p)
        d.corners.emplace_back(p, false, false);
    if (p != d.corners.front().Loc())
        return false;
    if (PolyActiveIsNC()) {
        PolyWarnActiveNC();
        // The corners are kept. Once another layer is active, entering the first point again adds
        // no duplicate and goes straight on to the build.
        return false;
    }
    const bool macro = GetDesignEnv().MacroRunning != 0;
    SetPrompt(kAddPolygonCaption, "working...");
    if (!macro)
        SetBusy(true, false);
    bool built = false;
    // The outline is copied and the state emptied before the build, so an exception cannot leave a
    // finished outline behind to be continued by the next point.
    const CPolygon border = CornersToPolygon(d.corners);
    d.corners.clear();
    d.step = 0;
    try {
        AddPolygonUndoFrame frame;
        CPolygonFill filler;
        // No items are passed as the border's source, because this outline was drawn and not
        // traced, and the outset toggle does not apply to it.
        built = filler.BuildPolygon(&border, {}, false);
    } catch (...) {
        if (!macro)
            SetBusy(false, false);
        SetPrompt(kAddPolygonCaption, "enter first point...");
        throw;
    }
    if (!macro)
        SetBusy(false, false);
    SetPrompt(kAddPolygonCaption, "enter first point...");
    return built;
}

bool CancelAddPolygonPoints()
{
    tagADDPOLYGONDRAW& d = AddPolygonDrawState();
    if (d.corners.empty())
        return false;
    d.corners.clear();
    d.step = 0;
    SetPrompt(kAddPolygonCaption, "enter first point...");
    return true;
}
