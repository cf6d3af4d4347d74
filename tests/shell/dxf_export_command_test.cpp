// File > Export > DXF through the dispatcher: the options window answered by a script, the file
// written with what it stored, the recorded EXPORTDXF block, and Cancel writing nothing.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ShellFixture.h"
#include "appsvc/Env.h"
#include "io/dxf/write/DxfExportDialog.h"
#include "layers/Layer.h"
#include "macro/Macro.h"
#include "macro/MacroRecorder.h"
#include "shell/Dispatcher.h"
#include "shell/DxfExportCommand.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

namespace fs = std::filesystem;

namespace {

// The options window as a user answers it: the output file typed, then OK (the model checks and
// stores) or Cancel.
struct ScriptedDxfDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowExportDxf(CExportDXFDialog& dialog) override
    {
        ++shown;
        dialog.outputFile = output;
        dialog.metric = true;
        return answer && dialog.OnOK();
    }
    int shown = 0;
    bool answer = true;
    std::string output;
};

class DxfExportCommandTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        RegisterDxfExportCommand();
        SetWindowDialogs(&dialogs);
        ASSERT_TRUE(m_table->GetLayer(0)->AddFlash(TPt<int>(2540000, 2540000), 10, 0, 0, 0, false));
        dialogs.output = (fs::path(m_folder.Path()) / "board").string();
    }
    void TearDown() override
    {
        SetWindowDialogs(nullptr);
        SetMacroRecording(false);
        ShellTest::TearDown();
    }
    ScriptedDxfDialogs dialogs;
};

}  // namespace

TEST_F(DxfExportCommandTest, OkWritesTheFileAndRecordsTheBlock)
{
    SetMacroRecording(true);
    ASSERT_TRUE(RunCommandOperation(1700, 0));
    EXPECT_EQ(dialogs.shown, 1);
    const std::string written = dialogs.output + ".dxf";
    ASSERT_TRUE(fs::exists(written));
    std::ifstream in(written);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("\nINSERT\n"), std::string::npos);
    EXPECT_EQ(GetDesignEnv().DxfExport.OutputFile, written);
    EXPECT_EQ(GetDesignEnv().DxfExport.Metric, 1);
    const std::string recorded = MacroRecorderState().text;
    EXPECT_NE(recorded.find("EXPORTDXF"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("\tMetric\t\t$$YES\n"), std::string::npos) << recorded;
}

TEST_F(DxfExportCommandTest, CancelWritesNothing)
{
    dialogs.answer = false;
    ASSERT_TRUE(RunCommandOperation(1700, 0));
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_FALSE(fs::exists(dialogs.output + ".dxf"));
    EXPECT_TRUE(GetDesignEnv().DxfExport.OutputFile.empty());
}
