// Real boards (skipped when the shared test data is absent): every Gerber file of the Minnowboard
// Max, its drill file and its IPC-D-356 netlist loaded, and an ODB++ job read; the navigator
// reloaded and each branch's counts compared with the design's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisResults.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "core/Exceptions.h"
#include "io/odb/read/CadnetNetlist.h"
#include "io/odb/read/OdbImport.h"
#include "ionc/NcReaderFixture.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "navigator/NavigatorWindow.h"
#include "netlist/external/ExternalNets.h"
#include "netlist/ipc356/IpcImport.h"
#include "support/GerberLayerFile.h"

namespace fs = std::filesystem;

namespace {

// A non-empty environment variable wins; unset or empty falls back to the path fixed at build
// time. The folder may not exist, so each test checks for its own files and skips itself.
fs::path SharedBoards()
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    return fs::path(env && *env ? env : PRADELIX_SHARED_TESTDATA);
}

// After a Reload every branch's counts are the design's: layers with data and named, D-codes used
// and defined, tool tables, external nets (with the legal-shorts row).
// Without external nets their root counts none.
void ExpectBranchCountsOf(const CLayerTable& design, const CExternalNets* nets, int minUsed)
{
    // The expected numbers are counted here straight from the design and compared with the texts
    // that the navigator builds, so the two are worked out independently.
    const CLayerTable* table = &design;
    CAnalysisResults results;
    CNavigatorWnd navigator(results, nullptr);
    navigator.Reload();
    CNavDataTree& data = navigator.DataTree();
    CNavItemTree& items = navigator.DataItems();

    int used = 0, named = 0;
    for (int i = 0; i < table->GetCount(); ++i)
        if (const CLayer* layer = table->GetLayer(i); layer && layer->HasStorage()) {
            used += layer->IsEmpty(true) ? 0 : 1;
            named += layer->IsEmpty(true) && layer->Type == LT_UNDEFINED ? 0 : 1;
        }
    // Guards against a load that brought in too little, where both sides could agree on a small
    // number and the comparison would prove nothing.
    EXPECT_GE(used, minUsed);
    EXPECT_EQ(items.TextOf(data.RootItem(CNavDataTree::kRootLayers)),
              "Layers (" + std::to_string(used) + "/" + std::to_string(named) + ")");
    EXPECT_EQ(items.ChildrenOf(data.RootItem(CNavDataTree::kRootLayers)).size(), static_cast<size_t>(named));

    const CApertureList* list = table->GetApertureList();
    int apsUsed = 0, apsDefined = 0;
    // The range ends at whichever comes first, the last D-code in the list or the last one open to
    // users, and hidden apertures are skipped. The two counts are independent: an aperture with
    // uses but no defined shape adds to the used count alone.
    for (int d = kFirstUserDCode; d <= std::min(list->GetLastDCode(), kLastUserDCode); ++d)
        if (const CAperture* ap = list->GetAt(d); ap && !ap->IsHidden()) {
            apsDefined += ap->GetShapeType() != ApShapeUndef ? 1 : 0;
            apsUsed += ap->GetUseCount() > 0 ? 1 : 0;
        }
    EXPECT_GT(apsUsed, 0);
    EXPECT_EQ(items.TextOf(data.RootItem(CNavDataTree::kRootApertures)),
              "Apertures (" + std::to_string(apsUsed) + "/" + std::to_string(apsDefined) + ")");
    EXPECT_EQ(items.TextOf(data.RootItem(CNavDataTree::kRootNcTools)),
              "Tool Tables (" + std::to_string(table->ToolTables().size()) + ")");
    const TreeItem external = data.RootItem(CNavDataTree::kRootExternalNets);
    // Without a netlist there are no rows to load, so the check ends at the root's text.
    if (!nets) {
        EXPECT_EQ(items.TextOf(external), "External Nets (0)");
        return;
    }
    EXPECT_EQ(items.TextOf(external), "External Nets (" + std::to_string(nets->Nets().size()) + ")");
    ASSERT_NE(data.LoadExternalNets(true), nullptr);
    // All legal shorts share one extra row, however many there are. With 1769 nets and three
    // shorts the branch would have 1770 rows, while the number in its title stays 1769.
    size_t shortsRow = nets->LegalShorts().empty() ? 0 : 1;
    EXPECT_EQ(items.ChildrenOf(external).size(), nets->Nets().size() + shortsRow);
}

class DataTreeBoardTest : public NcReaderTest {
protected:
    void TearDown() override
    {
        // The external nets are reached through a global getter and not through the fixture, so
        // they are deleted here to keep one test's netlist from reaching the next.
        DeleteExternalNets();
        NcReaderTest::TearDown();
    }
    // Turns the reader's abort exception into false so that the caller can assert on it; other
    // exceptions pass through. A file that cannot be opened is handed to the reader as empty text.
    // The number format must be set in the fixture before the call.
    bool LoadDrill(const fs::path& p, CLayer* layer)
    {
        std::ifstream in(p, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        try {
            ImportNCData(text, p.filename().string(), *layer, format, true, nullptr, true, false, options);
        } catch (const CCommandAbortException&) {
            return false;
        }
        return true;
    }
};

TEST_F(DataTreeBoardTest, MinnowboardCountsMatchTheDesign)
{
    const fs::path gerbers = SharedBoards() / "gerber" / "allegro-minnowboard-max";
    const fs::path drill = SharedBoards() / "drill" / "allegro-minnowboard-max" / "MinnowMax_RevA1_NCDRILL.drl";
    const fs::path ipc = SharedBoards() / "ipc356" / "allegro-minnowboard-max" / "MinnowMax_RevA1_IPC356A.ipc";
    if (!fs::is_directory(gerbers) || !fs::is_regular_file(drill) || !fs::is_regular_file(ipc))
        GTEST_SKIP() << "no shared test data";
    // Copper from Top to Bottom first, then masks and pastes.
    const std::vector<std::pair<const char*, int>> layerFiles = {
        {"MinnowMax_lyr1_GAF.art", LT_TOP},   {"MinnowMax_lyr2.art", LT_INNER},       {"MinnowMax_lyr3.art", LT_INNER},
        {"MinnowMax_lyr4.art", LT_INNER},     {"MinnowMax_lyr5.art", LT_INNER},       {"MinnowMax_lyr6.art", LT_INNER},
        {"MinnowMax_lyr7.art", LT_INNER},     {"MinnowMax_lyr8.art", LT_INNER},       {"MinnowMax_lyr9.art", LT_INNER},
        {"MinnowMax_lyr10_GAF.art", LT_BOTTOM}, {"MinnowMax_smc_GAF.art", LT_MASK_TOP}, {"MinnowMax_sms_GAF.art", LT_MASK_BOT},
        {"MinnowMax_spc.art", LT_PASTE_TOP},  {"MinnowMax_sps.art", LT_PASTE_BOT},
    };
    std::vector<fs::path> files;
    for (const auto& [name, type] : layerFiles)
        files.push_back(gerbers / name);
    CLayerTable* table = GetMainLayerTable();
    table->Reset(0);
    table->InitAllLayers(false);
    SetCurrentLayerTable(table);
    // The fourteen Gerber files need layers 0 to 13 and the drill file takes layer 14, so the
    // table must have room beyond them before any layer is fetched by index.
    ASSERT_LT(files.size() + 1, static_cast<size_t>(table->GetCount()));
    // Clears the types that the table starts with. A layer left empty then counts neither as used
    // nor as named.
    for (int i = 0; i < table->GetCount(); ++i)
        table->GetLayer(i)->Type = LT_UNDEFINED;
    int n = 0;
    for (const fs::path& f : files) {
        CLayer* layer = table->GetLayer(n);
        layer->Type = layerFiles[static_cast<size_t>(n)].second;
        ++n;
        ASSERT_TRUE(pxtest::LoadGerberLayerFile(f, layer)) << f;
    }
    // After the loop n equals the number of files, so this is the first layer that is still free.
    CLayer* nc = table->GetLayer(n);
    nc->Type = LT_NC;
    // The drill coordinates are read with three integer and five decimal digits. LoadDrill passes
    // this format on, so it has to be set first.
    format.integerDigits = 3;
    format.decimalDigits = 5;
    ASSERT_TRUE(LoadDrill(drill, nc));
    GetDesignEnv().MacroRunning = 1;
    ASSERT_NE(ImportIPC356(*table, ipc.string(), false), Ipc356Variant::None);
    GetDesignEnv().MacroRunning = 0;
    const CExternalNets* nets = GetExternalNets();
    ASSERT_NE(nets, nullptr);

    // All fourteen Gerber layers and the drill layer must hold data, which makes at least fifteen
    // used layers.
    ExpectBranchCountsOf(*table, nets, static_cast<int>(files.size()) + 1);
}

TEST_F(DataTreeBoardTest, OdbJobCountsMatchTheDesign)
{
    const fs::path job = SharedBoards() / "odb" / "allegro-parallella-buddy" / "buddy_odb_rev1.zip";
    if (!fs::is_regular_file(job))
        GTEST_SKIP() << "no shared test data";
    CLayerTable* table = GetMainLayerTable();
    table->Reset(0);
    table->InitAllLayers(false);
    SetCurrentLayerTable(table);
    std::unique_ptr<IFormatReader> reader = MakeOdbFormatReader();
    FileProbe probe;
    probe.path = job.string();
    // The same probe goes through Sniff and then Read. Only a Sure answer is accepted here, so a
    // reader that merely guesses at the job fails the test.
    ASSERT_EQ(reader->Sniff(probe), SniffResult::Sure);
    ASSERT_TRUE(reader->Read(probe, *table));
    // the job's CADnet netlist as the external nets, as the job import's netlist option takes it
    GetDesignEnv().MacroRunning = 1;
    ASSERT_TRUE(ImportODBCadnetNetlist(*table, job.string(), "stp"));
    GetDesignEnv().MacroRunning = 0;
    ASSERT_NE(GetExternalNets(), nullptr);
    // A fixed number from this job. The comparison that follows takes its expectation from the
    // loaded nets themselves and would not notice if some had been lost on import.
    EXPECT_EQ(GetExternalNets()->Nets().size(), 1769u);
    ExpectBranchCountsOf(*table, GetExternalNets(), 2);
}

}  // namespace
