// The pieces a rectangle clip keeps of a draw.
#include <gtest/gtest.h>

#include "commands/add/ClipPieces.h"

TEST(ClipPiecesTest, ADrawCrossingTheWindowTwice)
{
    const TRct<int> window(100, -50, 200, 50);
    const tagCLIPPIECES in = ClipSegmentAtRect({0, 0}, {300, 0}, window, true);
    ASSERT_FALSE(in.unchanged);
    ASSERT_EQ(in.pieces.size(), 2u);
    EXPECT_EQ(in.pieces[0], TLine<int>(TPt<int>(0, 0), TPt<int>(100, 0)));
    EXPECT_EQ(in.pieces[1], TLine<int>(TPt<int>(200, 0), TPt<int>(300, 0)));
    // From the other end the crossings are ordered from its start.
    const tagCLIPPIECES back = ClipSegmentAtRect({300, 0}, {0, 0}, window, true);
    ASSERT_EQ(back.pieces.size(), 2u);
    EXPECT_EQ(back.pieces[0], TLine<int>(TPt<int>(300, 0), TPt<int>(200, 0)));
    const tagCLIPPIECES out = ClipSegmentAtRect({0, 0}, {300, 0}, window, false);
    ASSERT_EQ(out.pieces.size(), 1u);
    EXPECT_EQ(out.pieces[0], TLine<int>(TPt<int>(100, 0), TPt<int>(200, 0)));
}

TEST(ClipPiecesTest, OneCrossingNoCrossingAndZeroLengthPieces)
{
    const TRct<int> window(100, -50, 200, 50);
    struct Case {
        TPt<int> a, b;
        bool inside;
        bool unchanged;
        size_t pieces;
    };
    const Case cases[] = {
        {{0, 0}, {150, 0}, true, false, 1},  // start outside kept up to the crossing
        {{150, 0}, {300, 0}, true, false, 1},  // start inside: from the crossing on
        {{0, 0}, {150, 0}, false, false, 1},
        {{0, 100}, {300, 100}, true, true, 0},  // wholly outside, Inside keeps it
        {{0, 100}, {300, 100}, false, false, 0},  // Outside deletes it
        {{120, 0}, {180, 0}, true, false, 0},  // wholly inside, Inside deletes it
        {{120, 0}, {180, 0}, false, true, 0},
        {{100, 0}, {50, 0}, true, false, 1},  // a start on the edge counts as inside
    };
    for (const Case& c : cases) {
        const tagCLIPPIECES r = ClipSegmentAtRect(c.a, c.b, window, c.inside);
        EXPECT_EQ(r.unchanged, c.unchanged) << c.a.x << "," << c.a.y << " " << c.b.x << " " << c.inside;
        EXPECT_EQ(r.pieces.size(), c.pieces) << c.a.x << "," << c.a.y << " " << c.b.x << " " << c.inside;
        for (const TLine<int>& p : r.pieces)
            EXPECT_NE(p.p1, p.p2);
    }
}
