// The "Aerial" bar: the design's black frame and the view's red frame scaled into the button.
#include <vector>

#include "ViewFixture.h"
#include "appsvc/Env.h"
#include "view/OverviewBar.h"

using namespace viewtest;

namespace {

// The tests below check frame geometry first, calling OverviewFrames directly with rectangles,
// then the painted bar, through a recording port and the fixture's current view. The frames come
// back in drawing order, design before view, and DrawOverviewBar paints them after the face. The
// last test covers the listeners told when the view window changes.
constexpr COLORREF kOverviewFace = MakeRGB(240, 240, 240);
const CRect kOverviewButton(0, 0, 72, 72);  // 60 pixels to draw in

// Strict on all four sides: frames that share even one edge do not count as nested.
bool InsideFrame(const CRect& inner, const CRect& outer)
{
    return inner.left > outer.left && inner.top > outer.top && inner.right < outer.right && inner.bottom < outer.bottom;
}

}  // namespace

TEST(OverviewFramesTest, ViewInsideTheDesignIsARedFrameInsideTheBlack)
{
    const auto frames =
        OverviewFrames(kOverviewButton, TRct<int>(0, 0, 100000, 100000), TRct<int>(25000, 20000, 75000, 60000));
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].colour, kBlack);
    EXPECT_EQ(frames[1].colour, kRed);
    // The design fills the 60 pixels, centred and then set off by 6 and 5.
    EXPECT_EQ(frames[0].rect, CRect(12, 11, 72, 71));
    // 60 pixels over 100,000 units is 0.0006 a unit, so x 25,000 lands at 12 + 15 = 27 and y
    // 60,000 at 71 - 36 = 35.
    EXPECT_TRUE(InsideFrame(frames[1].rect, frames[0].rect));
    // Up in the design is up on the bar: the view's lower edge (y 20,000) lies 12 pixels above
    // the design's (y 0).
    EXPECT_EQ(frames[1].rect, CRect(27, 35, 57, 59));
}

TEST(OverviewFramesTest, ViewLargerThanTheDesignHoldsTheBlackFrameCentred)
{
    // The view's corners are given high corner first, yet its frame must still come out with a
    // positive width.
    const auto frames =
        OverviewFrames(kOverviewButton, TRct<int>(40000, 40000, 60000, 60000), TRct<int>(100000, 100000, 0, 0));
    ASSERT_EQ(frames.size(), 2u);
    const CRect& design = frames[0].rect;
    const CRect& view = frames[1].rect;
    EXPECT_TRUE(InsideFrame(design, view));
    // Comparing the sums of opposite edges compares centres without halving, so no odd pixel is
    // lost to rounding.
    EXPECT_EQ(design.left + design.right, view.left + view.right);
    EXPECT_EQ(design.top + design.bottom, view.top + view.bottom);
    EXPECT_EQ(view.Width(), 60);
}

TEST(OverviewFramesTest, ASliverStaysVisibleAsAFourPixelFrame)
{
    // 1,000 wide, 100,000 high: 0.6 pixels wide after scaling.
    const auto frames = OverviewFrames(kOverviewButton, TRct<int>(0, 0, 1000, 100000), TRct<int>(0, 0, 1000, 100000));
    ASSERT_EQ(frames.size(), 2u);
    for (const OverviewFrame& f : frames) {
        EXPECT_EQ(f.rect.Width(), 4);
        // The height grows from 60 to 64, so the widening applies to both axes and not just to the
        // thin one.
        EXPECT_EQ(f.rect.Height(), 64);
    }
}

TEST(OverviewFramesTest, NothingWithoutRoomOrSize)
{
    // A 72-pixel button leaves 60 to draw in, so one 12 pixels wide leaves none, whatever its
    // height. Two points give no extent to scale by.
    struct Case {
        const char* name;
        CRect button;
        TRct<int> design, view;
    } cases[] = {
        {"button of 12 pixels", CRect(0, 0, 12, 40), TRct<int>(0, 0, 10, 10), TRct<int>(0, 0, 10, 10)},
        {"both points", kOverviewButton, TRct<int>(5, 5, 5, 5), TRct<int>(5, 5, 5, 5)},
        {"both empty", kOverviewButton, TRct<int>::Empty(), TRct<int>::Empty()},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(OverviewFrames(c.button, c.design, c.view).empty()) << c.name;
}

TEST(OverviewFramesTest, NoDesignExtentsOutlineTheViewAlone)
{
    const auto frames = OverviewFrames(kOverviewButton, TRct<int>::Empty(), TRct<int>(0, 0, 50000, 50000));
    // With no design the view's frame comes first, so index 0 is not always the black one.
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].colour, kRed);
    EXPECT_EQ(frames[0].rect, CRect(12, 11, 72, 71));
}

class OverviewBarTest : public ViewTest {};

TEST_F(OverviewBarTest, PaintsTheFaceThenTheDesignAndTheCurrentView)
{
    CLayer* layer = Layer(0, kIndexWhite);
    ASSERT_NE(layer->GetStore(), nullptr);
    // The extents are set by hand; no item is added to the layer.
    layer->extents = TRct<int>(0, 0, 64000, 32000);
    CRecordingDrawPort bar(72, 72, 0);
    DrawOverviewBar(bar, kOverviewButton, kOverviewFace);
    const auto& calls = bar.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, DrawCallKind::Rectangle);
    EXPECT_EQ(calls[0].rect, kOverviewButton);
    EXPECT_EQ(calls[0].state.brush.color, kOverviewFace);
    EXPECT_EQ(calls[1].state.pen.color, kBlack);
    // A hollow brush keeps the frame from covering the face painted before it.
    EXPECT_EQ(calls[1].state.brush.style, BrushHollow);
    EXPECT_EQ(calls[2].state.pen.color, kRed);
    // The view (0, 0)-(64,000, 64,000) spans the design's width and twice its height; the design
    // is centred on the button.
    EXPECT_EQ(calls[1].rect, CRect(12, 26, 72, 56));
    // The view's 60 pixels rise from the shared lower edge at 56, so its top is 56 - 60 = -4: the
    // frame may reach beyond the button.
    EXPECT_EQ(calls[2].rect, CRect(12, -4, 72, 56));
}

TEST_F(OverviewBarTest, OnlyTheFaceWithoutADesignOrWindow)
{
    CRecordingDrawPort bar(72, 72, 0);
    GetDesignEnv().DesignLoaded = 0;
    DrawOverviewBar(bar, kOverviewButton, kOverviewFace);
    EXPECT_EQ(bar.Calls().size(), 1u);
    // Loaded again, so that the missing window alone accounts for the second result.
    GetDesignEnv().DesignLoaded = 1;
    SetCurrentView(0, false);
    bar.ClearCalls();
    DrawOverviewBar(bar, kOverviewButton, kOverviewFace);
    EXPECT_EQ(bar.Calls().size(), 1u);
}

TEST_F(OverviewBarTest, FollowsEveryChangeOfTheViewWindow)
{
    int repaints = 0;
    // The callback holds a reference to a local, so it has to be removed before the test returns.
    const int id = AddOverviewListener([&repaints] { ++repaints; });
    Show(TRct<int>(0, 0, 32000, 32000));
    EXPECT_EQ(repaints, 1);
    const ViewWindowId other = m_host.AddWindow(64, 64);
    SetCurrentView(other, false);
    // A switch may notify more than once, hence a lower bound here and a fresh count taken before
    // the removal.
    EXPECT_GE(repaints, 2);
    const int seen = repaints;
    RemoveOverviewListener(id);
    Show(TRct<int>(0, 0, 16000, 16000));
    EXPECT_EQ(repaints, seen);
}
