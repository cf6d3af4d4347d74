// Opening a footprint library file into the design's library: the file dialog, refused files, no
// question into an empty library, the conflict window's answers, the navigator rebuilt, and the
// recorded LOADFOOTPRINTLIBRARY block replaying the same load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "appsvc/Env.h"
#include "assembly/footprints/FootPrintFile.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/FootPrintLoadConflict.h"
#include "assembly/footprints/FootPrintMerge.h"
#include "layers/LayerTable.h"
#include "layers/NavigatorUpdates.h"
#include "macro/Macro.h"
#include "macro/MacroRecorder.h"
#include "platform/UiPort.h"
#include "shell/FootPrintLibraryCommands.h"
#include "shell/FootPrintWindowCommand.h"
#include "stencil/dialogs/FootPrintLibraryWindow.h"
#include "support/KeptPorts.h"

namespace {

// Loads footprint library files into the design's library with the file dialog, the conflict
// window and the navigator all scripted or counted. Each test writes its library file first,
// queues its path as the dialog's answer, opens it and then looks at the names left in the
// library, the questions asked and the number of navigator reloads. The last two tests also take
// the text the macro recorder kept, wrap it in a macro and run it, so that recording and replay
// are checked against each other.
class CountingNavigator : public INavigatorUpdates {
public:
    void Reload() override { ++reloads; }
    int reloads = 0;
};

// Answers the conflict choices as scripted; Cancel when told.
class ScriptedConflictWindow : public IFootPrintLoadConflictWindow {
public:
    // Notes the call and whether the model has conflicts before it looks at the answer, so a
    // cancelled run can be checked too. On Cancel it returns without making any choice in the
    // model.
    bool ShowLoadConflict(CFootPrintLoadConflictModel& model) override
    {
        ++shown;
        conflicts = model.HasConflicts();
        if (!ok)
            return false;
        merge ? model.ChooseMerge() : model.ChooseDelete();
        model.ChooseFootPrintConflict(footprint);
        model.ChooseDeviceConflict(device);
        return true;
    }
    int shown = 0;
    bool conflicts = false;
    bool ok = true, merge = true;
    // Positions of the chosen answers, counted from 0; for footprints 0 means overwrite.
    int footprint = 0, device = 0;
};

class FootPrintLibraryCommandTest : public shelltest::ProgramTest {
protected:
    FootPrintLibraryCommandTest() : shelltest::ProgramTest("fplibcommand") {}
    void SetUp() override
    {
        ProgramTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so without this check the
        // setup would go on with a half-built program.
        if (HasFatalFailure())
            return;
        // The current navigator has to be kept before the counting one is set, or Restore would
        // bring back the counting one.
        m_ports.Keep(NavigatorUpdates, SetNavigatorUpdates);
        SetNavigatorUpdates(&m_navigator);
        SetFootPrintLoadConflictWindow(&m_window);
    }
    void TearDown() override
    {
        SetFootPrintLoadConflictWindow(nullptr);
        // A test that stops at a failed ASSERT may leave recording on, so it is switched off here
        // for the next one.
        SetMacroRecording(false);
        m_ports.Restore();
        ProgramTest::TearDown();
    }
    static CFootPrintLibrary& Design() { return GetFootPrintLibrary(*GetLayerTable()); }
    // Builds a footprint of two pins, one left at its default location and one at x = pitch. The
    // pitch is thus the only difference in shape: equal pitches give matching footprints even
    // under different names. Resort comes last because the name is set only after the footprint is
    // already in the library.
    static void AddChip(CFootPrintLibrary& library, const std::string& name, int pitch, const std::string& device)
    {
        CFootPrint* fp = library.NewFootPrint();
        fp->name = name;
        CPin a, b;
        b.location = TPt<int>(pitch, 0);
        fp->SetPins({a, b});
        fp->NewDevice(device);
        library.Resort(fp);
    }
    // A library file of the footprints given.
    std::string LibraryFile(const std::string& name, const std::vector<std::pair<std::string, int>>& footprints)
    {
        // A library apart from the design's, so the design can get these footprints only by
        // reading the file.
        CFootPrintLibrary library;
        for (const auto& [fpName, pitch] : footprints)
            AddChip(library, fpName, pitch, fpName + "_DEV");
        const std::string path = Path(name);
        EXPECT_TRUE(WriteFootPrintLibraryFile(library, path));
        return path;
    }
    static std::vector<std::string> Names()
    {
        std::vector<std::string> out;
        // Footprints marked deleted stay in the vector, so this list can be shorter than GetCount
        // says.
        for (const auto& fp : Design().footprints)
            if (!fp->deleted)
                out.push_back(fp->name);
        return out;
    }

    pxtest::CKeptPorts m_ports;
    CountingNavigator m_navigator;
    ScriptedConflictWindow m_window;
};

TEST_F(FootPrintLibraryCommandTest, IntoAnEmptyLibraryNothingIsAskedAndTheNavigatorIsRebuilt)
{
    const std::string path = LibraryFile("first.fpl", {{"R0805", 200000}, {"C0603", 150000}});
    HeadlessUiPort().PushFileAnswer(path);
    ASSERT_TRUE(OpenFootPrintLibrary(*GetLayerTable(), true));
    EXPECT_EQ(m_window.shown, 0);
    // The file was filled with R0805 first, so this also checks the order of the library by name.
    EXPECT_EQ(Names(), (std::vector<std::string>{"C0603", "R0805"}));
    EXPECT_EQ(m_navigator.reloads, 1);
    ASSERT_FALSE(HeadlessUiPort().FileDialogs().empty());
    EXPECT_EQ(HeadlessUiPort().FileDialogs().back().title, "Open Footprint Library File");
    EXPECT_EQ(FootPrintLibraryFolder(), m_folder.Path()) << "the chosen file's folder is remembered";

    HeadlessUiPort().PushFileAnswer(std::nullopt);
    EXPECT_FALSE(OpenFootPrintLibrary(*GetLayerTable(), true)) << "cancelled";
    // The count stays at 1 because a cancelled dialog must not rebuild the navigator.
    EXPECT_EQ(m_navigator.reloads, 1);
}

TEST_F(FootPrintLibraryCommandTest, RefusedFilesLeaveTheLibraryAsItWas)
{
    AddChip(Design(), "KEEP", 100000, "KEEP_DEV");
    struct Case {
        std::string file, text, shown;
    };
    // An empty text stands for a file that is never written. The second text lacks the "Footprint
    // Library:" line; the third has it and so gets further, to fail in the footprint's own data.
    const std::vector<Case> cases = {
        {"missing.fpl", "", "Can't open "},
        {"plain.fpl", "$FootPrintLibrary\n$End\n", "Not a recognized Footprint Library file!"},
        {"broken.fpl", "Footprint Library: x\n$FootPrintLibrary\n\t$FootPrint\n\t\tId\tzz\n", "Unable to load footprint library."},
    };
    for (const Case& c : cases) {
        const std::string path = c.text.empty() ? Path(c.file) : File(c.file, c.text);
        HeadlessUiPort().Clear();
        HeadlessUiPort().PushFileAnswer(path);
        EXPECT_FALSE(OpenFootPrintLibrary(*GetLayerTable(), true)) << c.file;
        ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u) << c.file;
        // Compares only the start of the message, which leaves room for a path or other detail
        // after it.
        EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text.rfind(c.shown, 0), 0u)
            << HeadlessUiPort().Messages()[0].request.text;
        EXPECT_EQ(HeadlessUiPort().Messages()[0].request.caption, "Warning");
        EXPECT_EQ(Names(), std::vector<std::string>{"KEEP"});
    }
    EXPECT_EQ(m_window.shown, 0);
    EXPECT_EQ(m_navigator.reloads, 0);
}

TEST_F(FootPrintLibraryCommandTest, TheConflictAnswersDecideAndCancelChangesNothing)
{
    AddChip(Design(), "A", 100000, "A_DEV");
    // A2 has the pitch of A and so conflicts with it in spite of its other name, while B at 300000
    // matches nothing.
    const std::string path = LibraryFile("lib.fpl", {{"A2", 100000}, {"B", 300000}});

    m_window.ok = false;
    HeadlessUiPort().PushFileAnswer(path);
    EXPECT_FALSE(OpenFootPrintLibrary(*GetLayerTable(), true));
    EXPECT_EQ(m_window.shown, 1);
    EXPECT_TRUE(m_window.conflicts) << "A2 matches A";
    // B is missing as well: Cancel drops the whole load and not just the footprint in conflict.
    EXPECT_EQ(Names(), std::vector<std::string>{"A"});

    m_window.ok = true;
    m_window.footprint = 0;  // overwrite: A takes A2's name
    HeadlessUiPort().PushFileAnswer(path);
    ASSERT_TRUE(OpenFootPrintLibrary(*GetLayerTable(), true));
    EXPECT_EQ(Names(), (std::vector<std::string>{"A2", "B"}));

    m_window.merge = false;  // delete: without deleteParts the old ones are only marked deleted
    const std::string other = LibraryFile("other.fpl", {{"C", 500000}});
    HeadlessUiPort().PushFileAnswer(other);
    ASSERT_TRUE(OpenFootPrintLibrary(*GetLayerTable(), false));
    EXPECT_EQ(Names(), std::vector<std::string>{"C"});
    // A2 and B, marked deleted, are still counted beside C, which makes 3.
    EXPECT_EQ(Design().GetCount(), 3u);
}

TEST_F(FootPrintLibraryCommandTest, TheRecordedBlockReplaysTheLoad)
{
    AddChip(Design(), "A", 100000, "A_DEV");
    const std::string path = LibraryFile("lib.fpl", {{"A", 100000}, {"B", 300000}});
    // Differs from the scripted default of 0, so the device choice is not simply the default one
    // when the block is recorded.
    m_window.device = 3;
    SetMacroRecording(true);
    HeadlessUiPort().PushFileAnswer(path);
    ASSERT_TRUE(OpenFootPrintLibrary(*GetLayerTable(), true));
    SetMacroRecording(false);
    const std::string recorded = MacroRecorderState().text;
    EXPECT_NE(recorded.find("LOADFOOTPRINTLIBRARY\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("\"" + path + "\""), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("DEVICE_CONFLICTS"), std::string::npos) << recorded;
    // Kept as the yardstick for the replay, since the library is cleared before it.
    const std::vector<std::string> after = Names();

    // The same load again from the recording, onto the library as it was.
    Design().Clear();
    // The replay must start from the same library as the recorded load, or the same choices could
    // end in other names.
    AddChip(Design(), "A", 100000, "A_DEV");
    // The recorder keeps only the command lines, so they are wrapped in a MACRO block before they
    // can be loaded and run by name.
    LoadMacroText("MACRO Main\n" + recorded + "SET $st = $$STATUS\nENDMACRO\n", Path("replay.mac"));
    ASSERT_EQ(RunMacroByName("Main"), 1);
    // Set back by hand so that what follows is not taken for part of a running macro.
    GetDesignEnv().MacroRunning = 0;
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Names(), after);
    // One reload comes from the load through the dialog and at least one more from the macro.
    EXPECT_GE(m_navigator.reloads, 2) << "the macro load rebuilds the navigator too";
}

// A save of the footprint library window is recorded as a SAVEFOOTPRINTLIBRARY line, which
// replayed writes the library that reads back the same.
TEST_F(FootPrintLibraryCommandTest, TheWindowsSaveIsRecordedAndReplays)
{
    AddChip(Design(), "R0805", 200000, "R0805_DEV");
    // Needed before FootPrintWindowDesign, which is expected to hand out an object once this has
    // run.
    RegisterFootPrintWindowCommand();
    IFootPrintWindowDesign* program = FootPrintWindowDesign();
    ASSERT_NE(program, nullptr);
    const std::string path = Path("saved.fpl");
    // The text is compared as a whole below, so anything recorded earlier has to go first.
    MacroRecorderState().text.clear();
    program->LibrarySaved(path);
    EXPECT_EQ(MacroRecorderState().text, "") << "not recording";
    SetMacroRecording(true);
    program->LibrarySaved(path);
    SetMacroRecording(false);
    const std::string recorded = MacroRecorderState().text;
    EXPECT_EQ(recorded, "SAVEFOOTPRINTLIBRARY\t\t\"" + path + "\"\n");

    LoadMacroText("MACRO Save\n" + recorded + "ENDMACRO\n", "save.mac");
    EXPECT_EQ(RunMacroByName("Save"), 1);
    GetDesignEnv().MacroRunning = 0;
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // Read into a fresh library, so the footprint found can only have come from the file.
    CFootPrintLibrary back;
    std::string error;
    ASSERT_TRUE(ReadFootPrintLibraryFile(back, path, &error)) << error;
    ASSERT_EQ(back.GetCount(), 1);
    EXPECT_EQ(back.footprints.front()->name, "R0805");
}

}  // namespace
