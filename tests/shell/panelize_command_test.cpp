// Tools > Panelize through the dispatcher: the dialog's OK, Update Virtual Panel Layers and the
// run of the panel chosen, the report question with its file dialog, the macro's variables, the
// set-up menu through the layer set dialog, and Cancel.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "ShellFixture.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "appsvc/VirtualPanelRule.h"
#include "commands/edit/Undo.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "macro/Macro.h"
#include "panel/PanelizeDialog.h"
#include "panel/VirtualPanels.h"
#include "shell/CommandState.h"
#include "shell/LayerSetSetup.h"
#include "shell/PanelizeCommand.h"
#include "shell/WindowDialogs.h"

namespace {

// Drives the Panelize command through the dispatcher with a scripted dialog, runs PANELIZE blocks
// from a macro file, and checks the design that results. A command test stores its steps in the
// dialog port and queues the answers to later questions before it starts the command, because the
// port plays the steps on the dialog and gives OK or Cancel while the command is running. A macro
// test writes a small macro, loads it and runs it through the macro store. Both fixtures begin
// with one flash at the origin of layer 0, so the result of a run can be read from the positions
// or the number of that layer's items.
constexpr int kPanelizeInch = 2540000;

// The dialog as the user works it: the test's steps, then OK (when it goes through) or Cancel.
struct PanelizeDialogs : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    // The call is counted first, so a test sees that the dialog came up whatever its outcome. The
    // steps run before ok is looked at: what they changed already exists when Cancel is given, and
    // the cancel test depends on that.
    bool ShowPanelize(CPanelizeDlg& dialog) override
    {
        ++shown;
        if (steps)
            steps(dialog);
        if (!ok)
            return false;
        // A negative result from OnOK reaches the command as false, the same answer as Cancel.
        return dialog.OnOK() >= 0;
    }
    bool ShowLayerSetSetup(CLayerSetSetupModel& model) override
    {
        if (layerSets)
            layerSets(model);
        // Ok follows the test's steps, so it accepts the model as they left it; without steps the
        // model is accepted as it came.
        model.Ok();
        return true;
    }
    std::function<void(CPanelizeDlg&)> steps;
    std::function<void(CLayerSetSetupModel&)> layerSets;
    bool ok = true;
    int shown = 0;
};

class PanelizeCommandTest : public shelltest::CommandTest<PanelizeDialogs> {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        ASSERT_TRUE(m_table->GetLayer(0)->AddFlash({0, 0}, 10, 0, 0, 0, false));
    }
    // Gives the locations in slot order and skips slots without an item, so the size is the number
    // of items. HasStorage is asked before the slot count, and a layer without storage gives an
    // empty vector.
    std::vector<TPt<int>> At(int layer) const
    {
        std::vector<TPt<int>> out;
        CLayer* l = m_table->GetLayer(layer);
        for (int64_t k = 0; l->HasStorage() && k < l->GetSlotCount(); ++k)
            if (CDbItem* it = l->GetItem(static_cast<int>(k)))
                out.push_back(it->GetLocation());
        return out;
    }
    // A name that is not defined gives -1, which differs from each of the positive values expected
    // here, so a missing variable fails the comparison.
    static double Variable(const char* name)
    {
        const int i = FindMacroVariable(name);
        return i < 0 ? -1 : GetNumericVariable(i);
    }
};

TEST_F(PanelizeCommandTest, TheStandardPanelTakesItsWindowByTwoPoints)
{
    dialogs.steps = [](CPanelizeDlg& d) {
        d.Cols = "3";
        d.Rows = "2";
        d.OffsetX = FormatCoord(kPanelizeInch);
        d.OffsetY = FormatCoord(2 * kPanelizeInch);
    };
    HeadlessUiPort().PushAnswer(IdNo);  // no report
    ASSERT_TRUE(RunCommandOperation(kCmdToolsPanelize, 0));
    EXPECT_EQ(dialogs.shown, 1);
    ASSERT_TRUE(IsCommandActive());
    // The two points are opposite corners of a window around the flash at the origin. The command
    // stays active after the dialog until the second point is in.
    Type(-1000, -1000);
    Type(1000, 1000);
    EXPECT_FALSE(IsCommandActive());
    // Columns run fastest. Three columns one inch apart give x = 0, 2540000 and 5080000 at y = 0,
    // then the second row repeats them at y = 5080000. The order counts too, since At keeps slot
    // order.
    EXPECT_EQ(At(0), (std::vector<TPt<int>>{{0, 0}, {kPanelizeInch, 0}, {2 * kPanelizeInch, 0}, {0, 2 * kPanelizeInch}, {kPanelizeInch, 2 * kPanelizeInch},
                                            {2 * kPanelizeInch, 2 * kPanelizeInch}}));
    EXPECT_EQ(Texts(), std::vector<std::string>{"Note: Document Panelize/Vent parameters?"});
    ASSERT_GE(GetUndoCount(), 1);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Panelize Standard");
    EXPECT_EQ(MacroStatus(), 1);
}

TEST_F(PanelizeCommandTest, AVirtualPanelIsPanelizedOverTheFilmBoxAndReported)
{
    const int n = FindOrAddVirtualPanel(*m_table, 1, 1, 0, 0, true);
    AddLayerToVirtualPanel(*m_table, n, 0);
    dialogs.steps = [n](CPanelizeDlg& d) {
        ASSERT_TRUE(d.SelectVirtual());
        // Choosing the virtual kind must land on the panel made above; otherwise the columns and
        // offsets that follow would go to another one.
        ASSERT_EQ(d.Selected(), n);
        d.Cols = "2";
        d.Rows = "3";
        d.OffsetX = FormatCoord(kPanelizeInch);
        d.OffsetY = FormatCoord(2 * kPanelizeInch);
    };
    // Half an inch on X alone, so the flash is expected to move from (0, 0) to (1270000, 0).
    GetDesignEnv().FilmBox.OriginX = kPanelizeInch / 2;
    const std::string report = m_folder / "board.rpt";
    HeadlessUiPort().PushAnswer(IdYes);  // the report
    HeadlessUiPort().PushFileAnswer(report);
    HeadlessUiPort().PushAnswer(IdNo);  // not viewed
    ASSERT_TRUE(RunCommandOperation(kCmdToolsPanelize, 0));
    // Unlike the standard panel, this run waits for no window: it is over when the dispatcher call
    // returns.
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(GetDesignEnv().CurrentPanel, n);
    // Update gave layer 0 the panel; the run moved it by the origin and switched the panel on.
    EXPECT_EQ(m_table->GetLayer(0)->Virtual, n);
    EXPECT_TRUE(IsVirtualPanelActive(n));
    // Still a single item: the 2 by 3 panel adds no copies to the layer.
    EXPECT_EQ(At(0), std::vector<TPt<int>>{TPt<int>(kPanelizeInch / 2, 0)});
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Panelize Virtual Origin Change");
    ASSERT_EQ(HeadlessUiPort().FileDialogs().size(), 1u);
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("  Virtual Panel - SR-1:\n"), std::string::npos) << text.str();
    // Undo takes the layer back and the panel off.
    UndoLast(false);
    EXPECT_EQ(At(0), std::vector<TPt<int>>{TPt<int>(0, 0)});
    EXPECT_FALSE(IsVirtualPanelActive(n));
}

TEST_F(PanelizeCommandTest, AMacroRunLeavesThePanelVariablesAndWritesTheReportWithoutAsking)
{
    tagDESIGNENV& env = GetDesignEnv();
    tagPANEL& p = env.Panels[0];
    p.Options = 0x1;
    p.ImageSpacingX = p.ImageSpacingY = kPanelizeInch;
    // With images one inch apart, 4.5 inches hold four whole steps and so 5 columns, and 2.5
    // inches hold two steps and so 3 rows. The half inch left over each way is split in two, which
    // gives the offsets of 0.25.
    env.FilmBox.Width = 4 * kPanelizeInch + kPanelizeInch / 2;
    env.FilmBox.Height = 2 * kPanelizeInch + kPanelizeInch / 2;
    p.Text = m_folder / "macro.rpt";
    env.MacroRunning = 1;
    Panelize(*m_table, nullptr);
    EXPECT_EQ(Variable("$PANELCOLS"), 5);
    EXPECT_EQ(Variable("$PANELROWS"), 3);
    // The variables are in inches although the panel's fields are in design units: 2540000 reads
    // as 1.0.
    EXPECT_DOUBLE_EQ(Variable("$PANELXSPACING"), 1.0);
    EXPECT_DOUBLE_EQ(Variable("$PANELYSPACING"), 1.0);
    EXPECT_DOUBLE_EQ(Variable("$PANELXOFF"), 0.25);
    EXPECT_DOUBLE_EQ(Variable("$PANELYOFF"), 0.25);
    EXPECT_EQ(At(0).size(), 15u);
    EXPECT_TRUE(Texts().empty());
    // Automatic copies ask for no report; a window run from the macro writes it at once.
    EXPECT_FALSE(std::ifstream(p.Text).good());
    p.Options = 0;
    p.Rows = 1;
    p.Columns = 2;
    p.ImageOffsetX = kPanelizeInch;
    // The window goes in as an argument, in place of the two points a user would type.
    const TRct<int> window(-10, -10, 10, 10);
    Panelize(*m_table, &window);
    EXPECT_TRUE(std::ifstream(p.Text).good());
    EXPECT_TRUE(Texts().empty());
}

TEST_F(PanelizeCommandTest, CancelPutsEveryPanelBack)
{
    dialogs.ok = false;
    dialogs.layerSets = [](CLayerSetSetupModel& m) { ASSERT_TRUE(m.DropListOnTree(0, {0, -1})); };
    dialogs.steps = [this](CPanelizeDlg& d) {
        ASSERT_TRUE(d.SelectVirtual());
        HeadlessUiPort().PushStringAnswer(std::string("Board"));
        ASSERT_TRUE(AddVirtualPanelThroughLayerSets(*m_table, d));
        EXPECT_EQ(d.SelectedSetName(), "Board");
        // The count is 1 while the dialog is still open, so the 0 after the command shows that
        // Cancel removed the panel, not that none was made.
        EXPECT_EQ(GetDesignEnv().PanelCount, 1);
    };
    ASSERT_TRUE(RunCommandOperation(kCmdToolsPanelize, 0));
    EXPECT_EQ(GetDesignEnv().PanelCount, 0);
    EXPECT_EQ(m_table->GetLayerSets()->CountByKind(LSK_PANEL), 0);
    EXPECT_EQ(At(0).size(), 1u);
}

}  // namespace

namespace {

// The PANELIZE block run by the program's macro store.
class PanelizeMacroTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetMacroLibrary(macros.previous);  // the real store runs these macros
        ASSERT_TRUE(m_table->GetLayer(0)->AddFlash({0, 0}, 10, 0, 0, 0, false));
        m_table->GetLayer(0)->Visibility = 1;
        // Boxes() is later expected to be empty, so whatever setting up has shown is dropped here.
        HeadlessUiPort().Clear();
    }
    void Run(const std::string& body)
    {
        const std::string path = m_folder / "panel.mac";
        std::ofstream(path) << "MACRO Main\n" << body << "ENDMACRO\n";
        ::MacroLibrary().LoadMacroFile(path);
        ASSERT_TRUE(::MacroLibrary().RunMacro("Main"));
    }
    size_t Items(int layer) const
    {
        size_t n = 0;
        CLayer* l = m_table->GetLayer(layer);
        for (int64_t k = 0; l->HasStorage() && k < l->GetSlotCount(); ++k)
            n += l->GetItem(static_cast<int>(k)) ? 1 : 0;
        return n;
    }
};

TEST_F(PanelizeMacroTest, GoPanelizesTheWindowWithTheBlocksSettings)
{
    const std::string report = m_folder / "panel.rpt";
    // TABSIZE is given in inches, X then Y, so 1, 2 becomes an ImageOffsetY of 5080000. The GO
    // window reaches 0.1 inch to each side of the flash, and 2 rows by 3 columns leave 6 items.
    Run("PANELIZE\nROWS 2\nCOLS 3\nTABSIZE 1, 2\nDOCUMENT \"" + report + "\"\nGO -0.1, -0.1, 0.1, 0.1\nEND\n");
    EXPECT_EQ(Items(0), 6u);
    const tagPANEL& p = GetDesignEnv().Panels[0];
    EXPECT_EQ(p.Rows, 2);
    EXPECT_EQ(p.Columns, 3);
    EXPECT_EQ(p.ImageOffsetY, 2 * kPanelizeInch);
    EXPECT_TRUE(std::ifstream(report).good());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(PanelizeMacroTest, AVirtualPanelsBlockGivesItALayerSetOfItsLayers)
{
    // This mark is what makes layer 0 a member of the set that the block creates for panel 1.
    m_table->GetLayer(0)->Virtual = 1;
    Run("PANELIZE\nVIRTUAL 1\nROWS 3\nCOLS 2\nTABSIZE 1, 1\nEND\n");
    const tagDESIGNENV& env = GetDesignEnv();
    EXPECT_EQ(env.CurrentPanel, 1);
    EXPECT_EQ(env.PanelCount, 1);
    const CLayerSet* set = m_table->GetLayerSets()->GetAt(env.Panels[1].LayerSet);
    ASSERT_NE(set, nullptr);
    EXPECT_STREQ(set->GetNameText(), "MacPanel-1");
    EXPECT_EQ(set->Members(), std::vector<int>{0});
    EXPECT_EQ(env.Panels[1].Rows, 3);
    EXPECT_EQ(Items(0), 1u);  // END alone panelizes nothing
}

TEST_F(PanelizeMacroTest, APanelIndexPastTheNextFreeOneStopsTheMacro)
{
    Run("PANELIZE\nVIRTUAL 5\nEND\n");
    std::string all;
    for (const auto& e : LogEntries())
        all += e.text + "|";
    for (const auto& b : Boxes())
        all += b.request.text + "|";
    EXPECT_NE(all.find("Data error at line: 3"), std::string::npos) << all;
    EXPECT_EQ(GetDesignEnv().PanelCount, 0);
}

}  // namespace
