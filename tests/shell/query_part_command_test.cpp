// Query > Part through the dispatcher: its menu item is on, the dialog comes with the command and
// goes with it, and closing it ends the command.
#include "ShellFixture.h"

#include "appsvc/PromptLine.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "parts/QueryPartDialog.h"

namespace {

using shelltest::ShellTest;

class QueryPartCommandTest : public ShellTest {
protected:
    void TearDown() override
    {
        if (IsCommandActive())
            EndActiveCommand();
        ShellTest::TearDown();
    }
};

}  // namespace

TEST_F(QueryPartCommandTest, TheDialogComesAndGoesWithTheCommand)
{
    EXPECT_TRUE(CanDispatchCommand(3170));
    ASSERT_EQ(DispatchCommand(3170), 1);
    ASSERT_TRUE(IsCommandActive());
    EXPECT_EQ(CurrentCommand(), 3170);
    EXPECT_EQ(GetPromptCommand(), "Query Part");
    EXPECT_EQ(GetPrompt(), "Double click or touch enter to search");
    CQueryPartDialog* dialog = QueryPartDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_STREQ(dialog->PositionEntry(), "QueryPartPos");

    // Asked again while open: the same dialog.
    ASSERT_EQ(DispatchCommand(3170), 1);
    EXPECT_EQ(QueryPartDialog(), dialog);

    // Its close button ends the command.
    dialog->Close();
    EXPECT_EQ(QueryPartDialog(), nullptr);
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(CurrentCommand(), -1);
    EXPECT_EQ(GetPromptCommand(), "");

    // Ending the command closes it.
    ASSERT_EQ(DispatchCommand(3170), 1);
    ASSERT_NE(QueryPartDialog(), nullptr);
    EndActiveCommand();
    EXPECT_EQ(QueryPartDialog(), nullptr);
}
