// Commands run while recording: each confirmed dialog leaves its block in the recorded text, and
// the recorded text run as a macro in a reset session does the same work again.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "appsvc/Env.h"
#include "assembly/identify/PartIdDialog.h"
#include "assembly/identify/PartIdentification.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "io/ipc2581/write/Export2581Dialog.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "macro/Keywords.h"
#include "macro/Macro.h"
#include "macro/MacroRecorder.h"
#include "platform/UiPort.h"
#include "shell/Dispatcher.h"
#include "shell/WindowDialogs.h"

namespace recordedcommands {

struct RecordingDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowExportIpc2581(CExport2581Dlg& dialog) override
    {
        dialog.ChangeFormatVersion("Revision B");
        dialog.ChangeMode("FABRICATION/2");
        dialog.metric = 1;
        dialog.comment = "board \"7\"";
        return dialog.OnOK();
    }
    bool ShowPartIdentification(CPartIdDialogModel& dialog) override
    {
        dialog.top = true;
        dialog.bottom = false;
        dialog.SetSlotLayer(kSlotTop, 0);
        dialog.twoPin = true;
        return RunPartIdDialog(dialog, [](CPartIdDialogModel&) { return true; }, 1);
    }
};

class RecordedCommandsTest : public shelltest::ProgramDialogsTest<RecordingDialogs> {
public:
    // For the cases' steps.
    using ProgramDialogsTest::Path;
    using ProgramDialogsTest::Read;

protected:
    RecordedCommandsTest() : ProgramDialogsTest("recorded-commands") {}
    void TearDown() override
    {
        SetMacroRecording(false);
        ProgramDialogsTest::TearDown();
    }
    // Runs the recorded text as the body of a macro; the macro's error code.
    int Replay(const std::string& recorded)
    {
        LoadMacroText("MACRO Main\n" + recorded + "ENDMACRO\n", Path("replay.mac"));
        RunMacroByName("Main");
        GetDesignEnv().MacroRunning = 0;
        return LastMacroError();
    }
};

// Dates and times are the run's own.
std::string WithoutTimes(const std::string& text)
{
    static const std::regex stamp(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[^"]*)");
    return std::regex_replace(text, stamp, "<time>");
}

struct Case {
    const char* name;
    const char* keyword;  // the recorded block's first line
    std::vector<const char*> lines;  // lines the block holds
    // Runs the command with its scripted answers; the file it wrote ("" for none).
    std::function<std::string(RecordedCommandsTest&)> run;
    // What the work left, compared after the command and after the replay.
    std::function<std::string(RecordedCommandsTest&, const std::string& file)> outcome;
};

TEST_F(RecordedCommandsTest, EachConfirmedCommandRecordsABlockThatReplays)
{
    const Case cases[] = {
        {"IPC-2581 export", "EXPORTIPC2581",
         {"\tFormatVersion\t\"Revision B\"", "\tUnits\t3", "\tFunctionMode\t\"FABRICATION\"", "\tFunctionLevel\t2",
          "\tComment\t\"board \\\"7\\\"\"", "\tIncludeOptionalSection\t\"Stackup\", ", "\tGO", "END"},
         [](RecordedCommandsTest& t) {
             const std::string out = t.Path("board.xml");
             HeadlessUiPort().PushFileAnswer(out);
             DispatchCommand(1677);
             return out;
         },
         [](RecordedCommandsTest& t, const std::string& file) { return WithoutTimes(t.Read(file)); }},
        {"part identification by the footprint library", "PARTIDBYLIB",
         {"\tRun2Pin\t$$YES", "\tUseSilkScreen\t$$NO", "\tTolerance\t0.001", "\tReportUnidentifiedPads\t$$NO", "\tGO",
          "END"},
         [](RecordedCommandsTest&) {
             DispatchCommand(3110);
             return std::string();
         },
         [](RecordedCommandsTest&, const std::string&) {
             const CPartIdDlg& s = LastPartIdSettings();
             return std::to_string(s.tolerance) + (s.twoPinCheck ? " 2pin" : "") + (s.silkCheck ? " silk" : "") +
                 (s.reportUnidentifiedPads ? " report" : "");
         }},
    };
    ASSERT_TRUE(GetLayerTable()->GetLayer(0)->AddFlash(TPt<int>(2540000, 2540000), 10, 0, 0, 0, false));
    GetDesignEnv().DesignLoaded = 1;
    // A library to identify from: one single-pad footprint.
    CFootPrint* fp = GetFootPrintLibrary(*GetLayerTable()).NewFootPrint();
    fp->name = "PAD";
    fp->SetPins({CPin()});
    GetFootPrintLibrary(*GetLayerTable()).Resort(fp);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MacroRecorderState().text.clear();
        SetMacroRecording(true);
        const std::string file = c.run(*this);
        SetMacroRecording(false);
        const std::string recorded = MacroRecorderState().text;
        ASSERT_EQ(recorded.rfind(std::string(c.keyword) + "\n", 0), 0u) << recorded;
        for (const char* line : c.lines)
            EXPECT_NE(recorded.find(std::string("\n") + line), std::string::npos) << line << "\n" << recorded;
        const std::string first = c.outcome(*this, file);
        ASSERT_FALSE(first.empty());
        if (!file.empty())
            std::filesystem::remove(file);
        LastPartIdSettings() = CPartIdDlg();
        EXPECT_EQ(Replay(recorded), 0) << LastMacroErrorMessage() << "\n" << recorded;
        EXPECT_EQ(c.outcome(*this, file), first);
    }
}

// Clearing the select group is recorded as a block of its own closed with GO and END, so that
// the lines recorded after it are not taken into it.
TEST_F(RecordedCommandsTest, ClearingTheSelectGroupRecordsAClosedBlock)
{
    SetMacroRecording(true);
    DispatchCommand(1620);
    RecordMacroCommandValue(MacroKeywordAt(FindKeywordIndexByName("ACTIVELAYER", true)).id, 3);
    SetMacroRecording(false);
    const std::string recorded = MacroRecorderState().text;
    ASSERT_EQ(recorded.rfind("SELECTGROUP\n", 0), 0u) << recorded;
    EXPECT_NE(recorded.find("\tGO\nEND\nACTIVELAYER\t\t3\n"), std::string::npos) << recorded;
}

}  // namespace recordedcommands
