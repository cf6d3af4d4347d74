// A panel image on its block: extents from the block's outline, the placed outlines of its
// locations, hits, the area, and the match of its locations with the block's instances.
#include <memory>

#include "LayerFixture.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "model/Block.h"
#include "model/ItemStore.h"
#include "model/PanelBlock.h"

namespace {

constexpr int kInch = 2540000;

class PanelImageTest : public LayerTest {
protected:
    // A block whose image layer covers (-1, -1) to (1, 1) inch, with its design loaded.
    CPanelBlock& Block()
    {
        m_panel = NewTable();
        m_block = new CPanelBlock(m_panel);
        m_panel->RegisterBlock(m_block);  // the table owns it
        CImageLyr l;
        l.number = 0;
        l.type = 0;
        l.name = "top";
        l.extents = TRct<int>(-kInch, -kInch, kInch, kInch);
        m_block->GetImage().LayerMap.Add(l);
        SetImageDesigns(&images);
        EXPECT_TRUE(images.LoadInto(*m_block, *NewTable()));
        return *m_block;
    }
    CPanelBlock* m_block = nullptr;
    CLayerTable* m_panel = nullptr;
};

}  // namespace

TEST_F(PanelImageTest, ExtentsComeFromTheBlockOutline)
{
    CPanelImage image;
    image.UpdateExtents();
    EXPECT_EQ(image.Extents, TRct<int>(-2540000, -2540000, 2540000, 2540000));
    image.Block = &Block();
    image.UpdateExtents();
    EXPECT_EQ(image.Extents, TRct<int>(-kInch, -kInch, kInch, kInch));
    EXPECT_DOUBLE_EQ(image.GetArea(), 4.0 * kInch * kInch);
}

TEST_F(PanelImageTest, PlacedOutlinesFollowTheAnchorAndTheLocation)
{
    CPanelImage image;
    Block().GetImage().CopyTo(image);
    image.UpdateExtents();
    image.SetAnchor(ANCHOR_LOWER_LEFT);
    EXPECT_EQ(m_block->GetOutlineOffset(), TPt<int>(kInch, kInch));
    image.Layout.Locations = {{0, 0, 0, false, false}, {5 * kInch, 0, 90000, false, false}};
    EXPECT_EQ(image.GetLocationExtents(0), TRct<int>(0, 0, 2 * kInch, 2 * kInch));
    // Turned by 90 about its location: the box lies to its left.
    EXPECT_EQ(image.GetLocationExtents(1), TRct<int>(3 * kInch, 0, 5 * kInch, 2 * kInch));
    EXPECT_EQ(image.GetLocationExtents(2), TRct<int>(0, 0, 0, 0));
    EXPECT_EQ(image.GetPlacedExtents(), TRct<int>(0, 0, 5 * kInch, 2 * kInch));
    EXPECT_EQ(image.HitLocation(TPt<int>(4 * kInch, kInch)), &image.Layout.Locations[1]);
    EXPECT_EQ(image.HitLocation(TPt<int>(2 * kInch, 2 * kInch)), &image.Layout.Locations[0]);  // on the edge
    EXPECT_EQ(image.HitLocation(TPt<int>(kInch * 5 / 2, kInch)), nullptr);
    EXPECT_EQ(image.HitManualLocation(TPt<int>(kInch, kInch)), nullptr);  // not Manual
}

// The rectangle outlines, the block's and the image's own when the block has none, come closed:
// the polygon engine and the spacing read closed outlines.
TEST_F(PanelImageTest, RectangleOutlinesAreClosed)
{
    CPanelBlock& block = Block();
    const std::unique_ptr<CPolygon> own = block.GetOutline();
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->IsClosed());
    EXPECT_EQ(own->GetCount(), 5);

    // A block with no extents of its own: the image's extents make the outline.
    auto* bare = new CPanelBlock(m_panel);
    m_panel->RegisterBlock(bare);
    bare->GetImage().Extents = TRct<int>::Empty();
    EXPECT_EQ(bare->GetOutline(), nullptr);
    CPanelImage image;
    image.Block = bare;
    image.Extents = TRct<int>(0, 0, kInch, 2 * kInch);
    image.Layout.Locations = {{5 * kInch, 0, 0, false, false}};
    const std::unique_ptr<CPolygon> placed = image.GetLocationOutline(0);
    ASSERT_NE(placed, nullptr);
    EXPECT_TRUE(placed->IsClosed());
    ASSERT_EQ(placed->GetCount(), 5);
    EXPECT_EQ(placed->GetCrn(4).Loc(), placed->GetCrn(0).Loc());
    EXPECT_EQ(placed->GetExtents(), TRct<int>(5 * kInch, 0, 6 * kInch, 2 * kInch));
}

TEST_F(PanelImageTest, SyncWithBlockMatchesInstancesOrTakesThem)
{
    CPanelBlock& block = Block();
    auto place = [&](int x, int y, int angle) {
        ASSERT_NE(m_panel->AddInstance(&block, CTransform(TPt<int>(x, y), angle), TPt<int>(x, y)), nullptr);
    };
    place(0, 0, 90000);
    place(10, 0, 90000);
    ASSERT_EQ(block.GetInstances().size(), 2u);

    // Computed locations that match every instance stay; the common rotation is taken.
    CPanelImage image;
    block.GetImage().CopyTo(image);
    image.Layout.Type = LAYOUT_NUM_COPIES;
    image.Layout.Locations = {{10, 0, 90000, false, false}, {0, 0, 90000, false, false}};
    image.SyncWithBlock();
    EXPECT_EQ(image.Layout.Type, LAYOUT_NUM_COPIES);
    EXPECT_EQ(image.Layout.Rotation, 1);

    // A location left over: the instances become the manual locations.
    image.Layout.Locations.push_back({20, 0, 90000, false, false});
    image.SyncWithBlock();
    EXPECT_EQ(image.Layout.Type, LAYOUT_MANUAL);
    EXPECT_EQ(image.Layout.ManualLocations,
              (std::vector<tagImageLoc>{{0, 0, 90000, false, false}, {10, 0, 90000, false, false}}));
    // The layout's copies are those locations too, not empty until it is computed again.
    EXPECT_EQ(image.Layout.Locations, image.Layout.ManualLocations);

    // Manual locations without an instance are dropped.
    image.Layout.ManualLocations.push_back({30, 0, 0, false, false});
    image.Layout.ManualCount = image.Layout.ManualCopies = 3;
    image.Layout.Locations = {{0, 0, 90000, false, false}};
    image.SyncWithBlock();
    EXPECT_EQ(image.Layout.ManualCount, 2);
    EXPECT_EQ(image.Layout.ManualCopies, 2);
    EXPECT_EQ(image.Layout.Locations,
              (std::vector<tagImageLoc>{{0, 0, 90000, false, false}, {10, 0, 90000, false, false}}));
}

TEST_F(PanelImageTest, LayoutDefaultsComeFromTheSettings)
{
    CImageLayout l;
    l.Locations.push_back({});
    l.LoadDefaults(true);
    EXPECT_TRUE(l.Locations.empty());
    EXPECT_EQ(l.Type, LAYOUT_MANUAL);
    EXPECT_EQ(l.MarginMinSpace, 1905000);
    EXPECT_EQ(l.OffsetY, 635000);
    EXPECT_TRUE(l.MarginEdge);
    l.Type = LAYOUT_OFFSET;
    l.TopMargin = 7;
    l.MarginEdge = false;
    l.SaveDefaults();
    CImageLayout read;
    read.LoadDefaults(false);
    EXPECT_EQ(read.Type, LAYOUT_OFFSET);
    EXPECT_EQ(read.TopMargin, 7);
    EXPECT_FALSE(read.MarginEdge);
}
