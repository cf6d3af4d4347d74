// Create Step Outlines driven by view events: the note without stepped data, the item pick's
// warning, windows whose second point waits for the click delay, and the layer pass going back
// to the item form.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ShellFixture.h"
#include "appsvc/Env.h"
#include "commands/edit/SelectFilter.h"
#include "commands/edit/Undo.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "layers/StencilSteps.h"
#include "model/Browse.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/StepOutlineCommand.h"
#include "stencil/steps/StepMarks.h"
#include "stencil/steps/StepOutlines.h"

namespace {

// Runs the step outline command on one paste layer and feeds it view clicks through Type. Polygon
// adds either a plain area or one tied to a step thickness, OutlineCount counts the outlines on
// the layer, and LastBox gives the latest message. Most tests skip the dialog by calling
// StartStepOutlineSelection with the select filter's mode set first, since that mode decides
// between item, window and layer selection. Time stands still unless a test advances the clock.
constexpr int kOutlinePasteLayer = 2;

class StepOutlineCommandTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The delay between window clicks is measured on this clock, so the tests can hit its
        // limit to the millisecond without waiting.
        SetClock(&clock);
        GetDesignEnv().ActiveLayer = kOutlinePasteLayer;
        GetDesignEnv().Undo = 1;
        ASSERT_TRUE(ResetUndo());
        Paste().Type = LT_PASTE_TOP;
        Paste().Visibility = 1;
        m_table->stepThicknesses = {NewStepThickness(12700)};
        // Stands in for the user: it fills in the settings and returns true, as OK would.
        SetStepOutlineDialog([](CStepOutlineSettings& s) {
            s.entries[0] = {0, 25400, 0, 0};
            s.entries[1].Kind = -1;
            s.entries[2].Kind = -1;
            return true;
        });
        CurrentSelectFilter().SetLayers({kOutlinePasteLayer, -1});
        CStepOutlineSettings weld;
        weld.entries[1].Kind = weld.entries[2].Kind = -1;
        // StartStepOutlineSelection is called directly by several tests, without the dialog, so
        // the settings of the run are put in place here.
        StepOutlineRunSettings() = weld;
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        // A test may end with the command still waiting for clicks, as the item pick does. It has
        // to finish while the table and the clock still exist.
        if (IsCommandActive())
            EndActiveCommand();
        SetStepOutlineDialog(nullptr);
        // The clock is a member of the fixture, so the global pointer to it must be dropped before
        // the fixture is destroyed.
        SetClock(nullptr);
        ShellTest::TearDown();
    }
    CLayer& Paste() { return *m_table->GetLayer(kOutlinePasteLayer); }
    void Polygon(int x1, int y1, int x2, int y2, bool step)
    {
        CDbPoly poly(x1, y1, x2, y2);
        poly.SetOwner(m_table.get());
        poly.SetRaster(true);
        // This index is all that separates a step area from a plain polygon in these tests.
        if (step)
            poly.SetStepIndex(m_table->stepThicknesses[0].Id);
        ASSERT_TRUE(Paste().AddItem(&poly, SLOT_INDEXED, false, false));
    }
    int OutlineCount()
    {
        int n = 0;
        // Slots can exist without a live item, so that is checked before the item pointer is
        // followed.
        for (int64_t i = 0; i < Paste().GetSlotCount(); ++i)
            if (Paste().GetSlot(i)->HasLiveItem() && IsStepOutline(*Paste().GetSlot(i)->item))
                ++n;
        return n;
    }
    std::string LastBox() const
    {
        const auto& m = HeadlessUiPort().Messages();
        return m.empty() ? std::string() : m.back().request.caption + ": " + m.back().request.text;
    }
    CFixedClock clock{CFixedClock::MakeTime(2027, 1, 4), 1000};
};

}  // namespace

TEST_F(StepOutlineCommandTest, WithoutSteppedDataTheCommandSaysSoAndStartsNothing)
{
    // The table does have a step thickness from SetUp, but no polygon uses it. A thickness alone
    // does not count as stepped data.
    Polygon(0, 0, 100000, 100000, false);
    EXPECT_FALSE(CreateStepOutlinesCommand());
    EXPECT_EQ(LastBox(), "Note: Stepped stencil data does not exist.");
    EXPECT_FALSE(IsCommandActive());
}

TEST_F(StepOutlineCommandTest, PickingAPlainPolygonWarnsAndAStepAreaGetsItsWeld)
{
    Polygon(0, 0, 100000, 100000, true);
    Polygon(300000, 0, 400000, 100000, false);
    CurrentSelectFilter().mode = kSelectItem;
    ASSERT_EQ(StartStepOutlineSelection(0), 1);
    // Lands inside the plain polygon. The refusal leaves the command running, so the next click
    // can still pick the step area.
    Type(350000, 50000);
    EXPECT_EQ(LastBox(), "Warning: Selected item is not a step area.");
    EXPECT_EQ(OutlineCount(), 0);
    Type(50000, 50000);
    EXPECT_EQ(OutlineCount(), 1);
    EXPECT_EQ(GetUndoCaption(0), "Create Step Outlines - Item");
    EXPECT_TRUE(IsCommandActive());
}

TEST_F(StepOutlineCommandTest, TheSecondWindowPointWaitsForTheClickDelayAndAnotherPlace)
{
    // 499 ms is one too early and 500 ms is just enough. The third case waits long enough but
    // clicks the first point again, so it is refused for its place and not its time.
    const struct {
        std::uint64_t after;
        int x2;
        bool taken;
    } cases[] = {{499, 200000, false}, {500, 200000, true}, {900, -10000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        HeadlessUiPort().Clear();
        Polygon(0, 0, 100000, 100000, true);
        // Areas and outlines from earlier cases stay on the layer, so only a rise above this count
        // tells whether the window was taken.
        const int before = OutlineCount();
        CurrentSelectFilter().mode = kSelectWindow;
        ASSERT_EQ(StartStepOutlineSelection(0), 1);
        Type(-10000, -10000);
        clock.AdvanceMs(c.after);
        Type(c.x2, c.x2 == -10000 ? -10000 : 200000);
        EXPECT_EQ(OutlineCount() > before, c.taken);
        // After a refused click the command still waits for its second point, so it is ended
        // before the next case starts.
        EndActiveCommand();
    }
}

TEST_F(StepOutlineCommandTest, TheLayerPassNotesAnEmptyLayerAndThenPicksItems)
{
    Polygon(0, 0, 100000, 100000, false);
    CurrentSelectFilter().mode = kSelectLayer;
    ASSERT_EQ(StartStepOutlineSelection(0), 1);
    EXPECT_EQ(LastBox(), "Note: No step areas found.");
    // The layer pass is over at once, and the filter now holds the item bit, so further clicks
    // pick single areas.
    EXPECT_NE(CurrentSelectFilter().mode & kSelectItem, 0u);
    EndActiveCommand();

    Polygon(300000, 0, 400000, 100000, true);
    CurrentSelectFilter().mode = kSelectLayer;
    ASSERT_EQ(StartStepOutlineSelection(0), 1);
    // The plain polygon from the first half is still on the layer. A count of one shows that the
    // pass outlined only the step area.
    EXPECT_EQ(OutlineCount(), 1);
    EXPECT_EQ(GetUndoCaption(0), "Create Step Outlines - Layer");
}
