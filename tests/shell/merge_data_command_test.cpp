// Tools > Panelize > Merge Data through the dispatcher: the mode asked for, the window step with
// its question and click delay, the layer step, and the macro's run without questions.
#include <gtest/gtest.h>

#include <fstream>

#include "ShellFixture.h"
#include "appsvc/Env.h"
#include "commands/edit/SelectFilter.h"
#include "commands/edit/Undo.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "panel/MergeData.h"
#include "shell/CommandState.h"
#include "shell/MergeDataCommand.h"
#include "shell/WindowDialogs.h"

namespace {

// Runs the merge-data command over three flashes of layer 0 and compares their attribute flags, in
// item order, with what the mode must leave. Two flashes lie inside the typed window and one far
// outside, so the third value shows any change beyond the window. A test queues the mode text, and
// where needed the Yes or No, in the headless UI port before the step that asks for it, then types
// the corners. The macro run takes its mode from MergeDataMode() and queues no answers.
struct MergeDataDialogs : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
};

class MergeDataCommandTest : public shelltest::CommandTest<MergeDataDialogs> {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        CLayer* layer = m_table->GetLayer(0);
        // Only this first flash starts with the attribute, so Merged() reads {true, false, false}
        // until a command changes something.
        ASSERT_TRUE(layer->AddFlash({0, 0}, 10, kMergeDataItemFlag, 0, 0, false));
        ASSERT_TRUE(layer->AddFlash({100, 0}, 10, 0, 0, 0, false));
        ASSERT_TRUE(layer->AddFlash({50000, 0}, 10, 0, 0, 0, false));  // outside the windows
        CSelectFilter& f = CurrentSelectFilter();
        // Clears every layer in the shared filter and then turns on layer 0 alone. assign keeps
        // the size, and the index below does not grow the list, so it must already have an entry.
        f.layers.assign(f.layers.size(), 0);
        f.layers[0] = 1;
    }
    // The merge-data flags of layer 0's items in order.
    std::vector<bool> Merged() const
    {
        std::vector<bool> out;
        CLayer* l = m_table->GetLayer(0);
        // A slot without an item is skipped, so positions in the result follow the items and can
        // differ from slot numbers.
        for (int64_t k = 0; k < l->GetSlotCount(); ++k)
            if (CDbItem* it = l->GetItem(static_cast<int>(k)))
                out.push_back((it->GetFlags() & kMergeDataItemFlag) != 0);
        return out;
    }
    void Start(const char* mode, std::uint32_t selection)
    {
        CurrentSelectFilter().mode = selection;
        // The mode must be queued first, because the command asks for it while it starts. A
        // failing ASSERT here leaves only this helper, not the test that called it.
        HeadlessUiPort().PushStringAnswer(std::string(mode));
        ASSERT_TRUE(RunCommandOperation(kCmdToolsPanelizeMergeData, 0));
    }
};

TEST_F(MergeDataCommandTest, TheModesChangeTheItemsOfAWindow)
{
    const struct {
        const char* mode;
        std::vector<bool> after;
    } cases[] = {
        {"3", {false, true, false}},  // invert: each the opposite
        {"2", {false, false, false}},
        {"1", {true, true, false}},
        {"x", {false, false, false}},  // no number reads as 0: remove
        {"7", {true, false, false}},   // no such mode: nothing changes, still a frame
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // The round before has changed these two flags, so each case sets them again. The third
        // item needs no reset, as it stays outside the windows.
        m_table->GetLayer(0)->GetItem(0)->SetFlags(kMergeDataItemFlag);
        m_table->GetLayer(0)->GetItem(1)->SetFlags(0);
        const int frames = GetUndoCount();
        Start(c.mode, kSelectWindow);
        ASSERT_TRUE(IsCommandActive());
        HeadlessUiPort().PushAnswer(IdYes);
        Type(-10, -10);
        Type(200, 10);
        EXPECT_EQ(Merged(), c.after);
        EXPECT_EQ(GetUndoCount(), frames + 1);
        EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "MergeData Change Window");
        EXPECT_EQ(Texts().back(), "Confirm: Change Merge Data Attribute(s)?");
        EXPECT_TRUE(IsCommandActive());  // the next window
        EndActiveCommand();
        HeadlessUiPort().Clear();
    }
}

// Remove over items none of which carries the attribute changes nothing, and still records the
// one frame of the window.
TEST_F(MergeDataCommandTest, RemoveOnItemsWithoutTheAttributeChangesNoneInOneFrame)
{
    // Takes away the one attribute the fixture sets, so that remove finds nothing to do.
    m_table->GetLayer(0)->GetItem(0)->SetFlags(0);
    const int frames = GetUndoCount();
    Start("2", kSelectWindow);
    HeadlessUiPort().PushAnswer(IdYes);
    Type(-10, -10);
    Type(200, 10);
    EXPECT_EQ(Merged(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(GetUndoCount(), frames + 1);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "MergeData Change Window");
    EndActiveCommand();
}

TEST_F(MergeDataCommandTest, ASecondCornerWithinTheClickDelayMakesNoWindow)
{
    Start("1", kSelectWindow);
    // With points only 100 ms apart the second corner is ignored, but the first one stays in
    // force. After the clock moves on by 600 ms the same second corner closes the window and
    // brings up the question.
    typeAdvanceMs = 100;
    Type(-10, -10);
    Type(200, 10);  // too soon
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(Merged(), (std::vector<bool>{true, false, false}));
    clock.AdvanceMs(600);
    HeadlessUiPort().PushAnswer(IdNo);
    Type(200, 10);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Confirm: Change Merge Data Attribute(s)?"});
    EXPECT_EQ(Merged(), (std::vector<bool>{true, false, false}));  // No changes nothing
}

TEST_F(MergeDataCommandTest, CancelInTheModeDialogEndsTheCommand)
{
    // An empty optional stands for Cancel. It differs from a text without a number, which still
    // runs the command as remove.
    HeadlessUiPort().PushStringAnswer(std::nullopt);
    ASSERT_TRUE(RunCommandOperation(kCmdToolsPanelizeMergeData, 0));
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(HeadlessUiPort().StringDialogs().at(0).prompt, "Panelize Merge Data (1=Add,2=Remove,3=Invert)");
    EXPECT_EQ(HeadlessUiPort().StringDialogs().at(0).initial, "1");
}

TEST_F(MergeDataCommandTest, AMacroChangesTheLayersWithoutAskingAndStops)
{
    GetDesignEnv().MacroRunning = 1;
    MergeDataMode() = 1;
    CurrentSelectFilter().mode = kSelectLayer;
    ASSERT_TRUE(RunCommandOperation(kCmdToolsPanelizeMergeData, 0));
    // The layer step has no window, so the far flash at 50000 gets the attribute too.
    EXPECT_EQ(Merged(), (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(Texts().empty());
    EXPECT_FALSE(IsCommandActive());
    // The command clears the layer bit of the shared filter when it is done, so another layer run
    // has to set the mode again.
    EXPECT_EQ(CurrentSelectFilter().mode & kSelectLayer, 0u);
}

}  // namespace
