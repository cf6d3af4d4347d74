#include <gtest/gtest.h>

#include "PartsFixture.h"
#include "model/Highlights.h"
#include "parts/PartHighlight.h"
#include "view/Highlights.h"
#include "view/ViewWindow.h"

namespace {

class PartHighlightTest : public PartsTest {
protected:
    void SetUp() override
    {
        PartsTest::SetUp();
        SetHighlights(&ViewHighlights());
        ViewHighlights().ClearHighlightProcs();
        // Not the background's black, which draws nothing.
        QueryHighlightColor() = viewtest::kIndexWhite;
    }
    void TearDown() override
    {
        ViewHighlights().ClearHighlightProcs();
        SetHighlights(nullptr);
        PartsTest::TearDown();
    }
    CPartBlock* Part() { return AddPart("\tTop\tY\n\tLocation\t7d00 7d00\n\tUnassociated\tY\n"); }
};

TEST_F(PartHighlightTest, APartIsRegisteredOnceByItsId)
{
    CPartBlock* part = Part();
    CPartHighlights highlights;
    const int slot = highlights.Highlight(*part);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(highlights.Highlight(*part), slot);
    EXPECT_EQ(highlights.SlotOf(part->Id), slot);
    // The entry holds the id, not the part.
    EXPECT_FALSE(Highlights().IsHighlightProcData(slot, part));

    // Drawn through the entry while the part exists; nothing once it is gone.
    Port().ClearCalls();
    Highlights().CallHighlightProc(slot, 1, 0, 13);
    EXPECT_FALSE(Port().Calls().empty());
    highlights.Unhighlight(*part, false);
    EXPECT_EQ(highlights.SlotOf(part->Id), -1);
    EXPECT_FALSE(Highlights().IsHighlightProcData(slot, nullptr));

    const int again = highlights.Highlight(*part);
    m_table->RemoveBlock(part);
    Port().ClearCalls();
    Highlights().CallHighlightProc(again, 1, 0, 13);
    EXPECT_TRUE(Port().Calls().empty());
}

TEST_F(PartHighlightTest, ShowInViewZoomsOnlyToASmallOrOutsidePart)
{
    CPartBlock* part = Part();
    TRct<int> box;
    ASSERT_TRUE(part->GetExtents(box));
    EXPECT_EQ(box, TRct<int>(22000, 27000, 42000, 37000));
    const int w = box.x2 - box.x1, h = box.y2 - box.y1;
    const TRct<int> widened(box.x1 - w / 4, box.y1 - h / 4, box.x2 + w / 4, box.y2 + h / 4);
    const struct {
        TRct<int> view;
        bool allowZoom;
        bool zooms, centres;
    } cases[] = {
        // The view three times as wide as the part (quotient 3, not above it), the part inside:
        // no zoom, drawn at once.
        {TRct<int>(0, 0, 64000, 64000), true, false, false},
        // Five times as wide, ten times as high: zoom.
        {TRct<int>(0, 0, 100000, 100000), true, true, false},
        // Not wholly inside: zoom, or centre without zooming.
        {TRct<int>(30000, 0, 94000, 64000), true, true, false},
        {TRct<int>(30000, 0, 94000, 64000), false, false, true},
    };
    for (const auto& c : cases) {
        Show(c.view);
        const TRct<int> before = NormalizedRect(ViewWindow());
        CPartHighlights highlights;
        Port().ClearCalls();
        const TRct<int> answer = highlights.ShowInView(*part, true, c.allowZoom);
        const TRct<int> now = NormalizedRect(ViewWindow());
        EXPECT_EQ(answer, c.zooms ? widened : box) << c.view.x2;
        if (c.zooms) {
            EXPECT_NE(now, before);
        }
        if (c.centres) {
            EXPECT_EQ((int64_t{now.x1} + now.x2) / 2, (int64_t{box.x1} + box.x2) / 2);
            EXPECT_EQ((int64_t{now.y1} + now.y2) / 2, (int64_t{box.y1} + box.y2) / 2);
        }
        if (!c.zooms && !c.centres) {
            EXPECT_EQ(now, before);
            EXPECT_FALSE(Port().Calls().empty());  // the highlight drawn at once
        }
        highlights.Unhighlight(*part, false);
    }
    // Without show only the highlight is registered.
    CPartHighlights highlights;
    Show(TRct<int>(0, 0, 1000000, 1000000));
    EXPECT_EQ(highlights.ShowInView(*part, false, true), box);
    EXPECT_GE(highlights.SlotOf(part->Id), 0);
    EXPECT_EQ(NormalizedRect(ViewWindow()), TRct<int>(0, 0, 1000000, 1000000));
}

}  // namespace
