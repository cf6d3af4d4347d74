/*
 * Checks how CViewport maps between world units and window pixels, and how it keeps indexed
 * colours, a current transform and a bounded stack of saved ones. The fixture gives each test the
 * same view, so the expected pixels follow from one scale and one origin. World y runs up while
 * screen y runs down, which is why the mapping flips vertically. Refused calls leave the state as
 * it was, and the tests count logged errors to see that bad colour indices and stack misuse are
 * reported.
 */
#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "core/Viewport.h"

namespace {

class ViewportTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        vp.SetWindowSize(800, 600);
        vp.SetUnitsPerPixel(250.0);
        // The rectangle is 200000 by 150000 units, exactly 800 by 600 pixels at 250 units each, so
        // the corners map without rounding.
        vp.SetVisibleRect(TRct<int>(-1000, 2000, 199000, 152000));
        for (int i = 0; i < CViewport::INDEXED_COLORS; ++i)
            vp.SetIndexedColor(i, MakeRGB(i, 2 * i, 3 * i));
    }
    CViewport vp;
};

TEST_F(ViewportTest, ScreenAndWorldMapping)
{
    EXPECT_EQ(vp.Screen(TPt<int>(-1000, 2000)), CPoint(0, 600));  // minimum corner: (0, H)
    EXPECT_EQ(vp.Screen(199000, 152000), CPoint(800, 0));
    EXPECT_EQ(vp.ScreenX(-1000 + 374), 1);  // 1.496 truncated
    EXPECT_EQ(vp.ScreenX(-1000 - 374), -1);  // toward zero
    // A single number is a length: it is scaled by 250 but not shifted by the view's origin.
    EXPECT_EQ(vp.Screen(1000), 4);
    EXPECT_EQ(vp.World(CPoint(0, 600)), TPt<int>(-1000, 2000));
    // 4 pixels right of the corner is -1000 + 1000 = 0, and 4 pixels above the bottom is 2000 +
    // 1000 = 3000.
    EXPECT_EQ(vp.World(CPoint(4, 596)), TPt<int>(0, 3000));
    EXPECT_EQ(vp.World(10), 2500);
    EXPECT_EQ(vp.Screen(TRct<int>(-1000, 2000, 199000, 152000)), CRect(0, 0, 800, 600));
    // Two points keep their given order, so top is 600 and bottom 0, unlike the rectangle above,
    // which comes out ordered.
    EXPECT_EQ(vp.Screen(TPt<int>(-1000, 2000), TPt<int>(199000, 152000)), CRect(0, 600, 800, 0));
    // For a line the second end fills left and top and the first end right and bottom.
    EXPECT_EQ(vp.Screen(TLine<int>(TPt<int>(-1000, 2000), TPt<int>(199000, 152000))), CRect(800, 0, 0, 600));
    EXPECT_EQ(vp.World(CRect(0, 0, 800, 600)), TRct<int>(-1000, 2000, 199000, 152000));
    EXPECT_EQ(vp.World(CRect(800, 600, 0, 0)), TRct<int>(-1000, 2000, 199000, 152000));  // put in order
}

TEST_F(ViewportTest, IndexedColours)
{
    // Indices past the end wrap round, 34 to 0 and 35 to 1, while a negative one falls back to 0
    // and logs an error.
    EXPECT_EQ(vp.GetIndexedColor(35), vp.GetIndexedColor(1));
    EXPECT_EQ(vp.GetIndexedColor(34), vp.GetIndexedColor(0));
    long before = GetLogErrorCount();
    EXPECT_EQ(vp.GetIndexedColor(-1), vp.GetIndexedColor(0));
    EXPECT_EQ(GetLogErrorCount(), before + 1);
}

TEST_F(ViewportTest, TransformStack)
{
    CTransform a(10, 20, 90000, true, false);
    vp.SetTransform(a);
    ASSERT_TRUE(vp.PushTransform());
    vp.AddTransform(CTransform(1, 1, 180000));
    EXPECT_NE(vp.GetTransform(), a);
    EXPECT_EQ(vp.GetAddedTransforms(), 1);
    // The added transform has no mirror of its own, so the single mirror of a still shows in the
    // combined one.
    EXPECT_TRUE(vp.IsMirrored());
    ASSERT_TRUE(vp.PopTransform());
    EXPECT_EQ(vp.GetTransform(), a);
    EXPECT_EQ(vp.GetStackDepth(), 0);

    long before = GetLogErrorCount();
    EXPECT_FALSE(vp.PopTransform());  // empty stack refused
    for (int i = 0; i < CViewport::TRANSFORM_STACK; ++i)
        ASSERT_TRUE(vp.PushTransform());
    EXPECT_FALSE(vp.PushTransform());  // full stack refused
    EXPECT_EQ(vp.GetStackDepth(), CViewport::TRANSFORM_STACK);
    // One error comes from popping the empty stack and one from pushing onto the full one; the
    // accepted pushes log nothing.
    EXPECT_EQ(GetLogErrorCount(), before + 2);
    EXPECT_EQ(vp.GetTransform(), a);
}

TEST_F(ViewportTest, AddTransformAppliesCurrentToTheNewOne)
{
    vp.SetTransform(CTransform(100, 0, 90000));
    vp.AddTransform(CTransform(10, 0));
    // A point goes through the added transform first, then through the old current one.
    EXPECT_EQ(vp.GetTransform().Apply(TPt<int>(1, 0)), TPt<int>(100, 11));
}

TEST_F(ViewportTest, Accessors)
{
    vp.SetTopDisplayLayer(7);
    EXPECT_EQ(vp.GetTopDisplayLayer(), 7);
    EXPECT_FALSE(vp.ListIsValid());
    vp.SetListValid(true);
    EXPECT_TRUE(vp.ListIsValid());
    EXPECT_FALSE(vp.SetUnitsPerPixel(0));
    // The refused zero leaves the earlier scale in place.
    EXPECT_DOUBLE_EQ(vp.GetUnitsPerPixel(), 250.0);
    int w = 0, h = 0;
    vp.GetWindowSize(w, h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_EQ(vp.GetViewportDC(), nullptr);
    EXPECT_STREQ(vp.GetClassName(), "CViewport");
}

}  // namespace
