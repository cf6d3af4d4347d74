/*
 * Measures how close parts stand and adds an error to the list where a check's spacing is not
 * kept. RunAssemblySetup walks the enabled checks, RunAssemblyCheck picks the loop for the check's
 * type, and the loops pass parts to the pair tests or, for validation, to CheckPins. The pair
 * tests compare bounding boxes first, which is cheap, and go on to single pads or outline edges
 * only when the boxes are near enough. All checks of a run share one list, whose count decides
 * when the run stops. FinishAssemblyRun then takes the list over.
 */
#include "analysis/assembly/AssemblyRun.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <utility>
#include <vector>

#include "analysis/AnalysisResults.h"
#include "analysis/assembly/AssemblyErrors.h"
#include "analysis/assembly/AssemblySetup.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/StandardCatch.h"
#include "appsvc/StatusServices.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartRecord.h"
#include "assembly/parts/PinChecks.h"
#include "fab/ItemGap.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/PartBlock.h"
#include "platform/UiPort.h"

namespace {

// The largest int, so that a pair not yet measured loses to a real gap.
constexpr int kNoGap = 2147483647;

using Pt = TPt<int>;
using Outline = std::vector<Pt>;

struct DPt {
    double x = 0, y = 0;
};

// Left squared, since comparing distances needs no root; OutlineGap takes the root once at its
// end.
double Dist2(DPt a, DPt b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

// Projects p onto the line through a and b, where t is 0 at a and 1 at b; clamping keeps the
// result on the segment. With a (0,0), b (10,0) and p (14,3), t is 1.4, clamped to 1, and the
// answer is b. A segment without length gives a.
DPt ClosestOnSegment(DPt p, DPt a, DPt b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = dx * dx + dy * dy;
    double t = len > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len : 0;
    t = std::clamp(t, 0.0, 1.0);
    return {a.x + t * dx, a.y + t * dy};
}

// The ends of each segment must lie strictly on opposite sides of the other. Touching or collinear
// segments yield a zero and count as not crossing; OutlineGap still gets distance 0 for those that
// meet, from their end points.
bool SegmentsCross(DPt a, DPt b, DPt c, DPt d)
{
    const auto side = [](DPt p, DPt q, DPt r) { return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x); };
    const double d1 = side(c, d, a), d2 = side(c, d, b), d3 = side(a, b, c), d4 = side(a, b, d);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Even-odd rule: each edge crossed by a ray from p towards larger x flips the answer. j starts at
// the last corner, which closes the outline. An edge counts only if its ends lie on different
// sides of p.y, and this also keeps level edges away from the division.
bool Inside(DPt p, const Outline& poly)
{
    bool in = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const DPt a{double(poly[i].x), double(poly[i].y)}, b{double(poly[j].x), double(poly[j].y)};
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

// The least distance between two closed outlines (0 when they cross or one holds the other) and
// the closest point on each.
double OutlineGap(const Outline& a, const Outline& b, DPt& onA, DPt& onB)
{
    double best = std::numeric_limits<double>::max();
    // Fewer than two corners make no edge; RoundGap turns this huge value into kNoGap.
    if (a.size() < 2 || b.size() < 2)
        return best;
    const auto P = [](const Pt& p) { return DPt{double(p.x), double(p.y)}; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        const DPt a1 = P(a[i]), a2 = P(a[(i + 1) % a.size()]);
        for (std::size_t j = 0; j < b.size(); ++j) {
            const DPt b1 = P(b[j]), b2 = P(b[(j + 1) % b.size()]);
            if (SegmentsCross(a1, a2, b1, b2)) {
                onA = onB = a1;
                return 0;
            }
            // Two segments that do not cross are closest at an end of one of them, so these four
            // end-to-segment distances are enough.
            const std::pair<DPt, DPt> candidates[] = {{a1, ClosestOnSegment(a1, b1, b2)},
                                                      {a2, ClosestOnSegment(a2, b1, b2)},
                                                      {ClosestOnSegment(b1, a1, a2), b1},
                                                      {ClosestOnSegment(b2, a1, a2), b2}};
            for (const auto& [p, q] : candidates) {
                const double d = Dist2(p, q);
                if (d < best) {
                    best = d;
                    onA = p;
                    onB = q;
                }
            }
        }
    }
    // With no edges crossing, an outline lies either wholly inside the other or outside it, so one
    // corner decides.
    if (a.size() >= 3 && Inside(P(b[0]), a)) {
        onA = onB = P(b[0]);
        return 0;
    }
    if (b.size() >= 3 && Inside(P(a[0]), b)) {
        onA = onB = P(a[0]);
        return 0;
    }
    return std::sqrt(best);
}

// The limit is tested before rounding, because a larger value would not fit an int.
int RoundGap(double d) { return d >= 2147483647.0 ? kNoGap : static_cast<int>(std::lround(d)); }

Pt RoundPt(DPt p) { return Pt(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))); }

// The placed outline of the part's footprint; empty without device or footprint.
Outline PartOutline(const CPartBlock& part)
{
    Outline out;
    const CDevice* device = nullptr;
    const CFootPrint* fp = PartFootprint(part, &device);
    if (!fp || !device)
        return out;
    for (const CPolyCrn& corner : fp->outline.GetCrns())
        out.push_back(PlaceFootprintPoint(part, corner.Loc()));
    // OutlineGap joins the last corner to the first itself, so a repeated closing corner would
    // only add an edge without length.
    if (out.size() >= 2 && out.front() == out.back())
        out.pop_back();
    return out;
}

// The corners run around the box in turn, so that neighbours in the list are joined by a side.
Outline BoxOutline(const TRct<int>& r) { return {Pt(r.x1, r.y1), Pt(r.x2, r.y1), Pt(r.x2, r.y2), Pt(r.x1, r.y2)}; }

int64_t Gap(const TRct<int>& a, const TRct<int>& b)
{
    // An empty box counts as infinitely far, so a part without pads or outline drops out at the
    // callers' box test.
    if (a.IsEmpty() || b.IsEmpty())
        return std::numeric_limits<int64_t>::max();
    return RectangleGap(a.x1, a.y1, a.x2, a.y2, b.x1, b.y1, b.x2, b.y2);
}

// Pins without an item are left out, so a position in the list is not a pin number.
std::vector<CDbItem*> OwnSidePads(const CPartBlock& part)
{
    std::vector<CDbItem*> pads;
    for (int i = 0; i < PartPinCount(part); ++i)
        if (CDbItem* item = PartPinItem(part, i))
            pads.push_back(item);
    return pads;
}

std::vector<CDbItem*> OppositeSidePads(const CPartBlock& part)
{
    std::vector<CDbItem*> pads;
    for (int i = 0; i < PartPinCount(part); ++i)
        if (CDbItem* item = PartPinPad(part, i, false))
            pads.push_back(item);
    return pads;
}

int64_t CentreDistance(const CDbItem* a, const CDbItem* b)
{
    const Pt pa = PartItemCentre(*a), pb = PartItemCentre(*b);
    // Subtracted as doubles, since the difference of two distant int coordinates could overflow.
    const double dx = double(pa.x) - pb.x, dy = double(pa.y) - pb.y;
    return static_cast<int64_t>(std::sqrt(dx * dx + dy * dy));
}

struct PadPair {
    int gap = kNoGap;
    const CDbItem* a = nullptr;
    const CDbItem* b = nullptr;
};

// The closest pair edge to edge; on equal gaps the closer centres, then the first found.
PadPair FindClosestPadPair(const std::vector<CDbItem*>& list1, const std::vector<CDbItem*>& list2)
{
    PadPair best;
    for (const CDbItem* a : list1)
        for (const CDbItem* b : list2) {
            CItemGap gap;
            const int d = MeasureItemGap(gap, a, b);
            // The test for a null best.a lets the first pair in even at a gap of kNoGap, and keeps
            // CentreDistance from using a null item. If two pairs both measure 500 and their
            // centres are 2000 and 1800 apart, the second is kept.
            if (d < best.gap || (d == best.gap && (!best.a || CentreDistance(a, b) < CentreDistance(best.a, best.b))))
                best = {d, a, b};
        }
    return best;
}

bool AddPinError(CAnalysisErrorList& list, const CPartBlock& p1, const CPartBlock& p2, const PadPair& pair,
                 int spacing)
{
    // A null pad means that one of the lists was empty. A gap equal to the spacing is still an
    // error.
    if (!pair.a || pair.gap > spacing)
        return false;
    // The points are pad centres although the gap runs from edge to edge; the description later
    // finds the pins by these points.
    list.Append(new CAASpacingError(kAAPinToPinError, p1, p2, pair.gap, spacing, PartItemCentre(*pair.a),
                             PartItemCentre(*pair.b)));
    return true;
}

bool PadsSameSide(CAnalysisErrorList& list, const CPartBlock& p1, const CPartBlock& p2, int spacing)
{
    return AddPinError(list, p1, p2, FindClosestPadPair(OwnSidePads(p1), OwnSidePads(p2)), spacing);
}

bool PadsOwnToOpposite(CAnalysisErrorList& list, const CPartBlock& p1, const CPartBlock& p2, int spacing)
{
    return AddPinError(list, p1, p2, FindClosestPadPair(OwnSidePads(p1), OppositeSidePads(p2)), spacing);
}

// Both parts may have pads on both board sides, so each side is measured by itself and the closer
// pair is reported; on a tie the own side wins.
bool ThruPadsSameSide(CAnalysisErrorList& list, const CPartBlock& p1, const CPartBlock& p2, int spacing)
{
    const PadPair own = FindClosestPadPair(OwnSidePads(p1), OwnSidePads(p2));
    const PadPair opposite = FindClosestPadPair(OppositeSidePads(p1), OppositeSidePads(p2));
    return AddPinError(list, p1, p2, opposite.gap < own.gap ? opposite : own, spacing);
}

// For parts mounted on opposite sides, the own side of one is the opposite side of the other, so
// the pads sharing a board side are found by crossing the lists.
bool ThruPadsOppositeSides(CAnalysisErrorList& list, const CPartBlock& p1, const CPartBlock& p2, int spacing)
{
    const PadPair first = FindClosestPadPair(OwnSidePads(p1), OppositeSidePads(p2));
    const PadPair second = FindClosestPadPair(OppositeSidePads(p1), OwnSidePads(p2));
    return AddPinError(list, p1, p2, second.gap < first.gap ? second : first, spacing);
}

// Pads measure by their sizes while the run lasts, as the spacing needs.
class CTrueSizeExtents {
public:
    // The setting is shared by the whole program, so the earlier value is remembered and put back,
    // also when an exception ends the run.
    CTrueSizeExtents() : m_was(GetTrueSizeExtents()) { SetTrueSizeExtents(true); }
    ~CTrueSizeExtents() { SetTrueSizeExtents(m_was); }
    // A copy would restore the setting a second time, at the wrong moment.
    CTrueSizeExtents(const CTrueSizeExtents&) = delete;
    CTrueSizeExtents& operator=(const CTrueSizeExtents&) = delete;

private:
    bool m_was;
};

// Strictly more: with a maximum of 100 the run stops at the 101st error.
bool OverMax(const CAnalysisErrorList& list, int maxErrors) { return list.GetCount() > maxErrors; }

// Rounded down, so 1 of 3 gives 33; a total of zero counts as finished.
int Percent(int64_t done, int64_t total) { return total > 0 ? static_cast<int>(done * 100 / total) : 100; }

using PairTest = bool (*)(CAnalysisErrorList&, const CPartBlock&, const CPartBlock&, int);

// Tests each distinct pair once, whichever list its parts come from. With parts 3 and 7 in both
// lists, the pair (3, 7) is built twice, sorting puts the two side by side, and the second is
// skipped; a part is not paired with itself.
void RunPairCheck(const CAACheck& check, const CLayerTable& design, CAnalysisErrorList& list, int maxErrors,
                  PairTest test, ProgressHandle progress)
{
    // Widened before multiplying, and compared with the limit before memory is reserved: at 2^26
    // pairs of two 4-byte ids the reserve already asks for 512 MiB.
    const int64_t room = int64_t(check.checkers.Ids().size()) * int64_t(check.checkees.Ids().size());
    if (room > kAAMaxPairs) {
        AddLogLine("Assembly check \"" + check.name + "\": " + std::to_string(room) +
                       " part pairs exceed the limit of " + std::to_string(kAAMaxPairs) + "; the check was not run.",
                   3);
        return;
    }
    std::vector<std::pair<int32_t, int32_t>> pairs;
    pairs.reserve(static_cast<std::size_t>(room));
    for (int32_t a : check.checkees.Ids()) {
        if (!design.FindPartBlock(a))
            continue;
        for (int32_t b : check.checkers.Ids())
            if (a != b && design.FindPartBlock(b))
                pairs.emplace_back(std::min(a, b), std::max(a, b));
    }
    std::sort(pairs.begin(), pairs.end());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (i == 0 || pairs[i] != pairs[i - 1]) {
            CheckAbort();
            const CPartBlock* p1 = design.FindPartBlock(pairs[i].first);
            const CPartBlock* p2 = design.FindPartBlock(pairs[i].second);
            // The limit is looked at only after a test has added an error. It applies to the whole
            // list, including errors from earlier checks.
            if (p1 && p2 && test(list, *p1, *p2, check.spacing) && OverMax(list, maxErrors))
                return;
        }
        SetProgressPos(progress, Percent(int64_t(i) + 1, int64_t(pairs.size())));
    }
}

// The roles differ here, with the checkee giving the pads and the checker the outline, so pairs
// are not folded as in RunPairCheck: with 3 and 7 in both lists, 3 is tested against 7 and 7
// against 3.
void RunPinToOutline(const CAACheck& check, const CLayerTable& design, CAnalysisErrorList& list, int maxErrors,
                     ProgressHandle progress)
{
    const auto& checkees = check.checkees.Ids();
    for (std::size_t i = 0; i < checkees.size(); ++i) {
        if (const CPartBlock* part = design.FindPartBlock(checkees[i]))
            for (int32_t b : check.checkers.Ids()) {
                CheckAbort();
                const CPartBlock* other = design.FindPartBlock(b);
                if (other && CheckPinToOutline(list, *part, *other, check.spacing) && OverMax(list, maxErrors))
                    return;
            }
        SetProgressPos(progress, Percent(int64_t(i) + 1, int64_t(checkees.size())));
    }
}

// Counts what it added itself: errors already in the list from earlier checks do not stop it.
void RunValidate(const CAACheck& check, const CLayerTable& design, CAnalysisErrorList& list, int maxErrors,
                 ProgressHandle progress)
{
    const auto& checkees = check.checkees.Ids();
    int64_t added = 0;
    for (std::size_t i = 0; i < checkees.size(); ++i) {
        CheckAbort();
        if (const CPartBlock* part = design.FindPartBlock(checkees[i])) {
            added += CheckPins(*part, &list, check.spacing);
            if (added > maxErrors)
                return;
        }
        SetProgressPos(progress, Percent(int64_t(i) + 1, int64_t(checkees.size())));
    }
}

}  // namespace

TRct<int> AAPinExtents(const CPartBlock& part)
{
    TRct<int> box = TRct<int>::Empty();
    for (int i = 0; i < PartPinCount(part); ++i)
        for (bool own : {true, false}) {
            const TRct<int> r = PartPinExtents(part, i, own);
            if (r.IsEmpty())
                continue;
            // The first real box is taken as it is, because an empty one must not enter the min
            // and max.
            box = box.IsEmpty() ? r
                                : TRct<int>(std::min(box.x1, r.x1), std::min(box.y1, r.y1), std::max(box.x2, r.x2),
                                            std::max(box.y2, r.y2));
        }
    return box;
}

int64_t RectangleGap(int ax1, int ay1, int ax2, int ay2, int bx1, int by1, int bx2, int by2)
{
    // dx and dy are the free space between the boxes along each axis, 0 where their ranges
    // overlap. Boxes 30 apart in x and 40 in y give 50. The 64-bit differences cannot overflow for
    // int coordinates.
    const int64_t dx = std::max<int64_t>({0, int64_t(bx1) - ax2, int64_t(ax1) - bx2});
    const int64_t dy = std::max<int64_t>({0, int64_t(by1) - ay2, int64_t(ay1) - by2});
    if (dx == 0)
        return dy;
    if (dy == 0)
        return dx;
    return static_cast<int64_t>(std::sqrt(double(dx) * dx + double(dy) * dy));
}

bool CheckPinToPin(CAnalysisErrorList& list, const CPartBlock& p1, const CPartBlock& p2, int spacing)
{
    const bool s1 = IsSmdPart(p1), s2 = IsSmdPart(p2);
    // Two surface-mounted parts on opposite sides have no pads on a common side to compare.
    if (p1.Id == p2.Id || (s1 && s2 && p1.Top != p2.Top))
        return false;
    // The boxes enclose the pads, so when they are further apart than the spacing no pad pair
    // needs measuring.
    if (Gap(AAPinExtents(p1), AAPinExtents(p2)) > spacing)
        return false;
    if (p1.Top == p2.Top) {
        if (s1)
            return PadsSameSide(list, p1, p2, spacing);
        if (s2)
            return PadsSameSide(list, p2, p1, spacing);
        return ThruPadsSameSide(list, p1, p2, spacing);
    }
    // The surface-mounted part leads: its own pads face the other part's opposite-side pads, which
    // lie on the same board side. The leading part is also stored first in the error, so the ids
    // can be in the reverse of the call's order.
    if (s1)
        return PadsOwnToOpposite(list, p1, p2, spacing);
    if (s2)
        return PadsOwnToOpposite(list, p2, p1, spacing);
    return ThruPadsOppositeSides(list, p1, p2, spacing);
}

bool CheckPinToOutline(CAnalysisErrorList& list, const CPartBlock& p1, const CPartBlock& p2, int spacing)
{
    // The outline counts on the side where p2 is mounted, and a surface-mounted p1 on the other
    // side has no pads there.
    if (p1.Id == p2.Id || (IsSmdPart(p1) && p1.Top != p2.Top))
        return false;
    if (!(Gap(AAPinExtents(p1), PartOutlineExtents(p2)) < spacing))
        return false;
    const Outline outline = PartOutline(p2);
    if (outline.size() < 2)
        return false;
    // These are the pads of p1 that lie on the side where p2 is mounted.
    const std::vector<CDbItem*> pads = p1.Top == p2.Top ? OwnSidePads(p1) : OppositeSidePads(p1);
    // Starting at the spacing keeps only smaller gaps: with a spacing of 100, a gap of 99 is an
    // error and 100 is not. Each closer pad replaces the last, so one error per pair is added, for
    // the nearest pad.
    int best = spacing;
    const CDbItem* kept = nullptr;
    DPt keptPoint;
    for (const CDbItem* pad : pads) {
        DPt onOutline, onPad;
        // The pad is measured as its bounding box, whatever its shape.
        const int gap = RoundGap(OutlineGap(outline, BoxOutline(pad->GetExtents()), onOutline, onPad));
        if (gap < best) {
            best = gap;
            kept = pad;
            keptPoint = onOutline;
        }
    }
    if (!kept)
        return false;
    list.Append(new CAASpacingError(kAAPinToOutlineError, p1, p2, best, spacing, PartItemCentre(*kept), RoundPt(keptPoint)));
    return true;
}

bool CheckOutlineToOutline(CAnalysisErrorList& list, const CPartBlock& p1, const CPartBlock& p2, int spacing)
{
    // Outlines are compared only between different parts mounted on the same side.
    if (p1.Id == p2.Id || p1.Top != p2.Top)
        return false;
    if (!(Gap(AAPinExtents(p1), PartOutlineExtents(p2)) < spacing))
        return false;
    const Outline o1 = PartOutline(p1), o2 = PartOutline(p2);
    // A part without a placed footprint has no outline and gives no error.
    if (o1.size() < 2 || o2.size() < 2)
        return false;
    DPt a, b;
    const int gap = RoundGap(OutlineGap(o1, o2, a, b));
    if (gap > spacing)
        return false;
    // Outlines that cross or lie one inside the other arrive here with a gap of 0.
    list.Append(new CAASpacingError(kAAOutlineToOutlineError, p1, p2, gap, spacing, RoundPt(a), RoundPt(b)));
    return true;
}

void RunAssemblyCheck(const CAACheck& check, const CLayerTable& design, CAnalysisErrorList& list, int maxErrors)
{
    // Types outside this range do nothing, so the final else below receives only what is left
    // within it.
    if (check.type < AA_PIN_TO_PIN || check.type > AA_VALIDATE)
        return;
    // Set before the first extents are measured, and in force until the function returns.
    const CTrueSizeExtents trueSize;
    const ProgressHandle progress = BeginProgress(check.name.c_str());
    try {
        if (check.type == AA_PIN_TO_PIN)
            RunPairCheck(check, design, list, maxErrors, CheckPinToPin, progress);
        else if (check.type == AA_OUTLINE_TO_OUTLINE)
            RunPairCheck(check, design, list, maxErrors, CheckOutlineToOutline, progress);
        else if (check.type == AA_VALIDATE)
            RunValidate(check, design, list, maxErrors, progress);
        else
            RunPinToOutline(check, design, list, maxErrors, progress);
    } catch (...) {
        // The progress display is closed on this way out too; the exception then travels on to the
        // catch in RunAssemblySetup.
        EndProgress(progress);
        throw;
    }
    EndProgress(progress);
}

void RunAssemblySetup(const CAASetup& setup, const CLayerTable& design, CAnalysisErrorList& list)
{
    SetBusy(true, false);
    BeginAbortCheck(true);
    // Exceptions handled by the standard catch end here, so the closing calls below are still
    // reached and the errors found up to then stay in the list.
    RunWithStandardCatch("Assembly Analysis", [&] {
        for (const auto& check : setup.Checks()) {
            if (check->enabled)
                RunAssemblyCheck(*check, design, list, setup.maxErrors);
            // The early return in a loop ends only its own check, and RunValidate counts only its
            // own errors, so the whole list is tested again before the next check.
            if (OverMax(list, setup.maxErrors))
                break;
        }
    });
    EndAbortCheck();
    SetBusy(false, false);
}

// Takes ownership of the list, which may be null; the caller must not use it afterwards.
std::string FinishAssemblyRun(CAnalysisErrorList* list)
{
    if (!list || list->IsEmpty()) {
        delete list;
        const std::string text = "Assembly Analysis completed, no errors found.";
        AddLogLine(text, 0);
        ShowMessage(MsgOk | MsgIconInformation, "Note", text);
        return text;
    }
    list->stopTime = std::time(nullptr);
    CAnalysisResults& results = AnalysisResults();
    // Done before the list joins the results, so that ignored errors are not stored there; the
    // number returned goes into the message.
    const int ignored = RemoveIgnoredMatches(results, *list);
    AddAnalysisErrorList(results, list);
    const std::string text = ignored != 0
        ? "Assembly Analysis completed, " + std::to_string(list->GetCount()) + " errors found, " +
            std::to_string(ignored) + " errors ignored."
        : "Assembly Analysis completed, " + std::to_string(list->GetCount()) + " errors found.";
    AddLogLine(text, 1);
    ShowMessage(MsgOk | MsgIconWarning, "Warning", text);
    return text;
}
