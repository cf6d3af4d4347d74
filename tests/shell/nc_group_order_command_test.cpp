// Set NC Group Order through its command number: the dialog's settings start the running number,
// picks and windows give it out, the keys move it; order numbers are shown while it runs.
#include "ShellFixture.h"

#include <climits>

#include "appsvc/AbortCheck.h"
#include "appsvc/HotKeys.h"
#include "appsvc/PromptLine.h"
#include "commands/edit/EditRun.h"
#include "commands/edit/Undo.h"
#include "layers/Layer.h"
#include "model/DrillItems.h"
#include "model/ItemStore.h"
#include "nc/NcGroupOrder.h"
#include "shell/CommandKeys.h"
#include "shell/Dispatcher.h"
#include "shell/WindowDialogs.h"
#include "view/ViewWindow.h"

namespace {

// Fills the order dialog from the fields below, which a test sets before it calls Start(), and
// passes on the dialog's own verdict from OnOK().
struct OrderDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowOrderNcItems(COrderItemsDialog& d, tagNC_INFO& settings) override
    {
        d.SetStartingMethod(method);
        d.SetSequence(sequence);
        d.SetMergeData(merge);
        return d.OnOK(settings);
    }
    int method = COrderItemsDialog::kSelectionFirst;
    // The number to start from; the window test sets it to 20 together with kGroupNumber.
    int sequence = 0;
    bool merge = false;
};

constexpr int kCmdOrder = 2350;

// Puts four drills on layer 1 at x = 0, 1000000, 2000000 and 3000000 with the groups 5, 7, 5, 7.
// The expected numbers follow from these: 4 lies below all of them, 6 is carried by none and 8 is
// one past the largest.
class NcGroupOrderCommandTest : public shelltest::CommandTest<OrderDialogs> {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        m_nc = m_table->GetLayer(1);
        GetDesignEnv().ActiveLayer = 1;
        GetDesignEnv().NcInfo.OrderLayer = 1;
        // Off at the start, so a test can see the command switch the order numbers on and put them
        // back to 0 at its end.
        GetDesignEnv().DisplayNC.OrderNumbers = 0;
        m_table->GetLayer(0)->Visibility = 0;
        // Wide enough for every point the tests type, the farthest being (4500000, 4500000).
        SetViewWindowRect(TRct<int>(-5000000, -5000000, 5000000, 5000000));
        for (int i = 0; i < 4; ++i)
            Drill(i * 1000000, 5 + 2 * (i % 2));  // groups 5, 7, 5, 7
    }
    CDbItem* Drill(int x, int group)
    {
        CDbDrill d(TPt<int>(x, 0), 1, group);
        EXPECT_TRUE(m_nc->AddItem(&d, SLOT_INDEXED, false, false));
        return m_nc->GetLastItem();
    }
    // Finds a drill by its x, which is unique as they stand 1000000 apart. INT_MIN says that none
    // was found and equals no group number expected here.
    int GroupAt(int x) const
    {
        for (CDbItem* item : LiveItemsOf(*m_nc))
            if (item->GetLocation().x == x)
                return item->GetNCGroup();
        return INT_MIN;
    }
    // The mode has to be set before the command starts. A failed ASSERT leaves only this helper;
    // the test that called it goes on.
    void Start(uint32_t mode)
    {
        CurrentSelectFilter().mode = mode;
        ASSERT_TRUE(RunCommandOperation(kCmdOrder, 0));
        ASSERT_TRUE(IsCommandActive());
    }
    // Hands the key straight to the current view input handler, so it reaches whichever command is
    // active.
    void Key(int key, unsigned modifiers = 0)
    {
        CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, key, modifiers, 0, 0, 1});
    }
    CLayer* m_nc = nullptr;
};

}  // namespace

// The lowest group is 5, so numbering starts at 4. The far drill is picked first and gets 4, the
// one at 0 gets 5, and 6 is next: the numbers follow the order of picking, not the position.
TEST_F(NcGroupOrderCommandTest, InitialSelectionFirstGoesBeforeEveryGroupAndRisesByOne)
{
    Start(kSelectItem);
    EXPECT_EQ(GetPrompt(), "select item... [4] (N)ext, (P)rev, (F)irst, (L)ast, (G)oto");
    EXPECT_EQ(GetDesignEnv().DisplayNC.OrderNumbers, 1);
    const std::vector<PopupMenuEntry> keys = CommandKeyMenuEntries(ProgramHotKeys());
    ASSERT_EQ(keys.size(), 6u);  // a separator, then the five keys
    EXPECT_EQ(keys[1].text, "First Item\tF");
    EXPECT_EQ(keys[5].text, "Goto Item\tG");

    Type(3000000, 0);
    Type(0, 0);
    EXPECT_EQ(GroupAt(3000000), 4);
    // This drill had group 5 from the start; it is the prompt's step to 6 that shows the number
    // was given out.
    EXPECT_EQ(GroupAt(0), 5);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Order NC Item");
    EXPECT_EQ(GetPrompt(), "select item... [6] (N)ext, (P)rev, (F)irst, (L)ast, (G)oto");

    // Ending the command undoes its surroundings as well: the number display goes back to 0 and
    // its keys leave the menu.
    EndActiveCommand();
    EXPECT_EQ(GetDesignEnv().DisplayNC.OrderNumbers, 0);
    EXPECT_TRUE(CommandKeyMenuEntries(ProgramHotKeys()).empty());
    EXPECT_EQ(CurrentCommand(), -1);
}

TEST_F(NcGroupOrderCommandTest, KeysMoveTheNumberAndNAtTheLargestKeepsIt)
{
    Start(kSelectItem);
    const struct {
        int key;
        // N and P move between numbers that items carry: from 7, P goes to 5 and passes over 6,
        // which no drill has. N at 7 finds nothing larger and stays.
        int number;
    } steps[] = {{'L', 7}, {'N', 7}, {'P', 5}, {'F', 5}, {'N', 7}};
    for (const auto& s : steps) {
        Key(s.key);
        EXPECT_EQ(GetPrompt(), "select item... [" + std::to_string(s.number) + "] (N)ext, (P)rev, (F)irst, (L)ast, (G)oto")
            << static_cast<char>(s.key);
    }
    HeadlessUiPort().PushStringAnswer(std::string("42"));
    Key('G');
    EXPECT_EQ(GetPrompt(), "select item... [42] (N)ext, (P)rev, (F)irst, (L)ast, (G)oto");
    // A number no item carries is used for the next pick all the same.
    Type(1000000, 0);
    EXPECT_EQ(GroupAt(1000000), 42);
    // With Shift the key is the program's, not the command's.
    Key('L', kModShift);
    EXPECT_EQ(GetPrompt(), "select item... [43] (N)ext, (P)rev, (F)irst, (L)ast, (G)oto");
}

TEST_F(NcGroupOrderCommandTest, AWindowGivesOneNumberAndAnEmptyOneStillRaisesIt)
{
    dialogs.method = COrderItemsDialog::kGroupNumber;
    dialogs.sequence = 20;
    dialogs.merge = true;
    Start(kSelectWindow);
    EXPECT_EQ(GetPrompt(), "select first point... [20] (N)ext, (P)rev, (F)irst, (L)ast, (G)oto");
    Type(-500000, -500000);
    EXPECT_EQ(GetPrompt(), "select second point... [20] (N)ext, (P)rev, (F)irst, (L)ast, (G)oto");
    // The window ends at x = 1500000 and so takes the drills at 0 and 1000000. Both get 20, as the
    // number rises once per window and not once per item.
    Type(1500000, 500000);
    EXPECT_EQ(GroupAt(0), 20);
    EXPECT_EQ(GroupAt(1000000), 20);
    EXPECT_EQ(GroupAt(2000000), 5);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Order NC Window");
    // Checks both directions: drills that got 20 carry the merge flag, and the two outside the
    // window do not.
    for (CDbItem* item : LiveItemsOf(*m_nc))
        EXPECT_EQ(item->HasFlag(IF_NC_MERGE), item->GetNCGroup() == 20);
    const int steps = GetUndoCount();
    // No drill lies up here. No undo step is added, yet the number goes from 21 to 22.
    Type(-4000000, 4000000);
    Type(-3000000, 3000000);
    EXPECT_EQ(GetUndoCount(), steps);
    EXPECT_EQ(GetPrompt(), "select first point... [22] (N)ext, (P)rev, (F)irst, (L)ast, (G)oto");
    // Esc drops a first corner only; with a given number the next Esc ends the command.
    Type(0, 0);
    CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, kKeyEscape, 0, 0, 0, 1});
    EXPECT_EQ(GetPrompt(), "select first point... [22] (N)ext, (P)rev, (F)irst, (L)ast, (G)oto");
    CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, kKeyEscape, 0, 0, 0, 1});
    EXPECT_FALSE(IsCommandActive());
}

TEST_F(NcGroupOrderCommandTest, FollowingTheSelectionStartsAfterThePickedItem)
{
    dialogs.method = COrderItemsDialog::kFollowSelection;
    Start(kSelectItem);
    EXPECT_EQ(GetPrompt(), "specify item to order items after... (N)ext, (P)rev, (F)irst, (L)ast, (G)oto");
    Type(4500000, 4500000);  // nothing there: still no number
    EXPECT_EQ(GetPrompt(), "specify item to order items after... (N)ext, (P)rev, (F)irst, (L)ast, (G)oto");
    // This drill has group 7, so numbering goes on at 8. The pick only chooses where to start; the
    // next one hands out the first number.
    Type(1000000, 0);
    EXPECT_EQ(GetPrompt(), "select item... [8] (N)ext, (P)rev, (F)irst, (L)ast, (G)oto");
    Type(2000000, 0);
    EXPECT_EQ(GroupAt(2000000), 8);
    // Esc goes back to choosing the item to follow, then ends.
    CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, kKeyEscape, 0, 0, 0, 1});
    EXPECT_TRUE(IsCommandActive());
    CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, kKeyEscape, 0, 0, 0, 1});
    EXPECT_FALSE(IsCommandActive());
}

TEST_F(NcGroupOrderCommandTest, AnOrderLayerThatIsNoNcLayerIsRefused)
{
    GetDesignEnv().NcInfo.OrderLayer = 0;
    // A separate dialog is needed because OrderDialogs is final and does not set the layer text.
    // "1" stands for layer index 0, as the dialog's text counts from one.
    struct Refusing final : IWindowDialogs {
        bool ShowExportNC(CExportNCDlg&) override { return false; }
        bool ShowOrderNcItems(COrderItemsDialog& d, tagNC_INFO& settings) override
        {
            d.SetLayerText("1");
            return d.OnOK(settings);
        }
    } refusing;
    SetWindowDialogs(&refusing);
    // True although the layer is refused: the command number was handled, but no command stays
    // active.
    ASSERT_TRUE(RunCommandOperation(kCmdOrder, 0));
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Warning: Order layer must have a layer type of \"NC\"."}));
    // refusing ends with this test, so the fixture's dialogs are put back before the pointer could
    // outlive it.
    SetWindowDialogs(&dialogs);
}
