// Whether a pad with two or more connections really is the end of its net's path: two traces
// that meet at the pad and go on pass through; a trace doubling back, two traces side by side or
// a stub ending inside the pad leave it an end.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "apertures/ApertureList.h"
#include "core/TLine.h"
#include "fab/LayerPolys.h"
#include "geom/PointOps.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "netlist/testpoints/TestPointGeneration.h"
#include "netshared/ContactTests.h"
#include "netshared/SortedLayerItems.h"

namespace {

// A copy of the draw's geometry, so that TpeDirection may swap the ends without touching the item.
struct TpeDraw {
    TPt<int> start, end;
    int width = 0;
    int code = 0;
};

bool TpeIsDraw(const CDbItem* item) { return item && item->GetType() == ITEM_DRAW; }

TpeDraw TpeDrawOf(const CDbItem* item)
{
    const TLine<int> line = item->GetSegment();
    return {line.p1, line.p2, item->GetWidth(), item->GetDCodeValue()};
}

const tagAPINFO* TpeInfo(const tagAPINFO* table, int code)
{
    // Code 0 and codes outside the table give null; TpeTwoItems then counts a draw as having no
    // size, or gives up when it is the pad that is unknown.
    return table && code > 0 && code < kDCodeCount ? &table[code] : nullptr;
}

int64_t TpeLength(const TPt<int>& a, const TPt<int>& b)
{
    // The coordinates become doubles before they are subtracted, so far-apart points do not
    // overflow an int; the fraction is cut off.
    return static_cast<int64_t>(std::hypot(double(b.x) - a.x, double(b.y) - a.y));
}

// Far end of the shorter draw within half their summed widths of the longer draw.
bool TpeDoublesBack(const TPt<int>& s, const TPt<int>& q, const TPt<int>& r, const TpeDraw& dq, const TpeDraw& dr)
{
    // The angle at the shared point, in thousandths of a degree. From 90001 to 269999 the traces
    // go on in roughly opposite directions. The range is symmetric about 180000, so it does not
    // matter which way the sweep is taken.
    const int sweep = ArcSweepAngle(q, s, r, true);
    if (sweep >= 90001 && sweep <= 269999)
        return false;
    const bool rShorter = TpeLength(s, r) <= TpeLength(s, q);
    const TPt<int> far = rShorter ? r : q;
    const TpeDraw& longer = rShorter ? dq : dr;
    const int d = PointToSegmentDistance(far, longer.start, longer.end);
    // Widths of 100 and 60 allow a distance of 80: within that the shorter trace's end still
    // overlaps the longer one.
    return (dq.width + dr.width) / 2 >= d;
}

// Direction in thousandths of a degree below 180, the ends swapped when turned.
int TpeDirection(TpeDraw& d)
{
    double a = std::atan2(double(d.end.y) - d.start.y, double(d.end.x) - d.start.x) * 180000.0 / M_PI;
    if (a < 0)
        a += 360000.0;
    int angle = static_cast<int>(a);
    // A draw at 270000 becomes one at 90000 with its ends swapped, so two draws running in
    // opposite directions compare as parallel and their starts correspond.
    if (angle >= 180000) {
        angle -= 180000;
        std::swap(d.start, d.end);
    }
    return angle;
}

bool TpeSideBySide(TpeDraw q, TpeDraw r)
{
    const int aq = TpeDirection(q), ar = TpeDirection(r);
    // Up to five degrees apart still counts as parallel.
    if (std::abs(aq - ar) >= 5001)
        return false;
    TPt<int> a1, a2, b1, b2;
    const double e1 = PointToSegmentDistance(q.start, r.start, r.end, a1);
    const double e2 = PointToSegmentDistance(q.end, r.start, r.end, a2);
    const double f1 = PointToSegmentDistance(r.start, q.start, q.end, b1);
    const double f2 = PointToSegmentDistance(r.end, q.start, q.end, b2);
    // When both ends of one draw are nearest to the same point of the other, the two share no
    // stretch.
    if (a1 == a2 || b1 == b2)
        return false;
    const double g = q.width / 2 + r.width / 2;
    // Here r lies within the span of q, so only r's ends need to be near; the next test is the
    // same with the roles exchanged.
    if (a1 == r.start && a2 == r.end)
        return f1 <= g && f2 <= g;
    if (b1 == q.start && b2 == q.end)
        return e1 <= g && e2 <= g;
    // Partly overlapping draws must share three quarters of the shorter one: lengths 1000 and 400
    // need an overlap of 300.
    const int64_t j = static_cast<int64_t>(0.75 * double(std::min(TpeLength(q.start, q.end), TpeLength(r.start, r.end))));
    int64_t overlap = 0;
    if (b1 == q.start && a2 == r.end) {
        if (!(e1 <= g && f2 <= g))
            return false;
        overlap = TpeLength(q.start, b2);
    } else if (a1 == r.start && b2 == q.end) {
        if (!(f1 <= g && e2 <= g))
            return false;
        overlap = TpeLength(r.start, a2);
    } else {
        return false;
    }
    return overlap >= j;
}

// 0 nothing, 1 a pass-through at the centre, 2 and 3 an end.
int TpeTwoItems(const CPadRec& pad, const CDbItem* qi, const CDbItem* ri, const tagAPINFO* info)
{
    const TpeDraw q = TpeDrawOf(qi), r = TpeDrawOf(ri);
    const TPt<int> pairs[4][2] = {{q.start, r.start}, {q.start, r.end}, {q.end, r.start}, {q.end, r.end}};
    // The index tells which ends meet: below 2 it is q's start, and an even index means r's start.
    // At 2, q's end meets r's start, so the far ends are q's start and r's end.
    int k = 0;
    while (k < 4 && pairs[k][0] != pairs[k][1])
        ++k;
    if (k == 4)
        return TpeSideBySide(q, r) ? 2 : 0;
    const TPt<int> s = pairs[k][0];
    const TPt<int> farQ = k < 2 ? q.end : q.start;
    const TPt<int> farR = (k % 2 == 0) ? r.end : r.start;
    const TPt<int> centre(pad.x, pad.y);
    if (s == centre)
        return TpeDoublesBack(s, farQ, farR, q, r) ? 2 : 1;
    const tagAPINFO* p = TpeInfo(info, pad.code);
    if (!p)
        return 0;
    // A trace that stops inside the pad is a stub. Adding the draw's size to the pad's allows for
    // the trace's width: a pad of 60 and a draw of 10 are tested as 70.
    for (const auto& [far, d] : {std::pair{farQ, q}, std::pair{farR, r}}) {
        const tagAPINFO* a = TpeInfo(info, d.code);
        const int w = (a ? a->width : 0) + p->width, h = (a ? a->height : 0) + p->height;
        if (PointInPad(centre.x, centre.y, far.x, far.y, w, h, p->shape))
            return 3;
    }
    return 0;
}

bool TpeThreeItemsMeet(const std::vector<CDbItem*>& list)
{
    const TpeDraw q = TpeDrawOf(list[0]), s = TpeDrawOf(list[1]), p = TpeDrawOf(list[2]);
    auto endOf = [](const TPt<int>& pt, const TpeDraw& d) { return pt == d.start || pt == d.end; };
    TPt<int> junction;
    const TpeDraw* third = nullptr;
    // The first pair sharing an end gives the junction, and the remaining draw need only pass
    // within 2540 units of it; it does not have to end there.
    if (endOf(q.start, s)) {
        junction = q.start;
        third = &p;
    } else if (endOf(q.start, p)) {
        junction = q.start;
        third = &s;
    } else if (endOf(q.end, s)) {
        junction = q.end;
        third = &p;
    } else if (endOf(q.end, p)) {
        junction = q.end;
        third = &s;
    } else if (endOf(s.start, p)) {
        junction = s.start;
        third = &q;
    } else if (endOf(s.end, p)) {
        junction = s.end;
        third = &q;
    } else {
        return false;
    }
    return PointToSegmentDistance(junction, third->start, third->end) <= 2540;
}

// Whether taking the pad away splits the copper of its connections into more pieces.
bool TpeJoinsPieces(CDbItem* pad, std::vector<CDbItem*> list)
{
    std::vector<CDbItem*> own{pad};
    std::unique_ptr<CZandroPolyList> padPolys = ItemListToPolyList(own, false);
    // Without a single polygon for the pad nothing can be proved, so true is returned and the
    // count stays.
    if (!padPolys || padPolys->NumPolys() != 1)
        return true;
    list.push_back(pad);
    std::unique_ptr<CZandroPolyList> all = ItemListToPolyList(list, false);
    if (!all)
        return false;
    std::unique_ptr<CZandroPolyList> rest(all->Subtract(padPolys->GetFirstPoly(), 6));
    // If the copper is one piece with the pad and two without it, the pad joins them and is no
    // end.
    return rest && all->NumPolys() < rest->NumPolys();
}

}  // namespace

void RefineEndPoint(const CPadRec& pad, std::vector<CDbItem*>& list, int& count, const tagAPINFO* info)
{
    // The two-draw and three-draw cases are decided by geometry first; the polygon test below is
    // for what remains above 1.
    if (list.size() == 2 && TpeIsDraw(list[0]) && TpeIsDraw(list[1])) {
        const int result = TpeTwoItems(pad, list[0], list[1], info);
        // Clearing the list keeps the polygon test from running, so a proven pass-through keeps
        // its count.
        if (result == 1)
            list.clear();
        else if (result >= 2)
            count = 1;
    } else if (list.size() == 3 && std::all_of(list.begin(), list.end(), TpeIsDraw)) {
        if (TpeThreeItemsMeet(list))
            count = 1;
    }
    if (count > 1 && list.size() > 1 && pad.item && !TpeJoinsPieces(pad.item, list))
        count = 1;
    // The list is used up in every case; a caller must not expect its entries afterwards.
    list.clear();
}
