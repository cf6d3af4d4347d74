// Loops whose boundaries run within the node tolerance of each other along a stretch, a straight
// side against a round pad (a pad grown onto the boundary of its clearance shrunk by as much, a
// side touching a pad): the union joins them along the stretch and its result has no crossing
// edges and no node on another loop's edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ResultChecks.h"
#include "libs/polygon/ZandroPoly.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kPadRadius = 25000;
const CZandroPt kPad(545000, 411000);

// A regular polygon of n sides whose sides lie `inscribed` from the centre, a vertex at the
// bottom, counter-clockwise (reversed for a void).
CZandroPEdgeList* Gon(int n, double inscribed, const CZandroPt& c, bool reversed)
{
    const double r = inscribed / std::cos(kPi / n);
    std::vector<CZandroPt> pts;
    for (int k = 0; k < n; ++k) {
        const double a = -kPi / 2.0 + k * 2.0 * kPi / n;
        pts.emplace_back(c.x + (int)std::lround(r * std::cos(a)), c.y + (int)std::lround(r * std::sin(a)));
    }
    if (reversed)
        std::reverse(pts.begin(), pts.end());
    return new CZandroPEdgeList(pts.data(), (int)pts.size());
}

CZandroPEdgeList* Rect(int x0, int y0, int x1, int y1, bool reversed)
{
    std::vector<CZandroPt> pts = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    if (reversed)
        std::reverse(pts.begin(), pts.end());
    return new CZandroPEdgeList(pts.data(), 4);
}

double ContoursArea(const CZandroPolyList::ContourList& contours)
{
    double a = 0.0;
    for (auto* n = contours.GetStart(); n; n = contours.GetNext(n))
        a += n->Obj()->Area();
    return a;
}

struct AlongCase {
    const char* name;
    bool clearance;  // the pad in a 16-sided void of a plane, else beside a square
    double gap;      // of the straight sides outside the pad's circle (negative: into it)
};

// The union of the straight contour and the pad is valid and keeps their area within the
// tolerance's reach.
void ExpectJoined(const AlongCase& c)
{
    SCOPED_TRACE(c.name);
    CZandroPolyList::ContourList contours;
    const double side = kPadRadius + c.gap;
    CZandroPEdgeList* straight = nullptr;
    if (c.clearance) {
        contours.Add(Rect(kPad.x - 150000, kPad.y - 100000, kPad.x + 150000, kPad.y + 100000, false));
        contours.Add(straight = Gon(16, side, kPad, true));
    } else {
        const int x = kPad.x - (int)std::lround(side);
        contours.Add(straight = Rect(x - 60000, kPad.y - 40000, x, kPad.y + 40000, false));
    }
    contours.Add(new CZandroPEdgeList(kPadRadius, kPad));
    // The parts apart (the pad's overlap with the sides, under a cap's area, aside); the join
    // moves the straight sides by at most the tolerance of 10.
    const double apart = ContoursArea(contours), moved = 10.0 * straight->Length();
    CZandroPolyList united(contours);
    contours.DeleteAll();
    ASSERT_FALSE(united.IsEmpty());
    EXPECT_EQ(polychecks::ResultFaults(united), "");
    EXPECT_NEAR(united.Area(), apart, moved);
}

}  // namespace

// A pad grown onto its clearance shrunk by as much: each side of the clearance runs within 10 of
// the pad's circle for about 1,400 units.
TEST(ZandroUnionAlong, ClearanceSidesAlongARoundPadAreJoined)
{
    for (const AlongCase& c : {AlongCase{"2 outside the pad", true, 2.0}, AlongCase{"on the pad", true, 0.0},
                               AlongCase{"8 outside the pad", true, 8.0}, AlongCase{"5 into the pad", true, -5.0}})
        ExpectJoined(c);
}

// A square's side touching a pad's circle: the pad keeps the node there.
TEST(ZandroUnionAlong, SideTouchingARoundPadMeetsItAtANode)
{
    for (const AlongCase& c : {AlongCase{"touching", false, 0.0}, AlongCase{"3 off", false, 3.0},
                               AlongCase{"4 into", false, -4.0}})
        ExpectJoined(c);
}
