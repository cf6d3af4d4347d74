// Step-and-repeat flattened into custom apertures or copies, kept as virtual panels or counted
// in preview, and knock-outs, over a real layer table and aperture list.
#include "ReaderFixture.h"
#include "apertures/Aperture.h"
#include "apertures/CustomAp.h"
#include "appsvc/Env.h"
#include "layers/LayerSet.h"
#include "model/DesignLayers.h"
#include "model/PolyItem.h"
#include "core/Session.h"
#include "platform/Clock.h"

namespace {

// Sets 2.4 inch coordinates and leaves a 0.010 inch round selected, so the blocks appended to it
// can draw at once. One inch is 2540000 database units in the checks below.
constexpr const char* kSrHeader = "%FSLAX24Y24*%%MOIN*%%ADD10C,0.010*%D10*";
// Three items in the step-and-repeat block.
constexpr const char* kBlock = "%SRX3Y2I1.0J1.0*%X0Y0D03*X1000Y0D03*X0Y0D02*X2000Y2000D01*%SR*%M02*";

// Runs the reader under a fixed clock, so that a test can show whether a result depends on the
// time.
class StepRepeatTest : public GerberReaderTest {
protected:
    void SetUp() override
    {
        GerberReaderTest::SetUp();
        m_clock.Set(0, 0x1ABCD);
        SetClock(&m_clock);
    }
    void TearDown() override
    {
        // The clock is a member of the fixture, so the global pointer to it must be cleared before
        // the fixture is destroyed.
        SetClock(nullptr);
        GerberReaderTest::TearDown();
    }
    CFixedClock m_clock;
};

TEST_F(StepRepeatTest, CustomsModeFlashesOneCustomAtEveryStep)
{
    // Guards the precondition: this test relies on the fixture's default flags, while most others
    // replace them.
    ASSERT_EQ(kFmtFlattenSR | kFmtSRToCustoms, format->formatFlags & (kFmtFlattenSR | kFmtSRToCustoms));
    ASSERT_EQ(1, Read(std::string(kSrHeader) + kBlock));
    auto items = Items();
    // Three columns by two rows give six flashes. The three items of the block sit inside the one
    // custom aperture, so there are not eighteen.
    ASSERT_EQ(6u, items.size());
    const int d = items[0]->GetDCodeValue();
    std::vector<TPt<int>> at;
    for (CDbItem* it : items) {
        EXPECT_EQ(ITEM_FLASH, it->GetType());
        EXPECT_EQ(d, it->GetDCodeValue());
        at.push_back(it->GetLocation());
    }
    CCustomAp* custom = Apertures().GetCustomAp(d);
    ASSERT_NE(nullptr, custom);
    // Named by the session's count of such reads, whatever the clock says.
    EXPECT_EQ("SRcustom0001N1", custom->name);
    EXPECT_EQ("SRcustom0001", reader.CustomPrefix());
    // Steps of one inch from the block's centre.
    EXPECT_EQ(at[1].x - at[0].x, 2540000);
    // Steps run along X first, so index 3 is the first flash of the second row.
    EXPECT_EQ(at[3].y - at[0].y, 2540000);
    EXPECT_EQ(1, LogCount("1 SR commands flattened (6 customs placed)"));
}

TEST_F(StepRepeatTest, CustomNamesCountTheSessionsReadsNotTheClock)
{
    ASSERT_EQ(1, Read(std::string(kSrHeader) + kBlock));
    EXPECT_EQ("SRcustom0001", reader.CustomPrefix());
    // A different time between two reads must not show in the name; the count alone moves on.
    m_clock.Set(0, 0x12345);
    ASSERT_EQ(1, Read(std::string(kSrHeader) + kBlock));
    EXPECT_EQ("SRcustom0002", reader.CustomPrefix());
    // The count belongs to the session, so a reset starts it at one again.
    ResetSession();
    ASSERT_EQ(1, Read(std::string(kSrHeader) + kBlock));
    EXPECT_EQ("SRcustom0001", reader.CustomPrefix());
}

TEST_F(StepRepeatTest, CopyModeCopiesTheBlockToEveryStep)
{
    // Leaves out the customs flag, which makes flattening copy items instead.
    format->formatFlags = kFmtFlattenSR | kFmtOwnCopy;
    ASSERT_EQ(1, Read(std::string(kSrHeader) + "X50000Y50000D03*" + kBlock));
    auto items = Items();
    // The flash before the block is not repeated. The block's own three items serve as the first
    // step, so five further steps of three give the 15 copies logged below.
    ASSERT_EQ(1u + 6u * 3u, items.size());
    EXPECT_EQ(1, LogCount("1 SR commands flattened (15 items copied)"));
    // The last copy is the block moved by two columns and one row.
    EXPECT_EQ(TPt<int>(2 * 2540000, 2540000), items.back()->GetLocation());
}

TEST_F(StepRepeatTest, SingleStepEndsABlockWithoutRepeating)
{
    format->formatFlags = kFmtFlattenSR | kFmtOwnCopy;
    // No closing SR statement: the end of the file ends the block.
    ASSERT_EQ(1, Read(std::string(kSrHeader) + "%SRX1Y1I0J0*%X0Y0D03*M02*"));
    EXPECT_EQ(1u, Items().size());
}

TEST_F(StepRepeatTest, HugeRepeatIsRefused)
{
    format->formatFlags = kFmtFlattenSR | kFmtOwnCopy;
    // 100000 by 100000 is ten thousand million steps, more than a 32-bit count can hold. The
    // repeat is dropped, but the read succeeds and keeps the item as drawn.
    ASSERT_EQ(1, Read(std::string(kSrHeader) + "%SRX100000Y100000I0.1J0.1*%X0Y0D03*%SR*%M02*"));
    EXPECT_EQ(1u, Items().size());
    EXPECT_EQ(1, LogCount("refused (more than"));
}

TEST_F(StepRepeatTest, VirtualPanelsPutEachPanelOnItsLayer)
{
    // Without the flatten flag a repeat becomes a virtual panel.
    format->formatFlags = kFmtOwnCopy;
    ASSERT_EQ(1,
              Read(std::string(kSrHeader) +
                   "X0Y0D03*%SRX2Y2I1J1*%X1000Y0D03*%SRX2Y2I1J1*%X2000Y0D03*"
                   "%SRX3Y1I1J0*%X3000Y0D03*M02*"));
    const tagDESIGNENV& env = GetDesignEnv();
    // Three SR commands but two panels: the second command repeats the first one's values, so its
    // flash joins the same layer.
    EXPECT_EQ(2, env.PanelCount);
    EXPECT_EQ(1, env.ViewVirtualPanels);
    EXPECT_EQ(1u, Items(0).size());
    EXPECT_EQ(2u, Items(1).size());
    // Virtual holds the panel's number, counted from one.
    EXPECT_EQ(1, Layer(1)->Virtual);
    EXPECT_EQ(1u, Items(2).size());
    EXPECT_EQ(2, Layer(2)->Virtual);
    CLayerSet* set = Design().GetLayerSets()->FindByName("SR-1");
    ASSERT_NE(nullptr, set);
    EXPECT_EQ(std::vector<int>{1}, set->Members());
}

TEST_F(StepRepeatTest, PreviewCountsWhatFlatteningWouldGive)
{
    format->formatFlags = kFmtFlattenSR | kFmtOwnCopy;
    ASSERT_EQ(1, Read(std::string(kSrHeader) + kBlock, 0, true));
    EXPECT_EQ(1, format->srCommandCount);
    // The count includes the block's own items, 6 steps of 3, though the layer itself receives
    // just the three.
    EXPECT_EQ(18, format->srItemCount);
    EXPECT_EQ(3u, Items().size());
}

TEST_F(StepRepeatTest, KnockoutsBecomeRectangles)
{
    // The film box is 2 by 1 inches. A knock-out that gives no size reaches to its far corner.
    GetDesignEnv().FilmBox.Width = 5080000;
    GetDesignEnv().FilmBox.Height = 2540000;
    // Without border: from (X, Y) to the film box; one declared after the first item is drawn too.
    ASSERT_EQ(1, Read(std::string(kSrHeader) + "%KODX0Y0*%X10000Y10000D03*%KOCX0.5Y0.5I0.1J0.1*%M02*"));
    auto items = Items();
    // File order is kept: the dark rectangle, the flash, then the clear rectangle.
    ASSERT_EQ(3u, items.size());
    auto* first = dynamic_cast<CDbPoly*>(items[0]);
    ASSERT_NE(nullptr, first);
    EXPECT_FALSE(first->IsClear());
    EXPECT_EQ(TRct<int>(0, 0, 5080000, 2540000), first->GetOutline()->GetExtents());
    auto* late = dynamic_cast<CDbPoly*>(items[2]);
    ASSERT_NE(nullptr, late);
    EXPECT_TRUE(late->IsClear());
    // The corner at 0.5 inch is 1270000, and the 0.1 inch size adds 254000.
    EXPECT_EQ(TRct<int>(1270000, 1270000, 1524000, 1524000), late->GetOutline()->GetExtents());
    EXPECT_EQ(1, LogCount("Converting \"KO\" (knock-out) commands to filled polygons."));
}

TEST_F(StepRepeatTest, BorderKnockoutGrowsTheLayerExtents)
{
    // The layer's extents hold the draw's aperture (items find their design's apertures).
    SetDesignLayers(&LayerTableDesignLayers());
    const int r = Read(std::string(kSrHeader) + "%KOCK0.1*%X0Y0D02*X10000Y0D01*M02*");
    // Undone before the assertion, because a failing ASSERT returns at once and would leave the
    // pointer set.
    SetDesignLayers(nullptr);
    ASSERT_EQ(1, r);
    auto items = Items();
    ASSERT_EQ(2u, items.size());
    // Declared first but stored second, since its size depends on the extents of what is drawn
    // after it.
    auto* ko = dynamic_cast<CDbPoly*>(items[1]);
    ASSERT_NE(nullptr, ko);
    EXPECT_TRUE(ko->IsClear());
    const TRct<int> e = ko->GetOutline()->GetExtents();
    // The draw starts at X 0. Half of its 0.010 inch aperture is 12700 and the 0.1 inch border is
    // 254000, so the left edge lies at -266700.
    EXPECT_EQ(-254000 - 12700, e.x1);
    EXPECT_EQ(2540000 + 254000 + 12700, e.x2);
}

}  // namespace
