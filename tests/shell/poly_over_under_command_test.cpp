// Edit > Polygon Over/Undersize's forms: a window sizes the polygons in it after the question,
// No sizes nothing, the item form sizes the one picked, the layer form every shown layer's
// polygons and then goes back to the window mode.
#include <gtest/gtest.h>

#include "support/Units.h"

#include "ShellFixture.h"
#include "appsvc/Env.h"
#include "commands/edit/SelectFilter.h"
#include "commands/edit/Undo.h"
#include "fab/PolyOverUnder.h"
#include "layers/Layer.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/PolyItem.h"
#include "model/ItemStore.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/PolyOverUnderCommand.h"
#include "shell/WindowDialogs.h"

namespace {

// Each test starts from one raster square, an inch on a side, on layer 0, with the undersize
// settings at their defaults except the amount. Tests pick the form through the mode of the shared
// select filter, start the command, feed it points with Type and read the result back through
// Extents and the caption of the newest undo entry.
class PolyOverUnderCommandTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetClock(&clock);
        GetDesignEnv().ActiveLayer = 0;
        GetDesignEnv().Undo = 1;
        ASSERT_TRUE(ResetUndo());
        PolyOverUnderSettings() = tagPOLYOVERUNDER();
        PolyOverUnderSettings().amount = 2000;  // each edge 1000 out
        m_table->GetLayer(0)->Visibility = 1;
        CDbPoly poly(0, 0, kInch, kInch);
        poly.SetOwner(m_table.get());
        poly.SetRaster(true);
        ASSERT_TRUE(m_table->GetLayer(0)->AddItem(&poly, 2, false, false));
        // Last, so that a test finds only the boxes its own steps raise.
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        // A test leaves its command active. It is ended while the clock and the layer table are
        // still in place, before the base class takes its part down.
        if (IsCommandActive())
            EndActiveCommand();
        // The clock is a member of the fixture, so the global pointer must not outlive it.
        SetClock(nullptr);
        ShellTest::TearDown();
    }
    // Searches the slots afresh on each call and skips those without a live item, so no test has
    // to hold an item pointer across a sizing. With no live polygon it returns a default
    // rectangle.
    TRct<int> Extents()
    {
        CLayer* l = m_table->GetLayer(0);
        for (int64_t i = 0; i < l->GetSlotCount(); ++i)
            if (l->GetSlot(i)->HasLiveItem() && l->GetSlot(i)->item->GetType() == ITEM_POLY)
                return l->GetSlot(i)->item->GetExtents();
        return {};
    }
    CFixedClock clock{CFixedClock::MakeTime(2027, 1, 2), 1000};
};

}  // namespace

TEST_F(PolyOverUnderCommandTest, WindowAsksAndYesSizesTheItemsInIt)
{
    CurrentSelectFilter().mode = kSelectWindow;
    ASSERT_EQ(StartPolyOverUnder(0), 1);
    Type(-kInch, -kInch);
    // Puts the two corners a second apart on the test's clock.
    clock.AdvanceMs(1000);
    // The answer has to be queued before the second corner: that point closes the window and
    // raises the question inside the Type call.
    HeadlessUiPort().PushAnswer(IdNo);
    Type(2 * kInch, 2 * kInch);
    EXPECT_EQ(Extents(), TRct<int>(0, 0, kInch, kInch));
    ASSERT_FALSE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Over/Undersize selected items?");
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.caption, "Confirm:");

    // The command is still running after No, so a second window follows without another start.
    Type(-kInch, -kInch);
    clock.AdvanceMs(1000);
    HeadlessUiPort().PushAnswer(IdYes);
    Type(2 * kInch, 2 * kInch);
    // The amount of 2000 is the change of the whole width, half on each side: 0 becomes -1000 and
    // kInch becomes kInch + 1000.
    EXPECT_EQ(Extents(), TRct<int>(-1000, -1000, kInch + 1000, kInch + 1000));
    // Stops the test on an empty undo list, where the index below would be -1.
    ASSERT_GT(GetUndoCount(), 0);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Poly Over/Undersize Window");

    // An empty window says so.
    Type(5 * kInch, 5 * kInch);
    // This window spans 5 to 6 inches, well clear of the square that now ends at kInch + 1000. No
    // answer is queued, since only a notice is expected.
    clock.AdvanceMs(1000);
    Type(6 * kInch, 6 * kInch);
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "no raster polygons selected...");
}

TEST_F(PolyOverUnderCommandTest, ItemFormSizesThePickedPolygon)
{
    CurrentSelectFilter().mode = kSelectItem;
    ASSERT_EQ(StartPolyOverUnder(0), 1);
    // The point is the middle of the square's bottom edge. One point is enough here, and no answer
    // is queued for it.
    Type(kInch / 2, 0);
    EXPECT_EQ(Extents(), TRct<int>(-1000, -1000, kInch + 1000, kInch + 1000));
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Poly Over/Undersize Item");
}

TEST_F(PolyOverUnderCommandTest, LayerFormSizesEveryShownPolygonThenTheModeIsWindow)
{
    CurrentSelectFilter().mode = kSelectLayer;
    // The layer form takes no points: it asks and sizes within the start call, so the answer must
    // be waiting beforehand.
    HeadlessUiPort().PushAnswer(IdYes);
    StartPolyOverUnder(0);
    EXPECT_EQ(Extents(), TRct<int>(-1000, -1000, kInch + 1000, kInch + 1000));
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Poly Over/Undersize Layer");
    // The mode is tested by mask: a window bit has to be set and the layer bit gone, whatever else
    // the mode holds.
    EXPECT_TRUE(CurrentSelectFilter().mode & kSelectWindowXing);
    EXPECT_FALSE(CurrentSelectFilter().mode & kSelectLayer);
}

TEST_F(PolyOverUnderCommandTest, TheCommandsFilterPicksPolygons)
{
    // Accepts the over/undersize dialog without touching its fields, so the command runs on as if
    // the user had pressed OK at once.
    struct OverUnderWindow final : IWindowDialogs {
        bool ShowExportNC(CExportNCDlg&) override { return false; }
        bool ShowPolyOverUnder(CPolyOverUnderDlg&) override { return true; }
    } dialogs;
    SetWindowDialogs(&dialogs);
    CurrentSelectFilter().SetKinds({-1});
    CurrentSelectFilter().mode = kSelectItem;
    // Enters through the menu command rather than StartPolyOverUnder as the other tests do,
    // because the filter's kinds are what is checked: polygons on, flashes off.
    ASSERT_TRUE(PolyOverUnderCommand());
    EXPECT_NE(CurrentSelectFilter().kinds[ITEM_POLY], 0);
    EXPECT_EQ(CurrentSelectFilter().kinds[ITEM_FLASH], 0);
    Type(kInch / 2, 0);
    // The caption proves that the pick got through the filter the command left behind.
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Poly Over/Undersize Item");
    // The dialogs object is local to this test, so the global pointer is dropped before it goes.
    SetWindowDialogs(nullptr);
}
