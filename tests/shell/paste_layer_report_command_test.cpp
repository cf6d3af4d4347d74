// The paste layer report command through scripted view events: it opens the report over both
// paste layers, a click on a bottom pad selects that pad's row, a click beside every pad changes
// nothing, and Escape ends the command, closes the report, frees its rows and clears the paste
// flashes' step marks.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/PromptLine.h"
#include "layers/Layer.h"
#include "layers/StencilSteps.h"
#include "macro/Macro.h"
#include "macro/MacroRecorder.h"
#include "model/PolyItem.h"
#include "shell/Dispatcher.h"
#include "shell/PasteLayerReportCommand.h"
#include "stencil/report/PasteLayerReport.h"
#include "stencil/report/PasteReportDesign.h"

namespace {

// Drives the report command without a window: a test starts it, sends typed points and key events
// as the view would, and reads the outcome from the open report. The fixture puts three flashes of
// D-code 10 on layer index 2 and one of D-code 11 on layer index 3, so a selected row tells which
// layer was hit. Session settings, the active command and the macro recorder are shared state, so
// set-up resets the session and tear-down ends a command that is still running. Report, row and
// data pointers hold only while the command runs.
class PasteLayerReportCommandTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The session is shared between tests. Without the reset, the layer choice of the
        // one-layer test would carry over into the next report.
        PasteReportSession() = PasteReportState{};
        m_table->GetLayer(2)->Type = LT_PASTE_TOP;
        m_table->GetLayer(3)->Type = LT_PASTE_BOT;
        for (int n : {2, 3})
            m_table->GetLayer(n)->Visibility = 1;
        // The pads lie at x 0, 50000 and 100000 with one D-code, so they share a single row of
        // quantity 3.
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(m_table->GetLayer(2)->AddFlash(TPt<int>(i * 50000, 0), 10, 0, 0, 0, false));
        ASSERT_TRUE(m_table->GetLayer(3)->AddFlash(TPt<int>(400000, 400000), 11, 0, 0, 0, false));
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        // A failed ASSERT returns before the test has ended its command, so the command is ended
        // here, while the base fixture's tables still exist.
        if (IsCommandActive())
            EndActiveCommand();
        ShellTest::TearDown();
    }
    // Gives null both when no report is open and when nothing is selected (a negative index). The
    // row belongs to the report, so the pointer must not be kept past closing.
    const PasteReportRow* SelectedRow() const
    {
        const CPasteLayerReportDlg* r = OpenPasteLayerReport();
        return r && r->SelectedItem() >= 0 ? r->Items()[std::size_t(r->SelectedItem())].Row : nullptr;
    }
};

}  // namespace

TEST_F(PasteLayerReportCommandTest, PickSelectsTheRowAndEscapeClosesTheReport)
{
    ASSERT_TRUE(RunCommandOperation(kCmdPasteLayerReport, 0));
    EXPECT_EQ(CurrentCommand(), kCmdPasteLayerReport);
    EXPECT_EQ("select flash...", GetPrompt());
    CPasteLayerReportDlg* report = OpenPasteLayerReport();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->LayerText(), "All Paste");
    // One row for each D-code: 10 with three pads and 11 with one, which makes the total of 4
    // below.
    ASSERT_EQ(report->Items().size(), 2u);
    EXPECT_EQ(report->QuantityTotalText(), "4");

    // "All Paste": a pad of the bottom paste layer selects its row; the view zooms to its marker.
    views.clear();
    Type(400000, 400000);
    ASSERT_NE(SelectedRow(), nullptr);
    EXPECT_EQ(SelectedRow()->DCode(), 11);
    // Markers follow the pads of the selected row: one for D-code 11 here, three once D-code 10 is
    // picked.
    EXPECT_EQ(report->Markers().size(), 1u);
    EXPECT_TRUE(report->ZoomWindow().Empty());  // a pick in the view does not zoom
    EXPECT_FALSE(views.empty());  // redrawn with the marker
    Type(50000, 0);
    ASSERT_NE(SelectedRow(), nullptr);
    EXPECT_EQ(SelectedRow()->DCode(), 10);
    EXPECT_EQ(report->Markers().size(), 3u);
    // x 25000 is halfway between the pads at 0 and 50000. A miss keeps the earlier selection and
    // does not clear it.
    Type(25000, 0);  // between the pads
    EXPECT_EQ(SelectedRow()->DCode(), 10);

    PasteReportDesignData* data = OpenPasteLayerReportData();
    ASSERT_NE(data, nullptr);
    EXPECT_NE(data->Pads[2][0].Link, nullptr);

    // 0x1B is the Escape key, sent to whichever handler the running command has installed. After
    // this call report and data point to freed objects, so the checks below ask the accessors
    // again.
    CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, 0x1B, 0, 0, 0, 1});
    EXPECT_EQ(OpenPasteLayerReport(), nullptr);
    EXPECT_EQ(OpenPasteLayerReportData(), nullptr);
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(CurrentCommand(), -1);
}

TEST_F(PasteLayerReportCommandTest, ClosingClearsThePasteStepMarks)
{
    m_table->stepThicknesses = {NewStepThickness(15240)};
    // The square reaches 10000 each way from the origin, so the pad at x 50000 stays outside it.
    // The area refers to its step by Id, which is why the step is put in the table first.
    CDbPoly area(-10000, -10000, 10000, 10000);  // around the first top pad
    area.SetRaster(true);
    area.SetStepIndex(m_table->stepThicknesses[0].Id);
    ASSERT_TRUE(m_table->GetLayer(2)->AddItem(&area, 0, false, false));
    ASSERT_TRUE(RunCommandOperation(kCmdPasteLayerReport, 0));
    PasteReportDesignData* data = OpenPasteLayerReportData();
    ASSERT_NE(data, nullptr);
    // The item pointer is taken out of data because data goes away with the report, while the mark
    // is read after closing. This relies on the item outliving the report.
    CDbItem* marked = data->Items[2][0];
    ASSERT_EQ(marked->GetStepIndex(), m_table->stepThicknesses[0].Id);  // taken while the report runs
    CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, 0x1B, 0, 0, 0, 1});
    ASSERT_EQ(OpenPasteLayerReport(), nullptr);
    EXPECT_EQ(marked->GetStepIndex(), -1);
}

TEST_F(PasteLayerReportCommandTest, OneLayerPicksOnlyOnIt)
{
    // The session holds a zero-based layer index, while the report shows the one-based number: 2
    // becomes "3".
    PasteReportSession().Layer = 2;
    ASSERT_TRUE(RunCommandOperation(kCmdPasteLayerReport, 0));
    CPasteLayerReportDlg* report = OpenPasteLayerReport();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->LayerText(), "3");
    // The pad at this place is on layer index 3, outside the reported layer, so the pick finds
    // nothing and selects no row.
    EXPECT_FALSE(PickReportPad(400000, 400000));
    EXPECT_EQ(SelectedRow(), nullptr);
    EXPECT_TRUE(PickReportPad(0, 0));
    ASSERT_NE(SelectedRow(), nullptr);
    EXPECT_EQ(SelectedRow()->DCode(), 10);
    EndActiveCommand();
    EXPECT_EQ(OpenPasteLayerReport(), nullptr);
}

TEST_F(PasteLayerReportCommandTest, NoDesignNoReport)
{
    GetDesignEnv().DesignLoaded = 0;
    EXPECT_FALSE(PasteLayerReportCommand());
    EXPECT_EQ(OpenPasteLayerReport(), nullptr);
    // Put back because the design environment is shared with whatever runs next.
    GetDesignEnv().DesignLoaded = 1;
}

// Save records a SAVEPASTELAYERREPORT block of what the report shows and the columns chosen; the
// block replayed writes the same file (its date line aside).
TEST_F(PasteLayerReportCommandTest, SaveRecordsABlockThatWritesTheSameFile)
{
    ASSERT_TRUE(RunCommandOperation(kCmdPasteLayerReport, 0));
    CPasteLayerReportDlg* report = OpenPasteLayerReport();
    ASSERT_NE(report, nullptr);
    const std::string here = m_folder / "here.rtf", there = m_folder / "there.rtf";
    MacroRecorderState().text.clear();
    // Recording covers just the save, so the text starts with the save block and holds nothing
    // from opening the report.
    SetMacroRecording(true);
    ASSERT_TRUE(report->OnSave(
        [](std::vector<bool>& ticks) {
            // Ticks are counted from 0 and HideColumn from 1, so clearing ticks[1] is recorded as
            // column 2.
            ticks[1] = false;
            return true;
        },
        [&](const std::string&) { return here; }));
    SetMacroRecording(false);
    const std::string recorded = MacroRecorderState().text;
    EXPECT_EQ(recorded.rfind("SAVEPASTELAYERREPORT\n\tLayer\t0\n\tThickness\t0.005\n", 0), 0u) << recorded;
    EXPECT_NE(recorded.find("\tHideColumn\t2\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("\tHideColumn\t15\n"), std::string::npos) << "never offered: " << recorded;
    EXPECT_EQ(recorded.find("\tHideColumn\t1\n"), std::string::npos) << recorded;
    CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, 0x1B, 0, 0, 0, 1});

    std::string replay = recorded;
    // The replay differs from the recording in its file name alone. The path must stand verbatim
    // in the block, otherwise find gives npos and replace throws.
    replay.replace(replay.find(here), here.size(), there);
    LoadMacroText("MACRO Save\n" + replay + "ENDMACRO\n", m_folder / "save.mac");
    EXPECT_EQ(RunMacroByName("Save"), 1);
    GetDesignEnv().MacroRunning = 0;
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage() << "\n" << recorded;
    // Reads a file as bytes and swaps each date and time for a fixed mark, since the two saves may
    // fall in different seconds.
    const auto undated = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        static const std::regex dated(R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\d \d\d:\d\d:\d\d \d{4})");
        return std::regex_replace(text.str(), dated, "<time>");
    };
    const std::string a = undated(here), b = undated(there);
    // Two missing or empty files would also compare equal, so the size is checked first.
    EXPECT_GT(a.size(), 100u);
    EXPECT_TRUE(a == b) << a << "\n----\n" << b;
}
