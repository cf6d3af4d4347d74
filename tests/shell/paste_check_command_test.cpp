// Analysis > Paste On Drill... (2257), Paste to Mask... (2256) and Paste to Paste... (2258)
// through the dispatcher with scripted dialogs: the message each run ends with and the lists it
// leaves for the navigator.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "analysis/AnalysisResults.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "macro/Macro.h"
#include "macro/MacroRecorder.h"
#include "nc/tools/NCTool.h"
#include "shell/Dispatcher.h"
#include "shell/PasteCheckCommands.h"
#include "shell/WindowDialogs.h"
#include "stencil/paste/PasteCheckDialogs.h"

namespace {

// Answers the three paste dialogs from a script. A hook, if set, changes the dialog's values
// before OnOK takes them; with ok at false, OnOK is not called and the command sees a cancel. The
// dialog is counted in shown either way.
struct PasteDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowPasteOnDrill(CPasteOnDrillDlg& dialog) override
    {
        ++shown;
        if (onDrill)
            onDrill(dialog);
        return ok && dialog.OnOK();
    }
    bool ShowPasteToMask(CPasteToMaskDlg& dialog) override
    {
        ++shown;
        if (toMask)
            toMask(dialog);
        return ok && dialog.OnOK();
    }
    bool ShowPasteToPaste(CPasteToPasteDlg& dialog) override
    {
        ++shown;
        if (toPaste)
            toPaste(dialog);
        return ok && dialog.OnOK();
    }
    int shown = 0;
    bool ok = true;
    std::function<void(CPasteOnDrillDlg&)> onDrill;
    std::function<void(CPasteToPasteDlg&)> toPaste;
    std::function<void(CPasteToMaskDlg&)> toMask;
};

class PasteCheckCommandTest : public shelltest::CommandTest<PasteDialogs> {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        // Layer 0 Paste Top, 1 NC, 2 Mask Top; the rest drawing layers.
        for (int n = 0; n < m_table->GetCount(); ++n)
            m_table->GetLayer(n)->Type = LT_DRAWING;
        m_table->GetLayer(0)->Type = LT_PASTE_TOP;
        m_table->GetLayer(1)->Type = LT_NC;
        m_table->GetLayer(2)->Type = LT_MASK_TOP;
        // A round pad 100000 across reaches 50000 from its centre; the distances in the tests are
        // worked out from that.
        m_pad = m_apertures->FindOrAddShape(ApShapeRound, 100000, 0, 0, 0, true);
    }
    void Drill(int x)
    {
        // Tool 1 is set to 20000 across, a radius of 10000, whenever the layer has it.
        if (CNCTool* tool = m_table->GetLayer(1)->GetNCTool(1))
            tool->size = 20000;
        ASSERT_TRUE(m_table->GetLayer(1)->AddDrill(TPt<int>(x, 0), 1, 1, 0, 0, 0, false));
    }
    int m_pad = -1;
};

TEST_F(PasteCheckCommandTest, PasteOnDrillReportsWhatItFound)
{
    // Paste is present but no drill yet, so the run ends with the message about the empty drill
    // layer and not with a count.
    m_table->GetLayer(0)->AddFlash(TPt<int>(0, 0), m_pad, 0, 0, 0, false);
    DispatchCommand(kCmdPasteOnDrill);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Paste On Drill: No drills on drill layer, nothing to check."});
    EXPECT_EQ(CurrentCommand(), -1);

    HeadlessUiPort().Clear();
    // The radii add up to 50000 + 10000 = 60000, which leaves a gap of 2540. The error below shows
    // that a gap equal to the clearance still counts.
    Drill(60000 + 2540);  // exactly at the clearance
    DispatchCommand(kCmdPasteOnDrill);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Paste On Drill: Found 1 paste on drill error"});
    CAnalysisErrorList* list = FindErrorList(AnalysisResults(), "Paste On Drill");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetCount(), 1);

    HeadlessUiPort().Clear();
    // One unit less than the gap of 2540, so the same drill now passes.
    dialogs.onDrill = [](CPasteOnDrillDlg& d) { d.clearance = 2539; };
    DispatchCommand(kCmdPasteOnDrill);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Paste On Drill: No paste on drill errors found."});
}

TEST_F(PasteCheckCommandTest, CancelShowsNothingAndAMacroSeesNoBox)
{
    dialogs.ok = false;
    DispatchCommand(kCmdPasteToMask);
    DispatchCommand(kCmdPasteToPaste);
    // Two dialogs came up, so the missing messages are due to the cancel and not to commands that
    // never ran.
    EXPECT_EQ(dialogs.shown, 2);
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(CurrentCommand(), -1);

    dialogs.ok = true;
    // The layers are empty, and outside a macro this same check reports the missing paste data. A
    // running macro gets no box that would hold it up.
    GetDesignEnv().MacroRunning = 1;
    DispatchCommand(kCmdPasteToMask);
    EXPECT_TRUE(Texts().empty());
}

TEST_F(PasteCheckCommandTest, PasteToMaskNamesTheEmptyLayer)
{
    DispatchCommand(kCmdPasteToMask);
    // Messages count layers from one: layer 0 is named 1, and the mask on layer 2 is named 3. The
    // paste layer is looked at first, so the mask is named only after paste has been added.
    EXPECT_EQ(Texts(), std::vector<std::string>{"Paste To Mask: No paste data on layer 1"});
    HeadlessUiPort().Clear();
    m_table->GetLayer(0)->AddFlash(TPt<int>(0, 0), m_pad, 0, 0, 0, false);
    DispatchCommand(kCmdPasteToMask);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Paste To Mask: No mask data on layer 3"});
}

TEST_F(PasteCheckCommandTest, PasteToPasteCountsInTheSingularOnlyForOne)
{
    // Pads 100000 across at a pitch of 100000 just touch, so the two neighbouring pairs are
    // errors. The outer two are 100000 apart and are not.
    for (int x : {0, 100000, 200000})
        m_table->GetLayer(0)->AddFlash(TPt<int>(x, 0), m_pad, 0, 0, 0, false);
    DispatchCommand(kCmdPasteToPaste);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Paste To Paste: Found 2 paste to paste errors"});
    HeadlessUiPort().Clear();
    // A limit of 0 still lets one error through, which gives the singular wording its case.
    dialogs.toPaste = [](CPasteToPasteDlg& d) { d.maxErrors = 0; };
    DispatchCommand(kCmdPasteToPaste);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Paste To Paste: Found 1 paste to paste error"});
}

// Each confirmed check records its macro line; replayed, the line finds the same errors. A
// cancelled dialog records nothing.
TEST_F(PasteCheckCommandTest, EachConfirmedCheckRecordsALineThatFindsTheSameErrors)
{
    for (int x : {0, 100000, 200000})
        m_table->GetLayer(0)->AddFlash(TPt<int>(x, 0), m_pad, 0, 0, 0, false);
    m_table->GetLayer(2)->AddFlash(TPt<int>(0, 0), m_pad, 0, 0, 0, false);
    Drill(60000 + 2540);
    // The recorded lines hold lengths in inches at 2540000 units to the inch: 2540 becomes 0.001,
    // 25400 becomes 0.01 and 50800 becomes 0.02. The last value is 0 with bottom off and 2 with
    // top and bottom both on.
    dialogs.onDrill = [](CPasteOnDrillDlg& d) {
        d.clearance = 2540;
        d.bottom = false;
    };
    dialogs.toMask = [](CPasteToMaskDlg& d) {
        d.clearance = 25400;
        d.bottom = false;
    };
    dialogs.toPaste = [](CPasteToPasteDlg& d) {
        d.within = 25400;
        d.between = 50800;
        d.top = true;
        d.bottom = true;
    };
    const struct {
        int command;
        const char* list;
        const char* line;
    } checks[] = {
        {kCmdPasteOnDrill, "Paste On Drill", "PASTEONDRILL\t\t2, 0.001, 0\n"},
        {kCmdPasteToMask, "Paste To Mask", "PASTETOMASK\t\t0.01, 0\n"},
        {kCmdPasteToPaste, "Paste To Paste", "PASTETOPASTE\t\t0.01, 0.02, 2\n"},
    };
    for (const auto& check : checks) {
        SCOPED_TRACE(check.list);
        dialogs.ok = true;
        HeadlessUiPort().Clear();
        // Emptied for every check, because the comparison below is with the whole text and not
        // with its last line.
        MacroRecorderState().text.clear();
        // Recording is on just around the dispatch, so the replay further down adds nothing to the
        // text.
        SetMacroRecording(true);
        DispatchCommand(check.command);
        SetMacroRecording(false);
        const std::string recorded = MacroRecorderState().text;
        EXPECT_EQ(recorded, check.line);
        CAnalysisErrorList* list = FindErrorList(AnalysisResults(), check.list);
        // Kept as a number, with -1 for no list at all, because the replay files its results anew
        // and the list has to be looked up again afterwards.
        const int found = list ? list->GetCount() : -1;

        // The recorded line is put into a macro of its own unchanged, so a wrong separator or
        // number would show up as a macro error or another count.
        LoadMacroText("MACRO Check\n" + recorded + "ENDMACRO\n", "check.mac");
        EXPECT_EQ(RunMacroByName("Check"), 1);
        // Cleared so that the dispatches that follow run as a user's commands and not as part of a
        // macro.
        GetDesignEnv().MacroRunning = 0;
        EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage() << "\n" << recorded;
        list = FindErrorList(AnalysisResults(), check.list);
        EXPECT_EQ(list ? list->GetCount() : -1, found);

        // The same command again, now cancelled: the recorder is on, yet its text must stay empty.
        dialogs.ok = false;
        MacroRecorderState().text.clear();
        SetMacroRecording(true);
        DispatchCommand(check.command);
        SetMacroRecording(false);
        EXPECT_EQ(MacroRecorderState().text, "");
    }
}

}  // namespace
