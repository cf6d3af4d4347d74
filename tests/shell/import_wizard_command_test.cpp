// File > Import > Wizard (1800) headless: the window's part scripted (the folder typed, the
// buttons pressed, a format edited), the job imported in one undo frame; without a window the
// command counts as cancelled.
#include <filesystem>
#include <fstream>

#include "ShellFixture.h"
#include "commands/edit/Undo.h"
#include "io/gerber/FormatDialogs.h"
#include "io/import/wizard/ImportWizard.h"
#include "layers/Layer.h"
#include "shell/ImportCommands.h"
#include "shell/WindowDialogs.h"

namespace fs = std::filesystem;

namespace {

struct WizardDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowImportWizard(CImportWizardSheet& sheet) override
    {
        ++shown;
        // An empty std::function would throw when called, so a test without a script gets false,
        // the same answer as Cancel.
        return script && script(sheet);
    }
    bool ShowGerberImportFormat(CGerberImportFormatModel& dialog) override
    {
        ++formatShown;
        // Differs from the 2.4 format that the Gerber text declares, so finding 3.5 in the cell
        // later proves that the edit came through this dialog.
        dialog.digits = "3.5";
        return true;
    }
    std::function<bool(CImportWizardSheet&)> script;
    int shown = 0, formatShown = 0;
};

const char* kTopLayer = "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0100*%\nD10*\nX0Y0D03*\nX10000Y10000D03*\nM02*\n";
const char* kDrill = "M48\nINCH,LZ\nT1C0.0320\n%\nT1\nX010000Y010000\nX020000Y010000\nX030000Y010000\nM30\n";

class ImportWizardCommandTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        RegisterImportCommands();
        SetWindowDialogs(&dialogs);
        HeadlessUiPort().Clear();
        for (int i = 0; i < 2; ++i)
            m_table->GetLayer(i)->Type = LT_UNDEFINED;
        ASSERT_TRUE(SetUndoEnabled(true));
        m_job = fs::path(m_folder.Path()) / "job";
        fs::create_directories(m_job);
        // The temporary stream closes at the end of the statement, so the file is complete on disk
        // before the wizard looks at the folder.
        std::ofstream(m_job / "top.gbr", std::ios::binary) << kTopLayer;
        std::ofstream(m_job / "holes.drl", std::ios::binary) << kDrill;
    }
    void TearDown() override
    {
        // The registered pointer refers to a member of this fixture and must be gone before the
        // fixture is destroyed.
        SetWindowDialogs(nullptr);
        ShellTest::TearDown();
    }
    const CLayer* LayerOf(const std::string& file) const
    {
        for (int i = 0; i < m_table->GetCount(); ++i)
            if (const CLayer* l = m_table->GetLayer(i); l && fs::path(l->File).filename() == file)
                return l;
        return nullptr;
    }
    WizardDialogs dialogs;
    fs::path m_job;
};

TEST_F(ImportWizardCommandTest, FinishImportsTheTickedFilesInOneUndoFrame)
{
    // The script runs inside RunCommandOperation. It uses EXPECT because the ASSERT macros need a
    // function that returns void.
    dialogs.script = [this](CImportWizardSheet& sheet) {
        sheet.page1.folder = m_job.string();
        EXPECT_TRUE(sheet.Next());
        EXPECT_EQ(sheet.page2.rows.size(), 2u);
        // The Gerber file's format edited from its "Data Format" cell.
        for (std::size_t i = 0; i < sheet.page2.rows.size(); ++i)
            if (sheet.page2.rows[i].cells[0] == "top.gbr") {
                // Leads to ShowGerberImportFormat above, hence the count of one in formatShown.
                // The row is searched for by name, so the order of the files in the folder does
                // not matter.
                sheet.page2.EditDataFormat(static_cast<int>(i), {});
                EXPECT_EQ(sheet.page2.rows[i].cells[2].substr(0, 11), "RS274X,3.5,");
            }
        EXPECT_TRUE(sheet.Next());
        EXPECT_EQ(sheet.page, 3);
        return sheet.Finish();
    };
    const int undo = GetUndoCount();
    ASSERT_TRUE(RunCommandOperation(1800, 0));
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_EQ(dialogs.formatShown, 1);
    const CLayer* top = LayerOf("top.gbr");
    const CLayer* holes = LayerOf("holes.drl");
    ASSERT_NE(top, nullptr);
    ASSERT_NE(holes, nullptr);
    EXPECT_FALSE(top->IsEmpty(true));
    EXPECT_EQ(holes->Type, LT_NC);
    // Two files were imported, yet the count rises by one: a single undo takes back both.
    EXPECT_EQ(GetUndoCount(), undo + 1);
    EXPECT_NE(std::find(views.begin(), views.end(), ViewOp::All), views.end());
}

TEST_F(ImportWizardCommandTest, CancelOrNoWindowImportsNothing)
{
    dialogs.script = [this](CImportWizardSheet& sheet) {
        sheet.page1.folder = m_job.string();
        EXPECT_TRUE(sheet.Next());
        return false;
    };
    const int undo = GetUndoCount();
    ASSERT_TRUE(RunCommandOperation(1800, 0));
    // The second run has no window to ask, so shown stays at 1. The command still returns true, as
    // it does after Cancel.
    SetWindowDialogs(nullptr);
    ASSERT_TRUE(RunCommandOperation(1800, 0));
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_EQ(LayerOf("top.gbr"), nullptr);
    EXPECT_EQ(GetUndoCount(), undo);
}

}  // namespace
