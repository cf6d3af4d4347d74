// Solder mask generation and optimisation on real boards (skipped when absent): the KiCad arena
// board's own generated mask checks clean of missing pads, misalignment and missing openings; the
// MinnowBoard's top mask checks against its copper to the end, and every fix taken back from its
// error leaves the mask layer as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "apertures/Aperture.h"
#include "apertures/ApPorts.h"
#include "apertures/ApertureList.h"
#include "appsvc/DefaultRecords.h"
#include "commands/edit/Undo.h"
#include "fab/PolyItemConvert.h"
#include "fab/mask/SolderMaskGenerator.h"
#include "gerber/GerberTestdata.h"
#include "gerber/ReaderFixture.h"
#include "io/FormatRegistry.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "model/ItemPolygons.h"
#include "model/ItemStore.h"
#include "model/UndoRecorder.h"
#include "commands/edit/UndoItems.h"
#include "io/gerber/GerberReader.h"

namespace fs = std::filesystem;

namespace {

// One live item of a layer as a comparable row: type, position, D-code's size text and flags.
using SmtRow = std::tuple<int, int, int, std::string, uint32_t>;

std::vector<SmtRow> SmtSnapshot(const CLayer& layer)
{
    std::vector<SmtRow> rows;
    for (int64_t i = 0; i < layer.GetSlotCount(); ++i) {
        CItemSlot* s = layer.GetSlot(i);
        if (!s || !s->HasLiveItem())
            continue;
        const CDbItem* item = s->item;
        const TPt<int> p = item->GetLocation();
        CAperture* ap = item->GetAperture(item->GetDCodeValue());
        rows.emplace_back(item->GetType(), p.x, p.y, ap ? ap->GetSizeText(false, false) : std::string(),
                          static_cast<uint32_t>(item->GetPolarity()));
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

class SolderMaskTestdataTest : public GerberReaderTest {
protected:
    void SetUp() override
    {
        GerberReaderTest::SetUp();
        m_layers = &DesignLayers();
        SetDesignLayers(&LayerTableDesignLayers());
        SetItemPolygons(&ProgramItemPolygons());
        // Custom pads grow through the polygon library, as the program installs it.
        SetAperturePolygons(&ProgramAperturePolygons());
        SetCurrentLayerTable(&Design());
        m_recorder = &UndoRecorder();
        SetUndoRecorder(&m_undo);
        SetAnalysisFixUndo(&AnalysisFixUndo());
        GetDesignEnv().Undo = 1;
        GetDesignEnv().DesignLoaded = 1;
        ASSERT_TRUE(ResetUndo());
        ASSERT_TRUE(SetUndoEnabled(true));
        GetDesignEnv().MacroRunning = 1;  // no questions, no boxes
    }
    void TearDown() override
    {
        GetDesignEnv().MacroRunning = 0;
        SetAnalysisFixUndo(nullptr);
        SetUndoRecorder(m_recorder);
        SetAperturePolygons(nullptr);
        SetItemPolygons(nullptr);
        SetCurrentLayerTable(nullptr);
        SetDesignLayers(m_layers);
        GerberReaderTest::TearDown();
    }
    // The file onto layer n, given that layer type.
    bool ReadOnto(const fs::path& file, int n, int type)
    {
        std::unique_ptr<IFormatReader> gerber = MakeGerberFormatReader();
        CLayer* l = Design().GetLayer(n);
        l->SetFile(file.c_str());
        if (!CFormatRegistry::ReadWith(*gerber, file.string(), Design()))
            return false;
        l->Type = type;
        return true;
    }
    IDesignLayers* m_layers = nullptr;
    IUndoRecorder* m_recorder = nullptr;
    CUndoRecorder m_undo;
};

TEST_F(SolderMaskTestdataTest, ArenaTopGeneratedMaskHasNoMissingOrMisalignedOpenings)
{
    const fs::path board = GerberTestdataRoot() / "kicad8-g4-arena-top";
    if (!fs::is_directory(board))
        GTEST_SKIP() << "no shared test data at " << board;
    ASSERT_TRUE(ReadOnto(board / "arena_top_12-12-F_Cu.gtl", 0, LT_TOP));
    for (int n = 1; n < Design().GetCount(); ++n)
        if (Design().GetLayer(n)->IsEmpty(true))
            Design().GetLayer(n)->Type = LT_UNDEFINED;
    CSolderMask settings;
    settings.FixErrors = false;
    CSolderMaskGenerator generate(settings, &Design());
    generate.generate = true;
    generate.GenerateSide(*Design().GetLayer(0));
    generate.ReportErrors();
    generate.Reset();
    CLayer* mask = Design().FindLayerByType(LT_MASK_TOP);
    ASSERT_NE(mask, nullptr);
    EXPECT_GT(SmtSnapshot(*mask).size(), 100u);

    // Only the check of the generated mask counts.
    for (CAnalysisErrorList* list : AnalysisResults().lists)
        delete list;
    AnalysisResults().lists.clear();
    CSolderMaskGenerator optimize(settings, &Design());
    optimize.OptimizeSide(*Design().GetLayer(0));
    optimize.ReportErrors();
    optimize.Reset();
    for (const CAnalysisErrorList* list : AnalysisResults().lists)
        for (CAnalysisError* e : list->Errors()) {
            EXPECT_FALSE(e->GetType() >= 122 && e->GetType() <= 124)
                << "error type " << e->GetType() << ": " << e->FormatData(false);
        }
}

TEST_F(SolderMaskTestdataTest, MinnowboardOptimizeCompletesAndEveryFixUndoesExactly)
{
    const fs::path board = GerberTestdataRoot() / "allegro-minnowboard-max";
    if (!fs::is_directory(board))
        GTEST_SKIP() << "no shared test data at " << board;
    ASSERT_TRUE(ReadOnto(board / "MinnowMax_lyr1_GAF.art", 0, LT_TOP));
    ASSERT_TRUE(ReadOnto(board / "MinnowMax_smc_GAF.art", 1, LT_MASK_TOP));
    CSolderMask settings;
    settings.FixErrors = false;
    settings.MaximumErrors = 1000000;
    CSolderMaskGenerator optimize(settings, &Design());
    optimize.OptimizeSide(*Design().GetLayer(0));
    ASSERT_NE(optimize.errorList, nullptr);
    optimize.ReportErrors();
    optimize.Reset();
    ASSERT_EQ(AnalysisResults().lists.size(), 1u);
    const CAnalysisErrorList& list = *AnalysisResults().lists[0];
    EXPECT_GT(list.GetCount(), 0);
    CLayer& mask = *Design().GetLayer(1);
    // A macro run records no undo: the fixes are the user's, from the navigator.
    GetDesignEnv().MacroRunning = 0;
    int fixed = 0;
    for (CAnalysisError* e : list.Errors()) {
        const auto before = SmtSnapshot(mask);
        if (!e->CanFix())
            continue;
        e->Fix();
        if (!e->IsFixed())
            continue;
        ++fixed;
        EXPECT_EQ(e->Unfix(), 1) << "error type " << e->GetType();
        EXPECT_EQ(SmtSnapshot(mask), before) << "error type " << e->GetType() << " id " << e->GetId();
    }
    EXPECT_GT(fixed, 0);
}

}  // namespace
