// A test-point pass of every built check on a real board of the shared test data with its
// IPC-D-356 netlist imported (skipped when absent): it runs through and makes only test-point
// errors of the points the run probes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "support/GerberLayerFile.h"
#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/ErrorClasses.h"
#include "analysis/drc/DftRun.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "core/Exceptions.h"
#include "ionc/NcReaderFixture.h"
#include "layers/LayerTypes.h"
#include "netlist/external/ExternalNets.h"
#include "netlist/ipc356/IpcImport.h"
#include "platform/UiPort.h"

namespace fs = std::filesystem;

namespace {

// An unset or empty environment variable falls back to the path compiled in through the macro of
// the same name.
fs::path DftSharedRoot()
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    return fs::path(env && *env ? env : PRADELIX_SHARED_TESTDATA);
}

// Binary mode keeps line ends and other bytes as they are on disk. A file that cannot be opened
// gives an empty string.
std::string DftReadWhole(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

using DftTestdataTest = NcReaderTest;

TEST_F(DftTestdataTest, MinnowboardTestPointPass)
{
    const fs::path gerbers = DftSharedRoot() / "gerber" / "allegro-minnowboard-max";
    const fs::path drillFile = DftSharedRoot() / "drill" / "allegro-minnowboard-max" / "MinnowMax_RevA1_NCDRILL.drl";
    const fs::path netlist = DftSharedRoot() / "ipc356" / "allegro-minnowboard-max" / "MinnowMax_RevA1_IPC356A.ipc";
    if (!fs::is_regular_file(gerbers / "MinnowMax_lyr1_GAF.art") || !fs::is_regular_file(drillFile) ||
        !fs::is_regular_file(netlist))
        GTEST_SKIP() << "no shared test data at " << DftSharedRoot();
    // Declared before the table so that it is destroyed after it; the table is built on this list.
    auto apertures = std::make_unique<CApertureList>(true);
    auto table = std::make_unique<CLayerTable>(apertures.get());
    table->Reset(0);
    table->InitAllLayers(false);
    // The fixture's pointer only borrows the local table, which is why it is set back to null at
    // the end.
    m_design = table.get();
    SetCurrentLayerTable(m_design);
    const std::pair<const char*, int> files[] = {{"MinnowMax_lyr1_GAF.art", LT_TOP},
                                                 {"MinnowMax_lyr10_GAF.art", LT_BOTTOM},
                                                 {"MinnowMax_smc_GAF.art", LT_MASK_TOP},
                                                 {"MinnowMax_sms_GAF.art", LT_MASK_BOT}};
    for (int n = 0; n < static_cast<int>(std::size(files)); ++n) {
        CLayer* layer = m_design->GetLayer(n);
        layer->Type = files[n].second;
        // Copper layers get Side 1 or 2, from which the run's codes 1 and 3 derive; the mask
        // layers stay at 0 and are known by their type.
        layer->Side = files[n].second == LT_TOP ? 1 : files[n].second == LT_BOTTOM ? 2 : 0;
        ASSERT_TRUE(pxtest::LoadGerberLayerFile(gerbers / files[n].first, layer)) << files[n].first;
    }
    CLayer* nc = m_design->GetLayer(6);
    nc->Type = LT_NC;
    // The digit counts must be set before the import, which scales the drill coordinates by them.
    format.integerDigits = 3;
    format.decimalDigits = 5;
    // An abort raised by the import is swallowed here; the emptiness assertion that follows
    // decides whether enough was read to go on.
    try {
        ImportNCData(DftReadWhole(drillFile), drillFile.filename().string(), *nc, format, true, nullptr, true, false,
                     options);
    } catch (const CCommandAbortException&) {}
    ASSERT_FALSE(nc->IsEmpty(true));

    // Queued before the netlist is read, so a question from the import finds a Yes waiting.
    HeadlessUiPort().PushAnswer(IdYes);
    Ipc356ReadResult read = CIPC356AImport(*m_design, netlist.string()).ReadText(DftReadWhole(netlist));
    ASSERT_NE(read.nets, nullptr);
    // The mask codes leave points open to the probes of each side.
    int points = 0, topProbeable = 0, bottomProbeable = 0;
    for (const auto& net : read.nets->Nets())
        for (const auto& p : net->points) {
            // This looks at exposure alone, not at a point's side or testable flag. A point with
            // exposure 1 counts for both sides, so the two totals can add up to more than points.
            topProbeable += IsProbeable(p->GetExposure(), 1) ? 1 : 0;
            bottomProbeable += IsProbeable(p->GetExposure(), 3) ? 1 : 0;
            ++points;
        }
    ASSERT_GT(points, 0);
    EXPECT_GT(topProbeable, 0);
    EXPECT_GT(bottomProbeable, 0);
    // Hands the nets over to the program, after which read.nets is empty; the counting above
    // therefore has to come first.
    InstallExternalNets(std::move(read.nets));

    CAnalysisSetup setup;
    setup.AddPass("BOARD");
    setup.currentPass = 0;
    setup.maxErrors = 1000000;
    CAnalysisPass& pass = *setup.GetPass(0);
    pass.layers = {0, 1};
    pass.drillLayer = 6;
    // Check 98 is left out because without a border layer it would end a side's checks before 101,
    // and 99 because it needs part bodies.
    for (int type : {95, 96, 97, 100, 101}) {
        auto* c = dynamic_cast<CDrcCheck*>(pass.FindCheck(type));
        ASSERT_NE(c, nullptr);
        c->selected = 1;
        // The checks that take 10 off the rule compare against 2530.
        c->spacing = 2540;  // 0.001 inch
    }
    // The flag is set just around the run and cleared before the result is checked, so a failed
    // expectation does not leave it on.
    GetDesignEnv().MacroRunning = 1;
    const bool ran = RunDft(setup);
    GetDesignEnv().MacroRunning = 0;
    EXPECT_TRUE(ran);
    for (int i = 0; i < pass.Errors().GetCount(); ++i) {
        CAnalysisError* e = pass.Errors().GetAt(i);
        EXPECT_GE(e->GetType(), 95);
        EXPECT_LE(e->GetType(), 101);
    }
    // The number of errors is printed and not asserted; the test fixes just the range of their
    // types.
    std::printf("minnowboard: %d test points, %d test-point errors\n", points, pass.Errors().GetCount());
    DeleteExternalNets();
    // Clears the global pointer before the local table goes out of scope.
    SetCurrentLayerTable(nullptr);
    m_design = nullptr;
}

}  // namespace
