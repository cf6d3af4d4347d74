// Edit > Join's picks: a first pick waits for the second, the pair is joined in one undo frame and
// the picks begin again; Escape drops a first pick, then ends; the dialog without a window starts
// nothing.
#include <gtest/gtest.h>

#include "support/Units.h"

#include "ShellFixture.h"
#include "appsvc/Env.h"
#include "appsvc/PromptLine.h"
#include "commands/add/Join.h"
#include "commands/edit/SelectFilter.h"
#include "commands/edit/Undo.h"
#include "layers/Layer.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/JoinCommand.h"
#include "shell/WindowDialogs.h"

namespace {

// Holds two draws on layer 0 that do not touch. The global design environment, join settings and
// select filter are put back to known values before each test, so no pick depends on what ran
// earlier.
class JoinCommandTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        GetDesignEnv().ActiveLayer = 0;
        GetDesignEnv().Undo = 1;
        ASSERT_TRUE(ResetUndo());
        JoinSettings() = tagJOINSETTINGS();
        CurrentSelectFilter().mode = kSelectItem;
        m_table->GetLayer(0)->Visibility = 1;
        // The first draw runs along y = 0 up to x = 1 inch, the second stands at x = 2 inches and
        // starts at y = 0.5 inch. Their extended lines meet at (2 inches, 0), which lies on
        // neither, so a join has to lengthen both.
        ASSERT_TRUE(m_table->GetLayer(0)->AddDraw({0, 0}, {kInch, 0}, 10, 0, 0, 0, false));
        ASSERT_TRUE(m_table->GetLayer(0)->AddDraw({2 * kInch, kInch / 2}, {2 * kInch, 2 * kInch}, 10, 0, 0, 0, false));
    }
    void TearDown() override
    {
        // A failed ASSERT leaves the test body early but still comes here, possibly with the picks
        // still running.
        if (IsCommandActive())
            EndActiveCommand();
        ShellTest::TearDown();
    }
    void Escape() { CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, 27, 0, 0, 0, 1}); }
};

}  // namespace

TEST_F(JoinCommandTest, TwoPicksJoinThePairAndThePicksBeginAgain)
{
    ASSERT_EQ(BeginJoinPicks(0), 1);
    EXPECT_EQ(GetPrompt(), "Select first item...");
    Type(kInch / 2, 0);
    EXPECT_EQ(GetPrompt(), "Select second item...");
    // Drops the waiting first pick only, which is why the first draw has to be picked again below.
    Escape();
    EXPECT_TRUE(IsCommandActive());
    EXPECT_EQ(GetPrompt(), "Select first item...");
    Type(kInch / 2, 0);
    Type(2 * kInch, kInch);
    EXPECT_EQ(GetPrompt(), "Select first item...");
    // Guards the caption lookup, whose index would be -1 with no undo frame.
    ASSERT_GT(GetUndoCount(), 0);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Join");
    const auto* first = static_cast<const CDbDraw*>(m_table->GetLayer(0)->GetItem(0));
    bool met = false;
    CLayer* l = m_table->GetLayer(0);
    // Looks through every slot rather than at fixed indices, so the check holds wherever the
    // joined draws are stored. Either end may be the one that reached the corner.
    for (int64_t i = 0; i < l->GetSlotCount(); ++i)
        if (l->GetSlot(i)->HasLiveItem() && l->GetSlot(i)->item->GetType() == ITEM_DRAW) {
            const auto* d = static_cast<const CDbDraw*>(l->GetSlot(i)->item);
            met |= d->GetEnd() == TPt<int>(2 * kInch, 0) || d->GetStart() == TPt<int>(2 * kInch, 0);
        }
    (void)first;
    EXPECT_TRUE(met);
    // No first pick is waiting now, so a single Escape ends the command.
    Escape();
    EXPECT_FALSE(IsCommandActive());
}

TEST_F(JoinCommandTest, TheDialogWithoutAWindowStartsNothing)
{
    EXPECT_FALSE(StartJoinCommand());
    EXPECT_FALSE(IsCommandActive());
}

TEST_F(JoinCommandTest, TheFilterTakesDrawsArcsPolygonsAndMillPathsOnly)
{
    struct JoinDialogs final : IWindowDialogs {
        bool ShowExportNC(CExportNCDlg&) override { return false; }
        bool ShowJoin(CJoinDialog&) override { return true; }
    } dialogs;
    SetWindowDialogs(&dialogs);
    CurrentSelectFilter().SetKinds({-1});
    ASSERT_TRUE(StartJoinCommand());
    const std::vector<int>& kinds = CurrentSelectFilter().kinds;
    // The list is indexed by item type; a non-zero entry lets that type be picked.
    for (int type : {ITEM_DRAW, ITEM_ARC, ITEM_POLY, ITEM_MILL_PATH})
        EXPECT_NE(kinds[static_cast<size_t>(type)], 0) << type;
    for (int type : {ITEM_FLASH, ITEM_TEXT, ITEM_DRILL})
        EXPECT_EQ(kinds[static_cast<size_t>(type)], 0) << type;
    Type(kInch / 2, 0);
    EXPECT_EQ(GetPrompt(), "Select second item...");
    // The stub is a local object, so the global pointer must be cleared before it goes out of
    // scope.
    SetWindowDialogs(nullptr);
}
