// Query > Part through the dispatcher: its menu item is on, the dialog comes with the command and
// goes with it, closing it ends the command, and the window side is asked to show it and let go.
#include "ShellFixture.h"

#include <optional>
#include <utility>

#include "appsvc/PromptLine.h"
#include "parts/QueryPartDialog.h"
#include "shell/CommandState.h"
#include "shell/CommandTable.h"
#include "shell/Dispatcher.h"
#include "shell/QueryPartCommand.h"
#include "shell/WindowDialogs.h"
#include "view/ItemQuery.h"

namespace {

using shelltest::ShellTest;

// The window side: which dialog it shows, and how often it was opened and closed.
struct PartWindowRecorder final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    void OpenQueryPart(CQueryPartDialog& d) override
    {
        part = &d;
        ++opened;
    }
    void CloseQueryPart() override
    {
        // As the window does: its place into the model while the model is still there.
        EXPECT_EQ(QueryPartDialog(), part);
        part->SavePosition(30, 60);
        part = nullptr;
        ++closed;
    }
    CQueryPartDialog* part = nullptr;
    int opened = 0, closed = 0;
};

class QueryPartCommandTest : public ShellTest {
protected:
    void TearDown() override
    {
        if (IsCommandActive())
            EndActiveCommand();
        SetWindowDialogs(m_saved);
        ShellTest::TearDown();
    }
    // The recording window side installed in place of the program's.
    PartWindowRecorder& Windows()
    {
        m_saved = WindowDialogs();
        SetWindowDialogs(&m_windows);
        return m_windows;
    }

private:
    PartWindowRecorder m_windows;
    IWindowDialogs* m_saved = nullptr;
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

    // Asked again while open: the running command ends and starts anew with its dialog.
    ASSERT_EQ(DispatchCommand(3170), 1);
    ASSERT_TRUE(IsCommandActive());
    dialog = QueryPartDialog();
    ASSERT_NE(dialog, nullptr);

    // Its close button ends the command and clears the properties bar.
    PropertiesBar().Clear(false);
    PropertiesBar().AddRow("Ref Des", "U1");
    dialog->Close();
    EXPECT_EQ(QueryPartDialog(), nullptr);
    EXPECT_EQ(PropertiesBar().Value("Ref Des"), std::nullopt);
    EXPECT_EQ(PropertiesBar().Value("Type"), "No item selected.");
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(CurrentCommand(), -1);
    EXPECT_EQ(GetPromptCommand(), "");

    // Ending the command closes it.
    ASSERT_EQ(DispatchCommand(3170), 1);
    ASSERT_NE(QueryPartDialog(), nullptr);
    EndActiveCommand();
    EXPECT_EQ(QueryPartDialog(), nullptr);
}

TEST_F(QueryPartCommandTest, TheWindowShowsTheDialogWhileTheCommandRuns)
{
    PartWindowRecorder& windows = Windows();
    // The macro keyword names the same command.
    ASSERT_EQ(FindNamedCommand("AssemblyPartsQuery"), 3170);
    ASSERT_EQ(DispatchCommand(FindNamedCommand("AssemblyPartsQuery")), 1);
    EXPECT_EQ(windows.opened, 1);
    ASSERT_NE(windows.part, nullptr);
    EXPECT_EQ(windows.part, QueryPartDialog());

    // Asked again while open: the dispatcher ends the running command first, so the window is
    // closed and shown anew over the new dialog, never two at once.
    ASSERT_EQ(DispatchCommand(3170), 1);
    EXPECT_EQ(windows.closed, 1);
    EXPECT_EQ(windows.opened, 2);
    EXPECT_EQ(windows.part, QueryPartDialog());

    // Both ways out close the window once, and its place is kept for the next time.
    const struct {
        const char* how;
        bool byButton;
    } ends[] = {{"Close button", true}, {"command ended", false}};
    for (const auto& e : ends) {
        SCOPED_TRACE(e.how);
        windows.opened = windows.closed = 0;
        if (!QueryPartDialog()) {
            ASSERT_EQ(DispatchCommand(3170), 1);
        }
        ASSERT_NE(windows.part, nullptr);
        if (e.byButton)
            windows.part->Close();
        else
            EndActiveCommand();
        EXPECT_EQ(windows.closed, 1);
        EXPECT_EQ(windows.part, nullptr);
        EXPECT_FALSE(IsCommandActive());
        ASSERT_EQ(DispatchCommand(3170), 1);
        ASSERT_NE(QueryPartDialog(), nullptr);
        const auto place = QueryPartDialog()->StoredPosition();
        ASSERT_TRUE(place.has_value());
        EXPECT_EQ(*place, std::make_pair(30, 60));
        EndActiveCommand();
    }
    // Ending a command that was already closed asks the window nothing more.
    windows.closed = 0;
    EndQueryPart(0);
    EXPECT_EQ(windows.closed, 0);
}
