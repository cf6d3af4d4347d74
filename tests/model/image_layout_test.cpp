// Image layouts: the four arrangements, anchors, rotation, justification, margins and the edits
// of manual locations.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "model/PanelBlock.h"

namespace {

// Database units per inch; the expected positions below are whole or half multiples of it.
constexpr int kInch = 2540000;

// A layout without margins, so the placement area is the panel rectangle.
CImageLayout Bare(int type)
{
    CImageLayout l;
    l.Type = type;
    // With MarginEdge set the four separate margins apply, and they are all zero. Otherwise
    // MarginMinSpace would be taken off every side.
    l.MarginEdge = true;
    l.LeftMargin = l.BottomMargin = l.RightMargin = l.TopMargin = 0;
    return l;
}

std::vector<int> Xs(const CImageLayout& l)
{
    std::vector<int> out;
    for (const tagImageLoc& p : l.Locations)
        out.push_back(p.x);
    return out;
}

// Points as text in inches, so a failure shows where the copies went.
std::string Places(const std::vector<TPt<int>>& points)
{
    std::string out;
    for (const TPt<int>& p : points) {
        char b[64];
        std::snprintf(b, sizeof b, "(%.2f,%.2f) ", p.x / static_cast<double>(kInch), p.y / static_cast<double>(kInch));
        out += b;
    }
    return out;
}

// Without gaps 3 columns and 4 rows of this image fit on this panel, which is the start of the
// manual grids below.
const TRct<int> kPanel10x8(0, 0, 10 * kInch, 8 * kInch);
const TRct<int> kImage3x2(0, 0, 3 * kInch, 2 * kInch);

}  // namespace

TEST(ImageLayout, MinimumSpaceSpreadsTheColumnsOverTheArea)
{
    // The half inch is also reserved at the outer edges when counting, although the copies are
    // then spread from edge to edge.
    CImageLayout l = Bare(LAYOUT_MINIMUM_SPACE);
    l.MinSpaceX = l.MinSpaceY = kInch / 2;
    // 10 inch wide: (10 - 0.5) / 3.5 = 2 columns, gap (10 - 6) / 1 = 4 inch.
    ASSERT_EQ(l.Compute(TRct<int>(0, 0, 10 * kInch, 2 * kInch), kImage3x2, ANCHOR_LOWER_LEFT, LAYOUT_KEEP_MIRROR), 0);
    ASSERT_EQ(l.Compute(TRct<int>(0, 0, 10 * kInch, 3 * kInch), kImage3x2, ANCHOR_LOWER_LEFT, LAYOUT_KEEP_MIRROR), 2);
    // The second copy starts after the first image and the widened gap: 3 + 4 = 7 inches.
    EXPECT_EQ(Xs(l), (std::vector<int>{0, 7 * kInch}));
}

TEST(ImageLayout, OffsetPlacesExactGapsByTheJustification)
{
    // Unlike the minimum space, the offset is kept exactly, and the justification decides where
    // the left-over width goes. Two images and one gap take 3 + 1 + 3 = 7 inches, so 3 inches
    // remain to share out.
    struct Case {
        int justify;
        int firstX;
    } cases[] = {
        {0, (10 * kInch - kInch - 6 * kInch) / 2},  // centred: x0 + (10 - 1 - 6) / 2
        {1, 0},                                     // left
        {2, 10 * kInch - kInch - 6 * kInch},        // right
    };
    for (const Case& c : cases) {
        CImageLayout l = Bare(LAYOUT_OFFSET);
        l.OffsetX = l.OffsetY = kInch;
        l.HorzJustify = c.justify;
        l.VertJustify = 2;
        // The area is just as high as the image, so one row must fit without an offset above or
        // below it. The steps between columns are 3 + 1 = 4 inches.
        ASSERT_EQ(l.Compute(TRct<int>(0, 0, 10 * kInch, 2 * kInch), kImage3x2, ANCHOR_LOWER_LEFT, 0), 2) << c.justify;
        EXPECT_EQ(Xs(l), (std::vector<int>{c.firstX, c.firstX + 4 * kInch})) << c.justify;
    }
}

TEST(ImageLayout, NumCopiesSingleCopyStandsByTheJustification)
{
    // The codes differ by axis: 0 centres on both, 1 is left or top, 2 is right or bottom. The
    // free space is 10 - 3 = 7 by 8 - 2 = 6 inches, so the centred copy stands at (3.5, 3).
    struct Case {
        int h, v;
        TPt<int> at;
    } cases[] = {
        {0, 0, TPt<int>(7 * kInch / 2, 3 * kInch)},  // centred in 10 x 8
        {2, 1, TPt<int>(7 * kInch, 6 * kInch)},      // upper right
        {1, 2, TPt<int>(0, 0)},                      // lower left
    };
    for (const Case& c : cases) {
        CImageLayout l = Bare(LAYOUT_NUM_COPIES);
        l.HorzJustify = c.h;
        l.VertJustify = c.v;
        ASSERT_EQ(l.Compute(kPanel10x8, kImage3x2, ANCHOR_LOWER_LEFT, 0), 1);
        EXPECT_EQ(TPt<int>(l.Locations[0].x, l.Locations[0].y), c.at) << c.h << "," << c.v;
    }
}

TEST(ImageLayout, ManualFirstArrangementFillsTheLeftColumnFirst)
{
    CImageLayout l = Bare(LAYOUT_MANUAL);
    // The grid starts at 3 x 4 and shrinks to 2 x 3, the smallest that still holds 5 copies. A 2 x
    // 2 grid would hold only 4.
    l.ManualCopies = 5;
    ASSERT_EQ(l.Compute(kPanel10x8, kImage3x2, ANCHOR_LOWER_LEFT, 0), 5);
    // A 2 x 3 grid with gaps 4 and 1 inch; the left column bottom first, then the lower two of
    // the right one.
    const std::vector<TPt<int>> want = {{0, 0},
                                        {0, 3 * kInch},
                                        {0, 6 * kInch},
                                        {7 * kInch, 0},
                                        {7 * kInch, 3 * kInch}};
    ASSERT_EQ(l.Locations.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(TPt<int>(l.Locations[i].x, l.Locations[i].y), want[i]) << i;
    // With no copies placed before, the whole arrangement becomes the manual locations. An
    // extension of placed copies leaves them as they were.
    EXPECT_EQ(l.ManualCount, 5);
    EXPECT_EQ(l.ManualLocations, l.Locations);
}

TEST(ImageLayout, ManualWithMoreCopiesThanFitOverlaps)
{
    CImageLayout l = Bare(LAYOUT_MANUAL);
    // At most 12 copies fit side by side. The request is still met in full, within the panel, by
    // letting copies overlap.
    l.ManualCopies = 30;
    ASSERT_EQ(l.Compute(kPanel10x8, kImage3x2, ANCHOR_LOWER_LEFT, 0), 30);
    // Columns grow past what fits: the gaps turn negative.
    EXPECT_LT(l.Locations[l.Locations.size() - 1].x - l.Locations[0].x, 10 * kInch);
}

TEST(ImageLayout, ManualExtensionKeepsThePlacedCopiesAndSavesOnlyThem)
{
    CImageLayout l = Bare(LAYOUT_MANUAL);
    l.AddManualLocation(TPt<int>(kInch, kInch), 0, false);
    // The total includes the copy already placed, so Compute adds two.
    l.ManualCopies = 3;
    ASSERT_EQ(l.Compute(kPanel10x8, kImage3x2, ANCHOR_LOWER_LEFT, 0), 3);
    EXPECT_EQ(l.Locations[0], (tagImageLoc{kInch, kInch, 0, false, false}));
    // The two added copies exist only in Locations. They are a proposal until made manual, and
    // Write stores the count 1.
    EXPECT_EQ(l.ManualCount, 1);
    std::string out;
    l.Write(out);
    EXPECT_NE(out.find("$ManualImageLocs\n\t\t\t\t\t1\n"), std::string::npos) << out;
}

// The first arrangement lowers columns and rows while the smaller grid still holds the copies;
// an extension lowers them only while the smaller grid holds more than the added copies. So 8
// copies on a 3 x 4 start are a 2 x 4 grid at first but a 3 x 3 grid when added to placed ones.
TEST(ImageLayout, ManualGridsShrinkByTheirOwnRule)
{
    const int half = kInch / 2;
    // Two columns leave a gap of 10 - 6 = 4 inches, a step of 7. Four rows fill the height
    // exactly, so their step is the image height of 2.
    const std::vector<TPt<int>> grid2x4 = {
        {0, 0},         {0, 2 * kInch},         {0, 4 * kInch},         {0, 6 * kInch},
        {7 * kInch, 0}, {7 * kInch, 2 * kInch}, {7 * kInch, 4 * kInch}, {7 * kInch, 6 * kInch}};
    // Three columns leave 1 inch for two gaps, so the step is 3.5 inches. Three rows leave 2
    // inches for two gaps, so the step is 3.
    const std::vector<TPt<int>> grid3x3 = {{0, 0},
                                           {0, 3 * kInch},
                                           {0, 6 * kInch},
                                           {3 * kInch + half, 0},
                                           {3 * kInch + half, 3 * kInch},
                                           {3 * kInch + half, 6 * kInch},
                                           {7 * kInch, 0},
                                           {7 * kInch, 3 * kInch},
                                           {7 * kInch, 6 * kInch}};
    const std::vector<TPt<int>> grid2x3 = {{0, 0},         {0, 3 * kInch},         {0, 6 * kInch},
                                           {7 * kInch, 0}, {7 * kInch, 3 * kInch}, {7 * kInch, 6 * kInch}};
    const std::vector<TPt<int>> grid3x4 = {{0, 0},
                                           {0, 2 * kInch},
                                           {0, 4 * kInch},
                                           {0, 6 * kInch},
                                           {3 * kInch + half, 0},
                                           {3 * kInch + half, 2 * kInch},
                                           {3 * kInch + half, 4 * kInch},
                                           {3 * kInch + half, 6 * kInch},
                                           {7 * kInch, 0}};
    // Grids are filled column by column from the bottom, so a partly filled grid is the leading
    // part of the full list.
    const auto first = [](const std::vector<TPt<int>>& grid, size_t n) {
        return std::vector<TPt<int>>(grid.begin(), grid.begin() + static_cast<std::ptrdiff_t>(n));
    };
    // 10 x 8 inch area, 3 x 2 inch image: the grid starts at 3 columns and 4 rows.
    struct Case {
        const char* name;
        bool extend;  // one copy already placed, the others added
        int added;
        std::vector<TPt<int>> want;
    } cases[] = {
        {"first, 2 x 4 holds exactly 8", false, 8, grid2x4},
        {"first, 2 x 3 holds exactly 6", false, 6, grid2x3},
        {"extension of 7: 2 x 4 holds more", true, 7, first(grid2x4, 7)},
        {"extension of 8: 2 x 4 holds no more, 3 x 3 does", true, 8, first(grid3x3, 8)},
        {"extension of 9: 3 x 3 holds no more", true, 9, grid3x4},
    };
    for (const Case& c : cases) {
        CImageLayout l = Bare(LAYOUT_MANUAL);
        if (c.extend)
            l.AddManualLocation(TPt<int>(kInch, kInch), 0, false);
        const int placed = c.extend ? 1 : 0;
        l.ManualCopies = placed + c.added;
        ASSERT_EQ(l.Compute(kPanel10x8, kImage3x2, ANCHOR_LOWER_LEFT, 0), placed + c.added) << c.name;
        std::vector<TPt<int>> got;
        // The placed copy comes first in Locations and is not part of the grid, so it is skipped
        // here and checked on its own below.
        for (size_t i = static_cast<size_t>(placed); i < l.Locations.size(); ++i)
            got.emplace_back(l.Locations[i].x, l.Locations[i].y);
        EXPECT_EQ(Places(got), Places(c.want)) << c.name;
        if (c.extend) {
            EXPECT_EQ(l.Locations[0], (tagImageLoc{kInch, kInch, 0, false, false})) << c.name;
        }
    }
}

TEST(ImageLayout, DegenerateImagesAndDivisorsGiveNoLocations)
{
    // Each row must give an empty result instead of a division by zero, a negative count or a huge
    // allocation. With -4 inches both divisors are negative, -1 and -2 inches, so two negative
    // counts could multiply to a positive one.
    struct Case {
        int type;
        TRct<int> extents;
        int spaceX;
        int copiesX;
    } cases[] = {
        {LAYOUT_MINIMUM_SPACE, TRct<int>(0, 0, 0, 0), 0, 1},        // w + sx = 0
        {LAYOUT_MINIMUM_SPACE, kImage3x2, -3 * kInch, 1},           // w + sx = 0
        {LAYOUT_OFFSET, kImage3x2, -3 * kInch, 1},                  // w + ox = 0
        {LAYOUT_OFFSET, kImage3x2, -4 * kInch, 1},                  // negative divisor
        {LAYOUT_MANUAL, TRct<int>(0, 0, 0, 2 * kInch), 0, 1},       // w = 0
        {LAYOUT_NUM_COPIES, kImage3x2, 0, 0},                       // no columns
        {LAYOUT_NUM_COPIES, kImage3x2, 0, kMaxImageLocations + 1},  // beyond the bound
        {LAYOUT_MINIMUM_SPACE, TRct<int>(0, 0, 1, 1), 0, 1},        // 10^13 cells
        {7, kImage3x2, 0, 1},                                       // unknown type
        {LAYOUT_MANUAL, TRct<int>::Empty(), 0, 1},                  // empty extents
    };
    for (const Case& c : cases) {
        CImageLayout l = Bare(c.type);
        // One value serves all four spacing fields, because each arrangement reads only its own
        // pair.
        l.MinSpaceX = l.MinSpaceY = l.OffsetX = l.OffsetY = c.spaceX;
        l.CopiesX = c.copiesX;
        EXPECT_EQ(l.Compute(kPanel10x8, c.extents, ANCHOR_LOWER_LEFT, 0), 0) << c.type << " " << c.spaceX;
        EXPECT_TRUE(l.Locations.empty());
    }
}

TEST(ImageLayout, AnchorOffsetsFollowRotationAndMirror)
{
    // Width and height are those of the box as placed, after the rotation; the extents are those
    // of the image before it. The offset leads from the anchor to the lower left corner of the
    // placed box.
    const int w = 3, h = 2;
    const TRct<int> ext(-1, -1, 1, 2);
    struct Case {
        int anchor, rotation;
        bool mirrored;
        TPt<int> want;
    } cases[] = {
        {ANCHOR_LOWER_LEFT, 0, false, {0, 0}},
        {ANCHOR_LOWER_LEFT, 1, false, {-w, 0}},
        {ANCHOR_LOWER_LEFT, 2, false, {-w, -h}},
        {ANCHOR_UPPER_RIGHT, 0, false, {-w, -h}},
        {ANCHOR_LOWER_LEFT, 0, true, {-w, 0}},   // as LowerRight
        {ANCHOR_LOWER_LEFT, 1, true, {0, 0}},    // as LowerRight at 270
        {ANCHOR_CENTER, 3, false, {-1, -1}},
        {ANCHOR_ORIGIN, 0, false, {-1, -1}},
        {ANCHOR_ORIGIN, 0, true, {-1, -1}},      // -(max x)
        {ANCHOR_ORIGIN, 1, false, {1 - w, -1}},  // (-1,-1) turned by 90, less w
        {9, 0, false, {0, 0}},
    };
    for (const Case& c : cases) {
        CImageLayout l;
        l.Rotation = c.rotation;
        EXPECT_EQ(l.GetAnchorOffset(w, h, c.anchor, ext, c.mirrored), c.want)
            << c.anchor << " " << c.rotation << " " << c.mirrored;
    }
}

TEST(ImageLayout, RotationExchangesWidthAndHeight)
{
    CImageLayout l = Bare(LAYOUT_NUM_COPIES);
    l.Rotation = 1;
    l.HorzJustify = 1;
    l.VertJustify = 2;
    ASSERT_EQ(l.Compute(kPanel10x8, kImage3x2, ANCHOR_LOWER_LEFT, 0), 1);
    // The placed box is 2 wide; the location is its lower-right corner.
    EXPECT_EQ(l.Locations[0], (tagImageLoc{2 * kInch, 0, 90000, false, false}));
}

TEST(ImageLayout, MarginsShrinkThePlacementArea)
{
    CImageLayout l;
    l.MarginEdge = true;
    l.LeftMargin = 1, l.BottomMargin = 2, l.RightMargin = 3, l.TopMargin = 4;
    // The upper edges move inward: 100 - 3 = 97 for the right margin and 100 - 4 = 96 for the top
    // one.
    EXPECT_EQ(l.GetPlacementArea(TRct<int>(0, 0, 100, 100)), TRct<int>(1, 2, 97, 96));
    // The return value tells whether the setting changed, not whether the call worked.
    EXPECT_FALSE(l.SetMarginEdge(true));
    EXPECT_TRUE(l.SetMarginEdge(false));
    l.MarginMinSpace = 5;
    // With MarginEdge off the four margins set above are ignored, and the single value is taken
    // off every side.
    EXPECT_EQ(l.GetPlacementArea(TRct<int>(0, 0, 100, 100)), TRct<int>(5, 5, 95, 95));
}

TEST(ImageLayout, ModesSetTheMirrorFlags)
{
    CImageLayout l = Bare(LAYOUT_NUM_COPIES);
    l.CopiesX = 2;
    l.Compute(kPanel10x8, kImage3x2, ANCHOR_LOWER_LEFT, LAYOUT_MIRRORED);
    ASSERT_EQ(l.Locations.size(), 2u);
    // The mode sets both flags together.
    EXPECT_TRUE(l.Locations[1].mirror && l.Locations[1].flipped);
    // Mode 0 sets no flags; mode 2 clears them and makes the copies manual ones.
    l.Compute(kPanel10x8, kImage3x2, ANCHOR_LOWER_LEFT, LAYOUT_KEEP_MIRROR);
    // Each Compute builds the locations anew, so the flags of the previous call do not survive.
    EXPECT_FALSE(l.Locations[1].mirror);
    // A count larger than the computed copies, to show that turning them into manual ones brings
    // it down to 2.
    l.ManualCopies = 5;
    l.Compute(kPanel10x8, kImage3x2, ANCHOR_LOWER_LEFT, LAYOUT_MIRRORED);
    l.Compute(kPanel10x8, kImage3x2, ANCHOR_LOWER_LEFT, LAYOUT_UNMIRRORED);
    EXPECT_FALSE(l.Locations[0].flipped);
    // Only the two computed copies could become manual ones.
    EXPECT_EQ(l.ManualCount, 2);
    EXPECT_EQ(l.ManualCopies, 2);
}

TEST(ImageLayout, RotationCodes)
{
    const int32_t same90[] = {90000, 90000};
    const int32_t mixed[] = {90000, 0};
    const int32_t odd[] = {45000};
    // Rotation codes count quarter turns, so 90000 is 1. The code 0 stands for no rotation as well
    // as for angles that differ or are no quarter turn, so it does not prove that the copies are
    // unrotated.
    EXPECT_EQ(CommonRotation(same90, 2), 1);
    EXPECT_EQ(CommonRotation(mixed, 2), 0);
    EXPECT_EQ(CommonRotation(odd, 1), 0);
    int code = -1;
    EXPECT_TRUE(RotationFromAngle(270000, code));
    EXPECT_EQ(code, 3);
    EXPECT_FALSE(RotationFromAngle(45000, code));
    EXPECT_EQ(RotationFromCAM350(2), 2);
    // Codes outside the range from 0 to 3 fall back to 0.
    EXPECT_EQ(RotationFromCAM350(4), 0);
}

TEST(ImageLayout, CommonRotationOfTheLocations)
{
    CImageLayout l = Bare(LAYOUT_NUM_COPIES);
    // A value that is no rotation code, to show that the output is left alone when there are no
    // locations to judge by.
    int code = 7;
    EXPECT_FALSE(l.GetCommonRotation(code));
    EXPECT_EQ(code, 7);
    l.Locations = {{0, 0, 180000, false, false}, {1, 0, 180000, false, false}};
    EXPECT_TRUE(l.GetCommonRotation(code));
    EXPECT_EQ(code, 2);
    // UpdateRotation derives Rotation from the angles of the copies, and true means that it
    // changed.
    EXPECT_TRUE(l.UpdateRotation());
    EXPECT_EQ(l.Rotation, 2);
    // Individually rotated copies set the rotation to 0.
    l.Locations[1].angle = 90000;
    EXPECT_TRUE(l.UpdateRotation());
    EXPECT_EQ(l.Rotation, 0);
    // SetRotation works the other way and writes the angle to the existing copies, even to those
    // that had one of their own. Repeating the same code reports no change.
    EXPECT_TRUE(l.SetRotation(3));
    EXPECT_EQ(l.Locations[1].angle, 270000);
    EXPECT_FALSE(l.SetRotation(3));
}

TEST(ImageLayout, ManualEdits)
{
    CImageLayout l = Bare(LAYOUT_NUM_COPIES);
    l.Locations = {{1, 1, 0, false, false}, {2, 2, 0, false, false}};
    EXPECT_FALSE(l.SetType(LAYOUT_NUM_COPIES));
    // Switching to manual takes the current copies over as the manual ones, so they stay where
    // they are.
    EXPECT_TRUE(l.SetType(LAYOUT_MANUAL));
    EXPECT_EQ(l.ManualCopies, 2);
    EXPECT_EQ(l.ManualLocations, l.Locations);
    EXPECT_FALSE(l.SetManualCount(2));
    EXPECT_TRUE(l.SetManualCount(3));
    // Raising the count appends a default location at the end, and lowering it drops locations
    // from the end. An equal count reports no change.
    EXPECT_EQ(l.ManualLocations.back(), tagImageLoc{});
    EXPECT_TRUE(l.SetManualCount(1));
    EXPECT_EQ(l.ManualLocations, (std::vector<tagImageLoc>{{1, 1, 0, false, false}}));
    // Removal goes by value, so a location that matches none leaves the list as it is.
    l.RemoveManualLocation({5, 5, 0, false, false});
    EXPECT_EQ(l.ManualCount, 1);
    l.RemoveManualLocation({1, 1, 0, false, false});
    EXPECT_EQ(l.ManualCount, 0);
    // The requested number of copies follows the removal; otherwise the next Compute would fill
    // the gap again.
    EXPECT_EQ(l.ManualCopies, 0);
    l.AddManualLocation(TPt<int>(4, 5), 90000, true);
    // The one mirror argument sets both flags.
    EXPECT_EQ(l.ManualLocations, (std::vector<tagImageLoc>{{4, 5, 90000, true, true}}));
    EXPECT_EQ(l.GetManualLocation(0)->x, 4);
    // An index past the end gives null, so callers must test the pointer before using it.
    EXPECT_EQ(l.GetManualLocation(1), nullptr);
    EXPECT_EQ(l.GetLocation(2), nullptr);
}

TEST(ImageLayout, JustificationAndImportAnchor)
{
    CImageLayout l = Bare(LAYOUT_NUM_COPIES);
    // Justification applies on an axis only while it has a single copy. With two columns the
    // copies are spread over the width and leave nothing to justify.
    EXPECT_TRUE(l.IsHorizontalJustified());
    l.CopiesX = 2;
    EXPECT_FALSE(l.IsHorizontalJustified());
    EXPECT_TRUE(l.IsVerticalJustified());
    // True means that copies must be placed anew, so a layout without locations reports false, as
    // does setting the same value twice.
    EXPECT_FALSE(l.SetJustification(2, true));  // no locations yet
    l.Locations.push_back({});
    EXPECT_TRUE(l.SetJustification(1, true));
    EXPECT_FALSE(l.SetJustification(1, true));
    // The anchor is the image corner that the rotation brings to the lower left. For example, a
    // quarter turn counterclockwise takes the upper left corner there.
    const int want[] = {ANCHOR_LOWER_LEFT, ANCHOR_UPPER_LEFT, ANCHOR_UPPER_RIGHT, ANCHOR_LOWER_RIGHT};
    for (int r = 0; r < 4; ++r) {
        l.Rotation = r;
        EXPECT_EQ(l.GetImportAnchor(), want[r]);
    }
    l.Type = LAYOUT_MANUAL;
    EXPECT_EQ(l.GetImportAnchor(), ANCHOR_CENTER);
}

TEST(ImageLayout, InitFromPlacements)
{
    const TPt<int> points[] = {{1, 2}, {3, 4}};
    const int32_t angles[] = {90000, 90000};
    CImageLayout l;
    // The two given points become manual copies. Their number goes into CopiesX, and the shared
    // angle of 90000 gives the rotation code 1.
    l.InitFromPlacements(points, angles, 2);
    EXPECT_EQ(l.Type, LAYOUT_MANUAL);
    EXPECT_EQ(l.CopiesX, 2);
    EXPECT_EQ(l.Rotation, 1);
    EXPECT_FALSE(l.MarginEdge);
    EXPECT_EQ(l.LeftMargin, 0);
    EXPECT_EQ(l.Locations, (std::vector<tagImageLoc>{{1, 2, 90000, false, false}, {3, 4, 90000, false, false}}));
    EXPECT_EQ(l.ManualLocations, l.Locations);
}

TEST(ImageLayout, InitFromCAM350StepsOrPlacesAndTakesTheMargins)
{
    struct Case {
        const char* name;
        bool stepRepeat;
        int left, right, top, bottom;
        int type;
        bool marginEdge;
        std::size_t locations;
    };
    // Four equal margins fold into the single value and turn MarginEdge off; one that differs
    // keeps them separate. The record's places count only without step and repeat.
    const Case cases[] = {
        {"placements, equal margins", false, 500, 500, 500, 500, LAYOUT_MANUAL, false, 2},
        {"placements, margins differ", false, 100, 200, 300, 400, LAYOUT_MANUAL, true, 2},
        {"steps, equal margins", true, 700, 700, 700, 700, LAYOUT_OFFSET, false, 0},
    };
    for (const Case& c : cases) {
        tagCam350PanelRecord record;
        record.stepRepeat = c.stepRepeat;
        record.minSpace = {11, 12};
        record.offset = {13, 14};
        record.copiesX = 3;
        record.copiesY = 4;
        record.rotation = 2;
        record.leftMargin = c.left;
        record.rightMargin = c.right;
        record.topMargin = c.top;
        record.bottomMargin = c.bottom;
        // The angles differ from each other and from the record's rotation. Each copy keeps its
        // own angle, while Rotation still comes from the record.
        record.places = {{{1, 2}, 90000}, {{3, 4}, 0}};
        CImageLayout l;
        // Leftover justification and locations from earlier use must not survive the import.
        l.HorzJustify = l.VertJustify = 1;
        l.Locations.resize(5);
        l.InitFromCAM350(record);
        EXPECT_EQ(l.Type, c.type) << c.name;
        EXPECT_EQ(l.MinSpaceX, 11) << c.name;
        EXPECT_EQ(l.MinSpaceY, 12) << c.name;
        EXPECT_EQ(l.OffsetX, 13) << c.name;
        EXPECT_EQ(l.OffsetY, 14) << c.name;
        EXPECT_EQ(l.CopiesX, 3) << c.name;
        EXPECT_EQ(l.CopiesY, 4) << c.name;
        // This is the product 3 * 4 of the record's copy counts, not the number of places listed.
        EXPECT_EQ(l.ManualCopies, 12) << c.name;
        EXPECT_EQ(l.HorzJustify, 0) << c.name;
        EXPECT_EQ(l.VertJustify, 0) << c.name;
        EXPECT_EQ(l.Rotation, 2) << c.name;
        EXPECT_EQ(l.LeftMargin, c.left) << c.name;
        EXPECT_EQ(l.RightMargin, c.right) << c.name;
        EXPECT_EQ(l.TopMargin, c.top) << c.name;
        EXPECT_EQ(l.BottomMargin, c.bottom) << c.name;
        EXPECT_EQ(l.MarginEdge, c.marginEdge) << c.name;
        // The single margin takes the top value, even when the margins differ.
        EXPECT_EQ(l.MarginMinSpace, c.top) << c.name;
        ASSERT_EQ(l.Locations.size(), c.locations) << c.name;
        if (c.locations) {
            EXPECT_EQ(l.Locations[0], (tagImageLoc{1, 2, 90000, false, false})) << c.name;
        }
        EXPECT_EQ(l.ManualLocations, l.Locations) << c.name;
        // Stepped copies take their anchor from the rotation, and a half turn gives the upper
        // right corner. Manual ones use the centre.
        EXPECT_EQ(l.GetImportAnchor(), c.stepRepeat ? ANCHOR_UPPER_RIGHT : ANCHOR_CENTER) << c.name;
    }
    // A rotation value out of range is none; copy counts whose product overflows place nothing.
    tagCam350PanelRecord odd;
    odd.rotation = 7;
    // The product is 2 to the power of 40. Wrapped to 32 bits it would be 0 and pass for a valid
    // count, so the result must stay above the bound that Compute refuses.
    odd.copiesX = 1 << 20;
    odd.copiesY = 1 << 20;
    CImageLayout l;
    l.InitFromCAM350(odd);
    EXPECT_EQ(l.Rotation, 0);
    EXPECT_GT(l.ManualCopies, kMaxImageLocations);
}

TEST(PanelImage, NewImageAndCopies)
{
    CPanelImage image;
    // A new image has a nominal size of 2 by 3 inches centred on the origin, and it belongs to no
    // list.
    EXPECT_EQ(image.Extents, TRct<int>(-2540000, -3810000, 2540000, 3810000));
    EXPECT_EQ(image.ListIndex, -1);
    EXPECT_EQ(image.Block, nullptr);
    image.FileName = "C:\\jobs\\board.pxd";
    image.Selected = image.Hidden = image.ReportExpanded = image.FromDesign = true;
    image.ListIndex = 4;
    image.Area = 7.0;
    image.Ratio = 3;
    CPanelImage copy;
    // The copy takes over what describes the image but not its state on screen or in a list. The
    // area returns to -1, so the 7.0 is not carried along.
    image.CopyTo(copy);
    EXPECT_EQ(copy.FileName, image.FileName);
    EXPECT_TRUE(copy.FromDesign);
    EXPECT_EQ(copy.Ratio, 3);
    EXPECT_FALSE(copy.Selected || copy.Hidden || copy.ReportExpanded);
    EXPECT_EQ(copy.ListIndex, -1);
    EXPECT_EQ(copy.Area, -1.0);
    // The title is what follows the last backslash, or the whole name if there is none.
    EXPECT_EQ(GetImageFileTitle(image), "board.pxd");
    copy.FileName = "plain.pxd";
    EXPECT_EQ(GetImageFileTitle(copy), "plain.pxd");
}

TEST(PanelImage, ListsFindAndSelect)
{
    CPanelImage a, b, c;
    // Two images share index 1 on purpose: the search must pass over the hidden one and return the
    // next match.
    a.ListIndex = 0, b.ListIndex = 1, c.ListIndex = 1;
    b.Hidden = true;
    const std::vector<CPanelImage*> list = {&a, &b, &c};
    EXPECT_EQ(FindPanelImageByIndex(list, 1), &c);
    // New images carry -1, so it must never match one of them.
    EXPECT_EQ(FindPanelImageByIndex(list, -1), nullptr);
    SelectPanelImage(list, &b);
    EXPECT_EQ(GetSelectedPanelImage(list), &b);
    // Selecting null clears the selection of the whole list. Hidden images can be selected, as the
    // call for the second image shows.
    SelectPanelImage(list, nullptr);
    EXPECT_EQ(GetSelectedPanelImage(list), nullptr);
}
