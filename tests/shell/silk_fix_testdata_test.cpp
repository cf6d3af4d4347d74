// Fix SilkScreen on real boards of the shared test data (skipped when absent): a batch run
// opens the top copper, imports the top silkscreen and runs the FIXSS block at 0.005 inch, saving
// the design before and after. Everything it removed lies within the pads grown by the spacing,
// half the widest silkscreen line and 100 units; the DRC silkscreen check at the same spacing finds
// no error on a draw the fix made; a second run finds nothing left to cut. Consolidate Vectored
// Items on the same silkscreen keeps its picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ProgramRunner.h"
#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/ErrorClasses.h"
#include "analysis/drc/DrcRun.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "fab/ItemPolys.h"
#include "fab/LayerPolys.h"
#include "fab/PolyItemConvert.h"
#include "fab/VectorConsolidate.h"
#include "gerber/GerberTestdata.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/DesignLayers.h"
#include "model/ItemPolygons.h"
#include "model/ItemStore.h"
#include "platform/Paths.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

struct tagSILKFIXDESIGN {
    tagSILKFIXDESIGN() : apertures(false), table(&apertures)
    {
        table.Reset(0);
        table.InitAllLayers(false);
    }
    CApertureList apertures;
    CLayerTable table;
};

std::string SilkFixQuoted(const fs::path& p) { return "\"" + p.string() + "\""; }

bool SilkFixNotFlash(const CDbItem& item) { return item.GetType() != ITEM_FLASH; }

int SilkFixLiveCount(const CLayer& layer)
{
    int n = 0;
    for (int64_t i = 0; i < layer.GetSlotCount(); ++i)
        if (CItemSlot* s = layer.GetSlot(i); s && s->HasLiveItem())
            ++n;
    return n;
}

// What tells a silkscreen item of the saved design after the fix from the items it had before.
std::string SilkFixKey(const CDbItem& item)
{
    const TRct<int> e = item.GetExtents();
    std::string key = std::to_string(item.GetType()) + ":" + std::to_string(item.GetDCodeValue()) + ":" +
        std::to_string(e.x1) + "," + std::to_string(e.y1) + "," + std::to_string(e.x2) + "," + std::to_string(e.y2);
    if (item.GetType() == ITEM_DRAW || item.GetType() == ITEM_ARC) {
        const CBaseLine* line = GetBaseLine(&item);
        key += ":" + std::to_string(line->GetStart().x) + "," + std::to_string(line->GetStart().y) + "," +
            std::to_string(line->GetEnd().x) + "," + std::to_string(line->GetEnd().y);
    }
    return key;
}

std::unique_ptr<CZandroPolyList> SilkFixShapes(CLayer& layer, const PolyListMode& mode)
{
    std::unique_ptr<CZandroPolyList> list = MakePolyList(layer, mode, false, 0);
    if (list && !list->IsEmpty())
        list->FlattenBXData();
    return list;
}

struct tagSILKFIXDRC {
    int errors = 0;
    std::set<const CDbItem*> items;  // those of every error
};

// The DRC pass with only the silkscreen check at the spacing: layer 1 the top copper, layer 2 its
// silkscreen.
tagSILKFIXDRC SilkFixDrcItems(tagSILKFIXDESIGN& design, int spacing)
{
    tagSILKFIXDRC out;
    SetCurrentLayerTable(&design.table);
    design.table.GetLayer(0)->Type = LT_TOP;
    design.table.GetLayer(1)->Type = LT_SILK_TOP;
    CAnalysisSetup setup;
    setup.AddPass("SILK");
    setup.currentPass = 0;
    setup.maxErrors = 1000000;
    CAnalysisPass& pass = *setup.GetPass(0);
    pass.layers = {0};
    auto* check = dynamic_cast<CDrcSilkCheck*>(pass.FindCheck(57));
    EXPECT_NE(check, nullptr);
    if (check) {
        check->selected = 1;
        check->spacing = spacing;
        GetDesignEnv().MacroRunning = 1;
        EXPECT_TRUE(RunDesignRuleChecks(setup));
        GetDesignEnv().MacroRunning = 0;
    }
    out.errors = pass.Errors().GetCount();
    for (int i = 0; i < out.errors; ++i) {
        CAnalysisError* e = pass.Errors().GetAt(i);
        for (int k = 0; k < e->GetItemCount(); ++k)
            out.items.insert(e->GetItem(k));
    }
    SetCurrentLayerTable(nullptr);
    return out;
}

class SilkFixTestdataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!FileExists(m_program))
            GTEST_SKIP() << "no program at " << m_program;
        m_layers = &DesignLayers();
        m_polygons = &ItemPolygons();
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        SetItemPolygons(&ProgramItemPolygons());
    }
    void TearDown() override
    {
        if (!m_layers)
            return;
        // What the program installed stays for the tests after this one.
        SetItemPolygons(m_polygons);
        SetCurrentLayerTable(nullptr);
        ResetSession();
        SetDesignLayers(m_layers);
    }
    bool Load(tagSILKFIXDESIGN& design, const std::string& path)
    {
        CDesignFileContext ctx(&design.table);
        return ReadDesignFile(ctx, path) == 1;
    }
    std::string m_program = JoinPath(ExecutableFolder(), "pradelix");
    IDesignLayers* m_layers = nullptr;
    IItemPolygons* m_polygons = nullptr;
    pxtest::TempFolder m_folder{"silkfix-testdata"};
};

}  // namespace

TEST_F(SilkFixTestdataTest, RemovedSilkscreenLiesWithinTheGrownPads)
{
    const struct {
        const char* board;
        const char* pads;
        const char* silk;
        // Consolidation across D-codes: a line joined into a polyline of another D-code takes its width.
        bool combine = true;
    } boards[] = {
        {"kicad8-g4-arena-top", "arena_top_12-12-F_Cu.gtl", "arena_top_12-12-F_Silkscreen.gto"},
        {"kicad4-chibi", "chibi_2024-F.Cu.gbr", "chibi_2024-F.SilkS.gbr"},
        // Its silkscreen runs dark, clear, dark, and outlines of 0.05 mm lines meet outlines of
        // 0.1 mm ones: it joins within each D-code.
        {"allegro172-adi-08_057494d", "l1_primary.art", "silk_prm.art", false},
    };
    constexpr int kSpacing = 12700;  // 0.005 inch
    int boardsRun = 0;
    int drcBefore = 0;
    for (const auto& b : boards) {
        const fs::path dir = GerberTestdataRoot() / b.board;
        if (!fs::exists(dir / b.pads) || !fs::exists(dir / b.silk))
            continue;
        SCOPED_TRACE(b.board);
        const std::string before = m_folder / (std::string(b.board) + "-before.prdx");
        const std::string after = m_folder / (std::string(b.board) + "-after.prdx");
        const std::string again = m_folder / (std::string(b.board) + "-again.prdx");
        const std::string status = m_folder / (std::string(b.board) + "-status.txt");
        const std::string fix = "FIXSS\nPADLAYER 1\nSILKLAYER 2\nSPACING 0.005\nWINDOWMODE $$NO\nGO\nEND\n";
        const std::string macro = m_folder / (std::string(b.board) + ".mac");
        std::ofstream(macro) << "MACRO Main\nIMPORTGERBER " << SilkFixQuoted(dir / b.silk) << ", 2\n"
                             << "SAVEAS " << SilkFixQuoted(before) << "\n"
                             << fix << "SET $first = $$STATUS\nSAVEAS " << SilkFixQuoted(after) << "\n"
                             << fix << "SAVEAS " << SilkFixQuoted(again) << "\n"
                             << "FILEOPEN $out, " << SilkFixQuoted(status) << ", \"w\"\nFILEWRITE $out, \"%d\", $first\n"
                             << "FILECLOSE $out\nEXITAPP\nENDMACRO\n";
        const pxtest::ProgramOutcome o = pxtest::RunProgram(
            m_program, {"--batch", (dir / b.pads).string(), "-M", macro, "-R", "Main"}, m_folder.Path());
        ASSERT_FALSE(o.timedOut) << o.log;
        ASSERT_EQ(o.code, 0) << o.log;
        int first = -1;
        std::ifstream(status) >> first;
        EXPECT_EQ(first, 1) << o.log;
        auto d0 = std::make_unique<tagSILKFIXDESIGN>();
        auto d1 = std::make_unique<tagSILKFIXDESIGN>();
        auto d2 = std::make_unique<tagSILKFIXDESIGN>();
        ASSERT_TRUE(Load(*d0, before));
        ASSERT_TRUE(Load(*d1, after));
        ASSERT_TRUE(Load(*d2, again));
        CLayer& silk0 = *d0->table.GetLayer(1);
        CLayer& silk1 = *d1->table.GetLayer(1);
        int widest = 0;
        for (int64_t i = 0; i < silk0.GetSlotCount(); ++i)
            if (CItemSlot* s = silk0.GetSlot(i); s && s->HasLiveItem())
                if (const CAperture* ap = d0->apertures.GetAt(s->item->GetDCodeValue()))
                    widest = std::max(widest, ap->GetWidth());
        ASSERT_GT(widest, 0);
        SetCurrentLayerTable(&d0->table);
        std::unique_ptr<CZandroPolyList> shapes0 = SilkFixShapes(silk0, PolyListMode{});
        PolyListMode flashes;
        flashes.skipItem = SilkFixNotFlash;
        std::unique_ptr<CZandroPolyList> pads = SilkFixShapes(*d0->table.GetLayer(0), flashes);
        ASSERT_TRUE(shapes0 && !shapes0->IsEmpty());
        ASSERT_TRUE(pads && !pads->IsEmpty());
        // The polygon library's positive size shrinks.
        std::unique_ptr<CZandroPolyList> grown(pads->Size(-(kSpacing + widest / 2 + 100), 6));
        ASSERT_TRUE(grown);
        SetCurrentLayerTable(&d1->table);
        std::unique_ptr<CZandroPolyList> shapes1 = SilkFixShapes(silk1, PolyListMode{});
        ASSERT_TRUE(shapes1);
        std::unique_ptr<CZandroPolyList> removed(shapes0->Subtract(shapes1.get(), 6));
        ASSERT_TRUE(removed);
        EXPECT_GT(removed->Area(), 0.0);
        std::unique_ptr<CZandroPolyList> stray(removed->IsEmpty() ? nullptr : removed->Subtract(grown.get(), 6));
        // The zone of a pad that is not round is its box grown (square corners), the grown shape
        // here has round ones: each such pad may leave (4 - pi) d^2 outside, beside the polygon
        // operations' rounding (one 100 x 100 square).
        int square = 0;
        CLayer& padLayer = *d0->table.GetLayer(0);
        for (int64_t i = 0; i < padLayer.GetSlotCount(); ++i)
            if (CItemSlot* s = padLayer.GetSlot(i); s && s->HasLiveItem() && s->item->GetType() == ITEM_FLASH)
                if (const CAperture* ap = d0->apertures.GetAt(s->item->GetDCodeValue());
                    ap && ap->GetShapeType() != ApShapeRound)
                    ++square;
        const double d = kSpacing + widest / 2 + 100;
        EXPECT_LT(stray ? stray->Area() : 0.0, square * (4 - 3.14159) * d * d + 1e4) << "removed " << removed->Area();
        // The DRC silkscreen check at the same spacing finds no error on a draw the fix made.
        {
            std::set<std::string> old;
            for (int64_t i = 0; i < silk0.GetSlotCount(); ++i)
                if (CItemSlot* s = silk0.GetSlot(i); s && s->HasLiveItem())
                    old.insert(SilkFixKey(*s->item));
            std::set<const CDbItem*> made;
            for (int64_t i = 0; i < silk1.GetSlotCount(); ++i)
                if (CItemSlot* s = silk1.GetSlot(i);
                    s && s->HasLiveItem() && s->item->GetType() == ITEM_DRAW && !old.count(SilkFixKey(*s->item)))
                    made.insert(s->item);
            EXPECT_GT(made.size(), 0u);
            drcBefore += SilkFixDrcItems(*d0, kSpacing).errors;
            const tagSILKFIXDRC drc = SilkFixDrcItems(*d1, kSpacing);
            int onMade = 0;
            for (const CDbItem* item : made)
                onMade += drc.items.count(item) ? 1 : 0;
            EXPECT_EQ(onMade, 0) << made.size() << " draws made, " << drc.errors << " errors";
            SetCurrentLayerTable(nullptr);
        }
        // A second run has nothing left to cut.
        EXPECT_EQ(SilkFixLiveCount(*d2->table.GetLayer(1)), SilkFixLiveCount(silk1));
        EXPECT_EQ(d2->table.GetLayer(1)->GetSlotCount(), silk1.GetSlotCount());
        ++boardsRun;
        SetCurrentLayerTable(nullptr);
        // Consolidate Vectored Items on the silkscreen at tolerance 1: fewer items, the same picture
        // within the perimeter x 2.54 units.
        auto d3 = std::make_unique<tagSILKFIXDESIGN>();
        ASSERT_TRUE(Load(*d3, before));
        SetCurrentLayerTable(&d3->table);
        CLayer& silk3 = *d3->table.GetLayer(1);
        const int items = SilkFixLiveCount(silk3);
        {
            // A second read of the saved design images exactly as the first.
            std::unique_ptr<CZandroPolyList> reread = SilkFixShapes(silk3, PolyListMode{});
            ASSERT_TRUE(reread);
            std::unique_ptr<CZandroPolyList> x(shapes0->XOR(reread.get(), 6));
            EXPECT_EQ(x ? x->Area() : 0.0, 0.0);
        }
        ConsolidateVectoredItems(d3->table, {1}, 1, b.combine);
        EXPECT_LT(SilkFixLiveCount(silk3), items);
        std::unique_ptr<CZandroPolyList> joined = SilkFixShapes(silk3, PolyListMode{});
        ASSERT_TRUE(joined && !joined->IsEmpty());
        std::unique_ptr<CZandroPolyList> x(shapes0->XOR(joined.get(), 6));
        EXPECT_LE(x ? x->Area() : 0.0, shapes0->Perimeter(true) * 2.54);
        SetCurrentLayerTable(nullptr);
    }
    if (boardsRun == 0)
        GTEST_SKIP() << "no shared test data at " << GerberTestdataRoot();
    // The check sees these layers: before the fix it finds errors (the arena's KiCad silkscreen
    // keeps its distance from the true pad shapes, so not on every board).
    EXPECT_GT(drcBefore, 0);
}
