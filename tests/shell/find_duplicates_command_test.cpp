// Find Duplicates (2370) through the dispatcher with a scripted layer dialog: which items are
// duplicates, the error list in the analysis results, the messages, and the path of 10,000 or
// more duplicates that cannot go to the navigator.
#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "analysis/AnalysisResults.h"
#include "appsvc/FakePorts.h"
#include "appsvc/PromptLine.h"
#include "commands/edit/FindDuplicatesDialog.h"
#include "commands/edit/Undo.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "shell/Dispatcher.h"
#include "shell/FindDuplicatesCommand.h"
#include "shell/WindowDialogs.h"

namespace {

// Runs Find Duplicates on layers filled by the tests, with a scripted dialog that supplies the
// layer text and the OK or Cancel. Results are read back from four places: the error list named
// "Duplicate Items", the recorded message boxes, the log and the undo stack. The fixture installs
// the dialog and resets undo and the recorded boxes before each test. Answers to a question box
// have to be queued before the command runs, because the command asks while it is running.
struct DupDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowFindDuplicates(CFDupDlg& dialog) override
    {
        ++shown;
        dialog.LayerText = layers;
        return ok;
    }
    int shown = 0;
    bool ok = true;
    // Layer numbers in this text count from 1, while GetLayer counts from 0: "1,3" means
    // GetLayer(0) and GetLayer(2).
    std::string layers = "1";
};

class FindDuplicatesCommandTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetWindowDialogs(&dialogs);
        ASSERT_TRUE(SetUndoEnabled(true));
        ASSERT_TRUE(ResetUndo());
        // BoxTexts is compared with whole lists, so boxes from setup must not remain.
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        // The installed pointer refers to a member of this fixture, so it is taken out before the
        // fixture goes away.
        SetWindowDialogs(nullptr);
        ShellTest::TearDown();
    }
    CLayer* Layer(int n) { return m_table->GetLayer(n); }
    // Places a flash at (x, 0) and returns it as the layer's last item. The check is an EXPECT
    // because a gtest ASSERT cannot be used in a function that returns a value.
    CDbItem* Flash(int layer, int x, int dcode, uint32_t flags = 0)
    {
        EXPECT_TRUE(Layer(layer)->AddFlash(TPt<int>(x, 0), dcode, flags, 0, 0, false));
        return Layer(layer)->GetLastItem();
    }
    CDbItem* Draw(int layer, int y)
    {
        EXPECT_TRUE(Layer(layer)->AddDraw(TPt<int>(0, y), TPt<int>(5000, y), 10, 0, 0, 0, false));
        return Layer(layer)->GetLastItem();
    }
    // Gives null when no list of that name exists, which the tests use as the sign that nothing
    // went to the navigator.
    CAnalysisErrorList* Found() { return FindErrorList(AnalysisResults(), "Duplicate Items"); }
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> out;
        for (const auto& b : Boxes())
            out.push_back(b.request.caption + ": " + b.request.text);
        return out;
    }

    DupDialogs dialogs;
};

}  // namespace

TEST_F(FindDuplicatesCommandTest, LaterCopiesOfEqualItemsAreListed)
{
    Flash(0, 0, 10);
    CDbItem* second = Flash(0, 0, 10);
    Flash(0, 0, 11);  // another D-code: no duplicate
    Flash(2, 0, 10);  // another layer: no duplicate
    Flash(0, 1000, 10, 0);
    CDbItem* flagged = Flash(0, 1000, 10, IF_VSCORE);  // only the item flags differ
    Draw(0, 3000);
    CDbItem* draw2 = Draw(0, 3000);
    CDbItem* draw3 = Draw(0, 3000);
    // Takes in the layer of the lone flash at index 2, so that flash is searched too and still
    // does not count as a copy of the one on layer 0.
    dialogs.layers = "1,3";

    EXPECT_EQ(1, DispatchCommand(kCmdFindDuplicates));
    EXPECT_EQ(1, dialogs.shown);
    CAnalysisErrorList* list = Found();
    ASSERT_NE(list, nullptr);
    // The first item of each equal group is not listed: two flashes at 0 give one, two at 1000
    // give one and three draws give two, together 4.
    ASSERT_EQ(4, list->GetCount());
    std::vector<CDbItem*> listed;
    for (CAnalysisError* e : list->Errors()) {
        EXPECT_EQ(172, e->GetType());
        EXPECT_TRUE(e->CanFix());
        listed.push_back(e->GetItem(0));
    }
    // The list follows the order in which the items were added.
    EXPECT_EQ((std::vector<CDbItem*>{second, flagged, draw2, draw3}), listed);
    EXPECT_NE(0, list->startTime);
    EXPECT_NE(0, list->stopTime);
    EXPECT_EQ(
        std::vector<std::string>{"Find Duplicates: 4 duplicate items found.\n\nUse Navigator to View/Fix errors."},
        BoxTexts());
    EXPECT_TRUE(LogHas("Begin Find Duplicates."));
    EXPECT_TRUE(LogHas("Total duplicate items found: 4."));
    EXPECT_TRUE(LogHas("End Find Duplicates."));
    EXPECT_EQ("", GetPromptCommand());
    EXPECT_NE("working...", GetPrompt());
    EXPECT_FALSE(HeadlessUiPort().Busy());

    // Fixing deletes the duplicate; one deleted by hand reports so.
    EXPECT_EQ(2, list->GetAt(0)->Fix());
    EXPECT_EQ("Item has been successfully deleted.", list->GetAt(0)->GetDescription(0));
    // draw3 is the fourth entry, index 3. It is deleted on the layer and not through Fix, so its
    // entry has to notice that by itself and give the other text.
    ASSERT_TRUE(Layer(0)->DeleteItem(draw3, false, false, false));
    EXPECT_EQ("Item has been manually deleted.", list->GetAt(3)->GetDescription(0));
}

TEST_F(FindDuplicatesCommandTest, NoDuplicatesAndCancel)
{
    Flash(0, 0, 10);
    Flash(0, 500, 10);
    EXPECT_EQ(1, DispatchCommand(kCmdFindDuplicates));
    EXPECT_EQ(std::vector<std::string>{"Find Duplicates: No duplicate items found."}, BoxTexts());
    EXPECT_TRUE(LogHas("No duplicate items found."));
    EXPECT_EQ(Found(), nullptr);

    // A macro is told nothing.
    HeadlessUiPort().Clear();
    // With this flag set the command still returns true but shows no box. It is put back below so
    // that the cancelled run counts as an interactive one.
    GetDesignEnv().MacroRunning = 1;
    EXPECT_TRUE(RunFindDuplicatesCommand());
    EXPECT_TRUE(Boxes().empty());
    GetDesignEnv().MacroRunning = 0;

    // The earlier runs logged the command's name, so the log is emptied before checking that a
    // cancelled run writes none of it.
    ResetLogList();
    dialogs.ok = false;
    EXPECT_FALSE(RunFindDuplicatesCommand());
    EXPECT_FALSE(LogHas("Find Duplicates"));
}

TEST_F(FindDuplicatesCommandTest, TenThousandDuplicatesDoNotFitTheNavigator)
{
    // 10,000 equal flashes make 9,999 duplicates, since the first one counts as the original.
    for (int i = 0; i < 10000; ++i)
        Flash(0, 0, 10);
    // 9,999 still go to the navigator.
    EXPECT_TRUE(RunFindDuplicatesCommand());
    ASSERT_NE(Found(), nullptr);
    EXPECT_EQ(9999, Found()->GetCount());
    // Without this the list of the first run would still be found, and the null check after the
    // second run would say nothing.
    RemoveErrorList(AnalysisResults(), Found());

    // The 10,001st flash brings the duplicates to 10,000, the first count that leads to the
    // question instead of the list.
    Flash(0, 0, 10);
    HeadlessUiPort().Clear();
    HeadlessUiPort().PushAnswer(IdNo);
    EXPECT_TRUE(RunFindDuplicatesCommand());
    ASSERT_EQ(1u, Boxes().size());
    EXPECT_EQ("10000 dupicate items found.\n\nThis many errors will not fit in the Navigator.\nWould you like to "
              "remove the duplicates now?\n",
              Boxes()[0].request.text);
    EXPECT_EQ(MsgButtons::YesNo, Boxes()[0].request.buttons);
    EXPECT_EQ(MsgIcon::Warning, Boxes()[0].request.icon);
    EXPECT_EQ("Find Duplicates", Boxes()[0].request.caption);
    EXPECT_TRUE(LogHas("Too many errors to put in Navigator."));
    EXPECT_TRUE(LogHas("Duplicate items not removed."));
    EXPECT_EQ(Found(), nullptr);
    EXPECT_EQ(10001, Layer(0)->CountItems(false, ITEM_FLASH));

    HeadlessUiPort().PushAnswer(IdYes);
    // Taken before the removal to show that all 10,000 deletions form one undo step, so that a
    // single UndoLast brings back all 10,001 flashes.
    const int steps = GetUndoCount();
    EXPECT_TRUE(RunFindDuplicatesCommand());
    EXPECT_TRUE(LogHas("Duplicate items removed."));
    EXPECT_EQ(1, Layer(0)->CountItems(false, ITEM_FLASH));
    ASSERT_EQ(steps + 1, GetUndoCount());
    EXPECT_EQ("Remove Duplicates", GetUndoCaption(GetUndoCount() - 1));
    UndoLast(false);
    EXPECT_EQ(10001, Layer(0)->CountItems(false, ITEM_FLASH));

    // A macro removes them without asking.
    HeadlessUiPort().Clear();
    // The undo above has restored the duplicates, so this run meets the same 10,000 again. No
    // answer is queued, and none is needed.
    GetDesignEnv().MacroRunning = 1;
    EXPECT_TRUE(RunFindDuplicatesCommand());
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(1, Layer(0)->CountItems(false, ITEM_FLASH));
}
