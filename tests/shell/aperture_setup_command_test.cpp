// Setup > Apertures through the dispatcher: without a window the list stays as it was; the
// window's OK keeps its edit, its Cancel gives the list back; a D-code argument opens at it.
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "apertures/ApertureList.h"
#include "commands/edit/ApertureSetup.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

namespace {

struct ApertureSetupDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowApertureSetup(CApertureSetupModel& model) override
    {
        model.Start();
        opened.push_back(model.CurrentDCode());
        HeadlessUiPort().PushStringAnswer(std::string("30"));
        model.AddDCodeCommand();
        return ok && model.Ok();
    }
    bool ok = true;
    std::vector<int> opened;
};

class ApertureSetupCommandTest : public shelltest::ShellTest {};

TEST_F(ApertureSetupCommandTest, TheWindowsOkKeepsAndItsCancelRestores)
{
    DispatchCommand(2200);
    EXPECT_FALSE(m_apertures->IsDefined(30));
    EXPECT_FALSE(m_apertures->HasBackup());

    ApertureSetupDialogs dialogs;
    SetWindowDialogs(&dialogs);
    dialogs.ok = false;
    DispatchCommand(2200);
    EXPECT_FALSE(m_apertures->IsDefined(30));
    EXPECT_FALSE(m_apertures->HasBackup());
    dialogs.ok = true;
    RunCommandOperation(2200, 11);
    EXPECT_TRUE(m_apertures->IsDefined(30));
    EXPECT_FALSE(m_apertures->HasBackup());
    EXPECT_EQ(dialogs.opened, (std::vector<int>{-1, 11}));
    SetWindowDialogs(nullptr);
}

}  // namespace
