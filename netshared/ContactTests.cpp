/*
 * Answers contact questions between a pad and a stroke from centre coordinates and aperture sizes.
 * ClassifySegment looks up both sizes and asks PointInPad about the stroke's ends, first on the
 * pad shrunk by the stroke's size and then on the pad grown by it; when neither settles the
 * matter, it splits the stroke at the point FindEntryPoint returns. The outline functions stand
 * apart from that path: they turn pads, boxes and strokes into edge lists in arrays the caller
 * supplies, with up to six entries used. Nothing is kept between calls.
 */
#include "netshared/ContactTests.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "netshared/SortedLayerItems.h"

namespace {

constexpr int kEntryStep = 100;

// A null table or a code out of range yields a round aperture of size zero, so the tests that
// follow work on a bare point.
void SizesOf(const tagAPINFO* table, int dcode, int& w, int& h, int& shape)
{
    w = h = 0;
    shape = ApShapeRound;
    if (!table || dcode < 0 || dcode >= kDCodeCount)
        return;
    const tagAPINFO& e = table[dcode];
    w = e.width;
    h = e.height;
    shape = e.shape;
}

// Lower point first (lower x, or equal x and lower y); true when the points stayed in order.
bool LowerFirst(CPadRec& r)
{
    // In a segment record, layer and tool hold the x and y of the second point, so both pairs must
    // be swapped together.
    if (r.layer < r.x || (r.layer == r.x && r.tool < r.y)) {
        std::swap(r.x, r.layer);
        std::swap(r.y, r.tool);
        return false;
    }
    return true;
}

}  // namespace

// Half sizes are integer divisions, and the border counts as on the pad. A round pad uses its
// width alone and a rounded distance: with width 100, offset (30, 40) gives 50 and is on, while
// (36, 36) gives 51 and is off. Other shapes are tested as their box.
bool PointInPad(int px, int py, int cx, int cy, int width, int height, int shapeType)
{
    const int64_t dx = int64_t(px) - cx, dy = int64_t(py) - cy;
    const int64_t hw = width / 2, hh = height / 2;
    if (px == cx)
        return std::llabs(dy) <= hh;
    if (py == cy)
        return std::llabs(dx) <= hw;
    if (shapeType == ApShapeRound)
        return std::llround(std::sqrt(double(dx) * dx + double(dy) * dy)) <= hw;
    return std::llabs(dx) <= hw && std::llabs(dy) <= hh;
}

void FindEntryPoint(bool wanted, int& x, int& y, int sx, int sy, int ex, int ey, int cx, int cy, int width, int height,
                    int shapeType)
{
    // The end point is the preset answer and is not sampled itself, so a caller can't tell "found
    // at the end" from "not found".
    x = ex;
    y = ey;
    if (sx == ex && sy == ey)
        return;
    if (sx == ex) {
        const int dir = ey > sy ? 1 : -1;
        // The counter is 64 bits wide because the last step may run past the end and out of the
        // int range. From 0 to 250 the samples are 0, 100 and 200.
        for (int64_t py = sy; dir > 0 ? py < ey : py > ey; py += dir * kEntryStep) {
            if (PointInPad(sx, static_cast<int>(py), cx, cy, width, height, shapeType) == wanted) {
                x = sx;
                y = static_cast<int>(py);
                return;
            }
        }
        return;
    }
    const int dir = ex > sx ? 1 : -1;
    const double slope = double(sy - ey) / double(sx - ex);
    for (int64_t px = sx; dir > 0 ? px < ex : px > ex; px += dir * kEntryStep) {
        // On a slanted line the steps are taken in x and y is worked out afresh from the end
        // point, so rounding does not add up from step to step.
        const int py = sy == ey ? sy : static_cast<int>(std::lround(ey + slope * double(px - ex)));
        if (PointInPad(static_cast<int>(px), py, cx, cy, width, height, shapeType) == wanted) {
            x = static_cast<int>(px);
            y = py;
            return;
        }
    }
}

// Answers 0 when both ends lie well inside the pad, 1 when one end decides the contact, and 2 when
// the stroke is to be split. With answer 1 just halves[0].kind is written, 1 for the second end
// and 0 for the first; halves may be null when the caller needs the count alone.
int CPadRec::ClassifySegment(const CPadRec& segment, CPadRec* halves, const tagAPINFO* apertures) const
{
    int wp, hp, shape, ws, hs, segShape;
    SizesOf(apertures, code, wp, hp, shape);
    SizesOf(apertures, segment.code, ws, hs, segShape);
    const int sx = segment.x, sy = segment.y, ex = segment.layer, ey = segment.tool;
    bool sIn = false, eIn = false;
    // Shrinking the pad by the stroke's size asks whether the stroke's end is covered whole. A 100
    // wide pad and a 20 wide stroke leave a reach of 40 from the centre. A stroke larger than the
    // pad can't be covered, and the sizes would turn negative, so the test is skipped.
    if (wp >= ws && hp >= hs) {
        sIn = PointInPad(sx, sy, x, y, wp - ws, hp - hs, shape);
        eIn = PointInPad(ex, ey, x, y, wp - ws, hp - hs, shape);
        if (sIn && eIn)
            return 0;
    }
    // Growing the pad by the stroke's size asks whether the end touches at all: in the same
    // example the reach is 60.
    const int rw = wp + ws, rh = hp + hs;
    const bool sOn = PointInPad(sx, sy, x, y, rw, rh, shape);
    const bool eOn = PointInPad(ex, ey, x, y, rw, rh, shape);
    if (sOn != eOn) {
        if (halves)
            halves[0].kind = eOn ? 1 : 0;
        return 1;
    }
    // Both ends touch but just one is covered whole, which makes that one the contact end. With
    // ends at 0 and 50 from the centre, 50 is within 60 but not within 40, so the first end is
    // chosen.
    if (sOn && eOn && (sIn || eIn)) {
        if (halves)
            halves[0].kind = eIn ? 1 : 0;
        return 1;
    }
    if (!halves)
        return 2;
    int px, py;
    FindEntryPoint(true, px, py, sx, sy, ex, ey, x, y, rw, rh, shape);
    // Both halves start as full copies so that code and the other fields carry over; then they are
    // cut at the entry point.
    halves[0] = segment;
    halves[1] = segment;
    halves[0].layer = px;
    halves[0].tool = py;
    halves[1].x = px;
    halves[1].y = py;
    // LowerFirst may turn a half round, and kind records that. For the first half 1 means the
    // entry point is its second point; for the second half 1 means it is its first point.
    halves[0].kind = LowerFirst(halves[0]) ? 1 : 0;
    halves[1].kind = LowerFirst(halves[1]) ? 1 : 0;
    return 2;
}

// The normalised form runs each edge from its lower or left end; the other form is a closed loop,
// each edge starting where the last one ended. Edges 0 and 1, left side and top, are the same in
// both.
int BoxOutlineEdges(const TPt<int>& c, int a, int b, TPt<int>* starts, TPt<int>* ends, bool normalised)
{
    const TPt<int> ll(c.x - a, c.y - b), ul(c.x - a, c.y + b), ur(c.x + a, c.y + b), lr(c.x + a, c.y - b);
    if (normalised) {
        starts[0] = ll, ends[0] = ul;
        starts[1] = ul, ends[1] = ur;
        starts[2] = lr, ends[2] = ur;
        starts[3] = ll, ends[3] = lr;
    } else {
        starts[0] = ll, ends[0] = ul;
        starts[1] = ul, ends[1] = ur;
        starts[2] = ur, ends[2] = lr;
        starts[3] = lr, ends[3] = ll;
    }
    return 4;
}

int PadOutlineEdges(int shapeType, const CPadRec& pad, int width, int height, TPt<int>* starts, TPt<int>* ends)
{
    const int a = width / 2, b = height / 2, x = pad.x, y = pad.y;
    switch (shapeType) {
    case ApShapeSquare:
    case ApShapeRectangle:
    case ApShapeCustom:
        return BoxOutlineEdges(TPt<int>(x, y), a, b, starts, ends, true);
    case ApShapeDiamond:
        starts[0] = TPt<int>(x - a, y), ends[0] = TPt<int>(x, y + b);
        starts[1] = TPt<int>(x, y + b), ends[1] = TPt<int>(x + a, y);
        starts[2] = TPt<int>(x, y - b), ends[2] = TPt<int>(x + a, y);
        starts[3] = TPt<int>(x - a, y), ends[3] = TPt<int>(x, y - b);
        return 4;
    // Shapes without straight edges handled here answer 0 and leave the arrays untouched, so the
    // caller must treat them another way.
    default:
        return 0;
    }
}

// Sweeps the aperture's box from start to end. An upright or level stroke is again a box: from y 0
// to 200 with height 20, the centre is at 100 and the half height 110, covering -10 to 210. A
// stroke of zero length gives the aperture's own box.
int StrokeOutlineEdges(CPadRec& start, TPt<int>& end, int width, int height, TPt<int>* starts, TPt<int>* ends,
                       bool normalised)
{
    const int a = width / 2, b = height / 2;
    if (start.x == end.x) {
        const int h = std::abs(end.y - start.y) / 2;
        return BoxOutlineEdges(TPt<int>(start.x, std::min(start.y, end.y) + h), a, b + h, starts, ends, normalised);
    }
    if (start.y == end.y) {
        const int h = std::abs(end.x - start.x) / 2;
        return BoxOutlineEdges(TPt<int>(std::min(start.x, end.x) + h, start.y), a + h, b, starts, ends, normalised);
    }
    // The corner choice below relies on the start being the left end.
    if (start.x > end.x) {
        std::swap(start.x, end.x);
        std::swap(start.y, end.y);
    }
    const TPt<int> S(start.x, start.y), E = end;
    auto P = [](const TPt<int>& p, int dx, int dy) { return TPt<int>(p.x + dx, p.y + dy); };
    // A slanted sweep has six edges. A rising stroke leaves out the upper right corner at the
    // start and the lower left one at the end, since the sweep covers both; a falling stroke
    // leaves out the other two.
    if (S.y < E.y) {
        starts[0] = P(S, -a, -b), ends[0] = P(S, -a, b);
        starts[1] = P(S, -a, b), ends[1] = P(E, -a, b);
        starts[2] = P(E, -a, b), ends[2] = P(E, a, b);
        starts[3] = P(E, a, b), ends[3] = P(E, a, -b);
        // Normalising turns just the last two edges, so that they run left to right instead of
        // closing the loop.
        if (normalised) {
            starts[4] = P(S, a, -b), ends[4] = P(E, a, -b);
            starts[5] = P(S, -a, -b), ends[5] = P(S, a, -b);
        } else {
            starts[4] = P(E, a, -b), ends[4] = P(S, a, -b);
            starts[5] = P(S, a, -b), ends[5] = P(S, -a, -b);
        }
    } else {
        starts[0] = P(S, -a, -b), ends[0] = P(S, -a, b);
        starts[1] = P(S, -a, b), ends[1] = P(S, a, b);
        starts[2] = P(S, a, b), ends[2] = P(E, a, b);
        starts[3] = P(E, a, b), ends[3] = P(E, a, -b);
        if (normalised) {
            starts[4] = P(E, -a, -b), ends[4] = P(E, a, -b);
            starts[5] = P(S, -a, -b), ends[5] = P(E, -a, -b);
        } else {
            starts[4] = P(E, a, -b), ends[4] = P(E, -a, -b);
            starts[5] = P(E, -a, -b), ends[5] = P(S, -a, -b);
        }
    }
    return 6;
}
