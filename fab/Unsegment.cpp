/*
 * Replaces chains of touching draws that approximate a curve with true arcs, and on request joins
 * leftover short draws into longer lines. UnsegmentArcs picks the layers and gives each one of
 * three routes: mill paths through a work layer, layers with clear items stretch by stretch, and
 * other layers whole. Each route feeds draws in slot order to a CArcFitter, which collects the new
 * arcs and the items they replace without touching the layer; the layer is changed afterwards from
 * that result. A fitter needs a last EndRun before Result, or the run in progress is lost.
 * UnsegmentMillPath does the same for one path, and UnsegmentReport describes what is left.
 */
#include "fab/Unsegment.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>

#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "appsvc/Units.h"
#include "core/Exceptions.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/MillRout.h"
#include "model/UndoRecorder.h"
#include "platform/AtomicFile.h"
#include "platform/UiPort.h"

namespace {
namespace unseg {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
// Database units per inch, so one unit is 10 nm. The fitting works in inches as doubles, and ToDb
// converts back.
constexpr double kInch = 2540000.0;

struct PtD {
    double x = 0, y = 0;
};

PtD Inches(const TPt<int>& p) { return {p.x / kInch, p.y / kInch}; }
double Dist(const PtD& a, const PtD& b) { return std::hypot(b.x - a.x, b.y - a.y); }
double Dir(const PtD& a, const PtD& b) { return std::atan2(b.y - a.y, b.x - a.x); }
// Brings an angle into one turn counted from 0. fmod keeps the sign of its argument, so a negative
// remainder gets a full turn added: -90 degrees becomes 270.
double Norm(double x)
{
    x = std::fmod(x, kTwoPi);
    return x < 0 ? x + kTwoPi : x;
}

// The cast is unchecked, so callers test the item type before they ask for its ends or length.
const CDbDraw& Draw(const CDbItem* item) { return *static_cast<const CDbDraw*>(item); }
PtD StartOf(const CDbItem* item) { return Inches(Draw(item).GetStart()); }
PtD EndOf(const CDbItem* item) { return Inches(Draw(item).GetEnd()); }
double LengthOf(const CDbItem* item) { return Dist(StartOf(item), EndOf(item)); }

// A chain of draws under construction.
struct SegmentRun {
    bool cw = false;
    PtD start;
    PtD centre;
    std::vector<CDbItem*> segments;

    void Clear() { *this = SegmentRun(); }
    bool Empty() const { return segments.empty(); }
    int Count() const { return static_cast<int>(segments.size()); }
    // Index i is the end of segment i and -1 is the start of the run. Joint i is therefore the
    // point shared by segments i and i + 1, and a run of n segments has joints 0 to n - 2.
    PtD EndAt(int i) const { return i < 0 ? start : EndOf(segments[static_cast<size_t>(i)]); }
    PtD Last() const { return EndAt(Count() - 1); }
};

// Sets the run's direction from its first two segments, by the counterclockwise angle at their
// joint from the way back to the way on. From (0,0) to (1,0) to (2,-1) that angle is 135 degrees,
// less than 180, so the run is clockwise. Returns false when the segments are in line or fold back
// on each other, as neither gives a direction.
bool TurnFlag(SegmentRun& run)
{
    if (run.Count() < 2)
        return false;
    const PtD e0 = run.EndAt(0), e1 = run.EndAt(1);
    const double t = Norm(Dir(e0, e1) - Dir(e0, run.start));
    run.cw = t < kPi;
    constexpr double eps = 1e-12;
    return !(t < eps || std::fabs(t - kPi) < eps || t > kTwoPi - eps);
}

// The angle at joint i on the inner side of the turn, so cw must be set first. A bend against the
// run's direction gives more than 180 degrees, which makes Turn negative there.
double JointAngle(const SegmentRun& run, int i)
{
    if (i < 0 || i > run.Count() - 2)
        return 0;
    const PtD p = run.EndAt(i - 1), j = run.EndAt(i), n = run.EndAt(i + 1);
    return run.cw ? Norm(Dir(j, n) - Dir(j, p)) : Norm(Dir(j, p) - Dir(j, n));
}
// How far the run bends at joint i: an inner angle of 160 degrees is a turn of 20.
double Turn(const SegmentRun& run, int i) { return kPi - JointAngle(run, i); }

std::optional<PtD> CircleCentre(const PtD& p1, const PtD& p2, const PtD& p3, bool cw)
{
    const double b = Dist(p1, p2), c = Dist(p2, p3);
    // Coinciding points have no direction between them.
    if (b == 0 || c == 0)
        return std::nullopt;
    const double d = Dir(p2, p1), e = Dir(p2, p3), f = Norm(e + kPi);
    const double g = cw ? Norm(d - f) : Norm(f - d);
    // A straight joint has no centre, and tan(g) would be zero in the division below. A turn of 90
    // degrees or more is refused too; a bend the wrong way gives a g near a full turn and is
    // caught here as well.
    if (g >= kPi / 2 || g == 0)
        return std::nullopt;
    const double distance = (1 / std::tan(g)) * (b / (2 * std::cos(g)) + c / 2);
    const double towards = cw ? Norm(e - kPi / 2) : Norm(e + kPi / 2);
    const PtD mid{(p2.x + p3.x) / 2, (p2.y + p3.y) / 2};
    return PtD{mid.x + distance * std::cos(towards), mid.y + distance * std::sin(towards)};
}

// Estimates the centre as the mean of two circles, one through the front of the run and one
// through its back. Each spans the segments up to where the turns add up to 90 degrees, or the
// whole run when they do not. Needs cw to be set. On failure run.centre keeps its value.
bool Centre(SegmentRun& run)
{
    const int count = run.Count();
    if (count < 2)
        return false;
    // b is the number of segments in the front part. With turns of 20 degrees the sum reaches 100
    // at joint 4, so b is 5 and the points are the start, EndAt(2) and EndAt(4).
    int b = 0;
    double sum = 0;
    for (int k = 0;; ++k) {
        sum += Turn(run, k);
        if (sum >= kPi / 2) {
            b = k + 1;
            break;
        }
        if (k + 1 > count - 2) {
            b = k + 2;
            break;
        }
    }
    // The very first joint already turns by 90 degrees or more, so there is no part to fit a
    // circle to.
    if (b <= 1)
        return false;
    // j counts the segments of the back part in the same way, from the last joint towards the
    // first. For 10 segments at 20 degrees it is 5, and the points are EndAt(4), EndAt(6) and
    // EndAt(9).
    int j = 1;
    sum = 0;
    for (int k = count - 2; k >= 0; --k) {
        sum += Turn(run, k);
        if (sum >= kPi / 2)
            break;
        ++j;
    }
    if (j <= 1)
        return false;
    const std::optional<PtD> c1 = CircleCentre(run.start, run.EndAt((b - 1) / 2), run.EndAt(b - 1), run.cw);
    const std::optional<PtD> c2 =
        CircleCentre(run.EndAt(std::max(-1, count - j - 1)), run.EndAt(std::max(-1, count + j / 2 - j - 1)),
                     run.EndAt(count - 1), run.cw);
    if (!c1 || !c2)
        return false;
    run.centre = {(c1->x + c2->x) / 2, (c1->y + c2->y) / 2};
    return true;
}

// Tests whether a draw continues the circle: from the middle of the new chord, the direction to
// the run's centre must agree with the chord's perpendicular on the inner side, within the
// tolerance in radians. A segment that bends too much, too little or the other way fails. The
// chord starts at the run's last point, so the caller checks beforehand that the draw touches it.
bool AngleTest(const SegmentRun& run, const CDbItem* draw, double tolerance)
{
    if (run.Count() < 2)
        return false;
    const PtD p2 = run.Last(), p3 = EndOf(draw);
    const PtD m{(p2.x + p3.x) / 2, (p2.y + p3.y) / 2};
    const double e = Dir(m, run.centre);
    const double f = run.cw ? Norm(Dir(p2, p3) - kPi / 2) : Norm(Dir(p2, p3) + kPi / 2);
    // The window may cross zero. With e at 2 degrees and a tolerance of 5, lo is 357 and hi is 7,
    // so an angle of 359 has to pass through the second form of the test.
    const double lo = Norm(e - tolerance), hi = Norm(e + tolerance);
    return lo <= hi ? (lo <= f && f <= hi) : (f >= lo || f <= hi);
}

// Exact comparison is right here: both points come from integer coordinates through the same
// division, so equal database points give equal doubles.
bool SamePoint(const PtD& a, const PtD& b) { return a.x == b.x && a.y == b.y; }

// Nothing for a value that does not fit an int, about 845 inches either way. A nearly straight run
// can put its centre that far out, and casting such a value would be undefined.
std::optional<int> ToDb(double inches)
{
    const double v = std::round(inches * kInch);
    if (!std::isfinite(v) || v < INT_MIN || v > INT_MAX)
        return std::nullopt;
    return static_cast<int>(v);
}

// Builds one run at a time from the draws in the order given. m_main holds the segments that shape
// the arc, while m_leading and m_trailing hold short draws just before and after it, which the arc
// swallows. Items are only pointed to, so they must stay alive until the result has been applied.
class CArcFitter {
public:
    CArcFitter(const UnsegmentLimits& limits, bool preview) : m_limits(limits), m_preview(preview)
    {
        // An arc needs at least two segments for a direction and a centre. Limits of zero or less
        // fall back to the defaults, except the short length: at zero, no draw counts as short.
        m_minRun = std::max(2, limits.minimumSegments);
        m_tolerance = limits.lengthTolerance > 0 ? limits.lengthTolerance : 0.01;
        // The setting is in degrees: 5 becomes about 0.087 radians.
        m_angle = (limits.angleTolerance > 0 ? limits.angleTolerance : 5.0) * kTwoPi / 360;
        m_maxLength = limits.maximumLength > 0 ? limits.maximumLength : 0.5;
        m_short = limits.shortLength;
    }

    // Decides whether a draw extends the run or ends it. Whatever ends a run without being an arc
    // or too long goes to AfterEnd, so that it can open the next one.
    void Take(CDbItem* item)
    {
        if (item->GetType() == ITEM_ARC) {
            EndRun();
            return;
        }
        const double t = LengthOf(item);
        // A draw this long is taken as a real line: it ends the run and does not start another.
        if (t > m_maxLength) {
            EndRun();
            return;
        }
        // A zero-length draw has no direction. It is skipped without ending the run, since the
        // next draw still starts at the same point.
        if (Draw(item).GetStart() == Draw(item).GetEnd())
            return;
        const bool isShort = t <= m_short;
        const int dcode = item->GetDCodeValue();
        if (m_main.Empty()) {
            AfterEnd(item, t);
            return;
        }
        // Once trailing shorts have begun, only further shorts may follow. A longer draw starts a
        // new run even if it touches.
        if (!m_trailing.Empty()) {
            if (isShort && dcode == m_trailing.segments.front()->GetDCodeValue() &&
                SamePoint(StartOf(item), m_trailing.Last())) {
                m_trailing.segments.push_back(item);
                return;
            }
            EndRun();
            AfterEnd(item, t);
            return;
        }
        // The run has taken its shorter last segment. The next item may be the first trailing
        // short; anything else ends the run.
        if (m_closing) {
            m_closing = false;
            if (isShort && dcode == m_main.segments.front()->GetDCodeValue() &&
                SamePoint(StartOf(item), m_main.Last())) {
                StartTrailing(item);
                return;
            }
            EndRun();
            AfterEnd(item, t);
            return;
        }
        const int firstDcode =
            (m_leading.Empty() ? m_main.segments.front() : m_leading.segments.front())->GetDCodeValue();
        if (dcode != firstDcode || !SamePoint(StartOf(item), m_main.Last())) {
            EndRun();
            AfterEnd(item, t);
            return;
        }
        if (m_main.Count() == 1) {
            const double h = Dist(m_main.start, m_main.Last());
            // The first segment may be shorter than the second, as when a curve begins part way
            // through a step, but not longer by more than the tolerance. With a tolerance of 0.01,
            // lengths 0.03 then 0.05 go on, while 0.05 then 0.03 end the run.
            if (h > t + m_tolerance || isShort) {
                EndRun();
                AfterEnd(item, t);
            } else {
                Add(item);
            }
            return;
        }
        // The second segment sets the step length for the rest of the run, as the first and the
        // last may be cut short.
        const double g = LengthOf(m_main.segments[1]);
        if (isShort) {
            StartTrailing(item);
        } else if (t > g + m_tolerance) {
            EndRun();
            AfterEnd(item, t);
        } else if (AngleTest(m_main, item, m_angle)) {
            // With a step of 0.05 and a tolerance of 0.01, a draw of 0.02 still fits the circle
            // but can only be its end, so the run is marked as closing.
            if (g > t + m_tolerance)
                m_closing = true;
            Add(item);
        } else {
            EndRun();
            AfterEnd(item, t);
        }
    }

    // Ends the run in progress; the closing flag goes with it.
    void EndRun()
    {
        // Only the main segments count towards the minimum: with a minimum of 4, three segments
        // and two shorts make no arc.
        if (m_main.Count() >= m_minRun) {
            // Preview lists the main segments and counts the run, but computes no arc and leaves
            // used empty.
            if (m_preview) {
                m_fit.found.insert(m_fit.found.end(), m_main.segments.begin(), m_main.segments.end());
                ++m_fit.runs;
            } else if (Centre(m_main)) {
                MakeArc();
            }
        }
        m_main.Clear();
        m_leading.Clear();
        m_trailing.Clear();
        m_closing = false;
    }

    // Moves the result out, so it is to be called once, after EndRun.
    UnsegmentFit Result() { return std::move(m_fit); }

private:
    void StartTrailing(CDbItem* item) { m_trailing.segments.push_back(item); }

    // Appends a segment and brings the centre up to date for the next AngleTest. The direction is
    // set when the second segment arrives and stays for the whole run.
    void Add(CDbItem* item)
    {
        m_main.segments.push_back(item);
        if (m_main.Count() == 1) {
            m_main.start = StartOf(item);
        } else if (m_main.Count() == 2) {
            // Two segments that give no direction or centre cannot open an arc. The first is
            // dropped and the second becomes the start of the run, so a straight lead-in does not
            // spoil the curve after it.
            if (!TurnFlag(m_main) || !Centre(m_main)) {
                m_main.start = EndOf(m_main.segments.front());
                m_main.segments.erase(m_main.segments.begin());
            }
        } else {
            const PtD kept = m_main.centre;
            if (!Centre(m_main))
                m_main.centre = kept;
        }
    }

    // Handles a draw while m_main is empty. A short one joins or restarts the leading shorts; a
    // longer one becomes the first main segment and keeps the leading shorts only if they end
    // exactly at its start with the same D-code.
    void AfterEnd(CDbItem* item, double t)
    {
        if (t > m_short) {
            // Shorts that do not lead into this draw are no part of its run.
            if (!m_leading.Empty() &&
                (!SamePoint(m_leading.Last(), StartOf(item)) ||
                 m_leading.segments.front()->GetDCodeValue() != item->GetDCodeValue()))
                m_leading.Clear();
            Add(item);
            return;
        }
        if (!m_leading.Empty() &&
            (!SamePoint(m_leading.Last(), StartOf(item)) ||
             m_leading.segments.front()->GetDCodeValue() != item->GetDCodeValue()))
            m_leading.Clear();
        if (m_leading.Empty()) {
            m_leading.start = StartOf(item);
            m_leading.segments.push_back(item);
            return;
        }
        m_leading.segments.push_back(item);
        if (m_leading.Count() == 2) {
            // Leading shorts must curve too: when the first two are in line, only the second is
            // kept.
            if (!TurnFlag(m_leading) || !Centre(m_leading)) {
                m_leading.start = EndOf(m_leading.segments.front());
                m_leading.segments.erase(m_leading.segments.begin());
            }
        } else {
            Centre(m_leading);
        }
    }

    // Turns the finished run into one arc from the start of its first item to the end of its last,
    // leading and trailing shorts included. The end points are copied as database integers, so
    // neighbouring items still meet the arc exactly; only the centre is rounded.
    void MakeArc()
    {
        std::vector<CDbItem*> all;
        // Add may have dropped the first main segment, and then the leading shorts no longer touch
        // the run and must stay on the layer.
        if (!m_leading.Empty() && SamePoint(m_leading.Last(), m_main.start))
            all = m_leading.segments;
        all.insert(all.end(), m_main.segments.begin(), m_main.segments.end());
        all.insert(all.end(), m_trailing.segments.begin(), m_trailing.segments.end());
        const std::optional<int> cx = ToDb(m_main.centre.x), cy = ToDb(m_main.centre.y);
        // Returning before anything is recorded leaves the draws in place.
        if (!cx || !cy)
            return;
        const CDbItem* first = m_main.segments.front();
        UnsegmentArc arc;
        arc.start = Draw(all.front()).GetStart();
        arc.end = Draw(all.back()).GetEnd();
        arc.centre = TPt<int>(*cx, *cy);
        arc.cw = m_main.cw;
        arc.dcode = first->GetDCodeValue();
        arc.flags = first->GetFlags();
        m_fit.arcs.push_back(arc);
        m_fit.used.insert(m_fit.used.end(), all.begin(), all.end());
    }

    UnsegmentLimits m_limits;
    bool m_preview;
    int m_minRun = 2;
    double m_tolerance = 0.01, m_angle = 0, m_maxLength = 0.5, m_short = 0;
    SegmentRun m_main, m_leading, m_trailing;
    // Set when m_main has just taken a last segment clearly shorter than the step.
    bool m_closing = false;
    UnsegmentFit m_fit;
};

// A snapshot in slot order. Callers go through it while they delete from and add to the layer, so
// they never meet their own new items.
std::vector<CDbItem*> LiveItems(CLayer& layer)
{
    std::vector<CDbItem*> items;
    for (int64_t i = 0; i < layer.GetSlotCount(); ++i) {
        CItemSlot* s = layer.GetSlot(i);
        if (s && s->HasLiveItem())
            items.push_back(s->item);
    }
    return items;
}

bool IsSegment(const CDbItem* item) { return item->GetType() == ITEM_DRAW || item->GetType() == ITEM_ARC; }

// Deletes the used items and adds the arcs behind the layer's items.
void ApplyFit(CLayer& layer, const UnsegmentFit& fit)
{
    for (CDbItem* item : fit.used)
        layer.DeleteItem(item, true, false, true);
    for (const UnsegmentArc& a : fit.arcs)
        layer.AddArc(a.start, a.centre, a.end, a.cw, a.dcode, a.flags, 0, 0, true);
}

// A layer with clear items: each stretch of one polarity is fitted alone and the layer is rebuilt
// in order, so that what clears what stays the same.
int FitKeepingPolarity(CLayer& layer, const UnsegmentLimits& limits, bool preview, std::vector<CDbItem*>& found)
{
    const std::vector<CDbItem*> items = LiveItems(layer);
    std::vector<std::pair<CDbItem*, const UnsegmentArc*>> order;
    std::vector<UnsegmentFit> fits;
    // order points at arcs held in these fits, so the fits must stay put until the rebuild is
    // done. There is at most one stretch per item, so this reserve is enough.
    fits.reserve(items.size());
    int made = 0;
    for (size_t i = 0; i < items.size();) {
        // Finds the end of the stretch. Dark, dark, clear, dark gives three stretches, and no run
        // crosses from one to the next.
        size_t end = i;
        while (end < items.size() && items[end]->IsClear() == items[i]->IsClear())
            ++end;
        const std::vector<CDbItem*> stretch(items.begin() + static_cast<std::ptrdiff_t>(i),
                                            items.begin() + static_cast<std::ptrdiff_t>(end));
        CArcFitter fitter(limits, preview);
        for (CDbItem* item : stretch) {
            CheckAbort();
            if (IsSegment(item))
                fitter.Take(item);
        }
        fitter.EndRun();
        fits.push_back(fitter.Result());
        const UnsegmentFit& fit = fits.back();
        made += preview ? fit.runs : static_cast<int>(fit.arcs.size());
        found.insert(found.end(), fit.found.begin(), fit.found.end());
        const std::unordered_set<const CDbItem*> used(fit.used.begin(), fit.used.end());
        // The stretch's unused items keep their order and its arcs follow them, still ahead of the
        // next stretch.
        for (CDbItem* item : stretch)
            if (!used.count(item))
                order.emplace_back(item, nullptr);
        for (const UnsegmentArc& a : fit.arcs)
            order.emplace_back(nullptr, &a);
        i = end;
    }
    // With no arcs made, the layer is left as it was rather than rebuilt.
    if (preview || made == 0)
        return made;
    // The items are cloned before any is deleted, because the originals cannot be relied on after
    // that. copies runs parallel to order, with null where an arc goes.
    std::vector<std::unique_ptr<CDbItem>> copies;
    for (const auto& [item, arc] : order)
        copies.emplace_back(item ? item->Clone() : nullptr);
    for (CDbItem* item : items)
        layer.DeleteItem(item, true, false, true);
    for (size_t k = 0; k < order.size(); ++k) {
        if (copies[k])
            layer.AddItem(copies[k].get(), SLOT_INDEXED, true, false);
        else if (const UnsegmentArc* a = order[k].second)
            layer.AddArc(a->start, a->centre, a->end, a->cw, a->dcode, a->flags, 0, 0, true);
    }
    return made;
}

// ---- mill paths: each path's rout laid out as draws and arcs on a work layer of its own, fitted
// or attached there, and built again from the work layer's items with the path's settings.

constexpr int kMillWorkDcode = 10;

// The layer is built with a pointer to the table, so the table is declared first: it is
// constructed before the layer and destroyed after it.
struct MillWork {
    CLayerTable table;
    std::unique_ptr<CLayer> layer;
    MillWork() : layer(std::make_unique<CLayer>(LF_TEMPORARY, &table, 0))
    {
        if (!layer->Init(false))
            throw CMallocException();
    }
};

// False for a path that is not one cut from one plunge (tabs, several cuts): it is left alone.
bool LayOutMillPath(const CDbMillPath& path, CLayer& work)
{
    const IMillRout* rout = path.GetPath();
    if (!rout || rout->PlungeCount() != 1)
        return false;
    const std::vector<tagMILLMOVE> moves = rout->Moves();
    if (moves.size() < 2 || moves.front().kind != tagMILLMOVE::Plunge)
        return false;
    // Each move gives the start of a piece and the next move its end, so n moves become n - 1
    // items. All get one D-code, so the fitter does not split on it. On false the work layer may
    // be partly filled, and callers drop it.
    for (size_t i = 0; i + 1 < moves.size(); ++i) {
        const tagMILLMOVE& m = moves[i];
        const tagMILLMOVE& next = moves[i + 1];
        if (m.kind == tagMILLMOVE::Tab || m.kind == tagMILLMOVE::End || next.kind == tagMILLMOVE::Tab ||
            next.kind == tagMILLMOVE::Plunge)
            return false;
        const bool ok = m.arc ? work.AddArc(m.pt, m.centre, next.pt, m.cw, kMillWorkDcode, 0, 0, 0, false)
                              : work.AddDraw(m.pt, next.pt, kMillWorkDcode, 0, 0, 0, false);
        if (!ok)
            return false;
    }
    return true;
}

// The path replaced by one chained from the work layer's items from the same start, with the
// same settings; false (the path kept) when that chain does not take every item.
bool RebuildMillPath(CLayer& layer, CDbItem* old, CLayer& work)
{
    auto* path = static_cast<CDbMillPath*>(old);
    // One segment per work item shows that the chain took them all. With fewer, part of the cut
    // would be lost, so the old path stays.
    const int pieces = static_cast<int>(LiveItems(work).size());
    CDbMillPath rebuilt(&work, *path);
    if (!rebuilt.GetPath() || rebuilt.GetSegmentCount() != pieces)
        return false;
    // The new path goes in before the old one is deleted, so a failed add leaves the old path
    // where it was.
    if (!layer.AddItem(&rebuilt, SLOT_INDEXED, true, false))
        return false;
    path->DiscardOffsetPath();
    layer.DeleteItem(old, true, false, true);
    return true;
}

std::vector<CDbItem*> MillPathsOf(CLayer& layer)
{
    std::vector<CDbItem*> out;
    for (CDbItem* item : LiveItems(layer))
        if (item->GetType() == ITEM_MILL_PATH)
            out.push_back(item);
    return out;
}

// Arcs fitted into each mill path of the NC layer; in preview the paths that would change are
// listed. The arcs made (runs found in preview).
int FitArcsInMillPaths(CLayer& layer, const UnsegmentLimits& limits, bool preview, std::vector<CDbItem*>& found,
                       const std::function<void(long long)>& advance)
{
    int made = 0;
    for (CDbItem* path : MillPathsOf(layer)) {
        CheckAbort();
        // Progress moves on before the path is tried, so paths that are skipped still count
        // towards the total.
        advance(static_cast<CDbMillPath*>(path)->GetSegmentCount());
        MillWork work;
        if (!LayOutMillPath(*static_cast<CDbMillPath*>(path), *work.layer))
            continue;
        const UnsegmentFit fit = FitArcRuns(LiveItems(*work.layer), limits, preview);
        if (preview) {
            if (fit.runs > 0) {
                // The path itself is listed, since the items in fit.found belong to the work layer
                // and vanish with it.
                found.push_back(path);
                made += fit.runs;
            }
            continue;
        }
        if (fit.arcs.empty())
            continue;
        for (CDbItem* used : fit.used)
            work.layer->DeleteItem(used, false, false, true);
        for (const UnsegmentArc& a : fit.arcs)
            work.layer->AddArc(a.start, a.centre, a.end, a.cw, a.dcode, a.flags, 0, 0, false);
        // Arcs count only once the path holding them has been accepted.
        if (RebuildMillPath(layer, path, *work.layer))
            made += static_cast<int>(fit.arcs.size());
    }
    return made;
}

// Short segments attached in each mill path of the NC layer; the lines made.
int AttachShortSegmentsInMillPaths(CLayer& layer, double shortLength)
{
    int made = 0;
    for (CDbItem* path : MillPathsOf(layer)) {
        CheckAbort();
        MillWork work;
        if (!LayOutMillPath(*static_cast<CDbMillPath*>(path), *work.layer))
            continue;
        // The work items share one D-code and zero flags, so the dcodes and flags returned with
        // the lines are not needed here.
        const UnsegmentLines lines = AttachShortRuns(LiveItems(*work.layer), shortLength);
        if (lines.lines.empty())
            continue;
        for (CDbItem* used : lines.used)
            work.layer->DeleteItem(used, false, false, true);
        for (size_t k = 0; k < lines.lines.size(); ++k)
            work.layer->AddDraw(lines.lines[k].first, lines.lines[k].second, kMillWorkDcode, 0, 0, 0, false);
        if (RebuildMillPath(layer, path, *work.layer))
            made += static_cast<int>(lines.lines.size());
    }
    return made;
}

// Keeps one undo frame open for the whole command, or none in preview. The destructor closes it
// when an abort leaves early, and Close may be called twice because it clears open.
struct Frame {
    explicit Frame(bool open) : open(open)
    {
        if (open)
            UndoRecorder().BeginUndoFrame();
    }
    ~Frame() { Close(); }
    void Close()
    {
        if (open)
            UndoRecorder().EndUndoFrame("Unsegment Arcs");
        open = false;
    }
    bool open;
};

}  // namespace unseg
}  // namespace

// Lengths are in inches, as LengthOf measures them, and the angle is in degrees. CArcFitter
// replaces values that are not positive.
UnsegmentLimits UnsegmentLimitsFrom(const tagUNSEGMENT_ARCS& s)
{
    UnsegmentLimits l;
    l.minimumSegments = s.MinimumSegments;
    l.maximumLength = s.MaximumLength;
    l.shortLength = s.ShortSegmentLength;
    l.lengthTolerance = s.LengthTolerance;
    l.angleTolerance = s.AngleTolerance;
    l.attachShort = s.AttachShortSegments != 0;
    return l;
}

// Items other than draws and arcs are passed over without ending a run, so a flash between two
// touching draws does not split a curve.
UnsegmentFit FitArcRuns(const std::vector<CDbItem*>& items, const UnsegmentLimits& limits, bool preview)
{
    using namespace unseg;
    CArcFitter fitter(limits, preview);
    for (CDbItem* item : items)
        if (IsSegment(item))
            fitter.Take(item);
    fitter.EndRun();
    return fitter.Result();
}

// Joins touching draws of one D-code into straight lines, where at most one draw of a chain is not
// short. With a short length of 0.01, draws of 0.005, 0.004 and 0.3 become one line, and so do
// 0.3, 0.005 and 0.004. The points in between are lost. lines, dcodes and flags run parallel, and
// a draw that finds no partner is left alone.
UnsegmentLines AttachShortRuns(const std::vector<CDbItem*>& items, double shortLength)
{
    using namespace unseg;
    UnsegmentLines out;
    std::vector<CDbItem*> chain;
    const auto end = [&] {
        if (chain.size() >= 2) {
            out.lines.emplace_back(Draw(chain.front()).GetStart(), Draw(chain.back()).GetEnd());
            out.dcodes.push_back(chain.front()->GetDCodeValue());
            out.flags.push_back(chain.front()->GetFlags());
            out.used.insert(out.used.end(), chain.begin(), chain.end());
        }
        chain.clear();
    };
    for (CDbItem* item : items) {
        const int type = item->GetType();
        // A flash or an arc ends the chain; item types other than these and draws are ignored.
        if (type == ITEM_FLASH || type == ITEM_ARC) {
            end();
            continue;
        }
        if (type != ITEM_DRAW)
            continue;
        if (chain.empty()) {
            chain.push_back(item);
            continue;
        }
        const bool continues = item->GetDCodeValue() == chain.front()->GetDCodeValue() &&
            Draw(item).GetStart() == Draw(chain.back()).GetEnd();
        if (!continues) {
            end();
            chain.push_back(item);
            continue;
        }
        // A chain that began with a short may take one longer draw and then closes. One that began
        // with a longer draw takes shorts only, so two longer draws are not merged.
        if (LengthOf(item) < shortLength) {
            chain.push_back(item);
        } else if (LengthOf(chain.front()) < shortLength) {
            chain.push_back(item);
            end();
        } else {
            end();
            chain.push_back(item);
        }
    }
    end();
    return out;
}

// The layer setting counts from 0, and a negative value means all layers. Layers that are hidden,
// empty or without storage are left out. After a user break done is false, and the result holds
// the counts up to that point.
UnsegmentResult UnsegmentArcs(CLayerTable& design, const tagUNSEGMENT_ARCS& settings, bool preview)
{
    using namespace unseg;
    UnsegmentResult result;
    std::vector<int> layers;
    for (int n = 0; n < design.GetCount(); ++n) {
        if (settings.Layer >= 0 && n != settings.Layer)
            continue;
        CLayer* layer = design.GetLayer(n);
        if (layer && layer->HasStorage() && layer->Visibility != 0 && !layer->IsEmpty(true))
            layers.push_back(n);
    }
    if (layers.empty())
        return result;
    SetPrompt("Unsegment Arcs", "Counting items...");
    SetBusy(true, false);
    long long total = 0, done = 0;
    // Counts in the same units as advance: a mill path by its segments, a draw or arc as one,
    // anything else as nothing.
    for (int n : layers)
        for (CDbItem* item : LiveItems(*design.GetLayer(n)))
            total += item->GetType() == ITEM_MILL_PATH ? static_cast<CDbMillPath*>(item)->GetSegmentCount()
                                                       : item->GetType() == ITEM_DRAW || item->GetType() == ITEM_ARC;
    // The destructor puts the progress, busy state and prompt back on every way out, exceptions
    // included.
    struct Progress {
        ProgressHandle handle = BeginProgress("working...");
        ~Progress()
        {
            EndProgress(handle);
            SetBusy(false, false);
            SetPrompt(nullptr, nullptr);
        }
    } progress;
    const auto advance = [&](long long n) {
        done += n;
        // Without segments the total is zero and there is nothing to divide by. The position is
        // capped at 100.
        if (total > 0)
            SetProgressPos(progress.handle, static_cast<int>(std::min(done, total) * 100 / total));
    };
    const UnsegmentLimits limits = UnsegmentLimitsFrom(settings);
    // Declared after progress, so on an early exit the undo frame closes first.
    Frame frame(!preview);
    try {
        for (int n : layers) {
            CLayer& layer = *design.GetLayer(n);
            if (layer.IsNCLayer()) {
                result.arcs += FitArcsInMillPaths(layer, limits, preview, result.found, advance);
                continue;
            }
            const std::vector<CDbItem*> items = LiveItems(layer);
            const bool hasClear =
                std::any_of(items.begin(), items.end(), [](const CDbItem* i) { return i->IsClear(); });
            if (hasClear) {
                result.arcs += FitKeepingPolarity(layer, limits, preview, result.found);
                advance(std::count_if(items.begin(), items.end(), IsSegment));
                continue;
            }
            CArcFitter fitter(limits, preview);
            for (CDbItem* item : items) {
                CheckAbort();
                if (IsSegment(item)) {
                    advance(1);
                    fitter.Take(item);
                }
            }
            fitter.EndRun();
            UnsegmentFit fit = fitter.Result();
            if (preview) {
                result.arcs += fit.runs;
                result.found.insert(result.found.end(), fit.found.begin(), fit.found.end());
            } else {
                result.arcs += static_cast<int>(fit.arcs.size());
                ApplyFit(layer, fit);
            }
        }
        // Attaching comes after all the fitting, so that shorts belonging to a curve have already
        // gone into its arc. The items are read afresh, since the fitting deleted some.
        if (!preview && limits.attachShort) {
            for (int n : layers) {
                CLayer& layer = *design.GetLayer(n);
                if (layer.IsNCLayer()) {
                    result.lines += AttachShortSegmentsInMillPaths(layer, limits.shortLength);
                    continue;
                }
                const UnsegmentLines lines = AttachShortRuns(LiveItems(layer), limits.shortLength);
                for (CDbItem* item : lines.used)
                    layer.DeleteItem(item, true, false, true);
                for (size_t k = 0; k < lines.lines.size(); ++k)
                    layer.AddDraw(lines.lines[k].first, lines.lines[k].second, lines.dcodes[k], lines.flags[k], 0, 0,
                                  true);
                result.lines += static_cast<int>(lines.lines.size());
            }
        }
    } catch (const CCommandAbortException&) {
        // Layers and mill paths finished before the break keep their changes, and the frame's
        // destructor closes the undo frame around them.
        result.done = false;
        return result;
    }
    // Closed here so that the report and the selecting below lie outside the undo frame.
    frame.Close();
    if (!preview && !settings.ReportFile.empty()) {
        SetPrompt("Unsegment Arcs", "Finding short items...");
        CAtomicFile file;
        const std::string text = UnsegmentReport(design, settings, result, layers);
        // Opening, writing and committing share one message, and when any of them fails nothing is
        // selected.
        if (!file.Open(settings.ReportFile) || !file.Write(text) || !file.Commit()) {
            char message[400];
            std::snprintf(message, sizeof message, "Can't open %s", settings.ReportFile.c_str());
            ShowMessage(MsgOk | MsgIconWarning, "Warning", message);
        } else {
            result.reportWritten = true;
            // The listed draws go into the select group, so that they can be found and fixed.
            for (int n : layers) {
                CLayer& layer = *design.GetLayer(n);
                for (CDbItem* item : LiveItems(layer)) {
                    if (item->GetType() != ITEM_DRAW)
                        continue;
                    const double length = LengthOf(item);
                    // The zero test is separate so that zero-length draws are found even when the
                    // short length is 0.
                    if (length == 0 || length < settings.ShortSegmentLength) {
                        layer.SetItemFlag(item, true, SLOT_SELECTED, false);
                        ++result.shortItems;
                    }
                }
            }
        }
    }
    return result;
}

// Fits arcs into this one path in place and returns true only if it changed. The path is not
// touched until the rebuilt chain has been found complete.
bool UnsegmentMillPath(CDbMillPath& path)
{
    using namespace unseg;
    const IMillRout* rout = path.GetPath();
    if (!rout || rout->SegmentCount() == 0)
        return false;
    // The run works on the stored settings with no report, its own layer and no attaching; the
    // user's values come back afterwards.
    tagUNSEGMENT_ARCS& stored = GetDesignEnv().UnsegmentArcs;
    // Restores the three settings in its destructor, so each return below brings them back.
    struct Keep {
        tagUNSEGMENT_ARCS& s;
        std::string report;
        int layer, attach;
        explicit Keep(tagUNSEGMENT_ARCS& stored)
            : s(stored), report(stored.ReportFile), layer(stored.Layer), attach(stored.AttachShortSegments)
        {}
        ~Keep()
        {
            s.ReportFile = report;
            s.Layer = layer;
            s.AttachShortSegments = attach;
        }
    } keep(stored);
    MillWork work;
    stored.ReportFile.clear();
    stored.Layer = work.layer->GetNumber();
    stored.AttachShortSegments = 0;
    if (!LayOutMillPath(path, *work.layer))
        return false;
    SetBusy(true, false);
    struct Progress {
        ProgressHandle handle = BeginProgress("working...");
        ~Progress()
        {
            EndProgress(handle);
            SetBusy(false, false);
        }
    } progress;
    const UnsegmentFit fit = FitArcRuns(LiveItems(*work.layer), UnsegmentLimitsFrom(stored), false);
    SetProgressPos(progress.handle, 100);
    if (fit.arcs.empty())
        return false;
    for (CDbItem* used : fit.used)
        work.layer->DeleteItem(used, false, false, true);
    for (const UnsegmentArc& a : fit.arcs)
        work.layer->AddArc(a.start, a.centre, a.end, a.cw, a.dcode, a.flags, 0, 0, false);
    CDbMillPath rebuilt(work.layer.get(), path);
    // As in RebuildMillPath, a chain that does not take every work item is rejected.
    if (!rebuilt.GetPath() || rebuilt.GetSegmentCount() != static_cast<int>(LiveItems(*work.layer).size()))
        return false;
    // rebuilt and its rout end with this function, so the path is given a clone.
    path.SetPath(rebuilt.GetPath()->CloneRout());
    // The work table ends here as well, so a path that sits in a layer is given that layer's
    // owner.
    if (CLayer* layer = path.GetLayer())
        path.SetPathOwner(layer->GetOwner());
    return true;
}

// Builds the report text from the design as it stands, so when called after the conversion it
// lists the short draws that are left. Lengths in the settings block are shown in millimetres in
// metric mode, while the angle and the closing summary are not scaled.
std::string UnsegmentReport(CLayerTable& design, const tagUNSEGMENT_ARCS& s, const UnsegmentResult& result,
                            const std::vector<int>& layers)
{
    using namespace unseg;
    const bool metric = GetDesignEnv().ViewMetric != 0;
    const double scale = metric ? 25.4 : 1.0;
    std::string out(79, '-');
    out += "\n";
    char line[512];
    // All lines share one buffer; snprintf cuts anything longer than 511 characters.
    const auto add = [&](const char* format, auto... args) {
        std::snprintf(line, sizeof line, format, args...);
        out += line;
    };
    add("  %s(tm) Unsegment Arcs Info\n", "Pradelix");
    const std::time_t now = std::time(nullptr);
    // The time text carries its own line break, also in this fallback for when no local time is
    // available.
    char when[64] = "\n";
    if (const std::tm* local = std::localtime(&now))
        std::strftime(when, sizeof when, "%a %b %e %H:%M:%S %Y\n", local);
    add("  %s:  %s - ", GetDesignEnv().DesignName.c_str(), when);
    if (s.Layer < 0)
        add("All Layers (%d-%d)\n", 1, design.GetCount());
    else
        add("Layer %d\n\n", s.Layer + 1);
    add("Metric Mode:\t\t\t%s\n\n", metric ? "ON" : "OFF");
    add("Minimum Arc Segments:\t\t%d\n", s.MinimumSegments);
    add("Maximum Segment Length:\t\t%g\n", s.MaximumLength * scale);
    add("Maximum Short Segment Length:\t%g\n", s.ShortSegmentLength * scale);
    add("Segment Length Tolerance:\t%g\n", s.LengthTolerance * scale);
    add("Segment Angle Tolerance:\t%g\n\n", s.AngleTolerance);
    add("Attach Short Segments:\t\t%s\n\n", s.AttachShortSegments ? "YES" : "NO");
    add("Created Items:\nNumber of arcs created:\t\t%ld\nNumber of lines created:\t%ld\n\n", long(result.arcs),
        long(result.lines));
    out += "Short Items:\n";
    long shorts = 0, zeros = 0;
    for (int n : layers) {
        CLayer* layer = design.GetLayer(n);
        if (!layer)
            continue;
        for (CDbItem* item : LiveItems(*layer)) {
            if (item->GetType() != ITEM_DRAW)
                continue;
            const double length = LengthOf(item);
            // An item is located by its end point, in display units.
            const TPt<int> end = Draw(item).GetEnd();
            const double x = DbToUserUnits(end.x, metric), y = DbToUserUnits(end.y, metric);
            // Zero-length draws are counted apart, so no draw appears in both totals.
            if (length == 0) {
                add("Zero-length item:  %g, %g\n", x, y);
                ++zeros;
            } else if (length < s.ShortSegmentLength) {
                add("Short item:  %g, %g\n", x, y);
                ++shorts;
            }
        }
    }
    add("\nAfter conversion there were %ld line segments with lengths less\nthan %g inches and %ld line segments of "
        "zero length found.\n",
        shorts, s.ShortSegmentLength, zeros);
    return out;
}
