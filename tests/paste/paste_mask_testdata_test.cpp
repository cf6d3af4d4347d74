// Paste mask generation and optimisation on a real board (skipped when absent): the KiCad arena
// board's top copper with its plated drills as the thru-hole drill layer. No generated flash lies
// on a plated hole, the flashes stand where the board's own paste layer has its pads, and the
// check of the generated layer finds no missing opening, misalignment, opening too large or
// corner error.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "apertures/ApPorts.h"
#include "appsvc/DefaultRecords.h"
#include "appsvc/Env.h"
#include "fab/PolyItemConvert.h"
#include "gerber/GerberTestdata.h"
#include "ionc/NcReaderFixture.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/ItemPolygons.h"
#include "model/ItemStore.h"
#include "stencil/paste/PasteMask.h"
#include "support/GerberLayerFile.h"

namespace fs = std::filesystem;

namespace {

class PasteMaskTestdataTest : public NcReaderTest {
protected:
    void SetUp() override
    {
        NcReaderTest::SetUp();
        SetItemPolygons(&ProgramItemPolygons());
        SetAperturePolygons(&ProgramAperturePolygons());
        SetCurrentLayerTable(m_design);
        GetDesignEnv().DesignLoaded = 1;
        GetDesignEnv().MacroRunning = 1;  // no questions, no boxes
    }
    void TearDown() override
    {
        GetDesignEnv().MacroRunning = 0;
        for (CAnalysisErrorList* list : AnalysisResults().lists)
            delete list;
        AnalysisResults().lists.clear();
        SetAperturePolygons(nullptr);
        SetItemPolygons(nullptr);
        SetCurrentLayerTable(nullptr);
        NcReaderTest::TearDown();
    }
    bool LoadDrill(const fs::path& p, CLayer& layer)
    {
        std::ifstream in(p, std::ios::binary);
        if (!in)
            return false;
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        try {
            ImportNCData(text, p.filename().string(), layer, format, true, nullptr, true, false, options);
        } catch (const CCommandAbortException&) {
            return false;
        }
        return true;
    }
    static std::vector<CDbItem*> LiveItems(const CLayer& layer, int type)
    {
        std::vector<CDbItem*> out;
        for (int64_t i = 0; i < layer.GetSlotCount(); ++i) {
            CItemSlot* s = layer.GetSlot(i);
            if (s && s->HasLiveItem() && s->item->GetType() == type)
                out.push_back(s->item);
        }
        return out;
    }
};

TEST_F(PasteMaskTestdataTest, ArenaTopPasteMissesEveryPlatedHoleAndChecksClean)
{
    const fs::path testdata = GerberTestdataRoot().parent_path();
    const fs::path copper = testdata / "gerber" / "kicad8-g4-arena-top" / "arena_top_12-12-F_Cu.gtl";
    const fs::path plated = testdata / "drill" / "kicad8-g4-arena-top" / "arena_top_12-12-PTH.drl";
    const fs::path boardPaste = copper.parent_path() / "arena_top_12-12-F_Paste.gtp";
    if (!fs::is_regular_file(copper) || !fs::is_regular_file(plated) || !fs::is_regular_file(boardPaste))
        GTEST_SKIP() << "no shared test data at " << copper.parent_path();
    CLayerTable& design = *m_design;
    for (int n = 0; n < design.GetCount(); ++n)
        design.GetLayer(n)->Type = LT_UNDEFINED;
    CLayer& top = *design.GetLayer(0);
    top.Type = LT_TOP;
    ASSERT_TRUE(pxtest::LoadGerberLayerFile(copper, &top));
    CLayer& drills = *design.GetLayer(1);
    drills.Type = LT_NC;
    ASSERT_TRUE(LoadDrill(plated, drills));
    const std::vector<CDbItem*> holes = LiveItems(drills, ITEM_DRILL);
    ASSERT_GT(holes.size(), 100u);
    // The board's own paste layer, as a drawing layer the run leaves alone.
    CLayer& own = *design.GetLayer(2);
    own.Type = LT_DRAWING;
    ASSERT_TRUE(pxtest::LoadGerberLayerFile(boardPaste, &own));

    CPasteMask settings;
    settings.FixErrors = true;  // as the dialog sets it for a generation
    settings.MaximumErrors = 1000000;
    settings.ThruDrillLayer = 1;
    CPasteMaskTool generate(settings, &design);
    generate.generate = true;
    generate.GeneratePasteMask(top);
    generate.ReportErrors();
    generate.Reset();
    CLayer* paste = design.FindLayerByType(LT_PASTE_TOP);
    ASSERT_NE(paste, nullptr);
    const std::vector<CDbItem*> flashes = LiveItems(*paste, ITEM_FLASH);
    // The pads that get paste are the ones the board's designer gave paste: the same places.
    std::vector<std::pair<int, int>> generated, designed;
    for (const CDbItem* f : flashes)
        generated.emplace_back(f->GetLocation().x, f->GetLocation().y);
    for (const CDbItem* f : LiveItems(own, ITEM_FLASH))
        designed.emplace_back(f->GetLocation().x, f->GetLocation().y);
    std::sort(generated.begin(), generated.end());
    std::sort(designed.begin(), designed.end());
    EXPECT_FALSE(generated.empty());
    EXPECT_EQ(generated, designed);
    // Measured on the items themselves: no hole centre inside a paste flash's box.
    for (const CDbItem* hole : holes) {
        const TPt<int> at = hole->GetLocation();
        for (const CDbItem* flash : flashes)
            EXPECT_FALSE(flash->GetExtents().Contains(at))
                << "paste flash at " << flash->GetLocation().x << ", " << flash->GetLocation().y << " over the hole at "
                << at.x << ", " << at.y;
    }

    // Only the check of the generated layer counts.
    for (CAnalysisErrorList* list : AnalysisResults().lists)
        delete list;
    AnalysisResults().lists.clear();
    settings.FixErrors = false;
    CPasteMaskTool optimize(settings, &design);
    optimize.CheckPasteMask(top);
    optimize.ReportErrors();
    optimize.Reset();
    for (const CAnalysisErrorList* list : AnalysisResults().lists)
        for (CAnalysisError* e : list->Errors()) {
            EXPECT_FALSE(e->GetType() >= 128 && e->GetType() <= 131)
                << "error type " << e->GetType() << ": " << e->FormatData(false);
        }
}

}  // namespace
