// The design-rule run on real boards of the shared test data (skipped when it is absent): the top
// copper and the plated drill file of a board, the netlist generated first so that only items of
// different nets are compared, one pass with the pad, trace and drill checks. On the copper the
// Pad/Pad and Pad/Trace pairs reported (traces: draws and arcs) must be those of a plain pass that measures every
// pair of different nets whose boxes come within the limit (a box gap is never larger than the edge gap) and finds a
// gap above 0 and below the limit (touching and overlapping items count only in the well-behaved mode, which this pass
// leaves off). The suite runs the first board (the smallest); PRADELIX_DRC_ALL_BOARDS=1 runs all three (the other
// two take many seconds, far more under the sanitizers).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/GerberLayerFile.h"
#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/ErrorClasses.h"
#include "analysis/drc/DrcRun.h"
#include "apertures/ApertureList.h"
#include "core/Exceptions.h"
#include "io/FormatRegistry.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "ionc/NcReaderFixture.h"
#include "layers/LayerTypes.h"
#include "model/GerberItems.h"
#include "netlist/extract/NetlistGeneration.h"
#include "platform/Clock.h"

namespace fs = std::filesystem;

namespace {

fs::path DrcSharedRoot()
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    return fs::path(env && *env ? env : PRADELIX_SHARED_TESTDATA);
}

struct DrcBoardFiles {
    const char* board;
    const char* topCopper;
    int rule;  // the spacing rule, large enough for pairs of different nets to break it
};

constexpr DrcBoardFiles kDrcBoards[] = {
    {"allegro172-adi-08_057494d", "l1_primary.art", 25400},
    {"kicad8-g4-arena-top", "arena_top_12-12-F_Cu.gtl", 25400},
    {"allegro-minnowboard-max", "MinnowMax_lyr1_GAF.art", 12700},
};

using DrcPairSet = std::set<std::pair<uint32_t, uint32_t>>;

std::pair<uint32_t, uint32_t> DrcPairOf(CDbItem* a, CDbItem* b)
{
    const uint32_t x = a->GetUniqueId(), y = b->GetUniqueId();
    return {std::min(x, y), std::max(x, y)};
}

class DrcTestdataTest : public NcReaderTest {
protected:
    bool LoadGerber(const fs::path& p, CLayer* layer) { return pxtest::LoadGerberLayerFile(p, layer); }
    // A design of the test's own, made current: its aperture list and layer table, all layers empty.
    struct OwnDesign {
        std::unique_ptr<CApertureList> apertures;
        std::unique_ptr<CLayerTable> table;
    };
    OwnDesign NewDesign()
    {
        OwnDesign own;
        own.apertures = std::make_unique<CApertureList>(true);
        own.table = std::make_unique<CLayerTable>(own.apertures.get());
        own.table->Reset(0);
        own.table->InitAllLayers(false);
        m_design = own.table.get();
        SetCurrentLayerTable(m_design);
        return own;
    }
    void LoadDrills(const fs::path& folder, CLayer* layer)
    {
        // The largest drill file: the plated holes that join the layers' nets.
        fs::path chosen;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.is_regular_file() && e.path().extension() == ".drl" &&
                (chosen.empty() || fs::file_size(e.path()) > fs::file_size(chosen)))
                chosen = e.path();
        if (!chosen.empty()) {
            const fs::path& path = chosen;
            std::ifstream in(path, std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            try {
                ImportNCData(text, path.filename().string(), *layer, format, true, nullptr, true, false, options);
            } catch (const CCommandAbortException&) {}
        }
    }
    // Every pair of flashes (Pad/Pad) or of a flash and a stroke (Pad/Trace) of different nets on
    // the layer whose edge gap lies below the limit, measured one by one (an item without a net
    // is compared with everything).
    DrcPairSet PlainPairs(CLayer* layer, bool withTraces, int limit)
    {
        std::vector<CDbItem*> pads, traces;
        for (int64_t k = 0; k < layer->GetSlotCount(); ++k) {
            CItemSlot* s = layer->GetSlot(k);
            if (!s || !s->HasLiveItem() || (s->item->GetFlags() & 0x80))
                continue;
            if (s->item->GetType() == ITEM_FLASH)
                pads.push_back(s->item);
            else if (s->item->GetType() == ITEM_DRAW || s->item->GetType() == ITEM_ARC)
                traces.push_back(s->item);
        }
        // Extents with the aperture sizes, whatever the extents switch says.
        const bool trueSize = GetTrueSizeExtents();
        SetTrueSizeExtents(true);
        auto near = [limit](CDbItem* a, CDbItem* b) {
            if (a->GetNet() != 0 && a->GetNet() == b->GetNet())
                return false;
            TRct<int> ra = a->GetExtents(), rb = b->GetExtents();
            ra.Inflate(limit + 1);
            return ra.Intersect(rb);
        };
        DrcPairSet out;
        const std::vector<CDbItem*>& others = withTraces ? traces : pads;
        for (size_t i = 0; i < pads.size(); ++i)
            for (size_t j = withTraces ? 0 : i + 1; j < others.size(); ++j)
                if (near(pads[i], others[j])) {
                    const int gap = MeasureAnalysisGap(pads[i], others[j]);
                    if (gap > 0 && gap < limit)
                        out.insert(DrcPairOf(pads[i], others[j]));
                }
        SetTrueSizeExtents(trueSize);
        return out;
    }
    DrcPairSet Reported(CAnalysisPass& pass, int type)
    {
        DrcPairSet out;
        for (int i = 0; i < pass.Errors().GetCount(); ++i)
            if (CAnalysisError* e = pass.Errors().GetAt(i);
                e->GetType() == type && e->GetItem(1)->GetType() != ITEM_POLY)
                out.insert(DrcPairOf(e->GetItem(0), e->GetItem(1)));
        return out;
    }
};

TEST_F(DrcTestdataTest, RealBoardsMatchAPlainPass)
{
    const char* all = std::getenv("PRADELIX_DRC_ALL_BOARDS");
    const size_t boardCount = all && *all && *all != '0' ? std::size(kDrcBoards) : 1;
    // The netlist's stamp comes from the clock.
    struct ClockGuard {
        CFixedClock clock;
        ClockGuard()
        {
            clock.Set(CFixedClock::MakeTime(2026, 12, 31, 12, 0, 0), 0);
            SetClock(&clock);
        }
        ~ClockGuard() { SetClock(nullptr); }
    } clockGuard;
    int boards = 0;
    for (size_t bi = 0; bi < boardCount; ++bi) {
        const DrcBoardFiles& b = kDrcBoards[bi];
        const fs::path copper = DrcSharedRoot() / "gerber" / b.board / b.topCopper;
        const fs::path drills = DrcSharedRoot() / "drill" / b.board;
        if (!fs::is_regular_file(copper) || !fs::is_directory(drills))
            continue;
        SCOPED_TRACE(b.board);
        // The reader defines the apertures in the program's list, as a loaded job does.
        OwnDesign own = NewDesign();
        CLayer* top = m_design->GetLayer(0);
        top->Type = LT_TOP;
        ASSERT_TRUE(LoadGerber(copper, top));
        CLayer* nc = m_design->GetLayer(5);
        nc->Type = LT_NC;
        LoadDrills(drills, nc);
        GetDesignEnv().Netlists[0].DrillLayer = 5;
        ASSERT_TRUE(RunNetlistGeneration(*m_design, 2540));
        int netted = 0;
        for (int64_t k = 0; k < top->GetSlotCount(); ++k)
            if (CItemSlot* s = top->GetSlot(k); s && s->HasLiveItem() && s->item->GetNet() != 0)
                ++netted;
        EXPECT_GT(netted, 0);

        CAnalysisSetup setup;
        setup.AddPass("BOARD");
        setup.currentPass = 0;
        setup.maxErrors = 1000000;
        CAnalysisPass& pass = *setup.GetPass(0);
        pass.layers = {0};
        pass.drillLayer = 5;
        for (int type : {32, 33, 40, 47, 48}) {
            auto* c = dynamic_cast<CDrcCheck*>(pass.FindCheck(type));
            c->selected = 1;
            c->spacing = type == 40 ? 5000 : b.rule;
        }
        GetDesignEnv().MacroRunning = 1;
        ASSERT_TRUE(RunDesignRuleChecks(setup));
        GetDesignEnv().MacroRunning = 0;
        const int limit = b.rule - 10;
        // The run reports exactly the pairs of different nets that measuring every pair finds.
        for (int type : {31, 32}) {
            const DrcPairSet reported = Reported(pass, type);
            const DrcPairSet plain = PlainPairs(top, type == 32, limit);
            int onlyPlain = 0;
            for (const auto& pr : reported)
                EXPECT_TRUE(plain.count(pr)) << "type " << type << " pair " << pr.first << "," << pr.second;
            for (const auto& pr : plain)
                onlyPlain += reported.count(pr) ? 0 : 1;
            EXPECT_EQ(onlyPlain, 0) << "type " << type;
            std::printf("%s type %d: %zu reported, %zu plain, %d plain only\n", b.board, type, reported.size(),
                        plain.size(), onlyPlain);
        }
        ++boards;
        SetCurrentLayerTable(nullptr);
        own.table.reset();
        HeadlessUiPort().Clear();
    }
    if (boards == 0)
        GTEST_SKIP() << "no shared test data at " << DrcSharedRoot();
}

// The top copper of the boards (no nets: every pair compared), Pad/Pad, Pad/Trace and Trace/Trace
// at the board's rule: the sweeps that search the long records by their boxes and measure a pair of
// items once give the plain sweeps' errors, in their order. The first two boards (under a second);
// PRADELIX_DRC_ALL_BOARDS=1 adds the third (its plain sweep alone takes some seconds).
TEST_F(DrcTestdataTest, BoxSearchGivesThePlainSweepsErrorsOnRealBoards)
{
    const char* all = std::getenv("PRADELIX_DRC_ALL_BOARDS");
    const size_t boardCount = all && *all && *all != '0' ? std::size(kDrcBoards) : 2;
    int boards = 0;
    for (size_t bi = 0; bi < boardCount; ++bi) {
        const DrcBoardFiles& b = kDrcBoards[bi];
        const fs::path copper = DrcSharedRoot() / "gerber" / b.board / b.topCopper;
        if (!fs::is_regular_file(copper))
            continue;
        SCOPED_TRACE(b.board);
        OwnDesign own = NewDesign();
        CLayer* top = m_design->GetLayer(0);
        top->Type = LT_TOP;
        ASSERT_TRUE(LoadGerber(copper, top));
        CAnalysisSetup setup;
        setup.AddPass("BOARD");
        setup.currentPass = 0;
        setup.maxErrors = 1000000;
        CAnalysisPass& pass = *setup.GetPass(0);
        pass.layers = {0};
        for (int type : {32, 33, 34}) {
            auto* c = dynamic_cast<CDrcCheck*>(pass.FindCheck(type));
            c->selected = 1;
            c->spacing = b.rule;
        }
        std::vector<std::string> plain, searched;
        for (bool plainSweep : {true, false}) {
            setup.ClearErrors();
            const CAnalysisPolyCacheScope cache;
            CDrcContext context(setup);
            context.plainSweep = plainSweep;
            ASSERT_TRUE(context.CheckLayer(0));
            std::vector<std::string>& out = plainSweep ? plain : searched;
            for (int i = 0; i < pass.Errors().GetCount(); ++i) {
                CAnalysisError* e = pass.Errors().GetAt(i);
                out.push_back(std::to_string(e->GetType()) + " " + std::to_string(e->GetItem(0)->GetUniqueId()) +
                              " " + std::to_string(e->GetItem(1)->GetUniqueId()) + " " + e->FormatData(false));
            }
        }
        EXPECT_GT(plain.size(), 100u);
        EXPECT_EQ(searched, plain);
        std::printf("%s: %zu errors either way\n", b.board, plain.size());
        ++boards;
        SetCurrentLayerTable(nullptr);
        own.table.reset();
        HeadlessUiPort().Clear();
    }
    if (boards == 0)
        GTEST_SKIP() << "no shared test data at " << DrcSharedRoot();
}

// The top silkscreen of the first board against its top copper: the pads and silkscreen draws
// reported are those that measuring every pair finds closer than the limit (touching and
// overlapping included: silkscreen on a pad is the error).
TEST_F(DrcTestdataTest, SilkscreenMatchesAPlainPass)
{
    const DrcBoardFiles& b = kDrcBoards[0];
    const fs::path copper = DrcSharedRoot() / "gerber" / b.board / b.topCopper;
    const fs::path silkFile = DrcSharedRoot() / "gerber" / b.board / "silk_prm.art";
    if (!fs::is_regular_file(copper) || !fs::is_regular_file(silkFile))
        GTEST_SKIP() << "no shared test data at " << DrcSharedRoot();
    OwnDesign own = NewDesign();
    CLayer* top = m_design->GetLayer(0);
    top->Type = LT_TOP;
    ASSERT_TRUE(LoadGerber(copper, top));
    CLayer* silk = m_design->GetLayer(4);
    silk->Type = LT_SILK_TOP;
    ASSERT_TRUE(LoadGerber(silkFile, silk));

    CAnalysisSetup setup;
    setup.AddPass("SILK");
    setup.currentPass = 0;
    setup.maxErrors = 1000000;
    CAnalysisPass& pass = *setup.GetPass(0);
    pass.layers = {0};
    auto* check = dynamic_cast<CDrcSilkCheck*>(pass.FindCheck(57));
    ASSERT_NE(check, nullptr);
    check->selected = 1;
    check->spacing = 25400;
    GetDesignEnv().MacroRunning = 1;
    ASSERT_TRUE(RunDesignRuleChecks(setup));
    GetDesignEnv().MacroRunning = 0;
    const int limit = 25400 - 10;

    DrcPairSet reported;
    for (int i = 0; i < pass.Errors().GetCount(); ++i)
        if (CAnalysisError* e = pass.Errors().GetAt(i); e->GetType() == 48 && e->GetItem(1)->GetType() == ITEM_DRAW)
            reported.insert(DrcPairOf(e->GetItem(0), e->GetItem(1)));
    std::vector<CDbItem*> pads, draws;
    for (CLayer* layer : {top, silk})
        for (int64_t k = 0; k < layer->GetSlotCount(); ++k) {
            CItemSlot* s = layer->GetSlot(k);
            if (!s || !s->HasLiveItem() || s->item->IsClear())
                continue;
            if (layer == top && s->item->GetType() == ITEM_FLASH)
                pads.push_back(s->item);
            else if (layer == silk && s->item->GetType() == ITEM_DRAW)
                draws.push_back(s->item);
        }
    const bool trueSize = GetTrueSizeExtents();
    SetTrueSizeExtents(true);
    DrcPairSet plain;
    for (CDbItem* pad : pads) {
        TRct<int> box = pad->GetExtents();
        box.Inflate(limit + 1);
        for (CDbItem* draw : draws)
            if (box.Intersect(draw->GetExtents()) && MeasureAnalysisGap(pad, draw) < limit)
                plain.insert(DrcPairOf(pad, draw));
    }
    SetTrueSizeExtents(trueSize);
    EXPECT_GT(plain.size(), 0u);
    EXPECT_EQ(reported, plain);
    std::printf("%s silkscreen: %zu reported, %zu plain\n", b.board, reported.size(), plain.size());
    SetCurrentLayerTable(nullptr);
    own.table.reset();
    HeadlessUiPort().Clear();
}

}  // namespace
