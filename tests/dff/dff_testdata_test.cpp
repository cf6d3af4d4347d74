// The fabrication checks on real boards of the shared test data (skipped when it is absent): every
// check runs on the board's layers and its errors' records read back equal (the two larger boards
// only with PRADELIX_DFF_ALL_BOARDS=1); the copper layers of a
// board sit on its plated drills, and a copper layer read shifted is found, and its fix puts it
// back where it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "support/GerberLayerFile.h"
#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/ErrorClasses.h"
#include "analysis/dff/DffChecks.h"
#include "analysis/dff/DffFixes.h"
#include "apertures/ApertureList.h"
#include "commands/add/AlignLayer.h"
#include "core/Exceptions.h"
#include "fab/LayerPolys.h"
#include "io/FormatRegistry.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "ionc/NcReaderFixture.h"
#include "layers/LayerTypes.h"
#include "libs/polygon/ZandroPoly.h"

namespace fs = std::filesystem;

namespace {

// An environment variable that is set and not empty wins; otherwise the path built in through the
// macro of the same name is used.
fs::path DffSharedRoot()
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    return fs::path(env && *env ? env : PRADELIX_SHARED_TESTDATA);
}

// One Gerber file of a board, relative to the board's folder, and the layer type it is read as.
struct DffBoardLayer {
    const char* file;
    int type;
};
// The position of an entry in layers becomes its layer number, and the drills go on the number
// after the last one.
struct DffBoard {
    const char* board;  // under gerber/
    const char* drills;  // under drill/<board>/, empty: none
    std::vector<DffBoardLayer> layers;
    bool always = true;  // else only with PRADELIX_DFF_ALL_BOARDS=1 (tens of seconds)
};

// Built once, on the first call. The registration test takes entry 0 and needs a board with copper
// on layers 0 and 1 and a drill file there, so keep that one first.
const std::vector<DffBoard>& DffBoards()
{
    static const std::vector<DffBoard> boards = {
        {"kicad8-g4-arena-top",
         "arena_top_12-12-PTH.drl",
         {{"arena_top_12-12-F_Cu.gtl", LT_TOP},
          {"arena_top_12-12-B_Cu.gbl", LT_BOTTOM},
          {"arena_top_12-12-F_Mask.gts", LT_MASK_TOP},
          {"arena_top_12-12-B_Mask.gbs", LT_MASK_BOT}}},
        {"allegro172-adi-08_057494d",
         "ncdrill-1-4.drl",
         {{"l1_primary.art", LT_TOP},
          {"l2_gnd.art", LT_PLANE_NEG},
          {"l3_vcc.art", LT_PLANE_NEG},
          {"mask_prm.art", LT_MASK_TOP}}},
        {"orcad-pcbeditor-g4-arena",
         "arena_12-12_v6_L1-L6.drl",
         {{"TOP.art", LT_TOP}, {"GND2.art", LT_PLANE_NEG}, {"PWR.art", LT_PLANE_NEG},
          {"Solder_Mask_Top.art", LT_MASK_TOP}},
         false},
        {"gerbv-examples/thermal", "", {{"bpB.GP1", LT_PLANE_NEG}, {"dsp.GP1", LT_PLANE_NEG}}},
        {"gerbv-examples/hellboard", "", {{"hellboard.group1.gbr", LT_TOP}}, false},
    };
    return boards;
}

// The port through which a registration fix can move a layer. Only a real move counts as success;
// any other result of the alignment is reported as false.
class CBoardLayerAlign final : public ILayerAlign {
public:
    bool AlignLayer(const CDbItem& base, CLayer& layer, const CDbItem& item) override
    {
        return AlignLayerToBase(base, base.GetLocation(), layer, item, item.GetLocation()) == AlignResult::Moved;
    }
};

// Loads a real board into a fresh layer table, with the reader settings of the NC fixture, and
// installs the two ports that Fix needs. TearDown undoes this in reverse, with the base class
// last.
class DffTestdataTest : public NcReaderTest {
protected:
    void SetUp() override
    {
        NcReaderTest::SetUp();
        SetDffFix(&ProgramDffFix());
        SetLayerAlign(&m_align);
    }
    void TearDown() override
    {
        ClearLayerPolyCache();
        SetLayerAlign(nullptr);
        SetDffFix(nullptr);
        NcReaderTest::TearDown();
    }
    bool LoadGerber(const fs::path& p, CLayer* layer) { return pxtest::LoadGerberLayerFile(p, layer); }
    void LoadDrills(const fs::path& path, CLayer* layer)
    {
        // Binary mode hands the bytes to the importer without newline translation. A file that
        // cannot be opened gives an empty text.
        std::ifstream in(path, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // An aborted import does not fail the test; the board goes on with whatever the drill
        // layer then holds.
        try {
            ImportNCData(text, path.filename().string(), *layer, format, true, nullptr, true, false, options);
        } catch (const CCommandAbortException&) {}
    }
    // The board's layers from 0 on and its drills on the layer after them; false when absent.
    bool LoadBoard(const DffBoard& b, int& drillLayer)
    {
        const fs::path folder = DffSharedRoot() / "gerber" / b.board;
        // Tested before anything is replaced, so an absent board leaves the previous table in
        // place.
        if (!fs::is_directory(folder))
            return false;
        // The previous board's table goes before the apertures it uses.
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        m_apertures = std::make_unique<CApertureList>(true);
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        // The base class's design pointer has to follow the new table, as the old one has just
        // been destroyed.
        m_design = m_table.get();
        SetCurrentLayerTable(m_design);
        int n = 0;
        for (const DffBoardLayer& l : b.layers) {
            CLayer* layer = m_design->GetLayer(n++);
            layer->Type = l.type;
            // One layer that does not load gives up the whole board, and the callers treat that
            // like an absent board.
            if (!LoadGerber(folder / l.file, layer))
                return false;
        }
        drillLayer = -1;
        const fs::path drills = DffSharedRoot() / "drill" / b.board / b.drills;
        // An empty drill name would make the path the board's folder itself, so the name is tested
        // too. Without drills the caller sees -1.
        if (*b.drills && fs::is_regular_file(drills)) {
            drillLayer = n;
            CLayer* nc = m_design->GetLayer(n);
            nc->Type = LT_NC;
            LoadDrills(drills, nc);
        }
        return true;
    }

    CBoardLayerAlign m_align;
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
};

TEST_F(DffTestdataTest, EveryCheckRunsOnRealBoardsAndItsRecordsReadBackEqual)
{
    const char* all = std::getenv("PRADELIX_DFF_ALL_BOARDS");
    // Unset, empty and anything that starts with 0 all mean no.
    const bool everyBoard = all && *all && *all != '0';
    int boards = 0;
    for (const DffBoard& b : DffBoards()) {
        int drillLayer = -1;
        // The tests run from left to right, so a larger board that was not asked for is not even
        // loaded.
        if ((!b.always && !everyBoard) || !LoadBoard(b, drillLayer))
            continue;
        SCOPED_TRACE(b.board);
        ++boards;
        CAnalysisSetup setup;
        setup.AddPass("BOARD");
        setup.currentPass = 0;
        setup.maxErrors = 5000;
        CAnalysisPass& pass = *setup.GetPass(0);
        pass.drillLayer = drillLayer;
        // The pass gets only the board's own layers; the drill layer is handed over separately
        // through drillLayer.
        for (int n = 0; n < static_cast<int>(b.layers.size()); ++n)
            pass.layers.push_back(n);
        for (CAnalysisCheck* c : pass.Checks())
            if (c->checkType >= 78 && c->checkType <= 90)
                c->selected = 1;
        RegisterDffCheckRuns();
        // Polygons cached for an earlier board belong to layers that no longer exist, so the cache
        // is emptied before the run and again after it.
        ClearLayerPolyCache();
        EXPECT_TRUE(RunDffChecks(setup));
        ClearLayerPolyCache();
        // The run functions are registered process-wide; taking them out again keeps them from
        // reaching other tests.
        for (int t = 78; t <= 90; ++t)
            RegisterCheckRun(t, nullptr);
        for (int i = 0; i < pass.Errors().GetCount(); ++i) {
            CAnalysisError* e = pass.Errors().GetAt(i);
            const std::string file = e->FormatData(true);
            // An empty error of the same type is filled from the text alone, so a field that is
            // written but not read back shows up as a difference.
            std::unique_ptr<CAnalysisError> read(CreateAnalysisError(e->GetType()));
            ASSERT_NE(read, nullptr);
            read->ReadData(file.c_str());
            EXPECT_EQ(read->FormatData(true), file) << e->GetType();
            // The fix state is carried over by hand, so that it cannot be what makes the second
            // form of the text differ.
            read->SetFixState(e->GetFixState());
            EXPECT_EQ(read->FormatData(false), e->FormatData(false)) << e->GetType();
        }
    }
    // One board that loads is enough for the test to count; it is skipped only when none did.
    if (boards == 0)
        GTEST_SKIP() << "no shared test data";
}

TEST_F(DffTestdataTest, ArenaCopperSitsOnItsDrillsAndAShiftedCopyIsFoundAndFixed)
{
    const DffBoard& b = DffBoards()[0];
    int drillLayer = -1;
    if (!LoadBoard(b, drillLayer) || drillLayer < 0)
        GTEST_SKIP() << "no shared test data";
    CAnalysisSetup setup;
    setup.AddPass("REG");
    setup.currentPass = 0;
    CAnalysisPass& pass = *setup.GetPass(0);
    pass.drillLayer = drillLayer;
    const int tolerance = 2540;
    bool aborted = false;
    // Top and bottom copper as read must fit the drills within 2,540 units, 0.001 inch.
    for (int n : {0, 1}) {
        ASSERT_TRUE(CheckLayerRegistration(setup, n, tolerance, aborted)) << n;
        EXPECT_EQ(pass.GetErrorCount(), 0) << n;
    }
    // The top copper once more, read 0.005 inch to the right.
    CLayer* shifted = m_design->GetLayer(drillLayer + 1);
    shifted->Type = LT_TOP;
    ASSERT_TRUE(LoadGerber(DffSharedRoot() / "gerber" / b.board / b.layers[0].file, shifted));
    // 12,700 units are 0.005 inch, five times the tolerance.
    shifted->OffsetItems(TPt<int>(12700, 0));
    ASSERT_TRUE(CheckLayerRegistration(setup, drillLayer + 1, tolerance, aborted));
    ASSERT_EQ(pass.GetErrorCount(), 1);
    auto* e = dynamic_cast<CDFFLyr2LyrRegError*>(pass.Errors().GetAt(0));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetFixState(), 1);
    EXPECT_EQ(e->Fix(), 2);
    // Both polygon lists are made after the fix, so they show the layers as they now stand.
    auto original = MakePolyList(*m_design->GetLayer(0), PolyListMode{}, true, 0);
    auto moved = MakePolyList(*shifted, PolyListMode{}, true, 0);
    ASSERT_TRUE(original && moved);
    // XOR keeps what only one of the two layers covers. Layers that coincide leave nothing, while
    // a remaining shift would leave slivers along the edges. A null result counts as no area.
    std::unique_ptr<CZandroPolyList> difference(original->XOR(moved.get(), 6));
    double area = 0;
    for (auto* n = difference ? difference->GetFirst() : nullptr; n; n = difference->GetNext(n))
        area += std::fabs(n->Obj()->Area());
    EXPECT_LT(area, 1.0);
}

}  // namespace
