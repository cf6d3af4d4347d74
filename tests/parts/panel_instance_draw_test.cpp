// The program's block drawing on a panel layer: each panel instance draws its image's mapped layer
// where it stands, before the layer's own items.
#include <memory>

#include "PartsFixture.h"
#include "geom/Polygon.h"
#include "model/PanelBlock.h"
#include "support/FakeImageDesigns.h"
#include "view/LayerDraw.h"
#include "view/ViewWindow.h"

using namespace viewtest;

TEST_F(PartsTest, APanelLayerDrawsItsImageAtEveryInstance)
{
    // The image: a 2,000-unit square flash at its origin on its layer 0, under panel layer 1.
    CApertureList imageApertures(false);
    ASSERT_TRUE(imageApertures.SetShape(10, ApShapeSquare, 2000, 2000, 0, 0));
    CLayerTable image(&imageApertures);
    image.Reset(0);
    image.InitAllLayers(false);
    ASSERT_TRUE(image.GetLayer(0)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    auto* block = new CPanelBlock(m_table.get());
    CImageLyr top;
    top.number = 0;
    top.extents = TRct<int>(-1000, -1000, 1000, 1000);
    block->GetImage().LayerMap.Add(top);
    block->SetLayerMapping(1, 0);
    CFakeImageDesigns designs;
    CInstalledImageDesigns installed(designs);
    ASSERT_TRUE(designs.LoadInto(*block, image));
    const TPt<int> at[] = {{10000, 10000}, {30000, 10000}, {10000, 40000}};
    for (const TPt<int>& p : at)
        ASSERT_TRUE(m_table->AddInstance(block, CTransform(p.x, p.y), p));
    Layer(1, kIndexGreen);
    Layer(2, kIndexBlue);

    struct Case {
        const char* name;
        int layer;
        COLORREF expected;
    } cases[] = {{"the mapped panel layer", 1, kGreen}, {"a layer the image does not feed", 2, kBlack}};
    for (const Case& c : cases) {
        Port().Fill(kBlack);
        tagDRAWLAYERARGS args;
        args.abortable = false;
        EXPECT_FALSE(DrawLayer(m_table->GetLayer(c.layer), Port(), args)) << c.name;
        for (const TPt<int>& p : at) {
            const CPoint px = WorldToPixel(p);
            EXPECT_EQ(Port().Pixel(px.x, px.y), c.expected) << c.name << " at " << p.x << "," << p.y;
        }
    }
    // The block goes before its design.
    m_table->RemoveBlock(block);
}
