// Tools > Paste Mask > Generate... (2598) and Optimize... (2599) through the dispatcher with a
// scripted dialog: which pads get paste with and without a thru-hole drill layer, the question
// when NC layers exist but none is chosen, the undo step, and the lists the checks leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/DefaultRecords.h"
#include "appsvc/Env.h"
#include "commands/edit/Undo.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "macro/Macro.h"
#include "macro/MacroRecorder.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "nc/tools/NCTool.h"
#include "shell/CommandRouting.h"
#include "shell/Dispatcher.h"
#include "shell/PasteMaskCommands.h"
#include "shell/WindowDialogs.h"
#include "stencil/paste/PasteMaskDialog.h"
#include "stencil/paste/PasteMaskRun.h"

namespace {

// Runs the paste mask commands on a small layer table, with a script standing in for the user. A
// dispatched command shows the dialog, the script edits and confirms or cancels it, the confirmed
// settings go to the default records, and the run then works on the paste layers. Tests read the
// result from the flashes, the undo caption, the analysis lists, the shown texts and the recorded
// macro. Lengths are in units of 2540000 to the inch, which makes 0.1 mm 10000 units. Default
// records, recorder and abort state are shared, so the tests set them before use.
constexpr int kPmcInch = 2540000;

// Answers the window's dialog requests from the test's script. The paste mask dialog goes through
// Run, which brings in the test's edit, ok and answers; the NC export dialog is declined, since no
// test here uses it.
struct PasteMaskDialogs final : IWindowDialogs, shelltest::DialogScript<CPasteMaskDlg> {
    // The question's check box starts unticked, because a ticked one keeps the answer and would
    // silence the question in later runs.
    PasteMaskDialogs() { checkBox = false; }
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowPasteMask(CPasteMaskDlg& dialog) override { return Run(dialog); }
};

// The dialog's choice of "no thru-hole drill layer".
void PmcNoDrillLayer(CPasteMaskDlg& d) { d.SetText(CPasteMaskDlg::kDrillLayer, "None"); }

// Gives each test default paste settings, pads to place and a table without paste layers. m_smt is
// a 50000 by 30000 rectangle of SMT type, m_thru a round 100000 thru-hole shape; both hold the
// D-code that AddFlash takes.
class PasteMaskCommandTest : public shelltest::CommandTest<PasteMaskDialogs> {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        // The settings record outlasts a test. The expected sizes and the cancel test's 15240
        // depend on starting from the defaults.
        DefaultRecords().PasteMask = CPasteMask{};
        // Layer 0 is Top; 1 NC; 2 Bottom; the rest empty Other layers.
        m_table->GetLayer(2)->Type = LT_BOTTOM;
        // With the other layers untyped, FindLayerByType returns null for a paste type until a run
        // creates the layer or a test assigns the type. Tests read that null as "nothing was
        // generated".
        for (int n = 3; n < m_table->GetCount(); ++n)
            m_table->GetLayer(n)->Type = LT_UNDEFINED;
        m_smt = m_apertures->FindOrAddShape(ApShapeRectangle, 50000, 30000, ApTypeSMT, 0, true);
        m_thru = m_apertures->FindOrAddShape(ApShapeRound, 100000, 0, ApTypeThruHole, 0, true);
    }
    // Lists flash locations in browsing order and skips other items. A missing layer and a layer
    // without flashes both give an empty list, so a test that must tell them apart looks the layer
    // up itself.
    std::vector<TPt<int>> PasteAt(int type)
    {
        std::vector<TPt<int>> out;
        CLayer* paste = m_table->FindLayerByType(type);
        if (!paste)
            return out;
        CDbBrowse browse(paste, true);
        while (CDbItem* item = browse.GetNext())
            if (item->GetType() == ITEM_FLASH)
                out.push_back(item->GetLocation());
        return out;
    }
    // Adds a hole with tool 1 of the NC layer, which must already exist in the tool table. A
    // failed ASSERT leaves just this helper and the calling test carries on.
    void Drill(int x, int y)
    {
        CNCTool* tool = m_table->GetLayer(1)->GetNCTool(1);
        ASSERT_NE(tool, nullptr);
        tool->size = 40000;
        ASSERT_TRUE(m_table->GetLayer(1)->AddDrill(TPt<int>(x, y), 1, 1, 0, 0, 0, false));
    }
    int m_smt = -1;
    int m_thru = -1;
};

TEST_F(PasteMaskCommandTest, TheMenuItemsReachTheirCommands)
{
    const struct {
        int menu, command;
    } items[] = {{33163, kCmdPasteMaskGenerate}, {33164, kCmdPasteMaskOptimize}};
    for (const auto& item : items) {
        EXPECT_EQ(RouteCommand(item.menu), (tagROUTE{RouteKind::Dispatch, item.command}));
        // A command with an operation leaves its menu item enabled.
        EXPECT_TRUE(CanDispatchCommand(item.command)) << item.command;
    }
    // The dialog is cancelled, so this shows that the menu item gets as far as its dialog without
    // changing the design. The 1 returned below therefore means the command was handled, not that
    // it was confirmed.
    dialogs.ok = false;
    EXPECT_EQ(RunRoutedCommand(33164), 1);
    EXPECT_EQ(dialogs.caption, "Optimize Paste Mask");
}

TEST_F(PasteMaskCommandTest, GenerateGivesEachPadItsUndersizedFlashInOneUndoStep)
{
    // The two pads differ in side and in x, so paste put on the wrong side would show up by its
    // location.
    m_table->GetLayer(0)->AddFlash(TPt<int>(0, 0), m_smt, 0, 0, 0, false);
    m_table->GetLayer(2)->AddFlash(TPt<int>(kPmcInch, 0), m_smt, 0, 0, 0, false);
    DispatchCommand(kCmdPasteMaskGenerate);
    EXPECT_EQ(dialogs.caption, "Generate Paste Mask");
    const struct {
        int type;
        const char* name;
        int x;
    } sides[] = {{LT_PASTE_TOP, "GenTopPasteMask", 0}, {LT_PASTE_BOT, "GenBotPasteMask", kPmcInch}};
    for (const auto& side : sides) {
        CLayer* paste = m_table->FindLayerByType(side.type);
        ASSERT_NE(paste, nullptr) << side.name;
        EXPECT_STREQ(paste->GetName(), side.name);
        EXPECT_EQ(paste->File, std::string(side.name) + ".gbr");
        CDbBrowse browse(paste, true);
        CDbItem* flash = browse.GetNext();
        ASSERT_NE(flash, nullptr) << side.name;
        EXPECT_EQ(flash->GetLocation(), TPt<int>(side.x, 0));
        CAperture* ap = m_apertures->GetAperture(flash->GetDCodeValue());
        ASSERT_NE(ap, nullptr);
        // The default undersize of 15240 comes off each full dimension once, not once per edge:
        // 50000 - 15240 = 34760 and 30000 - 15240 = 14760.
        EXPECT_EQ(ap->GetWidth(), 34760);
        EXPECT_EQ(ap->GetHeight(), 14760);
    }
    EXPECT_EQ(GetUndoCaption(0), "Mask Flash Generation");
    EXPECT_NE(std::find(views.begin(), views.end(), ViewOp::Redraw), views.end());
    // The generated layers pass their own check.
    EXPECT_TRUE(AnalysisResults().lists.empty());
}

TEST_F(PasteMaskCommandTest, APadOnADrillOfTheThruHoleLayerGetsNoPaste)
{
    // The dialog starts with the design's NC layer: no question, the drills decide.
    m_table->GetLayer(0)->AddFlash(TPt<int>(0, 0), m_smt, 0, 0, 0, false);
    m_table->GetLayer(0)->AddFlash(TPt<int>(kPmcInch, 0), m_thru, 0, 0, 0, false);
    m_table->GetLayer(0)->AddFlash(TPt<int>(2 * kPmcInch, 0), m_smt, 0, 0, 0, false);
    Drill(kPmcInch, 0);
    // Nearer than 0.1 mm in x and y is at the drill; 0.1 mm off is not.
    Drill(2 * kPmcInch + 9999, 9999);
    m_table->GetLayer(0)->AddFlash(TPt<int>(3 * kPmcInch, 0), m_smt, 0, 0, 0, false);
    // The limit is strict and applies to each axis on its own. The hole at (9999, 9999) from its
    // pad counts as a hit although it is about 14141 away in a straight line, while this one,
    // exactly 10000 off in x, does not.
    Drill(3 * kPmcInch + 10000, 0);
    dialogs.edit = [](CPasteMaskDlg& d) { d.SetChecked(CPasteMaskDlg::kBottomMask, false); };
    DispatchCommand(kCmdPasteMaskGenerate);
    EXPECT_TRUE(Texts().empty());
    // Of four pads two keep their paste. The pad at 2 inches has the SMT aperture and still loses
    // it, because with a drill layer chosen the holes decide and not the aperture type.
    EXPECT_EQ(PasteAt(LT_PASTE_TOP), (std::vector<TPt<int>>{{0, 0}, {3 * kPmcInch, 0}}));
}

TEST_F(PasteMaskCommandTest, WithoutAThruHoleLayerTheRunAsksAndThenServesOnlySmtPads)
{
    m_table->GetLayer(0)->AddFlash(TPt<int>(0, 0), m_smt, 0, 0, 0, false);
    m_table->GetLayer(0)->AddFlash(TPt<int>(kPmcInch, 0), m_thru, 0, 0, 0, false);
    dialogs.edit = PmcNoDrillLayer;
    dialogs.answers = {IdNo};  // the box's second button, Cancel
    DispatchCommand(kCmdPasteMaskGenerate);
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0], std::string("Generate Paste Mask: ") + kNoThruHoleDrillLayerText);
    // Declining the question has to stop the run before it creates a paste layer, not merely leave
    // that layer empty.
    EXPECT_EQ(m_table->FindLayerByType(LT_PASTE_TOP), nullptr);

    dialogs.answers = {IdYes};  // OK
    DispatchCommand(kCmdPasteMaskGenerate);
    // Without holes to go by, the aperture type decides: the SMT pad is served and the thru-hole
    // pad at one inch is skipped.
    EXPECT_EQ(PasteAt(LT_PASTE_TOP), (std::vector<TPt<int>>{{0, 0}}));
}

TEST_F(PasteMaskCommandTest, TheTickedCheckBoxKeepsTheAnswerForTheSession)
{
    m_table->GetLayer(0)->AddFlash(TPt<int>(0, 0), m_smt, 0, 0, 0, false);
    dialogs.edit = PmcNoDrillLayer;
    dialogs.answers = {IdYes};
    dialogs.checkBox = true;
    DispatchCommand(kCmdPasteMaskGenerate);
    ASSERT_EQ(Texts().size(), 1u);
    dialogs.answers = {IdYes};
    // The answer was kept by Generate and is honoured by Optimize, so the two commands share it.
    DispatchCommand(kCmdPasteMaskOptimize);
    EXPECT_EQ(dialogs.caption, "Optimize Paste Mask");
    // The first run left one text, so an empty list shows that the second run asked nothing.
    EXPECT_TRUE(Texts().empty());
}

TEST_F(PasteMaskCommandTest, ADesignWithoutNcLayersIsNotAskedAndServesOnlySmtPads)
{
    // Layer 1 is the table's one NC layer. With its type gone there is no drill layer the user
    // could have forgotten to choose, hence no question.
    m_table->GetLayer(1)->Type = LT_UNDEFINED;
    m_table->GetLayer(0)->AddFlash(TPt<int>(0, 0), m_smt, 0, 0, 0, false);
    m_table->GetLayer(0)->AddFlash(TPt<int>(kPmcInch, 0), m_thru, 0, 0, 0, false);
    dialogs.edit = [](CPasteMaskDlg& d) {
        // Checked inside the dialog callback, as this is the moment when the starting choice can
        // be seen.
        EXPECT_EQ(d.Text(CPasteMaskDlg::kDrillLayer), "None");
        d.SetChecked(CPasteMaskDlg::kBottomMask, false);
    };
    DispatchCommand(kCmdPasteMaskGenerate);
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(PasteAt(LT_PASTE_TOP), (std::vector<TPt<int>>{{0, 0}}));
}

TEST_F(PasteMaskCommandTest, OptimizeReportsWhatItFindsForTheNavigator)
{
    // Optimize needs paste to examine, so an untyped layer is turned into the top paste layer by
    // hand.
    CLayer& paste = *m_table->GetLayer(3);
    paste.Type = LT_PASTE_TOP;
    m_table->GetLayer(0)->AddFlash(TPt<int>(0, 0), m_smt, 0, 0, 0, false);
    m_table->GetLayer(0)->AddFlash(TPt<int>(kPmcInch, 0), m_smt, 0, 0, 0, false);
    // The first pad's opening as generation makes it, 2,794 off; the second has none.
    const int opening = m_apertures->FindOrAddShape(ApShapeRectangle, 34760, 14760, ApTypeSMT, 0, true);
    paste.AddFlash(TPt<int>(2794, 0), opening, 0, 0, 0, false);
    DispatchCommand(kCmdPasteMaskOptimize);
    ASSERT_EQ(AnalysisResults().lists.size(), 1u);
    const CAnalysisErrorList& list = *AnalysisResults().lists[0];
    std::vector<int> types;
    for (const CAnalysisError* e : list.Errors())
        types.push_back(e->GetType());
    // Each of the two pads has one flaw and gives one entry. The comparison fixes their order as
    // well as their number.
    EXPECT_EQ(types, (std::vector<int>{128, 129}));
    EXPECT_EQ(Texts().back(), "Note: 2 error(s) found.\n\nUse Navigator to View errors.");
    // Nothing was repaired: no redraw.
    EXPECT_EQ(std::find(views.begin(), views.end(), ViewOp::Redraw), views.end());
}

TEST_F(PasteMaskCommandTest, CancelChangesNothing)
{
    m_table->GetLayer(0)->AddFlash(TPt<int>(0, 0), m_smt, 0, 0, 0, false);
    dialogs.ok = false;
    // The edit goes to the dialog's own settings. The stored record must still hold 15240
    // afterwards, so a cancelled dialog may not write through to it.
    dialogs.edit = [](CPasteMaskDlg& d) { d.settings.Undersize = 1; };
    DispatchCommand(kCmdPasteMaskGenerate);
    EXPECT_EQ(m_table->FindLayerByType(LT_PASTE_TOP), nullptr);
    EXPECT_EQ(DefaultRecords().PasteMask.Undersize, 15240);
}

TEST_F(PasteMaskCommandTest, AnAbortedGenerationKeepsWhatItDidAsOneUndoStep)
{
    CLayer& old = *m_table->GetLayer(3);
    old.Type = LT_PASTE_TOP;
    // An old flash well away from the pad gives the run something to clear and the undo something
    // to bring back.
    old.AddFlash(TPt<int>(5 * kPmcInch, 0), m_smt, 0, 0, 0, false);
    m_table->GetLayer(0)->AddFlash(TPt<int>(0, 0), m_smt, 0, 0, 0, false);
    dialogs.edit = [](CPasteMaskDlg& d) { d.SetChecked(CPasteMaskDlg::kBottomMask, false); };
    // Yes to clearing the old layer, Yes to "Abort?" at the first pad.
    dialogs.answers = {IdYes, IdYes};
    // Resets the starter in a destructor, because a failed ASSERT leaves the test early and the
    // fake starter would otherwise stay for later tests.
    struct StarterBack {
        ~StarterBack() { SetAbortThreadStarter(nullptr); }
    } starterBack;
    // Reports success without running the function it is given, so no polling thread exists. The
    // test polls once itself, which makes the moment of the abort predictable.
    SetAbortThreadStarter([](std::function<void()>) { return true; });
    // The order matters: the check must be on before Escape is pressed, and the poll must pick the
    // key up before the command starts, so that the request is already waiting at the first pad.
    BeginAbortCheck(true);
    PressEscape();
    AbortPollOnce();
    DispatchCommand(kCmdPasteMaskGenerate);
    EndAbortCheck(true);
    const std::vector<std::string> texts = Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].rfind("Confirm: ", 0), 0u);
    // "Abort?" has 6 characters, so a first match at size minus 6 means the text ends with it.
    EXPECT_EQ(texts[1].find("Abort?"), texts[1].size() - 6);
    // The old flashes are gone, no new one was made; the step is closed and takes the clearing back.
    EXPECT_TRUE(PasteAt(LT_PASTE_TOP).empty());
    EXPECT_EQ(GetUndoCaption(0), "Mask Flash Generation");
    UndoLast(false);
    // Just the old flash at 5 inches comes back, which shows that the clearing was recorded in the
    // step even though the generation was cut short.
    EXPECT_EQ(PasteAt(LT_PASTE_TOP), (std::vector<TPt<int>>{{5 * kPmcInch, 0}}));
}

// A confirmed dialog records a PASTEMASK block of its settings whose GO names the run; replayed
// from the defaults it sets them back and makes the same paste. A cancelled one records nothing.
TEST_F(PasteMaskCommandTest, TheConfirmedDialogRecordsABlockThatReplaysTheSameRun)
{
    m_table->GetLayer(0)->AddFlash(TPt<int>(0, 0), m_smt, 0, 0, 0, false);
    // One block format serves both commands; the number after GO tells them apart, 0 for Generate
    // and 1 for Optimize.
    const struct {
        int command;
        const char* go;
    } runs[] = {{kCmdPasteMaskGenerate, "\tGO\t\t0\nEND\n"}, {kCmdPasteMaskOptimize, "\tGO\t\t1\nEND\n"}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.command);
        // Both passes use the same record, so the second must not start from what the first one
        // chose.
        DefaultRecords().PasteMask = CPasteMask{};
        // The dialog opens on the stored settings.
        DefaultRecords().PasteMask.MaximumErrors = 7;
        DefaultRecords().PasteMask.Undersize = 5080;
        dialogs.ok = true;
        dialogs.edit = [](CPasteMaskDlg& d) {
            d.SetChecked(CPasteMaskDlg::kBottomMask, false);
            PmcNoDrillLayer(d);
        };
        MacroRecorderState().text.clear();
        SetMacroRecording(true);
        DispatchCommand(run.command);
        SetMacroRecording(false);
        const std::string recorded = MacroRecorderState().text;
        EXPECT_EQ(recorded.rfind("PASTEMASK\n", 0), 0u) << recorded;
        EXPECT_NE(recorded.find("\tBottomMask\t\t$$NO\n"), std::string::npos) << recorded;
        EXPECT_NE(recorded.find("\tMaxErrors\t\t7\n"), std::string::npos) << recorded;
        // The block writes lengths in inches: 5080 / 2540000 = 0.002.
        EXPECT_NE(recorded.find("\tUndersize\t\t0.002\n"), std::string::npos) << recorded;
        EXPECT_NE(recorded.find(run.go), std::string::npos) << recorded;
        // Copied by value, since the reset and the replay below overwrite the very record it comes
        // from.
        const CPasteMask chosen = DefaultRecords().PasteMask;
        const std::vector<TPt<int>> made = PasteAt(LT_PASTE_TOP);

        // Back to the defaults, so that the chosen undersize of 5080 and the limit of 7 errors can
        // come from nowhere but the replayed block.
        DefaultRecords().PasteMask = CPasteMask{};
        LoadMacroText("MACRO Mask\n" + recorded + "ENDMACRO\n", "mask.mac");
        EXPECT_EQ(RunMacroByName("Mask"), 1);
        GetDesignEnv().MacroRunning = 0;
        EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage() << "\n" << recorded;
        const CPasteMask& replayed = DefaultRecords().PasteMask;
        EXPECT_EQ(replayed.Top, chosen.Top);
        EXPECT_EQ(replayed.Bottom, chosen.Bottom);
        EXPECT_EQ(replayed.Undersize, chosen.Undersize);
        EXPECT_EQ(replayed.MaximumErrors, chosen.MaximumErrors);
        EXPECT_EQ(replayed.ThruDrillLayer, chosen.ThruDrillLayer);
        EXPECT_EQ(replayed.RoundCorners, chosen.RoundCorners);
        EXPECT_EQ(replayed.Generate, chosen.Generate);
        // The replay works on a design that already has the paste of the recorded run. Equal lists
        // show that no pad was given a second flash.
        EXPECT_EQ(PasteAt(LT_PASTE_TOP), made);

        // Cancelled: nothing recorded.
        dialogs.ok = false;
        // Emptied again, otherwise the block recorded earlier in this pass would still be there
        // and hide the result.
        MacroRecorderState().text.clear();
        SetMacroRecording(true);
        DispatchCommand(run.command);
        SetMacroRecording(false);
        EXPECT_EQ(MacroRecorderState().text, "");
    }
}

}  // namespace
