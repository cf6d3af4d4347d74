// Exclusive or and difference of two round pads that nearly coincide, as a Gerber flash and the
// same pad of a CAD import come out (radii and centres a few hundredths of a micrometre apart):
// the result stays within the band the graph's tolerance may move an edge by.
#include <gtest/gtest.h>

#include <memory>
#include <numbers>

#include "libs/polygon/ZandroPoly.h"

namespace {
struct NearPads {
    const char* what;
    CZandroPt ca;
    int ra;
    CZandroPt cb;
    int rb;
    double turn;  // degrees b is turned about its centre: the same circle from another start
};

CZandroPolyList* Pad(const CZandroPt& c, int r, double turn)
{
    auto* l = new CZandroPolyList;
    l->Add(new CZandroPoly(c, r, 0));
    if (turn != 0)
        l->Rotate(c, turn, false);
    return l;
}
}  // namespace

TEST(ZandroNearContours, XorOfNearlyEqualPadsStaysWithinTheToleranceBand)
{
    const NearPads cases[] = {
        // The 3 mm pad of a turned part against the board's Gerber flash of it.
        {"flash against turned pad", CZandroPt(12827000, 1874900), 149999, CZandroPt(12827000, 1874901), 149987, 0},
        {"concentric, 12 apart", CZandroPt(0, 0), 149999, CZandroPt(0, 0), 149987, 0},
        {"concentric, 11 apart", CZandroPt(0, 0), 149999, CZandroPt(0, 0), 149988, 0},
        {"centre 1 aside", CZandroPt(0, 0), 149999, CZandroPt(1, 0), 149987, 0},
        {"inner pokes out 6 at the left", CZandroPt(0, 0), 100000, CZandroPt(-50006, 0), 50000, 0},
        {"equal, turned by 90", CZandroPt(0, 0), 150000, CZandroPt(0, 0), 150000, 90},
        {"equal, turned by 45", CZandroPt(0, 0), 150000, CZandroPt(0, 0), 150000, 45},
        {"12 apart, turned by 90", CZandroPt(0, 0), 150000, CZandroPt(0, 1), 149988, 90},
    };
    for (const NearPads& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CZandroPolyList> a(Pad(c.ca, c.ra, 0));
        std::unique_ptr<CZandroPolyList> b(Pad(c.cb, c.rb, c.turn));
        // What lies between the two circles, at most, when b is inside a; the tolerance (10)
        // may move each edge, so a band of 20 along a's outline bounds what the result may add.
        const double between = a->Area() - b->Area();
        const double band = 2.0 * std::numbers::pi * c.ra * 20.0;
        std::unique_ptr<CZandroPolyList> x(a->XOR(b.get(), 3));
        std::unique_ptr<CZandroPolyList> rx(b->XOR(a.get(), 3));
        std::unique_ptr<CZandroPolyList> s(a->Subtract(b.get(), 3));
        std::unique_ptr<CZandroPolyList> rs(b->Subtract(a.get(), 3));
        EXPECT_LE(x->Area(), between + band);
        EXPECT_LE(rx->Area(), between + band);
        EXPECT_LE(s->Area(), between + band);
        EXPECT_LE(rs->Area(), band);
        EXPECT_GE(x->Area(), 0.0);
    }
}
