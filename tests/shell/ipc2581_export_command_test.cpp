// File > Export > IPC-2581 through the dispatcher: the save dialog, the options window answered
// by a script, the file written with its options, and a cancel of either dialog writing nothing
// and logging nothing.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ShellFixture.h"
#include "appsvc/LogList.h"
#include "io/ipc2581/write/Export2581Dialog.h"
#include "layers/Layer.h"
#include "platform/UiPort.h"
#include "shell/Dispatcher.h"
#include "shell/Ipc2581ExportCommand.h"
#include "shell/WindowDialogs.h"

namespace fs = std::filesystem;

namespace {

// Plays the user of the options window: it picks a revision, a mode and metric units, then presses
// OK or cancels, as the answer flag says. The tests queue the save dialog's reply, run command
// 1677 and look at the written file and the log. The save dialog comes first, so cancelling it
// keeps the options window from being shown.
struct ScriptedIpc2581Dialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowExportIpc2581(CExport2581Dlg& dialog) override
    {
        ++shown;
        dialog.ChangeFormatVersion("Revision B");
        dialog.ChangeMode("FABRICATION/2");
        dialog.metric = 1;
        // OnOK runs only when the answer is yes. A cancelled window has therefore had its options
        // changed but never confirmed.
        return answer && dialog.OnOK();
    }
    int shown = 0;
    bool answer = true;
};

class Ipc2581ExportCommandTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        RegisterIpc2581ExportCommand();
        SetWindowDialogs(&dialogs);
        // Puts a flash on the first layer, so the exported board has some content.
        ASSERT_TRUE(m_table->GetLayer(0)->AddFlash(TPt<int>(2540000, 2540000), 10, 0, 0, 0, false));
        output = (fs::path(m_folder.Path()) / "board.xml").string();
    }
    void TearDown() override
    {
        // Takes back the pointer to the member dialogs before the fixture goes away.
        SetWindowDialogs(nullptr);
        ShellTest::TearDown();
    }
    static bool LoggedBegin()
    {
        for (const tagBXLOG& e : LogEntries())
            if (e.text.find("Begin Export IPC-2581") != std::string::npos)
                return true;
        return false;
    }
    ScriptedIpc2581Dialogs dialogs;
    std::string output;
};

}  // namespace

TEST_F(Ipc2581ExportCommandTest, OkWritesTheFileWithTheDialogsOptions)
{
    HeadlessUiPort().PushFileAnswer(output);
    ASSERT_TRUE(RunCommandOperation(1677, 0));
    EXPECT_EQ(dialogs.shown, 1);
    // If no file was written, the stream yields no text and the searches below fail, so a missing
    // file needs no check of its own.
    std::ifstream in(output);
    std::stringstream text;
    text << in.rdbuf();
    // The choice "FABRICATION/2" is split at the slash into a mode and a level.
    EXPECT_NE(text.str().find("<FunctionMode mode=\"FABRICATION\" level=\"2\" />"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("units=\"MILLIMETER\""), std::string::npos);
    EXPECT_TRUE(LoggedBegin());
}

TEST_F(Ipc2581ExportCommandTest, CancellingEitherDialogWritesAndLogsNothing)
{
    HeadlessUiPort().PushFileAnswer(std::nullopt);
    ASSERT_TRUE(RunCommandOperation(1677, 0));
    // Still zero: the first cancel came at the save dialog. The second run gets a file name and is
    // cancelled in the options window, which brings the count to one.
    EXPECT_EQ(dialogs.shown, 0);
    HeadlessUiPort().PushFileAnswer(output);
    dialogs.answer = false;
    ASSERT_TRUE(RunCommandOperation(1677, 0));
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_FALSE(fs::exists(output));
    EXPECT_FALSE(LoggedBegin());
}
