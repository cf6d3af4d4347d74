/*
 * Checks the limits given to a whole design and the extents of chosen layers. CalcDesignLimits
 * must return a usable rectangle even with no items or a single point, while GetDesignExtents
 * joins the boxes of the layers its selector picks and can add panel copies. A layer's Virtual
 * number leads to its panel entry in the shared design environment, which the tests edit in place.
 */
#include "LayerFixture.h"

#include "layers/LayerDesignExtents.h"
#include "model/DesignExtents.h"

TEST_F(LayerTest, DesignWithoutItemsGetsTheDefaultRectangleWidened)
{
    CLayerTable* t = NewTable();
    const TRct<int> r = CalcDesignLimits(t);
    const tagDESIGNENV& env = GetDesignEnv();
    EXPECT_EQ(r, TRct<int>(0, 0, env.FilmBox.Width, env.FilmBox.Height));
}

TEST_F(LayerTest, PointDesignGetsLimitsOfTheZoomLimit)
{
    CLayerTable* t = NewTable();
    CLayer* l = t->GetLayer(0);
    l->Visibility = 1;
    ASSERT_TRUE(l->AddDraw(TPt<int>(1000, 2000), TPt<int>(1000, 2000), 0, 0, 0, 0, false));
    const TRct<int> r = CalcDesignLimits(t);
    const int z = ZoomLimitDbUnits();
    // The zero-length draw has an empty box, so the limits are opened to the zoom limit both ways,
    // with the point's x kept at the centre.
    EXPECT_EQ(r.x2 - r.x1, z);
    EXPECT_EQ(r.y2 - r.y1, z);
    EXPECT_EQ((r.x1 + r.x2) / 2, 1000);
}

TEST_F(LayerTest, DesignExtentsBySelectorAndRepeats)
{
    CLayerTable* t = NewTable();
    t->GetLayer(0)->AddDraw(TPt<int>(0, 0), TPt<int>(100, 100), 0, 0, 0, 0, false);
    t->GetLayer(1)->AddDraw(TPt<int>(500, 500), TPt<int>(600, 600), 0, 0, 0, 0, false);
    t->GetLayer(1)->Visibility = 1;
    EXPECT_EQ(GetDesignExtents(t, kAllLayers, false), TRct<int>(0, 0, 600, 600));
    EXPECT_EQ(GetDesignExtents(t, kVisibleLayers, false), TRct<int>(500, 500, 600, 600));
    EXPECT_EQ(GetDesignExtents(t, 0, false), TRct<int>(0, 0, 100, 100));
    // Panel n is entry n (entry 0 is the design's own panel); the first and the last virtual
    // panel give the same copies.
    tagDESIGNENV& env = GetDesignEnv();
    // Entry 0 is not counted, so the valid panel numbers run from 1 up to and including
    // PanelCount.
    env.PanelCount = kMaxPanels - 1;
    for (const int panel : {1, kMaxPanels - 1}) {
        SCOPED_TRACE(panel);
        t->GetLayer(0)->Virtual = panel;
        tagPANEL& p = env.Panels[static_cast<size_t>(panel)];
        p.Rows = 2;
        p.Columns = 3;
        p.ImageOffsetX = 1000;
        p.InUse = 1;
        p.ImageOffsetY = 2000;
        EXPECT_EQ(GetLayerVirtualPanel(*t->GetLayer(0)), &p);
        // Three columns add two steps of 1000 to the width of 100, and two rows add one step of
        // 2000 to the height: 2100 both ways.
        EXPECT_EQ(GetDesignExtents(t, 0, true), TRct<int>(0, 0, 2100, 2100));
        // Asking for repeats in one call must not leave them switched on.
        EXPECT_FALSE(ExtentsIncludeRepeats());
        p.Rows = 0;  // no rows: one copy
        EXPECT_EQ(GetDesignExtents(t, 0, true), TRct<int>(0, 0, 100, 100));
        p = tagPANEL();
    }
    // A number past the design's panels names none.
    env.Panels[2].Rows = 2;
    env.PanelCount = 1;
    t->GetLayer(0)->Virtual = 2;
    EXPECT_EQ(GetLayerVirtualPanel(*t->GetLayer(0)), nullptr);
    EXPECT_EQ(GetDesignExtents(t, 0, true), TRct<int>(0, 0, 100, 100));
    // Zero means no virtual panel, although Panels does have an entry 0.
    t->GetLayer(0)->Virtual = 0;
    EXPECT_EQ(GetLayerVirtualPanel(*t->GetLayer(0)), nullptr);
}
