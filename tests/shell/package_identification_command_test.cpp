// Assembly > Parts > Identify Using > Package Definitions (3115) through the dispatcher: the window
// side's answer, the run on the user's definitions, and the summary box that waits for Shift once
// its check box was ticked.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/LogList.h"
#include "appsvc/PromptLine.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/identify/PartIdCompletion.h"
#include "assembly/identify/PartIdDialog.h"
#include "assembly/identify/PartIdentification.h"
#include "core/TPt.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "macro/Macro.h"
#include "macro/MacroRecorder.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/Document.h"
#include "shell/WindowDialogs.h"

namespace pkgcommand_test {

// The window side: counts the windows and answers as told, the model's OK deciding for OK.
struct PartIdWindowRecorder final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowPartIdentification(CPartIdDialogModel& model) override
    {
        ++shown;
        caption = model.Caption();
        return answer && !model.Ok();
    }
    int shown = 0;
    bool answer = true;
    std::string caption;
};

class PackageIdentificationCommandTest : public shelltest::ProgramTest {
protected:
    PackageIdentificationCommandTest() : shelltest::ProgramTest("pkgidcommand") {}
    void SetUp() override
    {
        shelltest::ProgramTest::SetUp();
        if (HasFatalFailure())
            return;
        // The user's folder is the test's own, so that no copy of the machine's user is read.
        SetApplicationDataFolder(Path(""));
        Options().paths.SetText("AppDataFolder", Path(""));
        std::ofstream(Path("PackageDefs.csv"), std::ios::binary) << "MINE,1,2,,,62,32,35\n";
        CLayerTable& design = *GetLayerTable();
        ASSERT_TRUE(NewDocument(design));
        GetDesignEnv().DesignLoaded = 1;
        ASSERT_TRUE(design.GetApertureList()->SetShape(11, ApShapeRectangle, 35 * 2540, 32 * 2540, 0, 0));
        CLayer* top = design.FindLayerByType(LT_TOP);
        if (!top) {
            top = design.GetLayer(0);
            top->Type = LT_TOP;
        }
        m_top = top;
        LastPartIdSettings().doNotPrompt = true;
    }
    void TearDown() override
    {
        SetWindowDialogs(nullptr);
        SetApplicationDataFolder({});
        shelltest::ProgramTest::TearDown();
    }
    void Pair(int x)
    {
        m_top->AddFlash(TPt<int>(x, 0), 11, 0, 0, 0, false);
        m_top->AddFlash(TPt<int>(x, 62 * 2540), 11, 0, 0, 0, false);
    }
    CLayer* m_top = nullptr;
};

TEST_F(PackageIdentificationCommandTest, SummaryBoxUntilItsCheckBoxIsTicked)
{
    PartIdWindowRecorder windows;
    SetWindowDialogs(&windows);
    CLayerTable& design = *GetLayerTable();
    struct Case {
        const char* what;
        bool tick;
        size_t boxes;
        const char* text;
    } cases[] = {
        {"first run, the box ticked", true, 1, "Found 1 part instances."},
        {"second run only logs", false, 0, "Found 1 part instances."},
    };
    PartIdSummaryOnlyWithShift() = false;
    int x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pair(x);
        x += 1000000;
        HeadlessUiPort().Clear();
        ResetLogList();
        HeadlessUiPort().PushAnswer(6, c.tick);
        EXPECT_EQ(DispatchCommand(3115), 1);
        const auto messages = HeadlessUiPort().Messages();
        ASSERT_EQ(messages.size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(messages[0].request.caption, "Package Identification");
            EXPECT_EQ(messages[0].request.text, c.text);
        }
        bool logged = false;
        for (const auto& e : LogEntries())
            logged = logged || e.text == std::string("Package Identification : ") + c.text;
        EXPECT_TRUE(logged);
    }
    EXPECT_EQ(windows.shown, 2);
    EXPECT_EQ(windows.caption, "Part Identification (Package Definitions)");
    EXPECT_EQ(design.GetPartBlocks().size(), 2u);
    // The user's own definitions were read: the footprint is named after theirs.
    std::string names;
    for (const auto& fp : GetFootPrintLibrary(design).footprints)
        names += fp->name + " ";
    EXPECT_EQ(names.rfind("MINE", 0), 0u) << names;
}

// With "Report unidentified pads" ticked the run ends with the non-part pad search: the lone pad
// that no definition takes is the one error of its list.
TEST_F(PackageIdentificationCommandTest, TheReportListsThePadsNoPartTook)
{
    struct ReportingWindow final : IWindowDialogs {
        bool ShowExportNC(CExportNCDlg&) override { return false; }
        bool ShowPartIdentification(CPartIdDialogModel& model) override
        {
            model.reportPads = report;
            model.noPrompts = true;
            return !model.Ok();
        }
        bool report = true;
    } windows;
    SetWindowDialogs(&windows);
    struct Case {
        const char* what;
        bool report;
        const char* logged;  // the report's text, or null for no report
        int errors;
    } cases[] = {
        {"asked", true, "1 non-part pads were found.", 1},
        {"not asked", false, nullptr, 0},
    };
    int x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearResults(AnalysisResults());
        Pair(x);
        m_top->AddFlash(TPt<int>(x + 500000, 0), 11, 0, 0, 0, false);
        x += 1000000;
        windows.report = c.report;
        HeadlessUiPort().Clear();
        ResetLogList();
        PartIdSummaryOnlyWithShift() = true;  // the summary only logs
        EXPECT_EQ(DispatchCommand(3115), 1);
        bool logged = false;
        for (const auto& e : LogEntries())
            logged = logged || (c.logged && e.text.find(c.logged) != std::string::npos);
        EXPECT_EQ(logged, c.logged != nullptr);
        CAnalysisErrorList* list = FindErrorList(AnalysisResults(), "Paste Non-part Pads");
        EXPECT_EQ(list ? list->GetCount() : 0, c.errors);
    }
    PartIdSummaryOnlyWithShift() = false;
}

// With the two-pin check, a column of three pads holds two candidates sharing the middle pad: the
// question offers Interactive, the pick runs under 3115, and the run's summary, under its own title,
// comes only when the pick ends. The footprint made for the definition stays while a part uses it.
TEST_F(PackageIdentificationCommandTest, InteractiveStartsThePickAndTheRunEndsAfterIt)
{
    struct TwoPinWindow final : IWindowDialogs {
        bool ShowExportNC(CExportNCDlg&) override { return false; }
        bool ShowPartIdentification(CPartIdDialogModel& model) override
        {
            model.twoPin = true;
            model.noPrompts = true;
            return !model.Ok();
        }
    } windows;
    SetWindowDialogs(&windows);
    CLayerTable& design = *GetLayerTable();
    for (int i = 0; i < 3; ++i)
        m_top->AddFlash(TPt<int>(0, i * 62 * 2540), 11, 0, 0, 0, false);
    PartIdSummaryOnlyWithShift() = false;
    HeadlessUiPort().Clear();
    ResetLogList();
    HeadlessUiPort().PushAnswer(2);  // Interactive
    EXPECT_EQ(DispatchCommand(3115), 1);
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.ButtonTexts(),
              (std::vector<std::string>{"Yes", "No", "Interactive", "Cancel"}));
    ASSERT_TRUE(IsCommandActive());
    EXPECT_EQ(CurrentCommand(), 3115);
    EXPECT_EQ(GetPromptCommand(), "Package Identification");
    EXPECT_TRUE(design.GetPartBlocks().empty());
    // The lower candidate is clicked; its rival goes and nothing is left, which ends the pick.
    GetDesignEnv().AbsCoords.x = 0;
    GetDesignEnv().AbsCoords.y = 10 * 2540;
    CurrentViewInputHandler()(tagVIEWEVENT{kMsgTypedPoint, 0, 0, 0, 0, 1});
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(CurrentCommand(), -1);
    ASSERT_EQ(design.GetPartBlocks().size(), 1u);
    const auto messages = HeadlessUiPort().Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].request.caption, "Package Identification");
    EXPECT_EQ(messages[1].request.text, "Found 1 part instances.");
    bool logged = false;
    for (const auto& e : LogEntries())
        logged = logged || e.text == "Package Identification : Found 1 part instances.";
    EXPECT_TRUE(logged);
    EXPECT_FALSE(PendingPartIdentification().pending);
    int footprints = 0;
    for (const auto& fp : GetFootPrintLibrary(design).footprints)
        footprints += fp && !fp->deleted;
    EXPECT_EQ(footprints, 1);
}

// Cancel at the pick's question over the candidates left: no part, and the footprint the run made
// for the definition is gone again.
TEST_F(PackageIdentificationCommandTest, CancelAfterThePickLeavesNoFootprintOfTheRun)
{
    struct TwoPinWindow final : IWindowDialogs {
        bool ShowExportNC(CExportNCDlg&) override { return false; }
        bool ShowPartIdentification(CPartIdDialogModel& model) override
        {
            model.twoPin = true;
            model.noPrompts = true;
            return !model.Ok();
        }
    } windows;
    SetWindowDialogs(&windows);
    CLayerTable& design = *GetLayerTable();
    for (int i = 0; i < 3; ++i)
        m_top->AddFlash(TPt<int>(0, i * 62 * 2540), 11, 0, 0, 0, false);
    PartIdSummaryOnlyWithShift() = false;
    HeadlessUiPort().Clear();
    HeadlessUiPort().PushAnswer(2);  // Interactive
    EXPECT_EQ(DispatchCommand(3115), 1);
    ASSERT_TRUE(IsCommandActive());
    HeadlessUiPort().PushAnswer(4);  // Cancel, when Escape ends the pick
    CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, 0x1B, 0, 0, 0, 1});
    EXPECT_FALSE(IsCommandActive());
    EXPECT_TRUE(design.GetPartBlocks().empty());
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Found no part instances.");
    for (const auto& fp : GetFootPrintLibrary(design).footprints)
        EXPECT_TRUE(!fp || fp->deleted) << fp->name;
}

TEST_F(PackageIdentificationCommandTest, CancelledWindowRunsNothing)
{
    PartIdWindowRecorder windows;
    windows.answer = false;
    SetWindowDialogs(&windows);
    Pair(0);
    HeadlessUiPort().Clear();
    EXPECT_EQ(DispatchCommand(3115), 1);
    EXPECT_EQ(windows.shown, 1);
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
    EXPECT_TRUE(GetLayerTable()->GetPartBlocks().empty());
}

// While recording, the confirmed window leaves a PARTIDBYPACKAGE block; run as a macro on the
// same pads of a new design it finds the same part.
TEST_F(PackageIdentificationCommandTest, TheRecordedBlockFindsThePartAgain)
{
    PartIdWindowRecorder windows;
    SetWindowDialogs(&windows);
    Pair(0);
    PartIdSummaryOnlyWithShift() = false;
    HeadlessUiPort().PushAnswer(6);
    SetMacroRecording(true);
    EXPECT_EQ(DispatchCommand(3115), 1);
    SetMacroRecording(false);
    const std::string recorded = MacroRecorderState().text;
    ASSERT_EQ(recorded.rfind("PARTIDBYPACKAGE\n", 0), 0u) << recorded;
    EXPECT_NE(recorded.find("\n\tTolerance\t0.001\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("\n\tGO\nEND\n"), std::string::npos) << recorded;
    ASSERT_EQ(GetLayerTable()->GetPartBlocks().size(), 1u);

    CLayerTable& design = *GetLayerTable();
    // The identified design is dropped unsaved.
    HeadlessUiPort().PushAnswer(7);
    ASSERT_TRUE(NewDocument(design));
    GetDesignEnv().DesignLoaded = 1;
    ASSERT_TRUE(design.GetApertureList()->SetShape(11, ApShapeRectangle, 35 * 2540, 32 * 2540, 0, 0));
    m_top = design.FindLayerByType(LT_TOP);
    if (!m_top) {
        m_top = design.GetLayer(0);
        m_top->Type = LT_TOP;
    }
    Pair(0);
    ASSERT_TRUE(design.GetPartBlocks().empty());
    LastPartIdSettings() = CPartIdDlg();
    LoadMacroText("MACRO Main\n" + recorded + "ENDMACRO\n", Path("replay.mac"));
    RunMacroByName("Main");
    GetDesignEnv().MacroRunning = 0;
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(design.GetPartBlocks().size(), 1u);
}

}  // namespace pkgcommand_test
