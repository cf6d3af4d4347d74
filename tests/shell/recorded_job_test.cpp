// A job recorded in one session and replayed by the batch program in another: the real ODB++ job
// opened, then IPC-2581, Gerber and NC data export, netlist generation and IPC-D-356A export run
// through the dispatcher with recording on and their windows answered by a script (or as they
// open); the recorded text run by `pradelix --batch` in a fresh process must write the same files
// (dates and times aside).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <utility>

#include "ProgramFixture.h"
#include "ProgramRunner.h"
#include "appsvc/Env.h"
#include "io/export/GerberExport.h"
#include "io/export/ipc2581/Export2581Dialog.h"
#include "io/nc/NcExportDialog.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "macro/Macro.h"
#include "macro/MacroRecorder.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/RegularFile.h"
#include "platform/UiPort.h"
#include "support/SanitizerBuild.h"
#include "shell/Dispatcher.h"
#include "shell/WindowDialogs.h"

namespace recordedjob {

struct JobDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg& dialog) override
    {
        dialog.SetFolder(ncFolder);
        return true;
    }
    std::string ncFolder;
    bool ShowExportGerber(CExportGerberModel& dialog) override
    {
        dialog.SetFolder(gerberFolder);
        return true;
    }
    std::string gerberFolder;
    bool ShowExportIpc2581(CExport2581Dlg& dialog) override
    {
        dialog.ChangeFormatVersion("Revision B");
        dialog.ChangeMode("ASSEMBLY/3");
        dialog.metric = 1;
        dialog.comment = "recorded job";
        return dialog.OnOK();
    }
};

class RecordedJobTest : public shelltest::ProgramDialogsTest<JobDialogs> {
protected:
    RecordedJobTest() : ProgramDialogsTest("recorded-job") {}
    void TearDown() override
    {
        SetMacroRecording(false);
        ProgramDialogsTest::TearDown();
    }
};

// Dates and times are each run's own.
std::string WithoutRunNames(const std::string& text)
{
    static const std::regex stamp(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[^"]*)");
    static const std::regex dated(R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\d \d\d:\d\d:\d\d \d{4})");
    return std::regex_replace(std::regex_replace(text, stamp, "<time>"), dated, "<time>");
}

std::string Replaced(std::string text, const std::string& what, const std::string& with)
{
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

TEST_F(RecordedJobTest, TheBuddyJobRecordedHereIsReplayedByTheBatchProgram)
{
    const char* other = std::getenv("PRADELIX_SHARED_TESTDATA");
    const std::filesystem::path root = other && *other ? other : PRADELIX_SHARED_TESTDATA;
    const std::filesystem::path job = root / "odb" / "allegro-parallella-buddy" / "buddy_odb_rev1.zip";
    if (!std::filesystem::exists(job))
        GTEST_SKIP() << "no shared test data";
    const std::string program = JoinPath(ExecutableFolder(), "pradelix");
    if (!FileExists(program))
        GTEST_SKIP() << "no program at " << program;
    // A whole job twice over takes minutes under the sanitizers; the normal suite replays it.
    if (kSanitized)
        GTEST_SKIP() << "replayed by the normal suite";

    // The job is opened the same way in both sessions.
    const std::string open = "IMPORTODB\nFILE \"" + job.string() + "\"\nGO 1, $names\nDATALEVEL 2\nGO\nEND\n";
    LoadMacroText("MACRO Open\n" + open + "ENDMACRO\n", Path("open.mac"));
    ASSERT_EQ(RunMacroByName("Open"), 1);
    GetDesignEnv().MacroRunning = 0;
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    ASSERT_NE(GetDesignEnv().DesignLoaded, 0);
    ASSERT_EQ(GetDesignEnv().DesignName.find("ODB$"), std::string::npos) << GetDesignEnv().DesignName;

    const std::string here = Path("here.xml"), here356 = Path("here.ipc");
    MacroRecorderState().text.clear();
    SetMacroRecording(true);
    HeadlessUiPort().PushFileAnswer(here);
    DispatchCommand(1677);
    // The IPC-D-356A options as they open (no window: as OK), to the file set here.
    // Gerber: the layers the export window offers checked, into a folder of their own.
    const std::string gerberHere = Path("gerber-here"), gerberThere = Path("gerber-there");
    std::filesystem::create_directories(gerberHere);
    std::filesystem::create_directories(gerberThere);
    dialogs.gerberFolder = gerberHere;
    DispatchCommand(1710);
    // NC data: every NC layer the window lists, into a folder of its own.
    const std::string ncHere = Path("nc-here"), ncThere = Path("nc-there");
    std::filesystem::create_directories(ncHere);
    std::filesystem::create_directories(ncThere);
    dialogs.ncFolder = ncHere;
    // Both layers are written in the order they hold, without optimising them first.
    HeadlessUiPort().PushAnswer(6);
    HeadlessUiPort().PushAnswer(6);
    DispatchCommand(1691);
    // The netlist first (Netlist > Generate, its window as it opens), as the export needs it.
    DispatchCommand(2540);
    GetDesignEnv().Netlists[0].OutFile = here356;
    DispatchCommand(1745);
    SetMacroRecording(false);
    const std::string recorded = MacroRecorderState().text;
    ASSERT_TRUE(std::filesystem::exists(here)) << recorded;
    ASSERT_TRUE(std::filesystem::exists(here356)) << recorded;
    ASSERT_NE(recorded.find("EXPORTIPC2581\n"), std::string::npos) << recorded;
    ASSERT_NE(recorded.find("EXPORTIPCD356A\n"), std::string::npos) << recorded;

    // The batch run writes its files beside the ones written here.
    const std::string there = Path("there.xml"), there356 = Path("there.ipc");
    const std::string macro = Path("job.mac");
    std::ofstream(macro) << "MACRO Main\n"
                         << open << Replaced(Replaced(Replaced(Replaced(recorded, here, there), here356, there356), gerberHere, gerberThere),
                                          ncHere, ncThere)
                         << "EXITAPP\nENDMACRO\n";
    pxtest::ProgramRunOptions run;
    run.deadline = std::chrono::seconds(120);
    const pxtest::ProgramOutcome o =
        pxtest::RunProgram(program, {"--batch", "-M", macro, "-R", "Main"}, m_folder.Path(), run);
    ASSERT_FALSE(o.timedOut);
    ASSERT_EQ(o.code, 0) << o.log << "\n" << recorded;
    ASSERT_TRUE(std::filesystem::exists(there)) << o.log;
    const std::string a = WithoutRunNames(Read(here)), b = WithoutRunNames(Read(there));
    EXPECT_GT(a.size(), 10000u);
    EXPECT_EQ(a.find("ODB$"), std::string::npos);
    EXPECT_TRUE(a == b) << "the replayed IPC-2581 file differs";
    for (const auto& [from, to] : {std::pair(gerberHere, gerberThere), std::pair(ncHere, ncThere)}) {
        int files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(from)) {
            const std::string name = entry.path().filename().string();
            SCOPED_TRACE(name);
            ++files;
            const std::string replayed = JoinPath(to, name);
            ASSERT_TRUE(std::filesystem::exists(replayed)) << o.log;
            EXPECT_TRUE(WithoutRunNames(Read(entry.path().string())) == WithoutRunNames(Read(replayed)));
        }
        EXPECT_GT(files, 0) << from << "\n" << recorded;
    }
    ASSERT_TRUE(std::filesystem::exists(there356)) << o.log << "\n" << recorded;
    const std::string c = WithoutRunNames(Read(here356)), d = WithoutRunNames(Read(there356));
    EXPECT_GT(c.size(), 1000u);
    EXPECT_TRUE(c == d) << "the replayed IPC-D-356A file differs";

}

// The zipped job holds its files at the archive's top: the design and the IPC-2581 step are
// named after the archive, so two imports write the same bytes.
TEST_F(RecordedJobTest, TwoImportsOfTheZippedJobWriteTheSameIpc2581File)
{
    const char* other = std::getenv("PRADELIX_SHARED_TESTDATA");
    const std::filesystem::path root = other && *other ? other : PRADELIX_SHARED_TESTDATA;
    const std::filesystem::path job = root / "odb" / "allegro-parallella-buddy" / "buddy_odb_rev1.zip";
    if (!std::filesystem::exists(job))
        GTEST_SKIP() << "no shared test data";
    const std::string open = "IMPORTODB\nFILE \"" + job.string() + "\"\nGO 1, $names\nDATALEVEL 2\nGO\nEND\n";
    LoadMacroText("MACRO Open\n" + open + "ENDMACRO\n", Path("open.mac"));
    std::string names[2], files[2];
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // The first import left its design modified: the second is not to ask about saving it.
        GetDesignEnv().Modified = 0;
        GetDesignEnv().DesignName.clear();
        ASSERT_EQ(RunMacroByName("Open"), 1);
        GetDesignEnv().MacroRunning = 0;
        ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        names[run] = GetDesignEnv().DesignName;
        CFixedClock clock(CFixedClock::MakeTime(2026, 5, 4, 12, 34, 56), 4096);
        SetClock(&clock);
        const std::string path = Path("run" + std::to_string(run) + ".xml");
        HeadlessUiPort().PushFileAnswer(path);
        DispatchCommand(1677);
        SetClock(nullptr);
        ASSERT_TRUE(std::filesystem::exists(path));
        files[run] = Read(path);
    }
    EXPECT_EQ(names[0], JoinPath((root / "odb" / "allegro-parallella-buddy").string(), "buddy_odb_rev1.prdx"));
    EXPECT_EQ(names[0], names[1]);
    EXPECT_GT(files[0].size(), 10000u);
    EXPECT_EQ(files[0].find("ODB$"), std::string::npos);
    EXPECT_NE(files[0].find("buddy_odb_rev1"), std::string::npos);
    EXPECT_TRUE(files[0] == files[1]) << "the two imports wrote different IPC-2581 files";
}

}  // namespace recordedjob
