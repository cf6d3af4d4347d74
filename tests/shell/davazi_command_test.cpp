// Tools > Davazi... through its command number: the dialog's answers, the netlist question, the
// heads added, the report written where the user confirmed it, and the macro status.
#include <gtest/gtest.h>

#include <string>

#include "ShellFixture.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/ViewCoords.h"
#include "fab/tools/DavaziDialog.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "macro/MacroRecorder.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"
#include "shell/CommandState.h"
#include "shell/DavaziCommand.h"
#include "shell/Dispatcher.h"
#include "shell/WindowDialogs.h"
#include "support/TempFolder.h"

namespace {

struct DavaziDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowDavazi(CDavaziDialog& dialog) override
    {
        ++opened;
        openedToLayer = dialog.fields.ToLayer;
        openedPadToPad = dialog.fields.PadToPad;
        if (!ok)
            return false;
        dialog.fields.ReportFile = report;
        return dialog.Accept();
    }
    bool ok = true;
    std::string report;
    int opened = 0;
    std::string openedToLayer, openedPadToPad;
};

class DavaziCommandTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        CApertureList& aps = *m_table->GetApertureList();
        aps.SetAperture(10, new CApRound(152400));
        aps.SetAperture(11, new CApRound(25400));
        aps.SetAperture(12, new CApRound(121920));
        CLayer& top = *m_table->GetLayer(0);
        top.Visibility = 1;
        ASSERT_TRUE(top.AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
        ASSERT_TRUE(top.AddDraw(TPt<int>(0, 0), TPt<int>(508000, 0), 11, 0, 0, 0, false));
        top.GetExtents(true);
        GetDesignEnv().Davazi.Reset();
        dialogs.report = m_folder / "heads.rep";
        SetWindowDialogs(&dialogs);
    }
    void TearDown() override
    {
        SetWindowDialogs(nullptr);
        ShellTest::TearDown();
    }
    int Heads()
    {
        int n = 0;
        CLayer& top = *m_table->GetLayer(0);
        for (int64_t k = 0; k < top.GetSlotCount(); ++k)
            if (CItemSlot* s = top.GetSlot(k); s && s->HasLiveItem() && s->item->GetDCodeValue() == 12)
                ++n;
        return n;
    }
    DavaziDialogs dialogs;
    pxtest::TempFolder m_folder{"davazi-command"};
};

}  // namespace

TEST_F(DavaziCommandTest, TheDialogsAnswersRunOnceTheNetlistIsMade)
{
    HeadlessUiPort().PushAnswer(IdYes);  // make the netlist
    DispatchCommand(kCmdDavazi);
    ASSERT_EQ(dialogs.opened, 1);
    EXPECT_EQ(dialogs.openedToLayer, "1");
    EXPECT_EQ(Heads(), 1);
    EXPECT_TRUE(FileExists(dialogs.report));
    EXPECT_EQ(GetDesignEnv().Davazi.ConfirmedReport, dialogs.report);

    // Cancelled: nothing runs.
    dialogs.ok = false;
    DispatchCommand(kCmdDavazi);
    EXPECT_EQ(dialogs.opened, 2);
    EXPECT_EQ(Heads(), 1);
}

// A report path that came with the design (never confirmed) is not written to as a path.
TEST_F(DavaziCommandTest, AnUnconfirmedReportPathIsNotUsedAsAPath)
{
    tagDAVAZI& s = GetDesignEnv().Davazi;
    const pxtest::TempFolder elsewhere("davazi-elsewhere");
    s.ReportFile = elsewhere / "from-design.rep";
    s.ConfirmedReport.clear();
    GetDesignEnv().DesignName = m_folder / "board.pxd";
    HeadlessUiPort().PushAnswer(IdYes);
    RunDavaziCommand(nullptr);
    EXPECT_FALSE(FileExists(elsewhere / "from-design.rep"));
    // Its bare name in the design's folder takes the report instead.
    EXPECT_TRUE(FileExists(m_folder / "from-design.rep"));
    EXPECT_EQ(Heads(), 1);
}

// Window mode: the run waits for the two points of the window and heads only the pads inside it.
TEST_F(DavaziCommandTest, WindowModeRunsOnTheWindowThePointsMake)
{
    CFixedClock clock{CFixedClock::MakeTime(2027, 1, 1), 1000};
    SetClock(&clock);
    GetDesignEnv().Davazi.Window = 1;
    HeadlessUiPort().PushAnswer(IdYes);  // make the netlist
    DispatchCommand(kCmdDavazi);
    ASSERT_EQ(dialogs.opened, 1);
    EXPECT_EQ(Heads(), 0);  // nothing before the window
    const auto type = [&](int x, int y) {
        GetDesignEnv().AbsCoords.x = x;
        GetDesignEnv().AbsCoords.y = y;
        CurrentViewInputHandler()(tagVIEWEVENT{kMsgTypedPoint, 0, 0, 0, 0, 1});
        clock.AdvanceMs(600);
    };
    type(-100000, -100000);
    type(100000, 100000);
    EXPECT_EQ(Heads(), 1);
    SetClock(nullptr);
}

// With recording on, OK records the dialog's settings as one DAVAZI block before the run.
TEST_F(DavaziCommandTest, OkRecordsTheSettingsAsADavaziBlock)
{
    SetMacroRecording(true);
    HeadlessUiPort().PushAnswer(IdYes);  // make the netlist
    DispatchCommand(kCmdDavazi);
    SetMacroRecording(false);
    ASSERT_EQ(dialogs.opened, 1);
    EXPECT_EQ(Heads(), 1);
    const std::string recorded = MacroRecorderState().text;
    EXPECT_EQ(recorded.rfind("DAVAZI\n", 0), 0u) << recorded;
    for (const char* key : {"RepFile", "Pad2Pad", "Pad2Trace", "Offset", "MinPercent", "MaxPercent", "FromLayer",
                            "ToLayer", "DCode", "WindowMode"})
        EXPECT_NE(recorded.find(std::string("\t") + key + "\t"), std::string::npos) << key << " in\n" << recorded;
    EXPECT_NE(recorded.find("\tWindowMode\t$$NO\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("\tGO"), std::string::npos) << recorded;
}

// A run switches the highlight display on, so that the pads it fails to head show.
TEST_F(DavaziCommandTest, ARunSwitchesTheHighlightDisplayOn)
{
    GetDesignEnv().Highlights = 0;
    HeadlessUiPort().PushAnswer(IdYes);  // make the netlist
    RunDavaziCommand(nullptr);
    EXPECT_EQ(GetDesignEnv().Highlights, 1);
    RunDavaziCommand(nullptr);
    EXPECT_EQ(GetDesignEnv().Highlights, 1) << "on stays on";
}
