/*
 * Repairs one spacing error at a time by changing the copper or mask items named in it. The
 * error's type selects a route, which works out the replacement geometry first, without touching
 * the layer, and only then applies it through ChangeInFixFrame, so most failures leave nothing to
 * take back. Flashes get a resized or clipped aperture, while traces are cut into polygons and
 * shorter polylines. Results are states: 2 for a fix in place, 1 when nothing changed and the
 * error stays fixable, 0 when no fix was made, or whatever Unfix returns after a rollback. The
 * answers to the two mask questions are shared by later fixes in the same session.
 */
#include "analysis/drc/DrcFixes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>

#include "analysis/ErrorClasses.h"
#include "analysis/dff/MaskSlivers.h"
#include "apertures/ApPorts.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/Graphic.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/LogList.h"
#include "appsvc/MessageBoxEx.h"
#include "appsvc/Messages.h"
#include "core/Exceptions.h"
#include "fab/ItemPolys.h"
#include "fab/LayerPolys.h"
#include "fab/PolyListItems.h"
#include "fab/PolyListLayers.h"
#include "geom/PointOps.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "platform/Settings.h"

namespace {

// What a fix adds to the rule: a quarter of a mil.
constexpr int kDrcFixMargin = 254;
constexpr int kDrcFixDepth = 6;

using DrcPolys = std::unique_ptr<CZandroPolyList>;

// Takes over the raw list that a polygon operation returns. A null result stays null, so callers
// test the pointer before they ask whether the list is empty.
DrcPolys DrcOwned(CZandroPolyList* list) { return DrcPolys(list); }

// A flash clipped by a cut, not yet put in place: the new aperture and where the flash goes.
struct DrcClippedFlash {
    // Stays null until ClipFlash succeeds. Run reads a null here as "no second flash to change".
    CDbItem* flash = nullptr;
    std::unique_ptr<CAperture> aperture;
    TPt<int> location;
};

// Null when there is no item, or the item has no layer, the layer no table or the table no list,
// so callers need a single test.
CApertureList* DrcApertureListOf(const CDbItem* item)
{
    const CLayer* layer = item ? item->GetLayer() : nullptr;
    const CLayerTable* table = layer ? layer->GetOwner() : nullptr;
    return table ? table->GetApertureList() : nullptr;
}

// The larger of the aperture's width and height, or 0 when there is no aperture table. The flash
// itself must not be null, since its D-code is read in any case.
int DrcFlashSize(const CDbItem* flash)
{
    CApertureList* list = DrcApertureListOf(flash);
    const tagAPINFO* info = list ? list->GetInfoTable() : nullptr;
    const int code = std::clamp(flash->GetDCodeValue(), 0, kDCodeCount);
    return info ? std::max(info[code].width, info[code].height) : 0;
}

// The flash less the cut: the largest piece that remains, which must still hold the flash's
// location; false when nothing fits (nothing is changed here).
bool ClipFlash(CDbItem* flash, const CZandroPolyList& cut, DrcClippedFlash& out)
{
    // The checks and the geometry come before any edit, so a false return needs no undo. The new
    // aperture is held in the result and is not yet in the aperture list.
    CApertureList* apertures = DrcApertureListOf(flash);
    DrcPolys polys = MakeItemPolyList(flash, false);
    if (!apertures || !polys || polys->IsEmpty())
        return false;
    DrcPolys rest = DrcOwned(polys->Subtract(&cut, kDrcFixDepth));
    if (!rest || rest->IsEmpty())
        return false;
    const CZandroPoly* largest = nullptr;
    double largestArea = -1;
    // A cut can split the pad into several pieces, and only one can become the new aperture.
    // Starting the best area at -1 lets even a piece of zero area be chosen.
    for (auto* n = rest->GetFirst(); n; n = rest->GetNext(n))
        if (const CZandroPoly* p = n->Obj(); p && p->Area() > largestArea) {
            largest = p;
            largestArea = p->Area();
        }
    if (!largest)
        return false;
    CZandroPolyList piece(*largest);
    piece.RecomputeBBox();
    const TPt<int> at = flash->GetLocation();
    // If the flash's location falls outside the kept piece, the cut has gone past the pad's middle
    // and the clip is refused.
    if (!piece.PointInPoly(CZandroPt(at.x, at.y), nullptr))
        return false;
    const CZandroRect& box = piece.BBox();
    // Shifting the piece by minus this centre puts the middle of its box at the origin. Flashing a
    // recognised shape at the same centre brings it back to where the piece was.
    const TPt<int> centre((box.MinX() + box.MaxX()) / 2, (box.MinY() + box.MaxY()) / 2);
    // A standard shape when the piece is one, centred on its box; else a custom aperture about the
    // flash's place.
    if (std::unique_ptr<CGraphic> graphic = PolyListToGraphic(&piece, TPt<int>(-centre.x, -centre.y)))
        out.aperture.reset(ShapeRecogniser().RecogniseStandardShape(*graphic));
    if (out.aperture && out.aperture->GetShapeType() != ApShapeCustom) {
        out.location = centre;
    } else {
        // Built about the flash's own location, which therefore stays as it is. Using the box
        // centre here would shift the copper.
        out.aperture.reset(PolyListToCustomAp(&piece, apertures, "DRC", at));
        out.location = at;
    }
    out.flash = flash;
    return out.aperture != nullptr;
}

// Puts the clipped flash in place of the flash.
bool ApplyClippedFlash(const DrcClippedFlash& clip)
{
    // Must run inside the undo frame. The aperture is registered first because the changed copy
    // needs a valid D-code; a negative code means it could not be added, and the flash is left
    // alone.
    CApertureList* apertures = DrcApertureListOf(clip.flash);
    CLayer* layer = clip.flash->GetLayer();
    if (!apertures || !layer)
        return false;
    const int dcode = apertures->FindOrAddAperture(*clip.aperture, true);
    if (dcode < 0)
        return false;
    // Working on a clone carries over everything about the flash except the D-code and the
    // location.
    std::unique_ptr<CDbItem> copy(clip.flash->Clone());
    static_cast<CDbGerber*>(copy.get())->SetDCode(dcode);
    copy->SetLocation(clip.location);
    return layer->UpdateItem(clip.flash, copy.get(), true, false, false);
}

// Turns a vector by 90 degrees without changing its length: (1, 0) becomes (0, 1) counterclockwise
// and (0, -1) clockwise.
TPt<int> DrcQuarterTurn(const TPt<int>& v, bool ccw) { return ccw ? TPt<int>(-v.y, v.x) : TPt<int>(v.y, -v.x); }

// Subtracts in double so that far-apart points cannot overflow an int. The result is cut down to a
// whole unit, not rounded.
int DrcLength(const TPt<int>& a, const TPt<int>& b)
{
    return static_cast<int>(std::hypot(double(a.x) - b.x, double(a.y) - b.y));
}

// The rectangular channel between two flashes, (required + 254) wide across the line between
// their nearest outline points; none when it would reach a pad's centre.
DrcPolys PadToPadChannel(const CDbItem* a, const CDbItem* b, int required)
{
    const TPt<int> A = a->GetLocation(), B = b->GetLocation();
    DrcPolys pa = MakeItemPolyList(a, false), pb = MakeItemPolyList(b, false);
    if (!pa || !pb || pa->IsEmpty() || pb->IsEmpty())
        return nullptr;
    CZandroPt q1, q2;
    // Each pad's point is the one nearest to the other pad's centre, not to its outline. The
    // midpoint of the two points becomes the middle of the channel.
    pa->DDist(CZandroPt(B.x, B.y), q1, nullptr);
    pb->DDist(CZandroPt(A.x, A.y), q2, nullptr);
    const TPt<int> M = MidPoint(TPt<int>(q1.x, q1.y), TPt<int>(q2.x, q2.y));
    // Half the channel, negative so that ExtendLine steps back from the midpoint towards each pad.
    // With a rule of 1000 this is -(1000 + 254) / 2 = -627, so the two sides lie 1254 apart.
    const int h = -(required + kDrcFixMargin) / 2;
    TPt<int> O1, O2;
    if (!ExtendLine(A, M, h, O1) || !ExtendLine(B, M, h, O2))
        return nullptr;
    // A side at or beyond its pad's centre would cut away the place where the flash sits, so no
    // channel is offered.
    if (DrcLength(M, O1) >= DrcLength(M, A) || DrcLength(M, O2) >= DrcLength(M, B))
        return nullptr;
    // The channel reaches this far to both sides of the line between the pads. As the full size of
    // the larger pad, it spans both of them.
    const int W = std::max(DrcFlashSize(a), DrcFlashSize(b));
    TPt<int> E1, E2;
    if (!ExtendLine(O2, O1, W, E1) || !ExtendLine(O1, O2, W, E2))
        return nullptr;
    const TPt<int> d1 = E1 - O1, d2 = E2 - O2;
    // d1 and d2 point in opposite directions, so the same pair of turns at O1 and then O2 goes
    // round the rectangle in order. Swapping the turns at one end would make the outline cross
    // itself.
    const TPt<int> corners[4] = {O1 + DrcQuarterTurn(d1, false), O1 + DrcQuarterTurn(d1, true),
                                 O2 + DrcQuarterTurn(d2, false), O2 + DrcQuarterTurn(d2, true)};
    return PointsToPolyList(corners, 4);
}

// The mask-sliver question after a pad-to-mask fix: the last answer and its check box, for the
// session (never saved).
struct DrcSliverAnswers {
    bool apply = false;
    bool dontAsk = false;
};

// The trace-to-mask question: resize or shave, and its check box, for the session.
struct DrcTraceMaskAnswers {
    bool shave = false;
    bool dontAsk = false;
};

// One instance for the whole session, so a ticked box also settles the question for later errors.
DrcTraceMaskAnswers& TraceMaskAnswers()
{
    static DrcTraceMaskAnswers answers;
    return answers;
}

DrcSliverAnswers& SliverAnswers()
{
    static DrcSliverAnswers answers;
    return answers;
}

// False for a null item and for an item without a layer, so callers may pass the error's items
// unchecked.
bool IsMaskLayer(const CDbItem* item)
{
    const CLayer* layer = item ? item->GetLayer() : nullptr;
    return layer && (layer->Type == LT_MASK_TOP || layer->Type == LT_MASK_BOT);
}

// The Top (Bot) Mask Slivers default as "Set As Default" stored it: "flag value", the value in
// hexadecimal; 0 when none was stored, 0.008 inch when the value is not a number.
int MaskSliverDefault(bool top)
{
    // The flag before the blank is ignored. "1 4f60" gives 0x4f60 = 20320, and the fallback "0 0"
    // gives 0, which KeepMaskFix takes as not set.
    const std::string entry = AppSettings().GetString("Analysis", top ? "Top Mask Slivers" : "Bot Mask Slivers", "0 0");
    const size_t blank = entry.find(' ');
    const std::string value = blank == std::string::npos ? std::string() : entry.substr(blank + 1);
    char* end = nullptr;
    const long width = std::strtol(value.c_str(), &end, 16);
    // An entry with no blank, or with no hexadecimal digit after it, ends here; the test on the
    // end pointer tells a failed parse from a stored 0.
    if (value.empty() || end == value.c_str())
        return 20320;
    return static_cast<int>(std::clamp<long>(width, INT_MIN, INT_MAX));
}

// After a pad-to-mask fix: true when the fix stays, false when it leaves a mask sliver and the
// user (or the remembered answer) says not to apply it.
bool KeepMaskFix(CDbItem& opening)
{
    // Call it only once the opening has been resized, because it measures the layer as it now
    // stands. It changes nothing itself; the caller does the undo when it returns false.
    DrcSliverAnswers& answers = SliverAnswers();
    const bool asking = !answers.dontAsk;
    // With a remembered "Yes" the outcome is already known, so the polygon work is skipped.
    if (!asking && answers.apply)
        return true;
    const bool top = opening.GetLayer()->Type == LT_MASK_TOP;
    const int width = MaskSliverDefault(top);
    // Without a sliver width there is nothing to measure against, so the fix stays. The message
    // appears only while questions are still being asked.
    if (width < 1) {
        if (asking) {
            CMessageBoxEx box("Pad to Mask Fix",
                              top ? "Unable to run sliver check, Top Mask Sliver default value not set!"
                                  : "Unable to run sliver check, Bottom Mask Sliver default value not set!",
                              {"OK"}, true, answers.dontAsk);
            box.DoModal();
            answers.dontAsk = box.GetCheck();
        }
        return true;
    }
    TRct<int> window = opening.GetExtents();
    // Looks two sliver widths beyond the opening on each side, enough to bring in the neighbouring
    // openings that could form a sliver with it.
    window = TRct<int>(window.x1 - 2 * width, window.y1 - 2 * width, window.x2 + 2 * width, window.y2 + 2 * width);
    DrcPolys openings = MakeWindowPolyList(*opening.GetLayer(), window, false, PolyListMode{});
    if (!openings || openings->IsEmpty())
        return true;
    DrcPolys slivers = PrepareMaskSlivers(*openings, width);
    bool sliver = false;
    // A candidate counts only when MakeErrorPolygon yields a polygon for it, and the first such
    // one ends the search.
    for (auto* n = slivers ? slivers->GetFirst() : nullptr; n && !sliver; n = slivers->GetNext(n)) {
        TRct<int> extents;
        sliver = n->Obj() && MakeErrorPolygon(*n->Obj(), true, window, extents) != nullptr;
    }
    if (!sliver)
        return true;
    if (!asking)
        return answers.apply;
    CMessageBoxEx box("Pad to Mask Fix", "Mask sliver created, apply fix?", {"Yes", "No"}, true, answers.dontAsk);
    box.DoModal();
    // Slots count from 1 in the order of the button list, so 1 is "Yes".
    answers.apply = box.PressedSlot() == 1;
    answers.dontAsk = box.GetCheck();
    return answers.apply;
}

// The flash changed to the sized aperture, found in or added to its list; false when it could not.
bool ResizeFlash(CDbItem* flash, CApertureList& apertures, const CAperture& sized)
{
    // Changes the D-code only; the location is kept, so the opening grows or shrinks about the
    // same point.
    const int dcode = apertures.FindOrAddAperture(sized, true);
    if (dcode < 0)
        return false;
    std::unique_ptr<CDbItem> copy(flash->Clone());
    static_cast<CDbGerber*>(copy.get())->SetDCode(dcode);
    return flash->GetLayer()->UpdateItem(flash, copy.get(), true, false, false);
}

// Runs the change in the error's own undo frame of that name; the highlight lets go of the items
// that change first.
template <class Change>
auto ChangeInFixFrame(CDrcSpacingError& error, bool& opened, const std::string& name, Change change)
{
    // Callers must fetch their item pointers before this call. The `opened` flag is set before the
    // change runs because the handlers in Fix read it after an exception to decide whether Unfix
    // can be used. Without a frame the change still runs, but cannot be taken back.
    error.ReleaseItems();
    IAnalysisFixFrame* frame = error.NewUndoFrame();
    opened = frame != nullptr;
    if (frame)
        frame->BeginRecording();
    auto result = change();
    if (frame)
        frame->EndRecording(name);
    return result;
}

// The opening's aperture grown so that the ring reaches the rule, with a quarter mil more.
int FixPadToMask(CDrcSpacingError& error, bool& opened)
{
    // Either item may be the opening; the one on a mask layer is taken, the first if both are. An
    // opening that is not a flash has no aperture to resize and is refused.
    CDbItem* a = error.GetItem(0);
    CDbItem* b = error.GetItem(1);
    CDbItem* opening = IsMaskLayer(a) ? a : IsMaskLayer(b) ? b : nullptr;
    if (!opening || opening->GetType() != ITEM_FLASH)
        return 0;
    CApertureList* apertures = DrcApertureListOf(opening);
    CAperture* ap = apertures ? apertures->GetAperture(opening->GetDCodeValue()) : nullptr;
    if (!ap)
        return 0;
    // Doubled because the size change is spread over both sides. With a rule of 5080 and a ring of
    // 2540, grow is 2 * 2540 + 508 = 5588, or 2794 a side, and the ring becomes 5334 = 5080 + 254.
    const int grow = 2 * (error.required - error.actual) + 2 * kDrcFixMargin;
    std::unique_ptr<CAperture> sized(ap->SizedCopy(grow, grow));
    if (!sized)
        return 0;
    const bool done = ChangeInFixFrame(error, opened, "DRC Pad To Mask Fix",
                                       [&] { return ResizeFlash(opening, *apertures, *sized); });
    if (!done) {
        // No change went through, so the error must not keep a frame that would offer an undo.
        error.SetFixUndoFrame(nullptr);
        return 0;
    }
    // The sliver test needs the enlarged opening on the layer, hence fix first and roll back
    // afterwards. If no frame was opened there is no way back and the fix is reported as done.
    if (!KeepMaskFix(*opening))
        return opened ? error.Unfix() : 2;
    return 2;
}

// The mask opening (a flash) shrunk until it keeps the rule from the trace, or the trace's
// clearance shaved out of it.
int FixTraceToMask(CDrcSpacingError& error, bool& opened)
{
    CDbItem* a = error.GetItem(0);
    CDbItem* b = error.GetItem(1);
    if (!a || !b)
        return 0;
    // The first flash is taken as the opening and the other item as the trace, whatever the order
    // in the error.
    CDbItem* opening = a->GetType() == ITEM_FLASH ? a : b->GetType() == ITEM_FLASH ? b : nullptr;
    if (!opening)
        return 0;
    CDbItem* trace = opening == a ? b : a;
    DrcTraceMaskAnswers& answers = TraceMaskAnswers();
    if (!answers.dontAsk) {
        CMessageBoxEx box("Trace to Mask Spacing Error",
                          "Should trace to mask errors be fixed by resizing the openings or by shaving the openings?",
                          {"Resize Opening", "Shave Opening"}, true, answers.dontAsk);
        box.DoModal();
        // Slot 2 is "Shave Opening"; any other outcome of the box means resizing.
        answers.shave = box.PressedSlot() == 2;
        answers.dontAsk = box.GetCheck();
    }
    CApertureList* apertures = DrcApertureListOf(opening);
    if (!apertures)
        return 0;
    std::unique_ptr<CAperture> sized;
    DrcClippedFlash clip;
    if (answers.shave) {
        DrcPolys polys = MakeItemPolyList(trace, false);
        if (!polys || polys->IsEmpty())
            return 0;
        // Size shrinks for a positive amount and grows for a negative one, so this is the trace
        // widened by the rule plus the margin: the area the opening must stay out of.
        DrcPolys cut = DrcOwned(polys->Size(-(error.required + kDrcFixMargin), 3));
        if (!cut || cut->IsEmpty() || !ClipFlash(opening, *cut, clip))
            return 0;
    } else {
        CAperture* ap = apertures->GetAperture(opening->GetDCodeValue());
        // The reverse of the pad-to-mask sum, and negative for a gap below the rule. With a rule
        // of 5080 and a gap of 2540 it is -5588, so each side draws back 2794 and the gap becomes
        // 5334.
        const int change = 2 * (error.actual - error.required) - 2 * kDrcFixMargin;
        sized.reset(ap ? ap->SizedCopy(change, change) : nullptr);
        if (!sized)
            return 0;
    }
    // Only the result prepared above for the chosen answer is filled in, so this choice must
    // follow the same flag.
    const bool done = ChangeInFixFrame(error, opened, "DRC Trace To Mask Fix", [&] {
        return answers.shave ? ApplyClippedFlash(clip) : ResizeFlash(opening, *apertures, *sized);
    });
    if (!done) {
        error.SetFixUndoFrame(nullptr);
        return 0;
    }
    return 2;
}

// ---------------------------------------------------------------------------------------
// trace to trace

double DrcDirection(const TPt<int>& from, const TPt<int>& to)
{
    return std::atan2(double(to.y) - from.y, double(to.x) - from.x);
}

// Thousandths of a degree, 0 to 359999.
int DrcDirectionMillis(const TPt<int>& from, const TPt<int>& to)
{
    int a = static_cast<int>(std::lround(DrcDirection(from, to) * 180000.0 / 3.141592653589793));
    // The remainder keeps the sign of the angle in C++, so a downward line at -90000 needs a full
    // turn added to become 270000.
    a %= 360000;
    return a < 0 ? a + 360000 : a;
}

// Two horizontal or two vertical draws are settled exactly, without rounding. Otherwise the test
// is the sine of the angle between them, from the cross product of unit vectors. Opposite
// directions count as parallel, and a zero-length draw against a slanted one does not.
bool DrcSegmentsParallel(const TLine<int>& a, const TLine<int>& b)
{
    const double ax = double(a.p2.x) - a.p1.x, ay = double(a.p2.y) - a.p1.y;
    const double bx = double(b.p2.x) - b.p1.x, by = double(b.p2.y) - b.p1.y;
    if (ay == 0 && by == 0)
        return true;
    if (ax == 0 && bx == 0)
        return true;
    const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    if (la == 0 || lb == 0)
        return false;
    return std::fabs((ax / la) * (by / lb) - (ay / la) * (bx / lb)) < 1e-12;
}

// 0 when the item has no aperture table; the item must not be null.
int DrcItemWidth(const CDbItem* item)
{
    CApertureList* list = DrcApertureListOf(item);
    const tagAPINFO* info = list ? list->GetInfoTable() : nullptr;
    return info ? info[std::clamp(item->GetDCodeValue(), 0, kDCodeCount)].width : 0;
}

// Two parallel draws: a band across both, halfway between their centre lines, as wide as the rule
// with a quarter mil more, reaching a width beyond their outermost ends.
DrcPolys AlignedTraceCut(const CDbItem* first, const CDbItem* second, int required)
{
    const TLine<int> s1 = first->GetSegment();
    TLine<int> s2 = second->GetSegment();
    const int a1 = DrcDirectionMillis(s1.p1, s1.p2), a2 = DrcDirectionMillis(s2.p1, s2.p2);
    // Parallel draws differ by about 0 or about 180 degrees, so anything over one degree means
    // that the second runs the other way and its ends are swapped.
    if (std::abs(a1 - a2) > 1000)
        std::swap(s2.p1, s2.p2);
    const double turn = -a1 / 1000.0 * 3.141592653589793 / 180.0;
    const double c = std::cos(turn), sn = std::sin(turn);
    // Moves the first draw's start to the origin and turns it onto the x axis. The second draw
    // then lies level at height d, and the band can be worked out as plain x and y ranges.
    auto local = [&](const TPt<int>& p) {
        const double x = double(p.x) - s1.p1.x, y = double(p.y) - s1.p1.y;
        return TPt<int64_t>(std::llround(x * c - y * sn), std::llround(x * sn + y * c));
    };
    const TPt<int64_t> e1 = local(s1.p2), b1 = local(s2.p1), b2 = local(s2.p2);
    // These are half widths, so W is half the wider trace, the reach of a round end beyond the
    // draw's end point.
    const int64_t w1 = DrcItemWidth(first) / 2, w2 = DrcItemWidth(second) / 2, W = std::max(w1, w2);
    const int64_t xmin = std::min({int64_t(0), e1.x, b1.x, b2.x});
    const int64_t xmax = std::max({int64_t(0), e1.x, b1.x, b2.x});
    const int64_t d = b1.y;
    const int64_t g = (int64_t(required) + kDrcFixMargin) / 2;
    int64_t bottom = d / 2 - g, top = d / 2 + g;
    if (d < 1) {
        if (-w1 > bottom && -w1 < top)
            bottom = -w1 - 20;
        const int64_t e = d + w2;
        if (bottom < e && top < e)
            top = e + 20;
    } else {
        // With unequal widths the midpoint can lie inside the wider trace. For half widths of 3000
        // and 200 and d of 3500, the band 873 to 2627 would only cut a slot in the first trace, so
        // top moves to 3020, just past its edge at 3000.
        if (bottom < w1 && top < w1)
            top = w1 + 20;
        // The same for the second trace: a band wholly above its lower edge is drawn down to 20
        // below that edge, so the cut opens into the gap.
        const int64_t e = d - w2;
        if (bottom > e && top > e)
            bottom = e - 20;
    }
    if (top <= bottom || xmax + W <= xmin - W)
        return nullptr;
    // Back to the design: turned by a1 and moved to the first draw's start.
    auto back = [&](int64_t x, int64_t y) {
        const double cx = std::cos(-turn), sx = std::sin(-turn);
        return TPt<int>(static_cast<int>(std::lround(x * cx - y * sx + s1.p1.x)),
                        static_cast<int>(std::lround(x * sx + y * cx + s1.p1.y)));
    };
    const TPt<int> corners[4] = {back(xmin - W, bottom), back(xmax + W, bottom), back(xmax + W, top),
                                 back(xmin - W, top)};
    return PointsToPolyList(corners, 4);
}

// Any two traces: the part of the gap between them narrower than the rule, grown so that cutting
// it leaves the rule with a quarter mil more.
DrcPolys GapTraceCut(const CDbItem* first, const CDbItem* second, int required, int actual)
{
    // The frame reaches past both traces by twice the rule plus margin, so open space around them
    // is wide enough to survive the shrinking below and is not mistaken for a narrow gap.
    TRct<int> r = first->GetExtents();
    r.Cover(second->GetExtents());
    const int grow = 2 * required + 2 * kDrcFixMargin;
    r = TRct<int>(r.x1 - grow, r.y1 - grow, r.x2 + grow, r.y2 + grow);
    DrcPolys box = RctToPolyList(r);
    DrcPolys a = MakeItemPolyList(first, false), b = MakeItemPolyList(second, false);
    if (!box || !a || !b || a->IsEmpty() || b->IsEmpty())
        return nullptr;
    DrcPolys both = DrcOwned(a->Merge(b.get(), 3));
    if (!both || both->IsEmpty())
        return nullptr;
    DrcPolys gap = DrcOwned(box->Subtract(both.get(), 3));
    if (!gap || gap->IsEmpty())
        return nullptr;
    // Shrinking the free space by half the rule makes the parts narrower than the rule vanish, and
    // growing it back restores only the wide parts. What is then neither wide space nor trace is
    // the narrow gap.
    DrcPolys under = DrcOwned(gap->Size(required / 2, 3));
    DrcPolys wide = under && !under->IsEmpty() ? DrcOwned(under->Size(-(required / 2), 3)) : nullptr;
    // If no free space survives the shrinking, the traces alone are kept and all of the free space
    // counts as narrow.
    DrcPolys kept =
        wide && !wide->IsEmpty() ? DrcOwned(wide->Merge(both.get(), 3)) : DrcOwned(new CZandroPolyList(*both));
    if (!kept || kept->IsEmpty())
        return nullptr;
    DrcPolys narrow = DrcOwned(box->Subtract(kept.get(), 3));
    if (!narrow || narrow->IsEmpty())
        return nullptr;
    const CZandroPoly* largest = nullptr;
    double largestArea = -1;
    for (auto* n = narrow->GetFirst(); n; n = narrow->GetNext(n)) {
        const CZandroPoly* p = n->Obj();
        if (!p)
            continue;
        // Ranked by the area of the bounding box, not of the polygon, so a long thin gap outranks
        // a small compact piece. Only this one piece is cut; other narrow places stay.
        const CZandroRect bb = p->BBox();
        const double area = (double(bb.MaxX()) - bb.MinX()) * (double(bb.MaxY()) - bb.MinY());
        if (area > largestArea) {
            largest = p;
            largestArea = area;
        }
    }
    if (!largest)
        return nullptr;
    CZandroPolyList piece(*largest);
    // Negative, so it grows the piece. With a rule of 1500 and a gap of 1000 it is 754 / -2 - 10 =
    // -387, and a gap of 1000 opens to 1774, a little over the 1754 wanted.
    DrcPolys cut = DrcOwned(piece.Size((required - actual + kDrcFixMargin) / -2 - 10, 3));
    return cut && !cut->IsEmpty() ? std::move(cut) : nullptr;
}

// A trace less the cut, not yet put in place: what replaces it.
struct DrcClippedTrace {
    // The trace still on the layer; ApplyClippedTrace deletes it once its replacements have been
    // added.
    CDbItem* item = nullptr;
    DrcPolys rest;  // added as polygon items
    std::vector<std::unique_ptr<CDbPoly>> runs;  // the untouched runs of a polyline
};

// Null for fewer than two corners, which happens when a cut segment is the first or last, or
// follows another cut one. The run keeps the trace's D-code and is marked as not raster, so it is
// still drawn as a stroke.
std::unique_ptr<CDbPoly> DrcPolylineRun(const std::vector<CPolyCrn>& corners, int dcode)
{
    if (corners.size() < 2)
        return nullptr;
    CPolygon outline;
    for (const CPolyCrn& c : corners)
        outline.AddCrn(c);
    auto run = std::make_unique<CDbPoly>(outline);
    run->SetDCode(dcode);
    run->SetRaster(false);
    return run;
}

// Only fills the result and leaves the layer alone. False means that the trace cannot be cut or
// that nothing of the part being cut would remain.
bool ClipTrace(CDbItem* item, const CZandroPolyList& cut, DrcClippedTrace& out)
{
    out.item = item;
    const auto* poly = item->GetType() == ITEM_POLY ? static_cast<const CDbPoly*>(item) : nullptr;
    // Draws, arcs and filled polygons are cut as a whole. Only an unfilled polyline is worth
    // splitting, so that its untouched stretches need not become polygons.
    if (!poly || IsFilledItem(*poly)) {
        DrcPolys polys = MakeItemPolyList(item, false);
        if (!polys || polys->IsEmpty())
            return false;
        out.rest = DrcOwned(polys->Subtract(&cut, kDrcFixDepth));
        return out.rest && !out.rest->IsEmpty();
    }
    // An open polyline, segment by segment: the runs clear of the cut stay polylines.
    const CPolygon* outline = poly->GetOutline();
    if (!outline || outline->GetCount() < 2)
        return false;
    std::vector<CPolyCrn> corners(outline->GetCrns().begin(), outline->GetCrns().end());
    // A closed outline that does not repeat its first corner gets it added, otherwise the closing
    // segment would be missed and lost from the result.
    if (outline->IsClosed() && corners.front().Loc() != corners.back().Loc())
        corners.push_back(CPolyCrn(corners.front().Loc(), false, false));
    const int dcode = item->GetDCodeValue();
    const int width = std::max(DrcItemWidth(item), 1);
    CZandroPolyList touched;
    std::vector<CPolyCrn> run{corners[0]};
    for (size_t i = 0; i + 1 < corners.size();) {
        // An arc takes three corners, with the flag on the middle one, so the step is two corners
        // and a run never begins or ends at that middle corner.
        const bool arc = corners[i + 1].IsArc() && i + 2 < corners.size();
        const size_t j = arc ? i + 2 : i + 1;
        CZandroPoly* stroke = arc
            ? MakeArcStrokePoly(corners[i].Loc(), corners[i + 1].Loc(), corners[j].Loc(), corners[i + 1].IsCW(), width)
            : MakeLineStrokePoly(corners[i].Loc(), corners[j].Loc(), width);
        bool meets = false;
        if (stroke) {
            CZandroPolyList segment;
            segment.Add(stroke);
            segment.RecomputeBBox();
            CZandroPt onSegment, onCut;
            // A distance of 0 counts as meeting, so a segment that merely touches the cut is
            // turned into a polygon too.
            meets = segment.DDist(cut, onSegment, onCut) <= 0;
            if (meets)
                touched.Add(segment.Pop());
        }
        if (meets) {
            // Closes the run before the met segment and starts the next at its far end. If the
            // third segment of a five-corner line is met, corners 0 to 2 and 3 to 4 stay polylines
            // and only the stroke from 2 to 3 is cut.
            if (auto r = DrcPolylineRun(run, dcode))
                out.runs.push_back(std::move(r));
            run.assign(1, corners[j]);
        } else {
            for (size_t k = i + 1; k <= j; ++k)
                run.push_back(corners[k]);
        }
        i = j;
    }
    if (auto r = DrcPolylineRun(run, dcode))
        out.runs.push_back(std::move(r));
    // No segment meets the cut: the single run already holds the entire polyline, and `rest` stays
    // null.
    if (touched.IsEmpty())
        return true;
    touched.RecomputeBBox();
    // Neighbouring strokes overlap at their shared corner, so they are joined before the cut to
    // avoid stacked polygons.
    DrcPolys merged =
        touched.NumPolys() > 1 ? DrcOwned(touched.Merge(kDrcFixDepth)) : DrcOwned(new CZandroPolyList(touched));
    if (!merged || merged->IsEmpty())
        return false;
    out.rest = DrcOwned(merged->Subtract(&cut, kDrcFixDepth));
    return out.rest && !out.rest->IsEmpty();
}

// Puts what is left of the trace in its place.
bool ApplyClippedTrace(DrcClippedTrace& clip)
{
    // Needs the undo frame: the pieces are added one after another, and a failure midway leaves
    // the earlier ones on the layer beside the old trace. The old trace goes last, so it is still
    // there if adding fails.
    CLayer* layer = clip.item->GetLayer();
    if (!layer)
        return false;
    for (auto& run : clip.runs)
        if (!layer->AddItem(run.get(), SLOT_INDEXED, true, false))
            return false;
    if (clip.rest && AddPolyListToLayer(*clip.rest, *layer, 0, true) == 0)
        return false;
    return layer->DeleteItem(clip.item, true, false, false);
}

// Computes both clips before either trace is changed, then applies them in one frame so that a
// single undo restores both.
int FixTraceToTrace(CDrcSpacingError& error, bool& opened)
{
    CDbItem* a = error.GetItem(0);
    CDbItem* b = error.GetItem(1);
    if (!a || !b || a == b)
        return 0;
    DrcPolys cut;
    // The straight band is tried first because it gives clean edges along parallel draws. The
    // general gap method takes over for other items and when no band comes out.
    if (a->GetType() == ITEM_DRAW && b->GetType() == ITEM_DRAW && DrcSegmentsParallel(a->GetSegment(), b->GetSegment()))
        cut = AlignedTraceCut(a, b, error.required);
    if (!cut || cut->IsEmpty())
        cut = GapTraceCut(a, b, error.required, error.actual);
    if (!cut || cut->IsEmpty())
        return 0;
    DrcClippedTrace first, second;
    if (!ClipTrace(a, *cut, first))
        return 0;
    // The first could be cut, the second not: nothing changes and the error stays fixable.
    if (!ClipTrace(b, *cut, second))
        return 1;
    bool secondDone = false;
    const bool firstDone = ChangeInFixFrame(error, opened, "DRC Trace To Trace Fix", [&] {
        const bool done = ApplyClippedTrace(first);
        secondDone = done && ApplyClippedTrace(second);
        return done;
    });
    if (!firstDone) {
        // Part of the first trace may have changed: take it back.
        if (opened)
            error.Unfix();
        error.SetFixUndoFrame(nullptr);
        return 0;
    }
    // Leaving just one trace cut would not give the rule its full distance, so the first change is
    // rolled back as well.
    if (!secondDone)
        return opened ? error.Unfix() : 0;
    return 2;
}

// Holds no state of its own: what must last between calls lives in the error or in the session
// answers.
class CProgramDrcFix final : public IDrcFix {
public:
    int Fix(CDrcSpacingError& error) override;

private:
    int Run(CDrcSpacingError& error, bool& opened);
};

// Chooses the route by error type, with Run taking pad to pad and every type not listed here.
// Exceptions end in this method: each handler reports the failure and rolls back if a frame was
// opened, so the caller only sees a state.
int CProgramDrcFix::Fix(CDrcSpacingError& error)
{
    const int type = error.GetType();
    const bool padToPad = type == 31 || type == 61 || type == 62;
    const bool padToMask = type == 42 || type == 43 || type == 68 || type == 69;
    const bool traceToMask = type == 44 || type == 45;
    const bool traceToTrace = type == 33;
    const char* name = padToMask ? "Pad to Mask Fix"
        : traceToMask            ? "Trace to Mask Fix"
        : traceToTrace           ? "Trace to Trace Fix"
        : padToPad               ? "Pad to Pad Fix"
                                 : "Pad to Trace Fix";
    BeginAbortCheck(true);
    bool opened = false;
    int state = 0;
    try {
        state = padToMask  ? FixPadToMask(error, opened)
            : traceToMask  ? FixTraceToMask(error, opened)
            : traceToTrace ? FixTraceToTrace(error, opened)
                           : Run(error, opened);
    } catch (const CMallocException&) {
        ReportError("Memory allocation failure.", -2);
        AddLogLine("Memory allocation failure.", LOG_ERROR);
        state = opened ? error.Unfix() : 0;
    } catch (const CZandroException& e) {
        ReportZandroException(e);
        state = opened ? error.Unfix() : 0;
    } catch (const CCommandAbortException& e) {
        // An abort without a reason is silent. One whose reason begins with "User Abort", in any
        // letter case, is logged but shows no box, as the user already knows.
        if (e.GetReason()[0]) {
            if (strncasecmp(e.GetReason(), "User Abort", 10) != 0)
                ShowMessage(e.GetMsgIcon(), e.GetTitle(), e.GetReason());
            AddLogLine(e.GetReason(), e.GetLogType());
        }
        state = opened ? error.Unfix() : 0;
    } catch (...) {
        const std::string text = std::string("Unknown exception failure during ") + name + ".";
        AddLogLine(text, LOG_ERROR);
        ShowMessage(MSGICON_STOP, "Error", text);
        state = opened ? error.Unfix() : 0;
    }
    // Pairs with BeginAbortCheck. It sits after the handlers so that it is reached after a caught
    // failure too.
    EndAbortCheck();
    return state;
}

// Clips both pads by a shared channel, or a single flash by the widened trace. The new shapes are
// complete before the frame is opened.
int CProgramDrcFix::Run(CDrcSpacingError& error, bool& opened)
{
    CDbItem* a = error.GetItem(0);
    CDbItem* b = error.GetItem(1);
    if (!a || !b)
        return 0;
    const int type = error.GetType();
    const bool padToPad = type == 31 || type == 61 || type == 62;
    DrcClippedFlash first, second;
    if (padToPad) {
        if (a->GetType() != ITEM_FLASH || b->GetType() != ITEM_FLASH)
            return 0;
        DrcPolys channel = PadToPadChannel(a, b, error.required);
        if (!channel || channel->IsEmpty() || !ClipFlash(a, *channel, first))
            return 0;
        // The first pad could be cut, the second not: nothing changes and the error stays fixable.
        if (!ClipFlash(b, *channel, second))
            return 1;
    } else {
        // Only the flash gives way here; the trace keeps its full width. If both items are
        // flashes, the first is the one clipped.
        CDbItem* flash = a->GetType() == ITEM_FLASH ? a : b->GetType() == ITEM_FLASH ? b : nullptr;
        if (!flash)
            return 0;
        CDbItem* trace = flash == a ? b : a;
        DrcPolys polys = MakeItemPolyList(trace, false);
        if (!polys || polys->IsEmpty())
            return 0;
        DrcPolys cut = DrcOwned(polys->Size(-(error.required + kDrcFixMargin), 3));
        if (!cut || cut->IsEmpty() || !ClipFlash(flash, *cut, first))
            return 0;
    }
    bool secondDone = false;
    const bool firstDone =
        ChangeInFixFrame(error, opened, std::string("DRC ") + (padToPad ? "Pad To Pad Fix" : "Pad To Trace Fix"), [&] {
            const bool done = ApplyClippedFlash(first);
            // In the pad-to-trace case there is no second flash, which counts as done.
            secondDone = done && (!second.flash || ApplyClippedFlash(second));
            return done;
        });
    // ApplyClippedFlash edits the layer in its last step alone, so after a failure there is no
    // half-made change, and dropping the frame is enough.
    if (!firstDone) {
        error.SetFixUndoFrame(nullptr);
        return 0;
    }
    if (!secondDone)
        return opened ? error.Unfix() : 0;
    return 2;
}

}  // namespace

// Created on first use and kept for the life of the program, so the reference may be stored.
IDrcFix& ProgramDrcFix()
{
    static CProgramDrcFix fix;
    return fix;
}
