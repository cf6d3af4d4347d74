// The whole view in drawing order, seen in the pixels of the recording port.
#include "ViewFixture.h"
#include "appsvc/AbortCheck.h"
#include "model/DbItem.h"
#include "model/PolyItem.h"
#include "model/ItemStore.h"
#include "layers/StencilSteps.h"
#include "layers/LayerTypes.h"
#include "view/RecordingDrawPort.h"
#include "view/LayerDraw.h"

using namespace viewtest;

// Paints small layouts into a 64 by 64 pixel recording port and checks single pixels, or the
// recorded draw calls where pixels cannot tell. A pixel covers 1000 units and rows count
// downwards, so a point at height y lies in row 63 - y/1000. Tests add flashes or polygons, change
// the design settings and call Paint, which starts from black with an empty call list. Most make
// layer 5 active: the active layer has its own place in the drawing order and would otherwise
// disturb the result.
class LayerDrawTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        Define(10, ApShapeSquare, 20000);  // 20 pixels
    }
    // A square flash on a layer; the picture painted afresh.
    void Flash(int layer, int colour, TPt<int> at, uint32_t flags = 0)
    {
        CLayer* l = Layer(layer, colour);
        ASSERT_TRUE(l->AddFlash(at, 10, flags, 0, 0, false));
        l->GetExtents(true);
    }
    // Returns what PaintView returns: true when Escape stopped the redraw, false when it ran to
    // its end.
    bool Paint()
    {
        Port().Fill(0);
        Port().ClearCalls();
        return PaintView(m_table.get(), Port(), nullptr);
    }
    COLORREF At(int x, int y) { return Port().Pixel(x, y); }
};

TEST_F(LayerDrawTest, OverlayMixesLayersElseTheLaterCovers)
{
    struct Case {
        int overlay;
        COLORREF overlap, redOnly, greenOnly;
    } cases[] = {{1, kYellow, kRed, kGreen}, {0, kGreen, kRed, kGreen}};
    // The red square covers columns 15 to 35 and the green one 30 to 50, so column 32 lies in
    // both, 18 only in red and 47 only in green. Height 32,000 is row 31.
    Flash(1, kIndexRed, TPt<int>(25000, 32000));
    Flash(2, kIndexGreen, TPt<int>(40000, 32000));
    GetDesignEnv().ActiveLayer = 5;  // an empty, hidden layer
    for (const Case& c : cases) {
        GetDesignEnv().OverlayMode = c.overlay;
        EXPECT_FALSE(Paint());
        EXPECT_EQ(At(32, 31), c.overlap) << c.overlay;
        EXPECT_EQ(At(18, 31), c.redOnly) << c.overlay;
        EXPECT_EQ(At(47, 31), c.greenOnly) << c.overlay;
        EXPECT_EQ(At(2, 2), kBlack) << c.overlay;
    }
}

TEST_F(LayerDrawTest, AClearFlashCutsToBlackWithComposites)
{
    struct Case {
        int composites;
        COLORREF centre;
    } cases[] = {{1, kBlack}, {0, kRed}};
    Flash(1, kIndexRed, TPt<int>(32000, 32000));
    Define(11, ApShapeRound, 8000);
    // The clear round is 8 pixels wide inside the 20-pixel square. Column 32 is its centre, while
    // column 25 is red but outside the round, so it must stay red with either setting.
    ASSERT_TRUE(m_table->GetLayer(1)->AddFlash(TPt<int>(32000, 32000), 11, IF_CLEAR, 0, 0, false));
    GetDesignEnv().ActiveLayer = 5;
    for (const Case& c : cases) {
        GetDesignEnv().ViewComposites = c.composites;
        Paint();
        EXPECT_EQ(At(32, 31), c.centre) << c.composites;
        EXPECT_EQ(At(25, 31), kRed) << c.composites;
    }
}

TEST_F(LayerDrawTest, TheActiveLayerComesLastOrFirstWhenNegative)
{
    Flash(1, kIndexRed, TPt<int>(32000, 32000));
    Flash(2, kIndexGreen, TPt<int>(40000, 32000));
    // Layer 2 would cover layer 1 in plain order, so red in the overlap at column 35 shows that
    // the active layer was moved to the end.
    GetDesignEnv().ActiveLayer = 1;
    Paint();
    EXPECT_EQ(At(35, 31), kRed) << "the active layer on top";
    // Negative: the view in the layer's flash colour, the layer in the background colour first, the
    // others over it.
    m_table->GetLayer(1)->viewNegative = 1;
    Paint();
    // Row and column 5 lie outside both squares and take the layer's red; column 25 lies only in
    // its own square, now black; column 35 is in both, where layer 2 comes later.
    EXPECT_EQ(At(5, 5), kRed);
    EXPECT_EQ(At(25, 31), kBlack);
    EXPECT_EQ(At(35, 31), kGreen);
}

TEST_F(LayerDrawTest, AVirtualPanelDrawsEveryCopyAndFlaggedItemsOnce)
{
    Define(12, ApShapeSquare, 4000);
    CLayer* l = Layer(1, kIndexRed);
    ASSERT_TRUE(l->AddFlash(TPt<int>(5000, 5000), 12, 0, 0, 0, false));
    // Flag 0x100 keeps this square out of the repeats. It sits 7 pixels above the other one, so
    // the two can be counted apart.
    ASSERT_TRUE(l->AddFlash(TPt<int>(5000, 12000), 12, 0x100, 0, 0, false));
    l->GetExtents(true);
    l->Virtual = 1;
    GetDesignEnv().PanelCount = 1;
    tagPANEL& p = GetDesignEnv().Panels[1];
    p.Rows = 2;
    p.Columns = 3;
    p.ImageOffsetX = 20000;
    p.InUse = 1;
    p.ImageOffsetY = 30000;
    GetDesignEnv().ActiveLayer = 5;
    struct Case {
        int shown;
        int copies;
    } cases[] = {{1, 6}, {0, 1}};
    for (const Case& c : cases) {
        GetDesignEnv().ViewVirtualPanels = c.shown;
        Paint();
        int copies = 0, flagged = 0;
        for (int r = 0; r < 2; ++r)
            for (int col = 0; col < 3; ++col) {
                // Copies step 20 pixels right and 30 up. The copy in the last column and upper row
                // is therefore at column 45, row 28.
                copies += At(5 + 20 * col, 63 - 5 - 30 * r) == kRed;
                flagged += At(5 + 20 * col, 63 - 12 - 30 * r) == kRed;
            }
        EXPECT_EQ(copies, c.copies) << c.shown;
        EXPECT_EQ(flagged, 1) << c.shown;
    }
}

TEST_F(LayerDrawTest, EscapeStopsALongRedrawWithinFourThousandItems)
{
    Define(12, ApShapeRound, 500);  // a pixel each
    CLayer* l = Layer(1, kIndexRed);
    // The 100,000 flashes fall on only 60 by 60 places, so the picture could look nearly full even
    // after an early stop. That is why draw calls are counted and not coloured pixels.
    for (int i = 0; i < 100000; ++i)
        ASSERT_TRUE(l->AddFlash(TPt<int>(1000 + (i % 60) * 1000, 1000 + (i / 60 % 60) * 1000), 12, 0, 0, 0, false));
    l->GetExtents(true);
    GetDesignEnv().ActiveLayer = 5;
    GetDesignEnv().Grid.GridVisible = 1;
    GetDesignEnv().Grid.GridX = GetDesignEnv().Grid.GridY = 16000;
    PressEscape();
    EXPECT_TRUE(Paint());
    int pixels = 0, white = 0;
    for (const DrawCall& c : Port().Calls()) {
        pixels += c.kind == DrawCallKind::Pixel;
        white += c.kind == DrawCallKind::Pixel && c.color == kWhite;
    }
    EXPECT_LE(pixels, 4000);
    EXPECT_EQ(white, 0) << "no grid after a stop";
    // Without Escape: all of it, and the grid dots.
    EXPECT_FALSE(Paint());
    // The second paint runs to its end without further steps, so one Escape stops one redraw. A
    // flash also lies at (48,000, 16,000), so white here means that the grid comes after the
    // items.
    EXPECT_EQ(At(48, 63 - 16), kWhite);
}

TEST_F(LayerDrawTest, GridDotsNeedEightPixelsAndAPositiveSpacing)
{
    // 16,000 units are 16 pixels and 7,000 are 7, just under the limit. A zero or negative spacing
    // in one direction is enough to leave out all dots.
    struct Case {
        int gx, gy;
        bool dots;
    } cases[] = {{16000, 16000, true}, {7000, 7000, false}, {0, 16000, false}, {-16000, 16000, false}};
    GetDesignEnv().Grid.GridVisible = 1;
    GetDesignEnv().ActiveLayer = 5;
    for (const Case& c : cases) {
        GetDesignEnv().Grid.GridX = c.gx;
        GetDesignEnv().Grid.GridY = c.gy;
        Paint();
        EXPECT_EQ(Port().CountPixels(kWhite) > 0, c.dots) << c.gx;
    }
}

TEST_F(LayerDrawTest, FilledPolygonsShowTheBackgroundThroughTheirVoids)
{
    CLayer* l = Layer(1, kIndexGreen);
    // Replaces the 20-pixel square of SetUp. A border that wide would reach 10 pixels to each side
    // and close the void, which is only 16 pixels across.
    Define(10, ApShapeRound, 1000);
    CDbPoly poly(10000, 10000, 54000, 54000);
    poly.AddVoid(std::make_unique<CPolygon>(*CBasePoly(24000, 24000, 40000, 40000).GetOutline()));
    poly.SetRaster(true);
    poly.SetDCode(10);
    ASSERT_TRUE(l->AddItem(&poly, 0, false, false));
    l->GetExtents(true);
    GetDesignEnv().ActiveLayer = 5;
    struct Case {
        int overlay;
    } cases[] = {{0}, {1}};
    for (const Case& c : cases) {
        GetDesignEnv().OverlayMode = c.overlay;
        Paint();
        EXPECT_EQ(At(15, 48), kGreen) << c.overlay;
        EXPECT_EQ(At(32, 31), kBlack) << c.overlay << ": the void";
        EXPECT_EQ(At(5, 5), kBlack) << c.overlay;
    }
}

// A step area on a paste layer: a hidden slot (stepped areas not viewed) draws nothing; shown, it
// carries its thickness label while step labels are on.
TEST_F(LayerDrawTest, AHiddenStepAreaIsNotDrawnAndAShownOneIsLabelled)
{
    CLayer* paste = Layer(1, kIndexRed);
    paste->Type = LT_PASTE_TOP;
    m_table->stepThicknesses = {NewStepThickness(12700, false)};
    CDbPoly poly(2000, 2000, 62000, 62000);
    poly.SetRaster(true);
    // The polygon refers to the record by its Id, not by its place in the list.
    poly.SetStepIndex(m_table->stepThicknesses[0].Id);
    ASSERT_TRUE(paste->AddItem(&poly, 0, false, false));
    paste->GetExtents(true);
    GetDesignEnv().ActiveLayer = 5;
    GetDesignEnv().ViewSteps = 1;
    GetDesignEnv().AnnotateStepAreas = true;
    // Paint empties the call list first, so this counts the labels of the latest paint only.
    auto labels = [this] {
        int n = 0;
        for (const DrawCall& call : Port().Calls())
            n += call.kind == DrawCallKind::Text && call.text == "Step" ? 1 : 0;
        return n;
    };
    Paint();
    EXPECT_EQ(At(32, 40), kRed);
    EXPECT_EQ(labels(), 1);
    GetDesignEnv().AnnotateStepAreas = false;
    Paint();
    EXPECT_EQ(labels(), 0);
    paste->GetSlot(paste->GetSlotCount() - 1)->state |= SLOT_HIDDEN;
    Paint();
    EXPECT_EQ(At(32, 40), kBlack);
}
