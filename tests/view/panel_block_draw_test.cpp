// Panel images in the view: the image layer under a panel layer drawn at each instance, moved by
// the anchor offset, in the panel layer's colours or a given colour, and the block's outline.
#include <memory>

#include "ViewFixture.h"
#include "core/Transform.h"
#include "model/Block.h"
#include "model/PanelBlock.h"
#include "support/FakeImageDesigns.h"
#include "view/PanelBlockDraw.h"
#include "view/ViewWindow.h"

using namespace viewtest;

class PanelBlockDrawTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        // The image: a 4,000-unit square flash at (3,000, 4,000) on its layer 0; the layer spans
        // (1,000, 2,000)-(9,000, 9,000), so LowerLeft moves it by (-1,000, -2,000).
        m_imageApertures = std::make_unique<CApertureList>(false);
        ASSERT_TRUE(m_imageApertures->SetShape(10, ApShapeSquare, 4000, 4000, 0, 0));
        m_image = std::make_unique<CLayerTable>(m_imageApertures.get());
        m_image->Reset(0);
        m_image->InitAllLayers(false);
        ASSERT_TRUE(m_image->GetLayer(0)->AddFlash(TPt<int>(3000, 4000), 10, 0, 0, 0, false));
        m_image->GetLayer(0)->FlashColor = kIndexBlue;
        m_image->GetLayer(0)->DrawColor = kIndexBlue;

        m_block = new CPanelBlock(m_table.get());
        CImageLyr top;
        top.number = 0;
        top.name = "top";
        top.extents = TRct<int>(1000, 2000, 9000, 9000);
        m_block->GetImage().LayerMap.Add(top);
        m_block->SetLayerMapping(1, 0);
        SetImageDesigns(&m_images);
        ASSERT_TRUE(m_images.LoadInto(*m_block, *m_image));
        m_block->SetAnchorOffset(ANCHOR_LOWER_LEFT);
        ASSERT_EQ(m_block->GetOutlineOffset(), TPt<int>(-1000, -2000));
        ASSERT_TRUE(m_table->AddInstance(m_block, CTransform(20000, 20000), TPt<int>(20000, 20000)));
        Layer(1, kIndexRed);
        Layer(2, kIndexGreen);
    }
    void TearDown() override
    {
        // The block goes before its design.
        m_table->RemoveBlock(m_block);
        SetImageDesigns(nullptr);
        ViewTest::TearDown();
    }
    COLORREF At(const TPt<int>& world)
    {
        const CPoint p = WorldToPixel(world);
        return Port().Pixel(p.x, p.y);
    }

    CFakeImageDesigns m_images;
    std::unique_ptr<CApertureList> m_imageApertures;
    std::unique_ptr<CLayerTable> m_image;
    CPanelBlock* m_block = nullptr;
};

TEST_F(PanelBlockDrawTest, TheMappedImageLayerDrawsAtTheInstanceMovedByTheAnchorOffset)
{
    // The flash's centre: (3,000, 4,000) + (-1,000, -2,000), then the instance at (20,000, 20,000);
    // a 90-degree instance turns it about its origin: (-2,000, 2,000) + (20,000, 20,000).
    const TPt<int> plain(22000, 22000), turned(18000, 22000), unmoved(3000, 4000);
    struct Case {
        const char* name;
        int panelLayer;
        int colour;
        int angle;
        bool shown;
        TPt<int> at;
        COLORREF expected;
    } cases[] = {
        {"the panel layer's colours", 1, -1, 0, true, plain, kRed},
        {"a given colour", 1, kIndexGreen, 0, true, plain, kGreen},
        {"turned with its instance", 1, -1, 90000, true, turned, kRed},
        {"a layer the map does not feed", 2, -1, 0, true, plain, kBlack},
        {"every shown layer", -1, kIndexWhite, 0, true, plain, kWhite},
        {"every shown layer, its panel layer hidden", -1, kIndexWhite, 0, false, plain, kBlack},
    };
    for (const Case& c : cases) {
        Port().Fill(kBlack);
        m_table->GetLayer(1)->Visibility = c.shown ? 1 : 0;
        DrawPanelBlock(*m_block, Port(), c.panelLayer, nullptr, CTransform(20000, 20000, c.angle), c.colour);
        EXPECT_EQ(At(c.at), c.expected) << c.name;
        EXPECT_EQ(At(unmoved), kBlack) << c.name;
    }
    // Drawn in the panel layer's colours, the image layer keeps them.
    EXPECT_EQ(m_image->GetLayer(0)->FlashColor, static_cast<uint32_t>(kIndexRed));
    // An extra offset adds to the anchor offset; without an image design nothing is drawn.
    Port().Fill(kBlack);
    const TPt<int> extra(10000, 0);
    DrawPanelBlock(*m_block, Port(), 1, &extra, CTransform(20000, 20000), -1);
    EXPECT_EQ(At(TPt<int>(32000, 22000)), kRed);
    ASSERT_TRUE(m_images.LoseDesign(*m_block));
    Port().Fill(kBlack);
    DrawPanelBlock(*m_block, Port(), 1, nullptr, CTransform(20000, 20000), -1);
    EXPECT_EQ(Port().CountOtherPixels(kBlack), 0);
}

TEST_F(PanelBlockDrawTest, TheOutlineIsTheImageRectanglePlacedAndMoved)
{
    // The rectangle (1,000, 2,000)-(9,000, 9,000) at (20,000, 20,000), moved by (-1,000, -2,000).
    Port().Fill(kBlack);
    const TPt<int> offset(-1000, -2000);
    DrawPanelBlockOutline(*m_block, Port(), &offset, CTransform(20000, 20000), kIndexWhite);
    EXPECT_EQ(At(TPt<int>(20000, 24000)), kWhite);  // left edge
    EXPECT_EQ(At(TPt<int>(28000, 24000)), kWhite);  // right edge
    EXPECT_EQ(At(TPt<int>(24000, 20000)), kWhite);  // bottom edge
    EXPECT_EQ(At(TPt<int>(24000, 24000)), kBlack);  // inside
}
