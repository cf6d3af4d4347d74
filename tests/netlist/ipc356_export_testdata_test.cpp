// A real board exported and read back (skipped when the shared test data is absent): the copper
// and the through drills are loaded, the netlist generated, the board's own IPC-D-356 imported,
// compared and its names applied; the 356A export, read by the program's reader, must give the
// same nets (N/C aside) and per net the same points within one file unit with the same access
// sides. The MinnowBoard runs too with PRADELIX_IPC356_EXPORT_ALL=1 (it takes longer). When
// pcb-rnd is installed the export must also load there in batch mode without an error.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/AnalysisResults.h"
#include "appsvc/CommandSettings.h"
#include "appsvc/Env.h"
#include "core/Exceptions.h"
#include "IpcBoardFiles.h"
#include "ionc/NcReaderFixture.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/Netlist.h"
#include "netlist/NetFollowUps.h"
#include "netlist/external/ExternalNets.h"
#include "netlist/external/NetlistCompareRun.h"
#include "netlist/extract/NetlistGeneration.h"
#include "netlist/ipc356/IpcExport.h"
#include "netlist/ipc356/IpcImport.h"
#include "netlist/ipc356/IpcRecords.h"
#include "netshared/NetList.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"
#include "platform/archive/Archive.h"
#include "support/GerberLayerFile.h"
#include "support/TempFolder.h"
#include "view/NetlistBitmapDraw.h"

namespace fs = std::filesystem;

namespace {

// One board of the test: its files by name and the number format of its drill file. The index in
// `copper` becomes the layer number, and the drill layer takes the number right after the last
// copper one.
struct ExportBoard {
    const char* board;
    std::vector<const char*> copper;  // Top first, Bottom last
    const char* drill;
    const char* ipc;
    int integerDigits, decimalDigits, metric;
    const char* zip;
    bool always;  // else only with PRADELIX_IPC356_EXPORT_ALL
};

// The arena board runs by default and must give no difference at all. The other entry has no zip
// to fall back on, runs on request and only prints what differs.
const ExportBoard kExportBoards[] = {
    {"kicad9-g4-arena-top",
     {"arena_top_12-12-F_Cu.gtl", "arena_top_12-12-B_Cu.gbl"},
     "arena_top_12-12-PTH.drl",
     "netlist.ipc",
     3,
     3,
     1,
     "kicad9-g4-arena-top-zip/G4.1_Arena_Top_12-12__Modular_LED_Display_v0.4.3.zip",
     true},
    {"allegro-minnowboard-max",
     {"MinnowMax_lyr1_GAF.art", "MinnowMax_lyr2.art", "MinnowMax_lyr3.art", "MinnowMax_lyr4.art", "MinnowMax_lyr5.art",
      "MinnowMax_lyr6.art", "MinnowMax_lyr7.art", "MinnowMax_lyr8.art", "MinnowMax_lyr9.art",
      "MinnowMax_lyr10_GAF.art"},
     "MinnowMax_RevA1_NCDRILL.drl",
     "MinnowMax_RevA1_IPC356A.ipc",
     3,
     5,
     0,
     nullptr,
     false},
};

std::string ExportNameOf(STRID id)
{
    // Both a zero id and a null string end as "", since building a std::string from a null pointer
    // is undefined.
    const char* s = id ? StringPtr(id) : nullptr;
    return s ? s : "";
}

// Net -> its points as (x, y in file units, access side).
using BoardPoints = std::map<std::string, std::vector<std::tuple<long long, long long, int>>>;

BoardPoints PointsOf(const CExternalNets& nets)
{
    BoardPoints out;
    for (const auto& net : nets.Nets()) {
        // Nets are keyed by name, so two nets of the same name would pool their points under one
        // key.
        const std::string name = ExportNameOf(net->name);
        // Pads of no net are left out of both lists here, so the comparison never has to allow for
        // them.
        if (IsIpcNotConnected(name))
            continue;
        // The key comes into being with the first point, so a net without points is absent from
        // the map and is not compared by name either. Rounding to file units here puts the board's
        // list and the exported one on the same grid.
        for (const auto& pt : net->points)
            out[name].emplace_back(IpcFileUnits(pt->location.x, false), IpcFileUnits(pt->location.y, false), pt->side);
    }
    return out;
}

// The points of one net that the other list lacks (within one file unit, same side).
std::vector<std::string> Missing(const std::vector<std::tuple<long long, long long, int>>& want,
                                 const std::vector<std::tuple<long long, long long, int>>& got)
{
    std::vector<std::string> out;
    for (const auto& [x, y, side] : want) {
        bool found = false;
        // A point is not used up by a match: two wanted points may both match the same one, so a
        // differing number of duplicates goes unnoticed. With x = 100 wanted, 101 is a match and
        // 102 is not. One call finds the gaps in one direction, so the test calls it twice with
        // the lists swapped.
        for (const auto& [gx, gy, gs] : got)
            found = found || (std::llabs(gx - x) <= 1 && std::llabs(gy - y) <= 1 && gs == side);
        if (!found)
            out.push_back(std::to_string(x) + "," + std::to_string(y) + " side " + std::to_string(side));
    }
    return out;
}

// Puts the program's external net provider, bitmap drawing and a fixed clock in place around each
// test. The base fixture goes up first and comes down last, since the parts set here stand on top
// of it.
class Ipc356ExportTestdataTest : public NcReaderTest {
protected:
    void SetUp() override
    {
        NcReaderTest::SetUp();
        SetNetlist(&ExternalNetsProvider());
        SetNetlistBitmapDraw(&ViewNetlistBitmapDraw());
        // The time is fixed, so nothing that reads the clock depends on the day of the run.
        m_clock.Set(CFixedClock::MakeTime(2026, 3, 4, 5, 6, 7), 0);
        SetClock(&m_clock);
    }
    void TearDown() override
    {
        // The nets go while the netlist provider is still set. This also clears up after an ASSERT
        // that left the board loop before its own deletion.
        DeleteExternalNets();
        SetNetlistBitmapDraw(nullptr);
        SetNetlist(nullptr);
        SetClock(nullptr);
        NcReaderTest::TearDown();
    }
    // Reads the drill file into the layer with the digits and units held in the fixture's
    // `format`, which the caller must set first. A file that can't be opened and an aborted
    // command both come back as false.
    bool LoadDrill(const fs::path& p, CLayer* layer)
    {
        std::ifstream in(p, std::ios::binary);
        if (!in)
            return false;
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        try {
            ImportNCData(text, p.filename().string(), *layer, format, true, nullptr, true, false, options);
        } catch (const CCommandAbortException&) {
            return false;
        }
        return true;
    }
    // SetClock is given this member's address, so TearDown takes it back before the fixture ends.
    CFixedClock m_clock;
};

TEST_F(Ipc356ExportTestdataTest, ExportReadsBackAsTheBoardsNetlist)
{
    // Unset gives null, which is tested before the comparison below. Any value other than exactly
    // "1" counts as not requested.
    const char* all = std::getenv("PRADELIX_IPC356_EXPORT_ALL");
    int boards = 0;
    for (const ExportBoard& b : kExportBoards) {
        if (!b.always && !(all && std::string(all) == "1"))
            continue;
        // A board whose files are not found is passed over, not failed; the counter at the end
        // tells whether any board ran.
        std::optional<netlisttest::BoardFiles> files = netlisttest::FindIpcBoard(b.board, b.drill, b.ipc, b.zip);
        if (!files)
            continue;
        const fs::path& gerbers = files->gerbers;
        const fs::path& drill = files->drill;
        const fs::path& ipc = files->ipc;
        SCOPED_TRACE(b.board);
        CLayerTable* table = GetMainLayerTable();
        table->Reset(0);
        table->InitAllLayers(false);
        SetCurrentLayerTable(table);
        const int copper = static_cast<int>(b.copper.size());
        // Types left by the table's setup are cleared first, so the layers typed below are the
        // only ones that count for this board.
        for (int i = 0; i < table->GetCount(); ++i)
            table->GetLayer(i)->Type = LT_UNDEFINED;
        for (int i = 0; i < copper; ++i) {
            CLayer* layer = table->GetLayer(i);
            // With ten files, index 0 becomes Top, 9 Bottom and 1 to 8 Inner, which is why the
            // table above must list them in stack order.
            layer->Type = i == 0 ? LT_TOP : i == copper - 1 ? LT_BOTTOM : LT_INNER;
            ASSERT_TRUE(pxtest::LoadGerberLayerFile(gerbers / b.copper[i], layer)) << b.copper[i];
        }
        // The first index behind the copper: 2 for the arena board, 10 for the MinnowBoard.
        // DrillLayer below holds the same index.
        CLayer* nc = table->GetLayer(copper);
        nc->Type = LT_NC;
        // LoadDrill passes this format on to the import, so it has to be set before that call.
        format.integerDigits = b.integerDigits;
        format.decimalDigits = b.decimalDigits;
        format.metric = b.metric;
        ASSERT_TRUE(LoadDrill(drill, nc));
        tagNETLIST_SETTINGS& nl = GetDesignEnv().Netlists[0];
        nl.DrillLayer = copper;
        nl.Flags = 0x4000;
        GetDesignEnv().MacroRunning = 1;
        ASSERT_TRUE(RunNetlistGeneration(*table, 2540));
        ASSERT_NE(ImportIPC356(*table, ipc.string(), false), Ipc356Variant::None);
        ASSERT_NE(GetExternalNets(), nullptr);
        // Taken before the comparison and the renaming, so it holds the nets as the board's own
        // file gives them.
        const BoardPoints original = PointsOf(*GetExternalNets());

        // Compared, and the names of the board's netlist applied to the extracted nets.
        const tagNLCSETTINGS saved = CommandSettingsRecords().NetlistCompare;
        // The comparison settings are shared by the whole program. They are saved, cleared to
        // defaults so that earlier values have no say, and put back after the run.
        CommandSettingsRecords().NetlistCompare = tagNLCSETTINGS{};
        CommandSettingsRecords().NetlistCompare.AssignNetNames = true;
        CommandSettingsRecords().NetlistCompare.AssignUserData = false;
        RegisterNetlistCompareCheckRuns();
        SetNetlistCompareSource(&ProgramNetlistCompareSource());
        EXPECT_TRUE(RunNetlistCompare());
        SetNetlistCompareSource(nullptr);
        CommandSettingsRecords().NetlistCompare = saved;
        // A board whose copper differs from its netlist (the MinnowBoard's net ties and slots)
        // takes the names anyway, as the user answering Yes would.
        GetExternalNets()->ApplyNetNames();

        // A copy, as `nl` refers to the design's own record: the export options and the output
        // path do not get into the design.
        tagNETLIST_SETTINGS settings = nl;
        settings.Ipc = tagIPCEXPORTSETTINGS{};
        settings.Ipc.Format = 1;
        settings.Ipc.IncludeAdjacencyInfo = 0;
        settings.Ipc.IncludeConductorInfo = 1;
        settings.Ipc.IncludeComponentInfo = 0;
        // Must outlive the pcb-rnd run below, which works inside this folder.
        pxtest::TempFolder out("ipc356-export-board");
        settings.OutFile = out.Path() + "/board.ipc";
        ReleaseNets(*table);
        auto exporter = MakeIpc356Exporter(*table, settings);
        ASSERT_TRUE(exporter->Run());
        GetDesignEnv().MacroRunning = 0;

        // The reader gets the exporter's text from memory, with the path only as its name; the
        // file on disk is what pcb-rnd loads.
        CIPC356AImport reader(*table, settings.OutFile);
        Ipc356ReadResult back = reader.ReadText(exporter->Text());
        ASSERT_NE(back.nets, nullptr);
        // These nets stand beside the design's external nets, so they are marked as not owning a
        // layer.
        back.nets->ownsLayer = false;
        const BoardPoints exported = PointsOf(*back.nets);

        std::set<std::string> wantNames, gotNames;
        for (const auto& [name, pts] : original)
            wantNames.insert(name);
        for (const auto& [name, pts] : exported)
            gotNames.insert(name);
        // Differences are gathered, not asserted one by one, so a single run shows them all.
        std::vector<std::string> differences;
        for (const std::string& n : wantNames)
            if (!gotNames.count(n))
                differences.push_back("net " + n + " not exported");
        for (const std::string& n : gotNames)
            if (!wantNames.count(n))
                differences.push_back("net " + n + " not in the board's netlist");
        for (const auto& [name, pts] : original) {
            // A net missing as a whole is already listed by name, so its points are not listed
            // again.
            const auto it = exported.find(name);
            if (it == exported.end())
                continue;
            // Both directions are needed: this call finds points lost in the export, the next one
            // points that the board's netlist does not have.
            for (const std::string& p : Missing(pts, it->second))
                differences.push_back(name + ": point " + p + " not exported");
            for (const std::string& p : Missing(it->second, pts))
                differences.push_back(name + ": point " + p + " not in the board's netlist");
        }
        std::printf("%s: %zu nets exported, %zu differences\n", b.board, exported.size(), differences.size());
        // The arena board must match; the others list what differs.
        for (const std::string& d : differences) {
            if (b.always)
                ADD_FAILURE() << d;
            else
                std::printf("  %s\n", d.c_str());
        }

        // pcb-rnd's IPC-D-356 import takes the file in batch mode.
        if (std::system("command -v pcb-rnd >/dev/null 2>&1") == 0) {
            const std::string log = out.Path() + "/pcb-rnd.log";
            // Changing into the folder lets the action name the file without a path, and the
            // action reaches pcb-rnd on its standard input. The status of the pipeline is that of
            // pcb-rnd, its last command.
            const std::string cmd = "cd '" + out.Path() + "' && echo 'LoadIpc356From(board.ipc)' | pcb-rnd --gui batch > '" +
                                    log + "' 2>&1";
            EXPECT_EQ(std::system(cmd.c_str()), 0);
            std::ifstream in(log);
            std::stringstream ss;
            ss << in.rdbuf();
            // Its errors are lines beginning "E:" (the exit code stays 0).
            std::string line;
            int warnings = 0;
            while (std::getline(ss, line)) {
                // Searching from position 0 backwards can match only at the start of the line, so
                // "E:" further inside does not count.
                EXPECT_NE(line.rfind("E:", 0), 0u) << line;
                warnings += line.rfind("W:", 0) == 0 ? 1 : 0;
            }
            std::printf("%s: pcb-rnd loaded the export, %d warnings\n", b.board, warnings);
        }
        // Counted at the end of the pass, so passed-over boards do not add to it.
        ++boards;
        DeleteExternalNets();
        SetCurrentLayerTable(nullptr);
        HeadlessUiPort().Clear();
    }
    // Without this a run that found no data would look like a pass.
    if (boards == 0)
        GTEST_SKIP() << "no shared test data at " << netlisttest::SharedTestdataRoot();
}

}  // namespace
