// Real Gerber jobs of the shared test data (skipped when absent) written as ODB++ jobs and read
// back by the ODB++ reader: no error, every layer back with one feature per flash, draw, arc and
// filled polygon and one per edge of an outline polygon. The first board runs in the suite;
// PRADELIX_DRC_ALL_BOARDS=1 runs the larger ones too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "geom/Polygon.h"
#include "io/export/StepName.h"
#include "io/odb/write/OdbExporter.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "libs/odb/OdbFeatures.h"
#include "libs/odb/OdbManager.h"
#include "libs/odb/OdbMatrix.h"
#include "libs/odb/Quenby.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"
#include "pxdb/Domain.h"
#include "support/CleanSession.h"
#include "support/GerberLayerFile.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// The environment variable takes precedence over the path compiled in; a variable set to an empty
// string counts as unset.
fs::path OdbSharedRoot()
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    return fs::path(env && *env ? env : PRADELIX_SHARED_TESTDATA);
}

// Searches the file name, case-sensitively, for each word in table order and returns the type of
// the first hit: "board-F_Mask.gbr" gives LT_MASK_TOP. A name with none of the words becomes an
// inner layer, so the type is a rough guess that the record counts don't depend on.
int LayerTypeOfFile(const std::string& name)
{
    const struct {
        const char* word;
        int type;
    } kWords[] = {{"mask_prm", LT_MASK_TOP}, {"mask_sec", LT_MASK_BOT}, {"paste_prm", LT_PASTE_TOP},
                  {"paste_sec", LT_PASTE_BOT}, {"silk_prm", LT_SILK_TOP}, {"silk_sec", LT_SILK_BOT},
                  {"F_Cu", LT_TOP}, {"B_Cu", LT_BOTTOM}, {"F_Mask", LT_MASK_TOP}, {"B_Mask", LT_MASK_BOT}};
    for (const auto& w : kWords)
        if (name.find(w.word) != std::string::npos)
            return w.type;
    return LT_INNER;
}

// The records a layer's items make: one each, an outline polygon one per edge.
int ExpectedRecords(const CLayer& layer)
{
    int n = 0;
    for (int64_t k = 0; layer.HasStorage() && k < layer.GetSlotCount(); ++k) {
        const CItemSlot* slot = layer.GetSlot(k);
        // Slots can be vacant or hold an item that is no longer live; neither adds a record.
        if (!slot || !slot->item || !slot->IsLive())
            continue;
        const CDbItem& item = *slot->item;
        switch (item.GetType()) {
        case ITEM_FLASH:
        case ITEM_DRAW:
        case ITEM_ARC:
            ++n;
            break;
        case ITEM_POLY: {
            const auto& p = static_cast<const CDbPoly&>(item);
            // A polygon without corners has nothing to write and counts as zero, before the raster
            // test is reached.
            if (!p.GetOutline() || p.GetOutline()->GetCount() == 0)
                break;
            // A raster polygon is one record however many corners it has.
            if (p.IsRaster()) {
                ++n;
                break;
            }
            // Corner 0 only starts the outline. Each later corner that is not an arc corner ends
            // one edge, and an arc corner belongs to the edge ended by the corner after it. Five
            // plain corners give 4 records; start, arc corner, end give 1. Voids are not counted.
            const CPolygon& o = *p.GetOutline();
            for (int i = 1; i < o.GetCount(); ++i)
                if (!o.GetCrn(i).IsArc())
                    ++n;
            break;
        }
        default:
            break;
        }
    }
    return n;
}

// Polygon order callback that leaves the list untouched and reports success.
bool KeepOrder(TList<pxdb::CPolygon*>&, bool) { return true; }
// Graphic callback that creates nothing: the test needs just the parsed features, not drawable
// objects.
pxdb::CGraphic* NoGraphic(int, int, const double*, bool, bool) { return nullptr; }

class OdbTestdataTest : public ::testing::Test {
protected:
    void SetUp() override { pxtest::StartCleanSession(m_folder); }
    void TearDown() override
    {
        // Session and the messages held by the headless UI port are both global, so both are
        // emptied before the next test.
        ResetSession();
        HeadlessUiPort().Clear();
    }
    pxtest::TempFolder m_folder{"odbtestdata"};
};

}  // namespace

// Each pass loads one board into a fresh layer table, exports it, counts what the table should
// yield, reads the job back and compares the two maps by layer name.
TEST_F(OdbTestdataTest, GerberJobsReadBackLayerByLayer)
{
    const char* const boards[] = {"allegro172-adi-08_057494d", "kicad8-g4-arena-top", "allegro-minnowboard-max"};
    // Presence alone switches this on; the value is not looked at.
    const bool all = std::getenv("PRADELIX_DRC_ALL_BOARDS") != nullptr;
    int tried = 0;
    for (const char* board : boards) {
        // Counts boards found, not boards listed: if the first folder is absent, the next one
        // present takes its place in the ordinary run.
        if (tried > 0 && !all)
            break;
        const fs::path folder = OdbSharedRoot() / "gerber" / board;
        if (!fs::is_directory(folder))
            continue;
        ++tried;
        // The design layers and the current table are globals. The table set here lives for one
        // pass, which is why the end of the pass sets both back to null.
        SetDesignLayers(&LayerTableDesignLayers());
        CApertureList apertures(true);
        CLayerTable design(&apertures);
        design.Reset(0);
        design.InitAllLayers(false);
        SetCurrentLayerTable(&design);
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.is_regular_file() && (e.path().extension() == ".art" || e.path().extension() == ".gtl" ||
                                        e.path().extension() == ".gbl" || e.path().extension() == ".gbr"))
                files.push_back(e.path());
        // Directory iteration has no specified order; sorting gives each file the same layer index
        // on every run.
        std::sort(files.begin(), files.end());
        std::map<std::string, int> expected;
        int n = 0;
        for (const fs::path& f : files) {
            if (n >= design.GetCount())
                break;
            CLayer* layer = design.GetLayer(n);
            // A file that fails to load or yields nothing does not advance n, so the next file
            // reuses this layer and the filled layers stay contiguous from 0 to n - 1.
            if (!pxtest::LoadGerberLayerFile(f, layer) || layer->IsEmpty(true))
                continue;
            layer->SetLyrName(f.filename().c_str());
            layer->Type = LayerTypeOfFile(f.filename().string());
            ++n;
        }
        ASSERT_GT(n, 0) << board;
        CODBExportOptions options;
        options.jobName = board;
        options.eda = true;
        // A fixed time keeps the clock out of the written job.
        options.saveTime = 1700000000;
        CODBExporter exporter(options);
        exporter.ExportJob(design, m_folder.Path());
        // The key is the name the exporter gives the layer in the job, since that is the name the
        // reader will report, not the Gerber file name.
        for (int k = 0; k < n; ++k)
            expected[exporter.GetLayerName(design, k)] = ExpectedRecords(*design.GetLayer(k));

        // Both callbacks have to be in place before ReadSteps runs.
        SetPolyOrderCallback(KeepOrder);
        SetCreateGraphicCallback(NoGraphic);
        const std::string job = exporter.JobFolder();
        {
            quenby::COdbManager manager(job, true, true);
            quenby::COdbMatrixParser matrix(&manager, true);
            ASSERT_TRUE(matrix.OpenFile(JoinPath(job, "matrix/matrix").c_str(), true));
            manager.matrix = &matrix;
            bool componentFiles = false;
            ASSERT_TRUE(matrix.ReadMatrix(componentFiles));
            TList<pxdb::CPcbDomain*> domains;
            const std::string step = MakeStepName(board, true);
            matrix.ReadSteps(domains, job, false, &componentFiles, StringId(step.c_str()));
            // The domains are the test's to delete. The counts below come from the layer files
            // kept by the matrix steps, so the domains can go first.
            for (auto it = domains.GetFirst(); it; ++it)
                delete *it;
            EXPECT_EQ(manager.errorCount, 0) << board;
            std::map<std::string, int> read;
            // Steps not handed over are passed by, and an entry of layerFiles may be null.
            for (const auto& s : matrix.GetSteps())
                if (s->handedOver)
                    for (const auto& file : s->layerFiles)
                        if (file)
                            read[StringPtr(file->GetLayerName())] = file->GetFeatureCount();
            int records = 0;
            for (const auto& [name, count] : expected)
                records += count;
            // Guards against an empty success: a few records on each side could agree without
            // testing much.
            EXPECT_GT(records, 100) << board;
            for (const auto& [name, count] : expected) {
                // Checked before the lookup, because operator[] would insert a missing layer with
                // count 0 and hide its absence. Layers read back beyond the expected ones are not
                // compared.
                ASSERT_TRUE(read.count(name)) << board << " " << name;
                EXPECT_EQ(read[name], count) << board << " " << name;
            }
        }
        SetPolyOrderCallback(nullptr);
        SetCreateGraphicCallback(nullptr);
        SetCurrentLayerTable(nullptr);
        SetDesignLayers(nullptr);
    }
    // Skips only if no board folder was found.
    if (tried == 0)
        GTEST_SKIP() << "no shared test data";
}
