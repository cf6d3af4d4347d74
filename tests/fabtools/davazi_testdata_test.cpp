// Snowman heads on a real board of the shared test data (skipped when it is absent): an inner
// layer of the MinnowBoard MAX with its netlist made, the heads of a default run measured one by
// one against every other net's round and box pads, round traces and heads, by plain geometry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "analysis/AnalysisError.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "fab/tools/Davazi.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "model/ItemStore.h"
#include "netlist/extract/NetlistGeneration.h"
#include "support/CleanSession.h"
#include "support/GerberLayerFile.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// A variable that is set but empty counts as unset, so the path built in at compile time is used
// for it too.
fs::path DavaziSharedRoot()
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    return fs::path(env && *env ? env : PRADELIX_SHARED_TESTDATA);
}

// The gap between a circle and another item's outline; a negative value overlaps. Shapes this
// measure does not know answer a large value (and are counted apart).
struct DavaziGapMeasure {
    const CApertureList& apertures;
    // Grows with each item that could not be measured and is never reset here. Such items are thus
    // told apart from those that are merely far away, though both give a large gap.
    int unknown = 0;

    // The circle has centre (x, y) and radius r. Round items give the distance of the centres less
    // both radii. For a box pad the centre's overshoot past the half sizes is taken on each axis:
    // a 100 wide square at 0 and a circle of radius 10 at x = 80 give 80 - 50 - 10 = 20. A centre
    // inside the box gives -r, however deep it lies.
    double ToItem(double x, double y, double r, const CDbItem& item)
    {
        const CAperture* ap = apertures.GetAperture(item.GetDCodeValue());
        if (!ap) {
            ++unknown;
            return 1e18;
        }
        const TLine<int> seg = item.GetSegment();
        const int shape = ap->GetShapeType();
        if (item.GetType() == ITEM_FLASH) {
            const double dx = std::abs(x - seg.p1.x), dy = std::abs(y - seg.p1.y);
            if (shape == ApShapeRound)
                return std::hypot(dx, dy) - ap->GetWidth() / 2.0 - r;
            if (shape == ApShapeSquare || shape == ApShapeRectangle) {
                const double ox = std::max(0.0, dx - ap->GetWidth() / 2.0);
                const double oy = std::max(0.0, dy - ap->GetHeight() / 2.0);
                return std::hypot(ox, oy) - r;
            }
            ++unknown;
            return 1e18;
        }
        if (item.GetType() == ITEM_DRAW && shape == ApShapeRound) {
            const double ax = seg.p1.x, ay = seg.p1.y, bx = seg.p2.x, by = seg.p2.y;
            const double len2 = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
            // A draw whose two ends coincide has len2 = 0. It is measured from its first end,
            // which also avoids a division by zero.
            double t = len2 > 0 ? ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / len2 : 0;
            // Beyond either end the nearest point is that end itself, so the clamp gives the trace
            // its round caps. Without it the trace would act as an endless line.
            t = std::clamp(t, 0.0, 1.0);
            return std::hypot(x - (ax + t * (bx - ax)), y - (ay + t * (by - ay))) - ap->GetWidth() / 2.0 - r;
        }
        ++unknown;
        return 1e18;
    }
};

class DavaziTestdataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        m_apertures = std::make_unique<CApertureList>(true);
        // The layer table keeps to the aperture list it is given here, so the list is made first.
        // It is also declared first, and so outlives the table when the fixture is destroyed.
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
    }
    void TearDown() override
    {
        ResetSession();
        // The global pointer is cleared before the table it names is destroyed, so nothing can
        // reach a dead table through it.
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        SetDesignLayers(nullptr);
    }
    pxtest::TempFolder m_folder{"davazi-testdata"};
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
};

}  // namespace

TEST_F(DavaziTestdataTest, MinnowboardInnerLayerHeadsKeepTheirSpacingToOtherNets)
{
    const fs::path file = DavaziSharedRoot() / "gerber/allegro-minnowboard-max/MinnowMax_lyr3.art";
    if (!fs::exists(file))
        GTEST_SKIP() << "no shared test data at " << file;
    CLayer& layer = *m_table->GetLayer(0);
    layer.Type = LT_INNER;
    layer.Visibility = 1;
    ASSERT_TRUE(pxtest::LoadGerberLayerFile(file, &layer));
    // The nets must exist before the run, because the checks below tell neighbours apart by
    // comparing net numbers.
    ASSERT_TRUE(RunNetlistGeneration(*m_table, 2540));
    // Records the item pointers alive before the run. A live item found afterwards that is not in
    // this set counts as a head, so the split relies on the run leaving the existing items at
    // their addresses.
    std::set<const CDbItem*> before;
    for (int64_t k = 0; k < layer.GetSlotCount(); ++k)
        if (CItemSlot* s = layer.GetSlot(k); s && s->HasLiveItem())
            before.insert(s->item);

    tagDAVAZI settings;
    settings.Reset();
    settings.ReportFile = m_folder / "lyr3.rep";
    tagDAVAZIRUN how;
    how.macroRunning = true;
    how.reportConfirmed = true;
    tagDAVAZIRESULT r = RunDavazi(*m_table, settings, how);
    // The result hands over its error list as a plain pointer. Taking ownership ahead of the
    // assertions frees the list even when one of them leaves the test early.
    std::unique_ptr<CAnalysisErrorList> errors(r.errors);
    ASSERT_TRUE(r.ran);
    ASSERT_FALSE(r.aborted);
    EXPECT_EQ(r.macroStatus, r.failures);

    std::vector<const CDbItem*> heads, others;
    for (int64_t k = 0; k < layer.GetSlotCount(); ++k)
        if (CItemSlot* s = layer.GetSlot(k); s && s->HasLiveItem())
            (before.count(s->item) ? others : heads).push_back(s->item);
    // Checks the split by pointer against the run's own count. An old item made anew, or a head
    // that was not counted, would show up here.
    ASSERT_EQ(static_cast<int>(heads.size()), r.added);
    ASSERT_GT(r.added, 0);
    RecordProperty("heads", r.added);
    RecordProperty("failures", r.failures);

    // Every head against everything of another net near it; 2 units for the rounding of the
    // head's place and of the distances the run takes.
    DavaziGapMeasure measure{*m_apertures};
    // A tenth of 2540000 is 254000 units, measured from the head's centre. The box test below uses
    // it to skip distant items before any exact distance is worked out. As a double it also keeps
    // the sums with coordinates from overflowing an int.
    const double reach = 2540000 / 10.0;
    int measured = 0;
    for (const CDbItem* head : heads) {
        const TLine<int> at = head->GetSegment();
        const double r0 = m_apertures->GetAperture(head->GetDCodeValue())->GetWidth() / 2.0;
        for (const CDbItem* other : others) {
            // Items of net 0 are left out along with those of the head's own net, so the spacing
            // is checked only against items with a net number.
            if (other->GetNet() == head->GetNet() || other->GetNet() == 0)
                continue;
            const TRct<int> box = other->GetExtents();
            if (box.x1 > at.p1.x + reach || box.x2 < at.p1.x - reach || box.y1 > at.p1.y + reach ||
                box.y2 < at.p1.y - reach)
                continue;
            const bool flash = other->GetType() == ITEM_FLASH;
            const double gap = measure.ToItem(at.p1.x, at.p1.y, r0, *other);
            // Drops the 1e18 answer for shapes that cannot be measured. Without this they would
            // pass the spacing check and raise the count of measured pairs.
            if (gap > 1e17)
                continue;
            ++measured;
            // The head is treated as a pad: against a flash the pad to pad spacing applies,
            // against anything else pad to trace.
            EXPECT_GE(gap, (flash ? settings.PadToPad : settings.PadToTrace) - 2)
                << "head at " << at.p1.x << "," << at.p1.y << " against an item at " << box.x1 << "," << box.y1;
        }
        // Each close pair of heads is met twice, once from either side, and is counted twice in
        // measured. The coordinates become double before the subtraction, so two distant heads
        // cannot overflow an int.
        for (const CDbItem* other : heads) {
            if (other == head || other->GetNet() == head->GetNet())
                continue;
            const TLine<int> o = other->GetSegment();
            const double r1 = m_apertures->GetAperture(other->GetDCodeValue())->GetWidth() / 2.0;
            if (std::abs(double(o.p1.x) - at.p1.x) > reach || std::abs(double(o.p1.y) - at.p1.y) > reach)
                continue;
            ++measured;
            EXPECT_GE(std::hypot(double(o.p1.x) - at.p1.x, double(o.p1.y) - at.p1.y) - r0 - r1, settings.PadToPad - 2);
        }
    }
    RecordProperty("measured", measured);
    RecordProperty("unknownShapes", measure.unknown);
    // Without this the test would pass with no comparison made at all, for instance if every
    // neighbour had been skipped.
    EXPECT_GT(measured, 0);
}
