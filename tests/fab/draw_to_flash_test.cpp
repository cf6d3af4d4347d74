// Draw-to-flash pieces: rotation angles and the reference point that orders patterns and candidates.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fab/DrawToFlash.h"
#include "model/ArcItem.h"
#include "model/GerberItems.h"
#include "model/PolyItem.h"

namespace {

TEST(DrawToFlash, RotationAngles)
{
    // Indices 0 to 3 advance by 90000 a step. 4 and -1 lie outside that range and must give 0, not
    // 360000 or -90000.
    const struct {
        int index;
        int angle;
    } cases[] = {{0, 0}, {1, 90000}, {2, 180000}, {3, 270000}, {4, 0}, {-1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(GetRotationAngle(c.index), c.angle) << c.index;
}

TEST(DrawToFlash, ReferencePointOfLinesIsTheSmallerEnd)
{
    const struct {
        TPt<int> s, e, ref;
    } cases[] = {
        {{100, 0}, {0, 50}, {0, 50}},      // smaller by x
        {{0, 80}, {0, 20}, {0, 20}},       // equal x: smaller by y
        {{-5, 9}, {300, -400}, {-5, 9}},   // start already first
    };
    // Each segment is built in both directions, so the reference point may not depend on which end
    // is stored as the start.
    for (const auto& c : cases) {
        CDbDraw forward(c.s, c.e, 10), reverse(c.e, c.s, 10);
        EXPECT_EQ(DrawToFlashReferencePoint(forward), c.ref);
        EXPECT_EQ(DrawToFlashReferencePoint(reverse), c.ref);
    }
    // The arc runs from (1000, 0) to (0, 1000) about the origin. Its centre would sort before both
    // ends, so the expected (0, 1000) shows that the ends alone are compared.
    CDbArc arc(TPt<int>(1000, 0), TPt<int>(0, 0), TPt<int>(0, 1000), false, 10);
    EXPECT_EQ(DrawToFlashReferencePoint(arc), TPt<int>(0, 1000));
}

TEST(DrawToFlash, ReferencePointOfFlashesAndPolygons)
{
    CDbFlash flash(TPt<int>(7, -3), 10);
    EXPECT_EQ(DrawToFlashReferencePoint(flash), TPt<int>(7, -3));
    // The odd sides make the halving visible: with extents of 0 to 1001 and 0 to 501 the integer
    // division gives (500, 250). The expectation is computed from GetExtents, so it follows
    // whatever box the polygon reports.
    CDbPoly poly(0, 0, 1001, 501);
    const TRct<int> r = poly.GetExtents();
    EXPECT_EQ(DrawToFlashReferencePoint(poly), TPt<int>(r.x1 + (r.x2 - r.x1) / 2, r.y1 + (r.y2 - r.y1) / 2));
}

TEST(DrawToFlash, ItemsOrderByReferenceXThenY)
{
    // a and b tie on x, so y decides, 5 before 6. c has by far the smallest y but still comes
    // after b, because x is compared first.
    CDbFlash a(TPt<int>(0, 5), 10), b(TPt<int>(0, 6), 10), c(TPt<int>(1, -100), 10);
    CDbDraw d(TPt<int>(50, 0), TPt<int>(-1, 200), 10);  // reference (-1, 200)
    EXPECT_TRUE(DrawToFlashRefLess(a, b));
    EXPECT_TRUE(DrawToFlashRefLess(b, c));
    EXPECT_TRUE(DrawToFlashRefLess(d, a));
    // An item must not be less than itself; sorting with this comparison relies on a strict order.
    EXPECT_FALSE(DrawToFlashRefLess(a, a));
}

// The matching functions take the D-code comparison as a parameter. This one accepts equal numbers
// only, so the tests need no aperture list.
bool SameDcode(int a, int b) { return a == b; }

// Two draws forming an L: (0,0)-(1000,0) and (0,0)-(0,500), D-code 10.
struct LPattern {
    // The pattern stores the addresses of these two members. An LPattern therefore has to outlive
    // each use of its pattern, and a copy would still point at the draws of the object it was
    // copied from.
    CDbDraw a{TPt<int>(0, 0), TPt<int>(1000, 0), 10};
    CDbDraw b{TPt<int>(0, 0), TPt<int>(0, 500), 10};
    tagD2FPATTERN pattern;
    explicit LPattern(int tolerance)
    {
        // Both draws have (0, 0) as their reference point, so neither sorts before the other and b
        // may come first.
        pattern.items = {&b, &a};
        pattern.width = 1000;
        pattern.height = 500;
        pattern.tolerance = tolerance;
    }
};

TEST(DrawToFlash, DrawInTheOppositeDirectionIsACandidateAndMatches)
{
    LPattern l(0);
    // x and y are the pattern shifted by (5000, 3000) with their ends swapped. With tolerance 0
    // each coordinate has to agree exactly, so the match can't come from leeway.
    CDbDraw x(TPt<int>(6000, 3000), TPt<int>(5000, 3000), 10);  // a, reversed and moved
    CDbDraw y(TPt<int>(5000, 3500), TPt<int>(5000, 3000), 10);  // b, reversed
    EXPECT_TRUE(IsDrawToFlashCandidate(x, l.pattern, SameDcode));
    EXPECT_TRUE(IsDrawToFlashCandidate(y, l.pattern, SameDcode));
    // The box is 1000 by 500, the same as the pattern's width and height, which the group test
    // compares as well as the items.
    EXPECT_TRUE(MatchDrawToFlashGroup({&x, &y}, TRct<int>(5000, 3000, 6000, 3500), l.pattern, SameDcode));
}

TEST(DrawToFlash, CandidateTestRefusesWhatNoPatternItemIs)
{
    LPattern l(10);
    // The pattern's draws span 1000 by 0 and 0 by 500. (990, 8) is 10 short and 8 off the axis,
    // each within the tolerance of 10. (700, 0) and (500, 500) would fit inside the pattern's box
    // but resemble neither draw, so fitting the box is not enough.
    const struct {
        TPt<int> s, e;
        int dcode;
        bool candidate;
    } cases[] = {
        {{0, 0}, {1010, 0}, 10, true},    // within the tolerance
        {{0, 0}, {1011, 0}, 10, false},   // longer than pattern width plus tolerance
        {{0, 0}, {990, 8}, 10, true},
        {{0, 0}, {700, 0}, 10, false},    // no pattern draw of that length
        {{0, 0}, {1000, 0}, 11, false},   // other aperture
        {{0, 0}, {500, 500}, 10, false},  // diagonal
    };
    for (const auto& c : cases) {
        CDbDraw d(c.s, c.e, c.dcode);
        EXPECT_EQ(IsDrawToFlashCandidate(d, l.pattern, SameDcode), c.candidate) << c.e.x << "," << c.e.y << " D" << c.dcode;
    }
    CDbFlash f(TPt<int>(0, 0), 10);
    EXPECT_FALSE(IsDrawToFlashCandidate(f, l.pattern, SameDcode));  // no flash in the pattern
}

TEST(DrawToFlash, GroupTest)
{
    LPattern l(5);
    CDbDraw a(TPt<int>(100, 100), TPt<int>(1100, 100), 10);
    CDbDraw b(TPt<int>(100, 100), TPt<int>(100, 600), 10);
    // With a tolerance of 5, this draw is 3 off in x and its upper end 4 off in y, so it still
    // passes. The next one is 6 off in x and does not.
    CDbDraw near(TPt<int>(103, 100), TPt<int>(103, 604), 10);
    CDbDraw far(TPt<int>(106, 100), TPt<int>(106, 600), 10);
    const TRct<int> box(100, 100, 1100, 600);
    EXPECT_TRUE(MatchDrawToFlashGroup({&a, &b}, box, l.pattern, SameDcode));
    // The box grows with the longer draw to a height of 504, which is 4 over the pattern's 500 and
    // still accepted.
    EXPECT_TRUE(MatchDrawToFlashGroup({&a, &near}, TRct<int>(100, 100, 1100, 604), l.pattern, SameDcode));
    // The box is left at the exact pattern size here, so the refusal has to come from the position
    // of the item and not from the extents.
    EXPECT_FALSE(MatchDrawToFlashGroup({&a, &far}, box, l.pattern, SameDcode));
    EXPECT_FALSE(MatchDrawToFlashGroup({&a}, box, l.pattern, SameDcode));       // too few
    EXPECT_FALSE(MatchDrawToFlashGroup({&a, &a}, box, l.pattern, SameDcode));   // one pattern item twice
    // extents off by more than the tolerance: no match even though the items match
    EXPECT_FALSE(MatchDrawToFlashGroup({&a, &b}, TRct<int>(100, 100, 1106, 600), l.pattern, SameDcode));
    // The pair that passed with tolerance 5 fails with 0. The box handed in is exact again, which
    // leaves the shifted draw as the reason.
    LPattern exact(0);
    EXPECT_FALSE(MatchDrawToFlashGroup({&a, &near}, TRct<int>(100, 100, 1100, 600), exact.pattern, SameDcode));
}

TEST(DrawToFlash, ArcsMatchWithEitherDirection)
{
    CDbArc pat(TPt<int>(1000, 0), TPt<int>(0, 0), TPt<int>(0, 1000), false, 10);  // quarter, ccw
    tagD2FPATTERN p;
    p.items = {&pat};
    // Corner and size are taken from the arc's own extents, and the groups below pass theirs the
    // same way, so the test doesn't depend on how an arc is bounded.
    p.xMin = pat.GetExtents().x1;
    p.yMin = pat.GetExtents().y1;
    p.width = pat.GetExtents().x2 - p.xMin;
    p.height = pat.GetExtents().y2 - p.yMin;
    CDbArc same(TPt<int>(6000, 5000), TPt<int>(5000, 5000), TPt<int>(5000, 6000), false, 10);
    // Swapping the ends and also the direction flag traces the same quarter circle. The next arc
    // changes the flag alone, so it has the same ends and centre but covers the other three
    // quarters and must be refused.
    CDbArc reverse(TPt<int>(5000, 6000), TPt<int>(5000, 5000), TPt<int>(6000, 5000), true, 10);
    CDbArc longWay(TPt<int>(6000, 5000), TPt<int>(5000, 5000), TPt<int>(5000, 6000), true, 10);
    for (const CDbArc* a : {&same, &reverse}) {
        EXPECT_TRUE(IsDrawToFlashCandidate(*a, p, SameDcode));
        EXPECT_TRUE(MatchDrawToFlashGroup({a}, a->GetExtents(), p, SameDcode));
    }
    EXPECT_FALSE(IsDrawToFlashCandidate(longWay, p, SameDcode));
}

TEST(DrawToFlash, PolygonsMatchByOutline)
{
    CDbPoly pat(0, 0, 1000, 500);
    tagD2FPATTERN p;
    p.items = {&pat};
    const TRct<int> r = pat.GetExtents();
    p.xMin = r.x1;
    p.yMin = r.y1;
    p.width = r.x2 - r.x1;
    p.height = r.y2 - r.y1;
    // Same 1000 by 500 outline, moved by (3000, 3000). The later polygon has the same width but is
    // 100 taller, which is enough to refuse it.
    CDbPoly moved(3000, 3000, 4000, 3500);
    EXPECT_TRUE(IsDrawToFlashCandidate(moved, p, SameDcode));
    EXPECT_TRUE(MatchDrawToFlashGroup({&moved}, moved.GetExtents(), p, SameDcode));
    CDbPoly taller(3000, 3000, 4000, 3600);
    EXPECT_FALSE(IsDrawToFlashCandidate(taller, p, SameDcode));
}

std::vector<tagD2FCANDIDATE> Candidates(const std::vector<const CDbItem*>& items)
{
    // Each candidate starts with mark 0, which means free. Nothing is sorted here: the callers
    // already list their items in ascending reference order.
    std::vector<tagD2FCANDIDATE> out;
    for (const CDbItem* i : items)
        out.push_back({0, i});
    return out;
}

TEST(DrawToFlash, ScanFindsEachOccurrenceOnceAndFreesFailedGroups)
{
    LPattern l(0);
    // These pointers own the draws, while the raw list and the candidates only borrow them, so
    // this vector has to live until the last check.
    std::vector<std::unique_ptr<CDbItem>> items;
    for (int i = 0; i < 3; ++i) {  // three Ls 5000 apart, the middle one drawn backwards
        const int x = i * 5000;
        items.push_back(std::make_unique<CDbDraw>(TPt<int>(x, 0), TPt<int>(x + 1000, 0), 10));
        if (i == 1)
            items.push_back(std::make_unique<CDbDraw>(TPt<int>(x, 500), TPt<int>(x, 0), 10));
        else
            items.push_back(std::make_unique<CDbDraw>(TPt<int>(x, 0), TPt<int>(x, 500), 10));
    }
    items.push_back(std::make_unique<CDbDraw>(TPt<int>(20000, 0), TPt<int>(21000, 0), 10));  // half an L
    std::vector<const CDbItem*> raw;
    for (auto& i : items)
        raw.push_back(i.get());
    auto cands = Candidates(raw);
    std::vector<CENTROID> matches;
    // The scan numbers its matches downwards from this value. Three matches use -1, -2 and -3 and
    // leave -4, so the failed half L costs no number.
    int next = -1;
    EXPECT_EQ(ScanDrawToFlashCandidates(cands, l.pattern, 2, next, SameDcode, matches, {}), 3);
    EXPECT_EQ(next, -4);
    ASSERT_EQ(matches.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // A match is reported at the centre of its box: 1000 / 2 = 500 and 500 / 2 = 250 from the
        // corner of each L. The rotation is the index passed to the scan, handed through
        // unchanged.
        EXPECT_EQ(matches[i].x, i * 5000 + 500);
        EXPECT_EQ(matches[i].y, 250);
        EXPECT_EQ(matches[i].rotation, 2);
    }
    int freeCount = 0;
    for (const auto& c : cands)
        freeCount += c.mark == 0;
    EXPECT_EQ(freeCount, 1);  // the half L was tried and freed again
}

TEST(DrawToFlash, ScanOfOneItemPatternAndAbort)
{
    CDbFlash pat(TPt<int>(0, 0), 10);
    tagD2FPATTERN p;
    p.items = {&pat};
    std::vector<std::unique_ptr<CDbFlash>> flashes;
    std::vector<const CDbItem*> raw;
    for (int i = 0; i < 100000; ++i) {  // many at one point: each its own match, no quadratic walk
        flashes.push_back(std::make_unique<CDbFlash>(TPt<int>(7, 7), 10));
        raw.push_back(flashes.back().get());
    }
    auto cands = Candidates(raw);
    std::vector<CENTROID> matches;
    int next = -1;
    EXPECT_EQ(ScanDrawToFlashCandidates(cands, p, 0, next, SameDcode, matches, {}), 100000);
    // The first scan has marked its candidates as used, so the abort case needs a fresh list.
    auto again = Candidates(raw);
    std::vector<CENTROID> none;
    int n2 = -5;
    int polls = 0;
    // The callback asks to stop from its eleventh call on. An aborted scan must leave no trace: it
    // returns 0, adds no matches, leaves the counter at -5 and frees every mark.
    EXPECT_EQ(ScanDrawToFlashCandidates(again, p, 0, n2, SameDcode, none, [&] { return ++polls > 10; }), 0);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(n2, -5);
    for (const auto& c : again)
        EXPECT_EQ(c.mark, 0);
}

}  // namespace
