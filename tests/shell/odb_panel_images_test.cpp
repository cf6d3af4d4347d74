// A panel job opened through File > Open: the panel becomes the design, each board step a design
// file of its own that waits in the session folder; the first save moves them beside the design
// (asking before it replaces files of their names), and a design closed unsaved drops them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ProgramFixture.h"
#include "appsvc/Options.h"
#include "io/import/cad/ImportOptions.h"
#include "io/import/cad/PanelImages.h"
#include "io/native/DesignContext.h"
#include "io/native/NativeFormat.h"
#include "layers/LayerTable.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"
#include "shell/Dispatcher.h"
#include "shell/Document.h"
#include "shell/WindowDialogs.h"

namespace fs = std::filesystem;

namespace {

class OdbPanelImagesTest : public shelltest::ProgramTest {
protected:
    OdbPanelImagesTest() : shelltest::ProgramTest("odb-panel-images") {}
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (HasFatalFailure())
            return;
        WriteJob();
    }
    void Write(const std::string& rel, const std::string& text) const
    {
        const fs::path p = fs::path(Job()) / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    std::string Job() const { return m_folder / "job"; }
    // A panel of two boards, pcb and pcb2, each with a pad on its top layer.
    void WriteJob() const
    {
        std::string matrix;
        int col = 1;
        for (const char* step : {"panel", "pcb", "pcb2"})
            matrix += "STEP {\nCOL=" + std::to_string(col++) + "\nNAME=" + step + "\n}\n";
        matrix += "LAYER {\nROW=1\nCONTEXT=BOARD\nTYPE=SIGNAL\nNAME=top\nPOLARITY=POSITIVE\n}\n";
        Write("matrix/matrix", matrix);
        std::string repeats;
        for (const char* step : {"pcb", "pcb2"})
            repeats += std::string("STEP-REPEAT {\nNAME=") + step +
                "\nX=0\nY=0\nDX=1\nDY=1\nNX=2\nNY=1\nANGLE=0\nFLIP=NO\nMIRROR=NO\n}\n";
        Write("steps/panel/stephdr", "UNITS=INCH\n" + repeats);
        for (const char* step : {"pcb", "pcb2"}) {
            Write(std::string("steps/") + step + "/stephdr", "UNITS=INCH\n");
            Write(std::string("steps/") + step + "/layers/top/features", "UNITS=INCH\n$0 r20\nP 0.1 0.1 0 P 0 0\n");
        }
    }
    // Opens the job's panel step (the chooser's first entry) as the design.
    void OpenPanel()
    {
        HeadlessUiPort().PushListAnswer(std::vector<int>{0});
        ASSERT_EQ(OpenDocumentFile(Job(), *GetLayerTable()), DocumentOpen::Opened);
    }
    // "Accept Folder" in the file-or-folder dialog, on the job.
    void AcceptJobFolder() const
    {
        FileDialogReply reply;
        reply.acceptedFolder = Job();
        HeadlessUiPort().PushFileDialogReply(reply);
    }
    static int Shown(const std::string& start)
    {
        int n = 0;
        for (const auto& m : HeadlessUiPort().Messages())
            n += m.request.text.rfind(start, 0) == 0;
        return n;
    }
};

}  // namespace

TEST_F(OdbPanelImagesTest, StepFilesWaitAndMoveBesideTheDesignAtItsFirstSave)
{
    OpenPanel();
    const tagPANELIMAGES& r = PanelImageRecord();
    ASSERT_TRUE(r.pending);
    EXPECT_EQ(r.names, (std::vector<std::string>{"pcb.prdx", "pcb2.prdx"}));
    EXPECT_NE(DocumentDesignContext(*GetLayerTable()).panelImageSet, 0u);
    for (const std::string& name : r.names) {
        EXPECT_TRUE(fs::exists(r.folder + name)) << name;
        EXPECT_TRUE(fs::equivalent(fs::path(r.folder + name).parent_path(), SessionFolder()));
    }
    const std::string waiting = PanelImageRecord().folder + "pcb.prdx";
    const std::string text = Read(waiting);
    EXPECT_NE(text.find("$Header"), std::string::npos);

    ASSERT_EQ(SaveDesignAs(*GetLayerTable(), Path("panel.prdx")), DocumentSave::Saved);
    EXPECT_EQ(Shown("The following panel image file(s) already exist:"), 0);
    EXPECT_EQ(Read(Path("pcb.prdx")), text);
    EXPECT_TRUE(fs::exists(Path("pcb2.prdx")));
    EXPECT_FALSE(fs::exists(waiting));
    EXPECT_FALSE(PanelImageRecord().pending);
    EXPECT_EQ(DocumentDesignContext(*GetLayerTable()).panelImageSet, 0u);

    // The next save of the design moves nothing again.
    fs::remove(Path("pcb.prdx"));
    ASSERT_EQ(SaveDesignAs(*GetLayerTable(), Path("panel.prdx")), DocumentSave::Saved);
    EXPECT_FALSE(fs::exists(Path("pcb.prdx")));
}

TEST_F(OdbPanelImagesTest, ExistingStepFilesAreReplacedOnlyWhenTheUserSaysYes)
{
    std::ofstream(Path("pcb.prdx")) << "kept";
    OpenPanel();
    HeadlessUiPort().PushAnswer(IdNo);
    EXPECT_NE(SaveDesignAs(*GetLayerTable(), Path("panel.prdx")), DocumentSave::Saved);
    ASSERT_EQ(Shown("The following panel image file(s) already exist:"), 1);
    for (const auto& m : HeadlessUiPort().Messages())
        if (m.request.text.rfind("The following", 0) == 0) {
            EXPECT_EQ(m.request.text,
                      "The following panel image file(s) already exist:\n" + Path("pcb.prdx") +
                          "\n\nDo you want to replace them?");
            EXPECT_EQ(m.request.caption, "Warning");
        }
    // No: the save did not take place, the files still wait.
    EXPECT_FALSE(fs::exists(Path("panel.prdx")));
    EXPECT_EQ(Read(Path("pcb.prdx")), "kept");
    EXPECT_TRUE(PanelImageRecord().pending);

    HeadlessUiPort().PushAnswer(IdYes);
    ASSERT_EQ(SaveDesignAs(*GetLayerTable(), Path("panel.prdx")), DocumentSave::Saved);
    EXPECT_NE(Read(Path("pcb.prdx")), "kept");
    EXPECT_TRUE(fs::exists(Path("pcb2.prdx")));
    EXPECT_FALSE(PanelImageRecord().pending);
}

TEST_F(OdbPanelImagesTest, ADesignClosedUnsavedDropsItsStepFiles)
{
    OpenPanel();
    const std::string waiting = PanelImageRecord().folder + "pcb2.prdx";
    ASSERT_TRUE(fs::exists(waiting));
    HeadlessUiPort().PushAnswer(IdNo);  // do not save the changes
    ASSERT_TRUE(CloseDocument(*GetLayerTable()));
    EXPECT_FALSE(fs::exists(waiting));
    EXPECT_FALSE(PanelImageRecord().pending);
    EXPECT_TRUE(PanelImageRecord().names.empty());
}

TEST_F(OdbPanelImagesTest, ASecondPanelImportDropsTheFirstSetAndTheNewDesignOwnsItsOwn)
{
    OpenPanel();
    const unsigned first = PanelImageRecord().set;
    // File > Import > ODB++ of the job again; the first panel is not saved. The imported design
    // replaces the first one, which drops only the set it owned.
    HeadlessUiPort().PushAnswer(IdNo);
    AcceptJobFolder();
    HeadlessUiPort().PushListAnswer(std::vector<int>{0});
    DispatchCommand(1848);
    EXPECT_NE(PanelImageRecord().set, first);
    // Replacing the first design did not drop the files the second import wrote.
    ASSERT_TRUE(PanelImageRecord().pending);
    for (const std::string& name : PanelImageRecord().names)
        EXPECT_TRUE(fs::exists(PanelImageRecord().folder + name)) << name;
    EXPECT_EQ(DocumentDesignContext(*GetLayerTable()).panelImageSet, PanelImageRecord().set);
}

namespace {

// The ODB++ options as the program's window answers them.
struct ScriptedOdbDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowImportODB(CImportODBDialogModel& dialog) override
    {
        ++shown;
        dialog.SetOption(CImportODBDialogModel::GraphicsOnly);
        return answer;
    }
    int shown = 0;
    bool answer = false;
};

}  // namespace

TEST_F(OdbPanelImagesTest, TheImportCommandShowsTheWindowsOptionsDialog)
{
    ScriptedOdbDialogs dialogs;
    SetWindowDialogs(&dialogs);
    // Cancel in the window reads nothing.
    AcceptJobFolder();
    DispatchCommand(1848);
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_FALSE(PanelImageRecord().pending);
    // OK imports with the window's choice, which the dialog stores.
    dialogs.answer = true;
    AcceptJobFolder();
    HeadlessUiPort().PushListAnswer(std::vector<int>{0});
    DispatchCommand(1848);
    EXPECT_EQ(dialogs.shown, 2);
    EXPECT_EQ(ProfileGetInt("ODB++", CImportODBDialogModel::kGroupText, 99), CImportODBDialogModel::GraphicsOnly);
    EXPECT_TRUE(PanelImageRecord().pending);
    SetWindowDialogs(nullptr);
}
