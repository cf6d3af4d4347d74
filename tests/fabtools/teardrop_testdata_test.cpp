// Teardrops on a real inner layer of the shared test data (skipped when it is absent): after the
// netlist, every teardrop line keeps the pad/trace and trace/trace spacing to every item of
// another net, measured on the items' polygons (not by the spacing test the run uses).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "netlist/NetlistDesignFixture.h"
#include "appsvc/Env.h"
#include "fab/PolyItemConvert.h"
#include "fab/tools/Teardrop.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/ItemPolygons.h"
#include "model/ItemStore.h"
#include "netlist/extract/NetlistGeneration.h"
#include "platform/Settings.h"
#include "support/GerberLayerFile.h"

namespace fs = std::filesystem;

namespace {

fs::path SharedRoot()
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    return fs::path(env && *env ? env : PRADELIX_SHARED_TESTDATA);
}

class TeardropTestdataTest : public NetlistDesignTest {
protected:
    void SetUp() override
    {
        NetlistDesignTest::SetUp();
        // The setting lives in the shared application settings, so TearDown deletes it again to
        // keep it from reaching other tests.
        AppSettings().PutInt("Netlist", "Zandro", 1);
        SetItemPolygons(&ProgramItemPolygons());
    }
    void TearDown() override
    {
        // The polygon provider is a global as well, and is taken away before the base fixture
        // closes down.
        SetItemPolygons(nullptr);
        AppSettings().DeleteEntry("Netlist", "Zandro");
        NetlistDesignTest::TearDown();
    }
};

}  // namespace

TEST_F(TeardropTestdataTest, MinnowboardInnerLayerTeardropsKeepTheirSpacing)
{
    const fs::path file = SharedRoot() / "gerber" / "allegro-minnowboard-max" / "MinnowMax_lyr3.art";
    // Asks for a regular file, so a folder of the same name also leads to a skip rather than a
    // failed load.
    if (!fs::is_regular_file(file))
        GTEST_SKIP() << "no shared test data at " << SharedRoot();
    ASSERT_TRUE(pxtest::LoadGerberLayerFile(file, m_inner));
    m_inner->Visibility = 1;
    ASSERT_TRUE(RunNetlistGeneration(*m_table, 2540));
    tagTEARDROP settings;
    settings.Reset();
    // Limits the run to the layer that was loaded, since this is the only one whose items are
    // measured below.
    settings.Filter.Layers = {m_inner->GetNumber()};
    GetDesignEnv().MacroRunning = 1;
    const TeardropRunResult run = RunTeardrops(*m_table, settings, nullptr);
    // Put back before the first assertion on the result, so a failed one cannot leave the macro
    // flag set for later tests.
    GetDesignEnv().MacroRunning = 0;
    ASSERT_TRUE(run.ran);
    EXPECT_FALSE(run.aborted);
    std::printf("minnowboard lyr3: %d teardrops, %d failures\n", run.teardrops, run.failures);
    EXPECT_GT(run.teardrops, 0);

    std::vector<CDbItem*> marked, others;
    for (int64_t i = 0; i < m_inner->GetSlotCount(); ++i) {
        CItemSlot* s = m_inner->GetSlot(i);
        if (!s || !s->HasLiveItem())
            continue;
        (s->item->HasFlag(kTeardropMark) ? marked : others).push_back(s->item);
    }
    ASSERT_FALSE(marked.empty());
    const bool trueSize = GetTrueSizeExtents();
    // This switch is global and changes what GetExtents answers, so it is set before the sort and
    // the width search, which must agree with the later loop. Only non-fatal checks follow until
    // the old value is put back, so no early exit can skip that.
    SetTrueSizeExtents(true);
    std::sort(others.begin(), others.end(),
              [](const CDbItem* a, const CDbItem* b) { return a->GetExtents().x1 < b->GetExtents().x1; });
    // The items are sorted by left edge only, so a wide one may begin far to the left and still
    // reach a line. With a box starting at 1000 and a widest item of 300, the search must begin at
    // 700: whatever starts before that ends before 1000.
    int widest = 0;
    for (const CDbItem* o : others)
        widest = std::max(widest, o->GetExtents().Width());
    // The larger spacing widens the search box, so no neighbour is missed whichever of the two
    // limits applies to it.
    const int spacing = std::max(settings.PadToTrace, settings.TraceToTrace);
    int checked = 0, closest = INT32_MAX;
    for (CDbItem* line : marked) {
        TRct<int> box = line->GetExtents();
        box.Inflate(spacing);
        auto it = std::lower_bound(others.begin(), others.end(), box.x1 - widest,
                                   [](const CDbItem* o, int x) { return o->GetExtents().x1 < x; });
        // The sort also ends the search: once a left edge lies past the box, all later ones do
        // too.
        for (; it != others.end() && (*it)->GetExtents().x1 <= box.x2; ++it) {
            CDbItem* other = *it;
            // Leaves out items of the same net, clear items, which are not copper, and those that
            // overlap the box only in x. Items of net 0 stay in.
            if (other->GetNet() == line->GetNet() || other->IsClear() || !box.Intersect(other->GetExtents()))
                continue;
            // A teardrop line counts as a trace, so the neighbour alone decides the limit: pad to
            // trace for a flash, trace to trace for the rest.
            const int limit = other->GetType() == ITEM_FLASH ? settings.PadToTrace : settings.TraceToTrace;
            const int gap = line->DistanceTo(other);
            ++checked;
            closest = std::min(closest, gap);
            // The polygons of round ends are chords of their circles: a unit or two nearer.
            EXPECT_GE(gap, limit - 2) << "teardrop line near " << line->GetLocation().x << "," << line->GetLocation().y;
        }
    }
    SetTrueSizeExtents(trueSize);
    std::printf("minnowboard lyr3: %zu teardrop lines, %d neighbours measured, closest %d\n", marked.size(), checked,
                closest);
}
