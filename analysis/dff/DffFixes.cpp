/*
 * Repairs fabrication errors by changing the design: aligning a layer, filling or shaving around
 * an error polygon, turning a starved thermal, or narrowing a mask opening. The class of the error
 * picks the repair, which works out its new geometry first and touches the layer last, so most
 * refusals happen before an item changes. The change is recorded in an undo frame that belongs to
 * the error, after the error has released its items. The result is the error's new fix state: 2
 * when the design was changed, 0 when the repair could not be done, and the old state when the
 * user declines or no repair applies. Remembered answers and the fix-all flags are session values
 * shared by successive repairs.
 */
#include "analysis/dff/DffFixes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisError.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/AnalysisView.h"
#include "analysis/dff/DffChecks.h"
#include "analysis/dff/DffRun.h"
#include "analysis/dff/MaskSlivers.h"
#include "apertures/ApPorts.h"
#include "apertures/ApShapes.h"
#include "apertures/Graphic.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/HotKeys.h"
#include "appsvc/MessageBoxEx.h"
#include "appsvc/Messages.h"
#include "core/Exceptions.h"
#include "core/Session.h"
#include "fab/ItemPolys.h"
#include "fab/LayerPolys.h"
#include "fab/PolyListItems.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/GerberItems.h"
#include "model/PolyItem.h"
#include "analysis/ErrorClasses.h"
#include "appsvc/LogList.h"
#include "core/Port.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"

namespace {

// Stands in until SetLayerAlign installs an aligner. Its false makes FixRegistration answer 1 and
// leave the layer alone.
class CNoLayerAlign final : public ILayerAlign {
public:
    bool AlignLayer(const CDbItem&, CLayer&, const CDbItem&) override { return false; }
};

constinit TPort<ILayerAlign, CNoLayerAlign> layerAlignPort;

// The checked layer moved onto the reference in the error's own undo frame.
int FixRegistration(CDFFLyr2LyrRegError& error)
{
    // Both items are looked up again from their references, and a reference that no longer
    // resolves ends the fix with 0.
    CDbItem* checked = ResolveItemReference(error.item1);
    CDbItem* reference = ResolveItemReference(error.item2);
    CLayer* layer = checked ? checked->GetLayer() : nullptr;
    if (!checked || !reference || !layer)
        return 0;
    // Read before the items are released, so that the highlight can be put back after the move.
    const bool shown = error.IsHighlighted();
    error.ReleaseItems();
    IAnalysisFixFrame* frame = error.NewUndoFrame();
    if (frame)
        frame->BeginRecording();
    const bool moved = layerAlignPort.Get().AlignLayer(*reference, *layer, *checked);
    if (frame)
        frame->EndRecording("Align Layer");
    // Nothing was moved, so the error must not keep an undo frame for it. The answer 1 differs
    // from the 0 given for missing items.
    if (!moved) {
        error.SetFixUndoFrame(nullptr);
        return 1;
    }
    if (shown)
        error.Highlight();
    return 2;
}

// A remembered answer of a repeated question.
struct DffAnswer {
    // The defaults mean "ask", with the first button as the answer until a box has been shown.
    bool dontAsk = false;
    int last = 1;
};
struct DffAnswers {
    DffAnswer negativePlane, netlist, shaveOrFill;
};
DffAnswers& Answers()
{
    // Lives as long as the session's domain tier, so a remembered answer carries over from one
    // error to the next.
    static CSessionValue<DffAnswers> answers(SessionTier::Domain, "dff.fixAnswers");
    return *answers;
}

struct DffFixAllState {
    // The two flags are set up by BeginDffFixAll and read back by EndDffFixAll.
    bool fixingAll = false;
    bool refused = false;
};
DffFixAllState& FixAll()
{
    static CSessionValue<DffFixAllState> state(SessionTier::Domain, "dff.fixAll");
    return *state;
}

// The question's answer: the first button is 1; asked unless its answer is remembered and Shift
// is not held.
int Ask(DffAnswer& answer, const std::string& caption, const std::string& text, std::vector<std::string> buttons)
{
    // Holding Shift brings a silenced question back, and the box then opens with its check mark
    // set so that the user can clear it.
    if (answer.dontAsk && (GetModifierKeys() & kHotKeyShift) == 0)
        return answer.last;
    CMessageBoxEx box(caption, text, std::move(buttons), true, answer.dontAsk);
    box.DoModal();
    answer.last = box.PressedSlot();
    answer.dontAsk = box.GetCheck();
    return answer.last;
}

using FixPolys = std::unique_ptr<CZandroPolyList>;

bool Touches(const CZandroPolyList& a, const CZandroPolyList& b)
{
    // The distance is measured between non-empty lists only, and up to one unit still counts as
    // touching, which absorbs rounding of coordinates.
    if (a.IsEmpty() || b.IsEmpty())
        return false;
    CZandroPt p, q;
    return a.DDist(b, p, q) <= 1.0;
}

// The net of the first dark item when every dark item has it (0 and true without dark items).
bool SingleNet(const std::vector<CDbItem*>& items, uint64_t& net)
{
    // Dark items on nets 5 and 5 give 5 and true; nets 5 and 7 give 0 and false. Net 0 with true
    // can also mean that the items share net 0, so the return value and not the net tells whether
    // they agree.
    net = 0;
    bool first = true;
    for (const CDbItem* item : items) {
        if (item->IsClear())
            continue;
        if (first) {
            net = item->GetNet();
            first = false;
        } else if (item->GetNet() != net) {
            net = 0;
            return false;
        }
    }
    return true;
}

// The net of the first dark touching item whose copper (the touching clear items cut out) touches
// the piece; 0 when none does.
uint64_t NetOfTouchingItem(const CZandroPolyList& piece, const std::vector<CDbItem*>& touching)
{
    std::vector<CDbItem*> clears;
    for (CDbItem* item : touching)
        if (item->IsClear())
            clears.push_back(item);
    // Built once and cut from each dark item below, so an item whose contact with the piece is
    // erased does not lend its net.
    FixPolys cut = clears.empty() ? nullptr : ItemListToPolyList(clears, true);
    for (CDbItem* item : touching) {
        if (item->IsClear())
            continue;
        FixPolys own = MakeItemPolyList(item);
        if (!own || own->IsEmpty())
            continue;
        if (cut && !cut->IsEmpty())
            own.reset(own->Subtract(cut.get(), 6));
        if (own && Touches(*own, piece))
            return item->GetNet();
    }
    return 0;
}

// The fill among clear items: what is left of it once the last run of clear items drawn over it is
// applied must reach one net only.
bool ValidateFillWithClears(CDFFPolygonError& error, std::vector<CDbItem*> touching)
{
    // Needs touching in store order. In the sequence dark, clear, dark, clear, clear, dark, last
    // becomes 5 and first 3, so the run is items 3 and 4. The list is a copy, so the erase below
    // does not reach the caller.
    size_t last = touching.size();
    while (last > 0 && !touching[last - 1]->IsClear())
        --last;
    if (last == 0)
        return false;
    size_t first = last - 1;
    while (first > 0 && touching[first - 1]->IsClear())
        --first;
    // The fill goes first, because a clear item takes away what was drawn before it.
    std::vector<CDbItem*> working{const_cast<CDbItem*>(error.GetPolygon())};
    working.insert(working.end(), touching.begin() + static_cast<std::ptrdiff_t>(first),
                   touching.begin() + static_cast<std::ptrdiff_t>(last));
    FixPolys left = ItemListToPolyList(working, false);
    if (!left || left->IsEmpty()) {
        // The clear items erase the whole fill: only what lies under them counts.
        touching.erase(touching.begin(), touching.begin() + static_cast<std::ptrdiff_t>(last));
        // Left in the list are the items stored after the run, in the example item 5, and they
        // must agree on a net.
        uint64_t net = 0;
        const bool one = SingleNet(touching, net);
        error.net = net;
        return one;
    }
    FixPolys fill = MakeItemPolyList(error.GetPolygon());
    if (!fill || fill->IsEmpty() || !Touches(*left, *fill))
        return false;
    bool firstPiece = true;
    // Each remaining piece must lead to the same net, and a piece that touches no copper counts as
    // net 0. Pieces on net 5 and on nothing are therefore refused, with error.net put back to 0.
    for (auto* n = left->GetFirst(); n; n = left->GetNext(n)) {
        if (!n->Obj())
            continue;
        const uint64_t net = NetOfTouchingItem(CZandroPolyList(*n->Obj()), touching);
        if (firstPiece) {
            error.net = net;
            firstPiece = false;
        } else if (net != error.net) {
            error.net = 0;
            return false;
        }
    }
    return true;
}

// The items of the layer the fill would touch; the fill is allowed off copper, without touching
// items, or when they are all of one net (whose net the error takes); among clear items what is
// left of the fill must reach one net.
bool ValidateFill(CDFFPolygonError& error, CLayer& layer, std::vector<CDbItem*>& touching)
{
    // Both results are reset first, so that an early return leaves no net or items from a previous
    // attempt.
    error.net = 0;
    touching.clear();
    const CDbItem* polygon = error.GetPolygon();
    if (!polygon)
        return false;
    if (polygon->IsClear())
        return true;
    const TPt<int> sizes = GetMaxItemSizes(layer, {ITEM_FLASH, ITEM_DRAW, ITEM_ARC, ITEM_POLY, ITEM_TEXT, -1});
    // Half the largest item size plus a margin of 1270 units: with items up to 50800 the window
    // grows by 26670 on each side. This is a coarse selection, and Touches makes the exact one
    // below.
    const int grow = (std::max(sizes.x, sizes.y) + 2540) / 2;
    TRct<int> window = polygon->GetExtents();
    window = TRct<int>(window.x1 - grow, window.y1 - grow, window.x2 + grow, window.y2 + grow);
    CDbSelectedList near;
    SelectItemsInWindow(layer, {ITEM_LIST_END}, window, near, false, PolyListMode{});
    FixPolys fill = MakeItemPolyList(polygon);
    bool clearTouches = false;
    for (const CDbSelectedItem& s : near) {
        CDbItem* item = s.GetItem();
        if (!item || !fill)
            continue;
        FixPolys polys = MakeItemPolyList(item);
        if (polys && Touches(*fill, *polys)) {
            touching.push_back(item);
            clearTouches = clearTouches || item->IsClear();
        }
    }
    // Store order is the drawing order that ValidateFillWithClears and FillMakesNoSlivers rely on
    // when clear items erase earlier ones.
    std::sort(touching.begin(), touching.end(),
              [](const CDbItem* a, const CDbItem* b) { return a->GetStoreIndex() < b->GetStoreIndex(); });
    // Joining items of different nets is a short on copper layers only, so elsewhere the fill
    // passes with net 0.
    if (!layer.IsCopperLayer() || touching.empty())
        return true;
    uint64_t net = 0;
    if (SingleNet(touching, net)) {
        error.net = net;
        return true;
    }
    // Differing nets mean a short unless clear items separate the fill from some of them.
    return clearTouches && ValidateFillWithClears(error, touching);
}

// The fill leaves no sliver of the largest sliver size the setup checks (0.008 inch without one)
// that touches it.
bool FillMakesNoSlivers(CDFFPolygonError& error, const std::vector<CDbItem*>& touching)
{
    const CDbItem* polygon = error.GetPolygon();
    if (!polygon || polygon->IsClear())
        return false;
    // Takes the largest size of the selected, active checks of types 79 to 82 over all passes, so
    // the fill is held to the strictest of them.
    int a = 0;
    for (const CAnalysisPass* pass : AnalysisSetup().Passes())
        for (const CAnalysisCheck* c : pass->Checks())
            if (c->checkType >= 79 && c->checkType <= 82 && c->selected && c->IsActive())
                if (const auto* dff = dynamic_cast<const CDFFCheck*>(c))
                    a = std::max(a, dff->size);
    if (a == 0)
        a = 20320;
    // The thinnest touching item: artwork by its aperture, drilled and milled items by their size.
    int b = INT_MAX;
    CApertureList* apertures = GetLayerTable() ? GetLayerTable()->GetApertureList() : nullptr;
    for (const CDbItem* item : touching) {
        switch (item->GetType()) {
        case ITEM_POLY:
            // Polygons with outline flag 0x20 set no limit here; the others are measured by their
            // aperture.
            if (const auto* poly = dynamic_cast<const CDbPoly*>(item);
                poly && poly->GetOutline() && (poly->GetOutline()->GetFlags() & 0x20) != 0)
                break;
            [[fallthrough]];
        case ITEM_FLASH:
        case ITEM_DRAW:
        case ITEM_ARC:
        case ITEM_TEXT:
            // An aperture without a height is measured by its width alone; one without a width
            // sets no limit.
            if (const CAperture* ap = apertures ? apertures->GetAt(item->GetDCodeValue()) : nullptr;
                ap && ap->GetWidth() > 0)
                b = std::min(b, std::min(ap->GetWidth(), ap->GetHeight() > 0 ? ap->GetHeight() : ap->GetWidth()));
            break;
        case ITEM_DRILL:
        case ITEM_SLOT:
        case ITEM_DRILLED_CIRCLE:
        case ITEM_DRILLED_TEXT:
        case ITEM_MILL_PATH:
        case ITEM_MILL_CIRCLE:
            if (item->GetWidth() > 0)
                b = std::min(b, item->GetWidth());
            break;
        default:
            break;
        }
    }
    // The test size stays below the thinnest neighbour: with a = 20320 and b = 10000 it is 9000,
    // while b = 30000 leaves it at 20320.
    const int size = a < b ? a : static_cast<int>(std::lround(0.9 * b));
    // In drawing order, the fill last: clear items take away what lies under them.
    std::vector<CDbItem*> drawn = touching;
    drawn.push_back(const_cast<CDbItem*>(polygon));
    FixPolys merged = ItemListToPolyList(drawn, false);
    if (!merged || merged->IsEmpty())
        return true;
    FixPolys slivers = FindSlivers(*merged, size / 2);
    FixPolys fill = MakeItemPolyList(polygon);
    // Slivers elsewhere among the neighbours were there before the fill and do not count against
    // it.
    for (auto* n = slivers ? slivers->GetFirst() : nullptr; n; n = slivers->GetNext(n))
        if (n->Obj() && fill && Touches(*fill, CZandroPolyList(*n->Obj())))
            return false;
    return true;
}

// The error polygon added to its layer, of the error's net, in the error's own undo frame.
int ApplyFill(CDFFPolygonError& error, CLayer& layer)
{
    const CDbItem* polygon = error.GetPolygon();
    if (!polygon)
        return 0;
    // The polygon pointer is still used after this call, for the clone and for the test of a clear
    // fill below.
    error.ReleaseItems();
    std::unique_ptr<CDbItem> copy(polygon->Clone());
    if (auto* poly = dynamic_cast<CDbPoly*>(copy.get()))
        poly->CloseAll(true);
    // The net comes from ValidateFill when the fill was validated; otherwise it is whatever the
    // error already held.
    copy->SetNet(error.net);
    // The error may have no frame to offer; the fill is then added without a recording.
    IAnalysisFixFrame* frame = error.NewUndoFrame();
    if (frame)
        frame->BeginRecording();
    // The layer takes the copy's contents; the emptied copy goes with the pointer.
    const bool added = layer.AddItem(copy.get(), SLOT_INDEXED, true, false);
    if (frame)
        frame->EndRecording("");
    if (!added)
        return 0;
    // Copper without a net makes the netlist stale, so the next validated fix on a copper layer
    // puts the netlist question of ValidatedFix.
    if (layer.IsCopperLayer() && error.net == 0)
        if (CLayerTable* table = GetLayerTable())
            table->netsOutOfDate = 1;
    // A clear fill shows only with composites on.
    if (polygon->IsClear() && GetDesignEnv().ViewComposites == 0) {
        // Turning composites on affects the whole picture, so the full view is redrawn and not
        // just the error's area.
        GetDesignEnv().ViewComposites = 1;
        AnalysisView().AutoRedraw();
    } else {
        error.Redraw();
    }
    return 2;
}

bool NetlistCurrent()
{
    // No layer table, a net id of 0 and a stale mark all count as "not current".
    const CLayerTable* table = GetLayerTable();
    return table && table->netId != 0 && !table->netsOutOfDate;
}

// The flash's aperture, or null.
const CAperture* FlashAperture(const CDbItem* flash)
{
    const CLayer* layer = flash ? flash->GetLayer() : nullptr;
    const CLayerTable* table = layer ? layer->GetOwner() : nullptr;
    CApertureList* apertures = table ? table->GetApertureList() : nullptr;
    return apertures ? apertures->GetAt(flash->GetDCodeValue()) : nullptr;
}

int LargerApertureSide(const CDbItem* flash)
{
    // Yields 0 when the flash, its layer or its aperture cannot be found.
    const CAperture* ap = FlashAperture(flash);
    return ap ? std::max(ap->GetWidth(), ap->GetHeight()) : 0;
}

// Two flashes apart (their polygons do not join) whose centres are at least twice the error's size
// apart can be shaved.
bool CanShave(const CDFFPolygonError& error, const std::vector<CDbItem*>& touching)
{
    if (touching.size() != 2 || touching[0]->GetType() != ITEM_FLASH || touching[1]->GetType() != ITEM_FLASH)
        return false;
    // Two flashes that merge into one polygon have no gap to widen, so at least two polygons must
    // remain.
    auto both = std::make_unique<CZandroPolyList>();
    AddItemPolys(*both, touching[0], true);
    AddItemPolys(*both, touching[1], true);
    FixPolys merged(both->IsEmpty() ? nullptr : both->Merge(6));
    if (!merged || merged->NumPolys() < 2)
        return false;
    const TPt<int> a = touching[0]->GetLocation(), b = touching[1]->GetLocation();
    const double apart = std::hypot(double(a.x) - b.x, double(a.y) - b.y);
    // For an error size of 10000 the centres must be 20000 or more apart; the 64-bit product keeps
    // a large size from overflowing.
    return static_cast<int64_t>(apart) >= 2 * static_cast<int64_t>(error.size);
}

bool AskShaveOrFill(const char* caption)
{
    return Ask(Answers().shaveOrFill, caption, "Error can be fixed by shaving or filling, which should be done?",
               {"Shave", "Fill"}) == 1;
}

using DPt = TPt<double>;

TPt<int> RoundedPt(double x, double y) { return TPt<int>(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))); }

// The point the distance beyond m on the ray from x through m; (m.x + d, m.y) when the two
// nearly coincide.
TPt<int> BeyondOnRay(const TPt<int>& x, const TPt<int>& m, int d)
{
    // Within two units the direction is mostly rounding, hence the fixed direction along x.
    // Otherwise x = (0,0), m = (30,40) and d = 10 give (36,48).
    if (std::abs(x.x - m.x) <= 2 && std::abs(x.y - m.y) <= 2)
        return TPt<int>(m.x + d, m.y);
    const double dx = double(m.x) - x.x, dy = double(m.y) - x.y, len = std::hypot(dx, dy);
    return RoundedPt(m.x + dx / len * d, m.y + dy / len * d);
}

// The point moved the distance toward the target (unmoved when they coincide).
TPt<int> Toward(const TPt<int>& from, const TPt<int>& target, int d)
{
    // From (0,0) toward (30,40) a distance of 10 gives (6,8). The distance is not limited to the
    // target: 100 gives (60,80), beyond it.
    const double dx = double(target.x) - from.x, dy = double(target.y) - from.y, len = std::hypot(dx, dy);
    if (len == 0)
        return from;
    return RoundedPt(from.x + dx / len * d, from.y + dy / len * d);
}

// The point turned about the centre by a quarter, counter-clockwise or clockwise.
TPt<int> QuarterTurn(const TPt<int>& p, const TPt<int>& c, bool ccw)
{
    // With c at the origin, (10,0) becomes (0,10) counter-clockwise and (0,-10) clockwise.
    const int dx = p.x - c.x, dy = p.y - c.y;
    return ccw ? TPt<int>(c.x - dy, c.y + dx) : TPt<int>(c.x + dy, c.y - dx);
}

// A flash reshaped: its new aperture and where it goes.
struct DffReshaped {
    // Owned here until the caller has entered it in the aperture list; the item then refers to it
    // by D-code.
    std::unique_ptr<CAperture> aperture;
    TPt<int> location;
};

// The piece of the polygons that holds the point becomes an aperture of the name about the point:
// a standard shape centred on the piece's box (the location moves there), else a custom one at the
// point. False when no piece holds it.
bool ApertureFromPiece(const CZandroPolyList& polys, const TPt<int>& at, CApertureList& apertures, const char* name,
                       DffReshaped& out)
{
    const CZandroPt p(at.x, at.y);
    for (auto* n = polys.GetFirst(); n; n = polys.GetNext(n)) {
        // Other pieces are dropped, so whatever the cut separates from the point disappears from
        // the flash.
        if (!n->Obj() || !n->Obj()->PointInPoly(&p))
            continue;
        CZandroPolyList piece(*n->Obj());
        piece.RecomputeBBox();
        const CZandroRect& box = piece.BBox();
        // The sums are made in 64 bits because two large coordinates may exceed int.
        const TPt<int> centre(static_cast<int>((int64_t(box.MinX()) + box.MaxX()) / 2),
                              static_cast<int>((int64_t(box.MinY()) + box.MaxY()) / 2));
        // Shifted so that the centre of the box lies at the origin, which is why a recognised
        // shape also needs its flash moved to that centre.
        if (std::unique_ptr<CGraphic> graphic = PolyListToGraphic(&piece, TPt<int>(-centre.x, -centre.y)))
            out.aperture.reset(ShapeRecogniser().RecogniseStandardShape(*graphic));
        if (out.aperture && out.aperture->GetShapeType() != ApShapeCustom) {
            out.location = centre;
        } else {
            // A custom aperture is built about the original point, so the flash keeps its location
            // and an uneven outline stays where it was.
            out.aperture.reset(PolyListToCustomAp(&piece, &apertures, name, at));
            out.location = at;
        }
        return out.aperture != nullptr;
    }
    return false;
}

// The flash less the shave rectangle, as a new aperture named "PErr".
bool MakeShavedAperture(const CDbItem& flash, const CZandroPoly& cut, CApertureList& apertures, DffReshaped& out)
{
    return GuardedDffStep(
        [&] {
            FixPolys polys = MakeItemPolyList(&flash, false);
            if (!polys || polys->IsEmpty())
                return false;
            // The flash's own location must survive the cut. If the rectangle covers it, no piece
            // holds the point and the shave is refused.
            FixPolys rest(polys->Subtract(&cut, 3));
            return rest && ApertureFromPiece(*rest, flash.GetLocation(), apertures, "PErr", out);
        },
        "Unknown exception failure while creating shaved aperture.");
}

// The two flashes cut back so that the gap between them across the error becomes as wide as the
// error's size, in one undo step of the error's own frame.
int ApplyShave(CDFFPolygonError& error, CDbItem& a, CDbItem& b)
{
    // The width of the cut depends on this size. Without it the user is told to rerun the check
    // and the fix state stays as it is.
    if (error.size < 1) {
        static const char* const text =
            "The violation size value has been lost and is required for a shave fix,\nrerun the analysis check to "
            "restore.";
        AddLogLine(text, LOG_WARNING);
        ShowMessage(MSGICON_EXCLAMATION, "Warning", text);
        return error.GetFixState();
    }
    CLayer* layer = a.GetLayer();
    CApertureList* apertures = layer ? layer->GetApertureList() : nullptr;
    FixPolys pa = MakeItemPolyList(&a, false), pb = MakeItemPolyList(&b, false);
    FixPolys area = MakeItemPolyList(error.GetPolygon(), false);
    // Each flash must be a single polygon, since the gap below is measured between the first
    // polygons only.
    if (!apertures || !pa || !pb || !area || pa->NumPolys() != 1 || pb->NumPolys() != 1)
        return 0;
    const TPt<int> LA = a.GetLocation(), LB = b.GetLocation();
    // Sets how far the cut extends to either side, so that it spans the larger of the two flashes.
    const int m = std::max(LargerApertureSide(&a), LargerApertureSide(&b));
    CZandroPt onA, onB;
    const double d = pa->GetFirstPoly()->DDist(*pb->GetFirstPoly(), onA, onB);
    const TPt<int> PA(onA.x, onA.y), PB(onB.x, onB.y);
    const TPt<int> M(static_cast<int>((int64_t(PA.x) + PB.x) / 2), static_cast<int>((int64_t(PA.y) + PB.y) / 2));
    const CZandroPt mid(M.x, M.y);
    // If the middle of the narrowest gap lies outside the error polygon, the error is about
    // another place and the cut would miss it.
    if (!area->PointInPoly(mid, nullptr))
        return 0;
    // Half the size plus one percent: 10000 gives 5100, so the two edges of the cut end up 10200
    // apart, a little over what the check asks for.
    const int h = error.size / 100 + error.size / 2;
    TPt<int> QA, QB;
    // The nearest points give the direction of the cut unless they almost coincide; then the flash
    // centres give it. With PA = (0,0), PB = (4000,0) and h = 5100, M is (2000,0), QA (-3100,0)
    // and QB (7100,0).
    if (d > 20) {
        QA = BeyondOnRay(PB, M, h);
        QB = BeyondOnRay(PA, M, h);
    } else {
        QA = Toward(M, LA, h);
        QB = Toward(M, LB, h);
    }
    // FA and FB lie m further out, and quarter turns about QA and QB swing them onto the cut's
    // edges. Continuing the example with m = 8000, the corners are (-3100,8000), (-3100,-8000),
    // (7100,-8000) and (7100,8000). This order runs round the rectangle; another could make its
    // sides cross.
    const TPt<int> FA = BeyondOnRay(PB, QA, m), FB = BeyondOnRay(PA, QB, m);
    auto Z = [](const TPt<int>& p) { return CZandroPt(p.x, p.y); };
    std::unique_ptr<CZandroPoly> cut(MakeQuadPoly(Z(QuarterTurn(FA, QA, false)), Z(QuarterTurn(FA, QA, true)),
                                                  Z(QuarterTurn(FB, QB, false)), Z(QuarterTurn(FB, QB, true))));
    if (!cut)
        return 0;
    // Both shapes must succeed before either flash is changed, or one would be shaved without the
    // other.
    DffReshaped shavedA, shavedB;
    if (!MakeShavedAperture(a, *cut, *apertures, shavedA) || !MakeShavedAperture(b, *cut, *apertures, shavedB))
        return 0;
    const int codeA = apertures->FindOrAddAperture(*shavedA.aperture, true);
    const int codeB = apertures->FindOrAddAperture(*shavedB.aperture, true);
    if (codeA < 0 || codeB < 0)
        return 0;
    std::unique_ptr<CDbItem> copyA(a.Clone()), copyB(b.Clone());
    static_cast<CDbGerber*>(copyA.get())->SetDCode(codeA);
    static_cast<CDbGerber*>(copyB.get())->SetDCode(codeB);
    // A recognised standard shape is centred on what remains of the flash, so D-code and location
    // have to change together.
    copyA->SetLocation(shavedA.location);
    copyB->SetLocation(shavedB.location);
    error.ReleaseItems();
    IAnalysisFixFrame* frame = error.NewUndoFrame();
    if (frame)
        frame->BeginRecording();
    // The second flash is updated only if the first one was, and one recording covers both, so a
    // single undo restores the pair.
    const bool updated = layer->UpdateItem(&a, copyA.get(), true, false, false) &&
                         layer->UpdateItem(&b, copyB.get(), true, false, false);
    if (frame)
        frame->EndRecording("Analysis Fix");
    if (!updated)
        return 0;
    error.Redraw();
    return 2;
}

int ValidatedFix(CDFFPolygonError& error, const char* caption)
{
    if (!error.GetPolygon())
        return 0;
    CLayer* layer = error.layer.GetLayer();
    if (!layer)
        return 0;
    // On a negative plane the touch and sliver tests are left out, and the user's consent stands
    // in for them.
    if (layer->Type == LT_PLANE_NEG) {
        if (Ask(Answers().negativePlane, caption, "Fixes can not be validated on negative planes, fix error?",
                {"Yes", "No"}) != 1)
            return error.GetFixState();
        return ApplyFill(error, *layer);
    }
    // Going on with a stale netlist still runs the validation, with whatever nets the items carry.
    // Layers that are not copper skip the question.
    if (layer->IsCopperLayer() && !NetlistCurrent() &&
        Ask(Answers().netlist, caption, "Netlist does not exist or is out of date, unable to validate fix.",
            {"Fix", "Don't Fix"}) != 1)
        return error.GetFixState();
    std::vector<CDbItem*> touching;
    // Must run first, as it fills the touching list that the shave and sliver tests work on.
    const bool fillAllowed = ValidateFill(error, *layer, touching);
    const bool shavePossible = CanShave(error, touching);
    const bool noSlivers = fillAllowed && FillMakesNoSlivers(error, touching);
    // A shave is done without a question when the fill is ruled out. When both would work the user
    // chooses, and when neither does the refusal below names the test that failed.
    if (shavePossible && (!noSlivers || AskShaveOrFill(caption)))
        return ApplyShave(error, *touching[0], *touching[1]);
    if (noSlivers)
        return ApplyFill(error, *layer);
    // During a fix-all run a refusal is just noted, so that no message box interrupts the run for
    // each error.
    if (DffFixAllActive())
        NoteDffFixSkipped();
    else
        ShowMessage(MSGICON_EXCLAMATION, caption,
                    fillAllowed ? "Fix could cause slivers, unable to fix!" : "Fix could cause shorts, unable to fix!");
    return 0;
}

const char* FixCaption(int type)
{
    switch (type) {
    case 79:
        return "Fix Acid Trap";
    case 81:
        return "Fix Resist Sliver";
    case 82:
        return "Fix Mask Sliver";
    case 86:
        return "Fix Pin Hole";
    default:
        return nullptr;
    }
}

int FixPolygonError(CDFFPolygonError& error)
{
    // Type 80 is applied directly: it has no caption, no question and no validation.
    if (error.GetType() == 80) {
        CLayer* layer = error.layer.GetLayer();
        if (!error.GetPolygon() || !layer)
            return 0;
        return ApplyFill(error, *layer);
    }
    const char* caption = FixCaption(error.GetType());
    // Types without a caption have no fix here and keep their state.
    return caption ? ValidatedFix(error, caption) : error.GetFixState();
}

// The thermal turned by the first of the extra angles at which it is no longer starved.
int FixStarvedThermal(CDFFStrvdThermError& error)
{
    CDbItem* flash = ResolveItemReference(error.thermal);
    CLayer* layer = flash ? flash->GetLayer() : nullptr;
    CApertureList* apertures = layer ? layer->GetApertureList() : nullptr;
    // The aperture lookup depends on the flash, so it is made only when the earlier lookups have
    // succeeded.
    const CAperture* own = apertures ? apertures->GetAt(flash->GetDCodeValue()) : nullptr;
    if (!flash || !layer || !own)
        return 0;
    std::unique_ptr<CAperture> turned(own->Clone());
    // Rotations are stored in thousandths of a degree: 90000 is 90 degrees, and a step of 45 gives
    // 135000.
    const double r = own->GetRotation() / 1000.0;
    const double impingement = GetImpingementArea() / 100.0;
    bool found = false;
    // These are the seven multiples of 11.25 between 0 and 90, the coarser turns first, so a
    // thermal that can be cleared by 45 degrees is not given an odd angle.
    for (double step : {45.0, 22.5, 67.5, 11.25, 33.75, 56.25, 78.75}) {
        double angle = r + step;
        // Keeps the angle below a full turn: 330 plus 45 becomes 15.
        if (angle >= 360.0)
            angle -= 360.0;
        turned->SetRotation(static_cast<int>(angle * 1000.0));
        int clear = 0;
        // The turned aperture is passed in place of the flash's own, so the angles are tried
        // without changing the layer. The false keeps selected items in the test.
        if (!IsStarvedThermal(*layer, *flash, error.minClearance, error.minClearSpokes, clear, turned.get(),
                              impingement, false)) {
            found = true;
            break;
        }
    }
    if (!found)
        return 0;
    // Entered in the list only after a working angle was found, so failed attempts leave no
    // apertures behind.
    const int dcode = apertures->FindOrAddAperture(*turned, true);
    if (dcode < 0)
        return 0;
    error.ReleaseItems();
    std::unique_ptr<CDbItem> copy(flash->Clone());
    static_cast<CDbGerber*>(copy.get())->SetDCode(dcode);
    IAnalysisFixFrame* frame = error.NewUndoFrame();
    if (frame)
        frame->BeginRecording();
    const bool updated = layer->UpdateItem(flash, copy.get(), true, false, false);
    if (frame)
        frame->EndRecording("Analysis Fix");
    if (!updated)
        return 0;
    error.Redraw();
    return 2;
}

// A mask dam: the opening over the flash ends halfway across the gap to the other copper item, in
// the error's own undo frame. The status stays as it was when the work fails unexpectedly.
int FixSolderBridge(CDFFSldrBrdgError& error)
{
    CDbItem* p = ResolveItemReference(error.item1);
    CDbItem* q = ResolveItemReference(error.item2);
    CDbItem* mask = ResolveItemReference(error.item3);
    if (!p || !q || !mask)
        return 0;
    // Puts the flash into p. The test that follows then demands exactly one flash: two flashes, or
    // none, cannot be handled and give 0.
    if (p->GetType() != ITEM_FLASH)
        std::swap(p, q);
    if (p->GetType() != ITEM_FLASH || q->GetType() == ITEM_FLASH)
        return 0;
    CLayer* maskLayer = mask->GetLayer();
    CApertureList* apertures = maskLayer ? maskLayer->GetApertureList() : nullptr;
    if (!apertures)
        return 0;
    // Begins with the present state, and the step below replaces it once it reaches a result. Its
    // true means the step ran to the end, not that the bridge was fixed.
    int status = error.GetFixState();
    GuardedDffStep(
        [&] {
            FixPolys other = MakeItemPolyList(q, false);
            FixPolys opening = MakeItemPolyList(mask, false);
            if (!other || !opening || other->IsEmpty() || opening->IsEmpty()) {
                status = 0;
                return true;
            }
            // The negative size grows the outline by half the measured gap: at 6000 the other item
            // grows by 3000, and cutting that from the opening leaves a dam over the nearer half
            // of the gap.
            FixPolys grown(other->Size(-(error.actual / 2), 2));
            FixPolys rest(grown ? opening->Subtract(grown.get(), 6) : nullptr);
            DffReshaped dam;
            // The part of the opening that holds the flash's location is kept; if the cut splits
            // the opening, the rest of it is closed.
            if (!rest || !ApertureFromPiece(*rest, p->GetLocation(), *apertures, "SB", dam)) {
                status = 0;
                return true;
            }
            const int dcode = apertures->FindOrAddAperture(*dam.aperture, true);
            if (dcode < 0) {
                status = 0;
                return true;
            }
            std::unique_ptr<CDbItem> copy(mask->Clone());
            static_cast<CDbGerber*>(copy.get())->SetDCode(dcode);
            // The opening moves to the centre of its new shape when that is a standard one, and
            // else to the flash's location.
            copy->SetLocation(dam.location);
            error.ReleaseItems();
            IAnalysisFixFrame* frame = error.NewUndoFrame();
            if (frame)
                frame->BeginRecording();
            const bool updated = maskLayer->UpdateItem(mask, copy.get(), true, false, false);
            if (frame)
                frame->EndRecording("Analysis Fix");
            status = updated ? 2 : 0;
            return true;
        },
        "Unknown exception failure while fixing solder bridge error.");
    error.Redraw();
    return status;
}

class CProgramDffFix final : public IDffFix {
public:
    int Fix(CAnalysisError& error) override
    {
        // The casts pick the repair by the error's class; a class without one falls through to the
        // last line and keeps its state.
        if (auto* reg = dynamic_cast<CDFFLyr2LyrRegError*>(&error))
            return FixRegistration(*reg);
        if (auto* polygon = dynamic_cast<CDFFPolygonError*>(&error))
            return FixPolygonError(*polygon);
        if (auto* thermal = dynamic_cast<CDFFStrvdThermError*>(&error))
            return FixStarvedThermal(*thermal);
        if (auto* bridge = dynamic_cast<CDFFSldrBrdgError*>(&error))
            return FixSolderBridge(*bridge);
        return error.GetFixState();
    }
};

}  // namespace

void BeginDffFixAll()
{
    FixAll().fixingAll = true;
    // Cleared as well, so that a refusal noted in an earlier run is not reported for this one.
    FixAll().refused = false;
}

bool DffFixAllActive() { return FixAll().fixingAll; }

void NoteDffFixSkipped()
{
    // Outside a fix-all run the note is ignored, because the user sees a message there.
    if (FixAll().fixingAll)
        FixAll().refused = true;
}

bool EndDffFixAll()
{
    // Read before the state is reset, which also ends the run: from then on refusals are shown in
    // message boxes again.
    const bool refused = FixAll().refused;
    FixAll() = DffFixAllState();
    return refused;
}

ILayerAlign::~ILayerAlign() = default;

// Until this has been called, registration errors cannot be fixed and answer 1.
void SetLayerAlign(ILayerAlign* align) { layerAlignPort.Install(align); }

IDffFix& ProgramDffFix()
{
    // One shared object is enough, since it has no data of its own; what lasts between fixes is in
    // the session values.
    static CProgramDffFix fix;
    return fix;
}
