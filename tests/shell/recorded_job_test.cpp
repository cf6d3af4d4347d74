// A job recorded in one session and replayed by the batch program in another: the real ODB++ job
// opened, a layer's items moved, then netlist generation, IPC-D-356A export and its import back as
// the external nets, DRC and netlist compare, a shape set loaded in the footprint library and paste
// generated from it, the paste layer report saved, IPC-2581, Gerber and NC data export run through
// the dispatcher with recording on and their windows answered by a script (or as they open); the
// recorded text run by `pradelix --batch` in a fresh process must write the same files (dates and
// times aside) and log the same error counts. A Gerber job does the same with a layer's items moved
// and the paste layer report saved. ODB++ and ODB++(X) export have no macro keyword: the recording
// session writes both, the recorder writes nothing for them, and neither is part of the replay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ProgramFixture.h"
#include "ProgramRunner.h"
#include "analysis/DrcDialog.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/ViewCoords.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "commands/edit/SelectFilter.h"
#include "core/Log.h"
#include "io/gerber/GerberExport.h"
#include "io/ipc2581/write/Export2581Dialog.h"
#include "io/odb/write/OdbExportRun.h"
#include "io/nc/NcExportDialog.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "macro/Macro.h"
#include "macro/MacroRecorder.h"
#include "model/Browse.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "netlist/external/NetlistCompareDialog.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/RegularFile.h"
#include "platform/UiPort.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/DrcCommand.h"
#include "shell/NetlistCompareCommand.h"
#include "shell/PasteLayerReportCommand.h"
#include "shell/StencilGenerationCommands.h"
#include "shell/WindowDialogs.h"
#include "stencil/dialogs/FootPrintLibraryWindow.h"
#include "stencil/dialogs/PastePage.h"
#include "stencil/dialogs/PasteShapePanel.h"
#include "stencil/generation/StencilGenerationDialog.h"
#include "stencil/report/PasteLayerReport.h"
#include "support/SanitizerBuild.h"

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
    bool ShowDrcDialog(CDrcDialogModel& dialog) override { return dialog.Run() == CDrcDialogModel::End::Run; }
    bool ShowNetlistCompare(CNetlistCompareDialog& dialog) override { return dialog.Run(); }
    // Paste from the pads' own shapes on both sides, the parts as they are, no reference layer.
    bool ShowStencilGeneration(CStencilGenerationDlg& dialog) override
    {
        dialog.OnInitDialog();
        dialog.usePinShape = 1;
        dialog.update = 0;
        dialog.unpopulated = 0;
        if (dialog.deleteReference)
            dialog.ToggleDeleteReference();
        return dialog.OnOK();
    }
    // ODB++ with its EDA data.
    bool ShowExportOdb(CExportODBDialog& dialog) override
    {
        dialog.radio = 0;
        return true;
    }
    bool ShowExportIpc2581(CExport2581Dlg& dialog) override
    {
        dialog.ChangeFormatVersion("Revision B");
        dialog.ChangeMode("ASSEMBLY/3");
        dialog.metric = 1;
        dialog.comment = "recorded job";
        return dialog.OnOK();
    }
};

std::string WithoutRunNames(const std::string& text);

// The footprint library window as the user works it: on the Paste page a shape-set file loaded
// through Load, then OK.
struct ShapeSetLoadView final : IFootPrintLibraryWindowView {
    bool Run(CFootPrintLibraryWindow& window) override
    {
        ++runs;
        if (!window.PastePage())
            return false;
        HeadlessUiPort().PushFileAnswer(file);
        loaded = window.PastePage()->Panel().LoadShapeSet();
        return window.Ok();
    }
    std::string file;
    int runs = 0;
    bool loaded = false;
};

class RecordedJobTest : public shelltest::ProgramDialogsTest<JobDialogs> {
protected:
    RecordedJobTest() : ProgramDialogsTest("recorded-job") {}
    void TearDown() override
    {
        SetFootPrintLibraryWindowView(nullptr);
        SetMacroRecording(false);
        ProgramDialogsTest::TearDown();
    }
    // Every file written into one folder was written into the other with the same text.
    void ExpectSameFolders(const std::string& from, const std::string& to, const std::string& why)
    {
        int files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(from)) {
            const std::string name = entry.path().filename().string();
            SCOPED_TRACE(name);
            ++files;
            const std::string replayed = JoinPath(to, name);
            ASSERT_TRUE(std::filesystem::exists(replayed)) << why;
            EXPECT_TRUE(WithoutRunNames(Read(entry.path().string())) == WithoutRunNames(Read(replayed)));
        }
        EXPECT_GT(files, 0) << from << "\n" << why;
    }
};

// Dates and times are each run's own.
std::string WithoutRunNames(const std::string& text)
{
    static const std::regex stamp(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[^"]*)");
    static const std::regex dated(R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\d \d\d:\d\d:\d\d \d{4})");
    return std::regex_replace(std::regex_replace(text, stamp, "<time>"), dated, "<time>");
}

// The log's error counts (analysis passes and totals, the netlist compare's checks), in order.
std::vector<std::string> ErrorCounts(const std::vector<std::string>& lines)
{
    static const std::regex count(R"((Pass .*: \d+ errors.*|Total errors.*|No Analysis errors found\.|.*: \d+ errors\.))");
    std::vector<std::string> out;
    std::smatch m;
    for (const std::string& line : lines)
        if (std::regex_search(line, m, count))
            out.push_back(m.str(1));
    return out;
}

// A saved log's lines without the entry type each starts with.
std::vector<std::string> Lines(const std::string& text)
{
    static const std::regex type(R"(^[A-Za-z ]+:\t+)");
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(std::regex_replace(line, type, ""));
    return out;
}

// A point typed into the active command, as the coordinate entry sends it; the clock then moves
// on, so that the next is no second click.
void Type(CFixedClock& clock, int x, int y)
{
    GetDesignEnv().AbsCoords.x = x;
    GetDesignEnv().AbsCoords.y = y;
    CurrentViewInputHandler()(tagVIEWEVENT{kMsgTypedPoint, 0, 0, 0, 0, 1});
    clock.AdvanceMs(600);
}

// The live items of the paste layers.
size_t PasteItems(CLayerTable& design)
{
    size_t n = 0;
    for (int i = 0; i < design.GetCount(); ++i)
        if (CLayer* layer = design.GetLayer(i); layer && (layer->Type == LT_PASTE_TOP || layer->Type == LT_PASTE_BOT))
            for (int64_t k = 0; k < layer->GetSlotCount(); ++k)
                if (const CItemSlot* slot = layer->GetSlot(k); slot && slot->HasLiveItem())
                    ++n;
    return n;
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
    const std::string open = "IMPORTODB\nFILE \"" + job.string() + "\"\nGO 1, $names\nDATALEVEL 1\nGO\nEND\n";
    LoadMacroText("MACRO Open\n" + open + "ENDMACRO\n", Path("open.mac"));
    ASSERT_EQ(RunMacroByName("Open"), 1);
    GetDesignEnv().MacroRunning = 0;
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    ASSERT_NE(GetDesignEnv().DesignLoaded, 0);
    ASSERT_EQ(GetDesignEnv().DesignName.find("ODB$"), std::string::npos) << GetDesignEnv().DesignName;

    const std::string here = Path("here.xml"), here356 = Path("here.ipc");
    // The top silkscreen's items, to be moved by a window over the whole board.
    CLayerTable* design = GetLayerTable();
    ASSERT_NE(design, nullptr);
    int silk = -1;
    for (int i = 0; i < design->GetCount() && silk < 0; ++i)
        if (design->GetLayer(i) && design->GetLayer(i)->Type == LT_SILK_TOP && !design->GetLayer(i)->IsEmpty(true))
            silk = i;
    ASSERT_GE(silk, 0);
    constexpr int kInch = 2540000;
    const TRct<int> board(-100 * kInch, -100 * kInch, 100 * kInch, 100 * kInch);
    CSelectFilter& filter = CurrentSelectFilter();
    filter.Reset();
    filter.mode = kSelectWindow;
    filter.SetLayers({silk});
    ASSERT_GT(FilteredItemsIn(*design, board).size(), 0u);
    ShapeSetLoadView footprints;
    footprints.file = PRADELIX_TEST_DATA "/stencil/buddy-paste.shp";
    SetFootPrintLibraryWindowView(&footprints);

    MacroRecorderState().text.clear();
    const size_t logStart = LogEntryCount();
    SetMacroRecording(true);
    CFixedClock clock{CFixedClock::MakeTime(2027, 1, 1), 1000};
    SetClock(&clock);
    DispatchCommand(1540);
    Type(clock, board.x1, board.y1);
    Type(clock, board.x2, board.y2);
    Type(clock, 0, 0);
    Type(clock, kInch / 10, -kInch / 20);
    if (IsCommandActive())
        EndActiveCommand();
    SetClock(nullptr);
    // The netlist (Netlist > Generate, its window as it opens), exported as IPC-D-356A (its
    // options as they open) and read back as the external nets the compare checks against.
    DispatchCommand(2540);
    GetDesignEnv().Netlists[0].OutFile = here356;
    // The part names cut to the format's six characters are not all unique: exported all the same.
    HeadlessUiPort().PushAnswer(IdYes);
    DispatchCommand(1745);
    HeadlessUiPort().PushFileAnswer(here356);
    DispatchCommand(1830);
    // The analysis with the passes as they are, then the compare with its window's choices.
    DispatchCommand(kCmdAnalysisDrc);
    // The compare's note, then the net names taken from the external nets but not the pads' user
    // data (which the replay, asking nothing, must leave alone too).
    HeadlessUiPort().PushAnswer(IdOk);
    HeadlessUiPort().PushAnswer(IdYes);
    HeadlessUiPort().PushAnswer(IdNo);
    DispatchCommand(kCmdAnalysisNetCompare);
    // Assembly > Stencils > Generate without a shape set: its question answered OK opens the
    // footprint library, where the set is loaded; then the paste of both sides, and its report
    // saved with the columns as they are ticked.
    ASSERT_EQ(FindFootPrintLibrary(*design) ? FindFootPrintLibrary(*design)->shapeSets.size() : 0u, 0u);
    const size_t pasteBefore = PasteItems(*design);
    HeadlessUiPort().PushAnswer(IdOk);
    DispatchCommand(kCmdGenerateStencils);
    EXPECT_EQ(footprints.runs, 1);
    ASSERT_TRUE(footprints.loaded);
    EXPECT_GT(PasteItems(*design), pasteBefore) << "no paste generated";
    const std::string hereRtf = Path("here.rtf");
    DispatchCommand(kCmdPasteLayerReport);
    CPasteLayerReportDlg* report = OpenPasteLayerReport();
    ASSERT_NE(report, nullptr);
    ASSERT_TRUE(report->OnSave([](std::vector<bool>&) { return true; }, [&](const std::string&) { return hereRtf; }));
    EndActiveCommand();
    HeadlessUiPort().PushFileAnswer(here);
    DispatchCommand(1677);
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
    // ODB++ (File > Export > ODB++...) and ODB++(X) have no keyword, and record themselves nowhere
    // else: the recorded text stays as it was, and the replay writes neither.
    const std::string before = MacroRecorderState().text;
    const std::string odbHere = Path("odb-here"), odbxHere = Path("here-odbx.xml");
    std::filesystem::create_directories(odbHere);
    HeadlessUiPort().PushFileAnswer(JoinPath(odbHere, "job"));
    const long checks = GetLogAssumeCount();
    DispatchCommand(1675);
    // The package pins' rectangles are written from their pictures, made when first asked for.
    EXPECT_EQ(GetLogAssumeCount(), checks) << "an internal check failed in the ODB++ export";
    HeadlessUiPort().PushFileAnswer(odbxHere);
    DispatchCommand(1676);
    EXPECT_EQ(MacroRecorderState().text, before);
    EXPECT_FALSE(std::filesystem::is_empty(odbHere)) << "no ODB++ job written";
    EXPECT_TRUE(std::filesystem::exists(odbxHere)) << "no ODB++(X) file written";
    SetMacroRecording(false);
    const std::string recorded = MacroRecorderState().text;
    ASSERT_TRUE(std::filesystem::exists(here)) << recorded;
    ASSERT_TRUE(std::filesystem::exists(here356)) << recorded;
    ASSERT_NE(recorded.find("MOVE"), std::string::npos) << recorded;
    ASSERT_NE(recorded.find("EXPORTIPC2581\n"), std::string::npos) << recorded;
    ASSERT_NE(recorded.find("EXPORTIPCD356A\n"), std::string::npos) << recorded;
    ASSERT_NE(recorded.find("IMPORTIPCD356"), std::string::npos) << recorded;
    ASSERT_NE(recorded.find("DRC"), std::string::npos) << recorded;
    ASSERT_NE(recorded.find("NETLISTCOMPARE\n"), std::string::npos) << recorded;
    ASSERT_NE(recorded.find("\tAssignUserData\t$$NO\n"), std::string::npos) << recorded;
    ASSERT_NE(recorded.find("LOADSHAPESET"), std::string::npos) << recorded;
    ASSERT_NE(recorded.find("GENERATEPASTE\n"), std::string::npos) << recorded;
    ASSERT_NE(recorded.find("SAVEPASTELAYERREPORT\n"), std::string::npos) << recorded;
    std::vector<std::string> logged;
    const std::vector<tagBXLOG> entries = LogEntries();
    for (size_t i = logStart; i < entries.size(); ++i)
        logged.push_back(entries[i].text);
    const std::vector<std::string> counts = ErrorCounts(logged);

    // The batch run writes its files beside the ones written here.
    const std::string there = Path("there.xml"), there356 = Path("there.ipc"), thereRtf = Path("there.rtf");
    const std::string macro = Path("job.mac"), log = Path("there.log");
    std::ofstream(macro) << "MACRO Main\n"
                         << open
                         << Replaced(Replaced(Replaced(Replaced(Replaced(recorded, here, there), here356, there356),
                                                       hereRtf, thereRtf),
                                              gerberHere, gerberThere),
                                     ncHere, ncThere)
                         << "SAVELOG \"" << log << "\"\nEXITAPP\nENDMACRO\n";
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
    for (const auto& [from, to] : {std::pair(gerberHere, gerberThere), std::pair(ncHere, ncThere)})
        ExpectSameFolders(from, to, o.log + "\n" + recorded);
    ASSERT_TRUE(std::filesystem::exists(there356)) << o.log << "\n" << recorded;
    const std::string c = WithoutRunNames(Read(here356)), d = WithoutRunNames(Read(there356));
    EXPECT_GT(c.size(), 1000u);
    EXPECT_TRUE(c == d) << "the replayed IPC-D-356A file differs";
    ASSERT_TRUE(std::filesystem::exists(thereRtf)) << o.log << "\n" << recorded;
    EXPECT_GT(Read(hereRtf).size(), 2000u);
    EXPECT_TRUE(WithoutRunNames(Read(hereRtf)) == WithoutRunNames(Read(thereRtf)))
        << "the replayed paste layer report differs";
    // Neither ODB++ output is written by the replay.
    EXPECT_EQ(recorded.find(odbHere), std::string::npos);
    EXPECT_EQ(recorded.find(odbxHere), std::string::npos);
    // The same analysis and compare counts.
    ASSERT_TRUE(std::filesystem::exists(log)) << o.log;
    EXPECT_FALSE(counts.empty()) << recorded;
    EXPECT_EQ(ErrorCounts(Lines(Read(log))), counts) << recorded;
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

// The Gerber job: the KiCad board's Gerber and drill files read in the same way in both sessions;
// here a layer's items moved, DRC run, the netlist generated and exported as IPC-D-356A, the
// IPC-2581, Gerber and NC data exported and the paste layer report saved, all recorded; the batch replay writes the same files and logs the
// same error counts.
TEST_F(RecordedJobTest, TheArenaGerberJobRecordedHereIsReplayedByTheBatchProgram)
{
    const char* other = std::getenv("PRADELIX_SHARED_TESTDATA");
    const std::filesystem::path root = other && *other ? other : PRADELIX_SHARED_TESTDATA;
    const std::filesystem::path gerbers = root / "gerber" / "kicad8-g4-arena-top";
    const std::filesystem::path drills = root / "drill" / "kicad8-g4-arena-top";
    if (!std::filesystem::exists(gerbers) || !std::filesystem::exists(drills))
        GTEST_SKIP() << "no shared test data";
    const std::string program = JoinPath(ExecutableFolder(), "pradelix");
    if (!FileExists(program))
        GTEST_SKIP() << "no program at " << program;

    // Each file onto a layer of its own, in name order, Gerber first.
    std::vector<std::filesystem::path> gerberFiles, drillFiles;
    for (const auto& entry : std::filesystem::directory_iterator(gerbers))
        if (entry.path().extension() != ".gbrjob")
            gerberFiles.push_back(entry.path());
    for (const auto& entry : std::filesystem::directory_iterator(drills))
        drillFiles.push_back(entry.path());
    std::sort(gerberFiles.begin(), gerberFiles.end());
    std::sort(drillFiles.begin(), drillFiles.end());
    std::string open;
    int layer = 0;
    for (const auto& file : gerberFiles)
        open += "IMPORTGERBER \"" + file.string() + "\", " + std::to_string(++layer) + "\n";
    for (const auto& file : drillFiles)
        open += "IMPORTNC \"" + file.string() + "\", " + std::to_string(++layer) + "\n";
    LoadMacroText("MACRO Open\n" + open + "ENDMACRO\n", Path("open.mac"));
    ASSERT_EQ(RunMacroByName("Open"), 1);
    GetDesignEnv().MacroRunning = 0;
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    CLayerTable* design = GetLayerTable();
    ASSERT_NE(design, nullptr);
    // The plated drill file holds the holes (the back paste and the unplated drill file nothing).
    for (size_t i = 0; i < drillFiles.size(); ++i) {
        if (drillFiles[i].filename().string().find("-PTH") != std::string::npos) {
            ASSERT_FALSE(design->GetLayer(static_cast<int>(gerberFiles.size() + i))->IsEmpty(true));
        }
    }

    const std::string here356 = Path("here.ipc");
    MacroRecorderState().text.clear();
    const size_t logStart = LogEntryCount();
    SetMacroRecording(true);
    // The front copper's items (the layer of F_Cu) moved by a window over the whole board.
    int copper = -1;
    for (size_t i = 0; i < gerberFiles.size(); ++i)
        if (gerberFiles[i].filename().string().find("F_Cu") != std::string::npos)
            copper = static_cast<int>(i);
    ASSERT_GE(copper, 0);
    constexpr int kInch = 2540000;
    const TRct<int> board(-100 * kInch, -100 * kInch, 100 * kInch, 100 * kInch);
    CSelectFilter& filter = CurrentSelectFilter();
    filter.Reset();
    filter.mode = kSelectWindow;
    filter.SetLayers({copper});
    const size_t items = FilteredItemsIn(*design, board).size();
    ASSERT_GT(items, 0u);
    CFixedClock clock{CFixedClock::MakeTime(2027, 1, 1), 1000};
    SetClock(&clock);
    DispatchCommand(1540);
    Type(clock, board.x1, board.y1);
    Type(clock, board.x2, board.y2);
    Type(clock, 0, 0);
    Type(clock, kInch / 10, kInch / 20);
    if (IsCommandActive())
        EndActiveCommand();
    SetClock(nullptr);
    DispatchCommand(kCmdAnalysisDrc);
    DispatchCommand(2540);
    GetDesignEnv().Netlists[0].OutFile = here356;
    DispatchCommand(1745);
    const std::string here = Path("here.xml");
    HeadlessUiPort().PushFileAnswer(here);
    DispatchCommand(1677);
    const std::string gerberHere = Path("gerber-here"), gerberThere = Path("gerber-there");
    std::filesystem::create_directories(gerberHere);
    std::filesystem::create_directories(gerberThere);
    dialogs.gerberFolder = gerberHere;
    DispatchCommand(1710);
    const std::string ncHere = Path("nc-here"), ncThere = Path("nc-there");
    std::filesystem::create_directories(ncHere);
    std::filesystem::create_directories(ncThere);
    dialogs.ncFolder = ncHere;
    HeadlessUiPort().PushAnswer(6);
    HeadlessUiPort().PushAnswer(6);
    DispatchCommand(1691);
    // The paste layer report over both paste layers, saved with the columns as they are ticked.
    const std::string hereRtf = Path("here.rtf");
    DispatchCommand(kCmdPasteLayerReport);
    CPasteLayerReportDlg* report = OpenPasteLayerReport();
    ASSERT_NE(report, nullptr);
    ASSERT_TRUE(report->OnSave([](std::vector<bool>&) { return true; }, [&](const std::string&) { return hereRtf; }));
    EndActiveCommand();
    SetMacroRecording(false);
    const std::string recorded = MacroRecorderState().text;
    ASSERT_NE(recorded.find("MOVE"), std::string::npos) << recorded;
    ASSERT_NE(recorded.find("SAVEPASTELAYERREPORT\n"), std::string::npos) << recorded;
    ASSERT_NE(recorded.find("DRC"), std::string::npos) << recorded;
    ASSERT_TRUE(std::filesystem::exists(here356)) << recorded;
    std::vector<std::string> logged;
    const std::vector<tagBXLOG> entries = LogEntries();
    for (size_t i = logStart; i < entries.size(); ++i)
        logged.push_back(entries[i].text);
    const std::vector<std::string> counts = ErrorCounts(logged);

    const std::string there356 = Path("there.ipc"), there = Path("there.xml"), thereRtf = Path("there.rtf");
    const std::string macro = Path("job.mac"), log = Path("there.log");
    std::ofstream(macro) << "MACRO Main\n"
                         << open
                         << Replaced(Replaced(Replaced(Replaced(Replaced(recorded, here356, there356), here, there),
                                                       hereRtf, thereRtf),
                                              gerberHere, gerberThere),
                                     ncHere, ncThere)
                         << "SAVELOG \"" << log << "\"\nEXITAPP\nENDMACRO\n";
    pxtest::ProgramRunOptions run;
    run.deadline = std::chrono::seconds(120);
    const pxtest::ProgramOutcome o =
        pxtest::RunProgram(program, {"--batch", "-M", macro, "-R", "Main"}, m_folder.Path(), run);
    ASSERT_FALSE(o.timedOut);
    ASSERT_EQ(o.code, 0) << o.log << "\n" << recorded;
    for (const auto& [from, to] : {std::pair(gerberHere, gerberThere), std::pair(ncHere, ncThere)})
        ExpectSameFolders(from, to, o.log + "\n" + recorded);
    ASSERT_TRUE(std::filesystem::exists(there356)) << o.log << "\n" << recorded;
    EXPECT_TRUE(WithoutRunNames(Read(here356)) == WithoutRunNames(Read(there356))) << "the replayed IPC-D-356A file differs";
    ASSERT_TRUE(std::filesystem::exists(there)) << o.log << "\n" << recorded;
    EXPECT_GT(Read(here).size(), 10000u);
    EXPECT_TRUE(WithoutRunNames(Read(here)) == WithoutRunNames(Read(there))) << "the replayed IPC-2581 file differs";
    ASSERT_TRUE(std::filesystem::exists(thereRtf)) << o.log << "\n" << recorded;
    EXPECT_GT(Read(hereRtf).size(), 2000u);
    EXPECT_TRUE(WithoutRunNames(Read(hereRtf)) == WithoutRunNames(Read(thereRtf)))
        << "the replayed paste layer report differs";
    ASSERT_TRUE(std::filesystem::exists(log)) << o.log;
    EXPECT_FALSE(counts.empty()) << recorded;
    EXPECT_EQ(ErrorCounts(Lines(Read(log))), counts) << recorded;
}

}  // namespace recordedjob
