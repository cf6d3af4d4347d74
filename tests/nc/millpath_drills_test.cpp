// Drill hits that mill paths generate: pilot drills at plunges, perforation holes of stitched
// tabs and the perforation errors of failed or crowded rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "NcLayerFixture.h"
#include "analysis/AnalysisError.h"
#include "analysis/ErrorClasses.h"
#include "appsvc/Env.h"
#include "model/DrillItems.h"
#include "model/ItemStore.h"
#include "nc/millpath/MillPath.h"

namespace {

// The expected positions use half of this, 158,750, as the tool's radius.
constexpr int kTool = 317500;

// Gives each test a fresh table and an NC layer to receive the generated holes. Tests add tab
// definitions to the table first, build paths with Path, expand the tabs and then read the holes
// back from the layer with Drills.
class MillDrillsTest : public NcLayerTest {
protected:
    void SetUp() override
    {
        NcLayerTest::SetUp();
        m_table = NewTable();
        m_layer = m_table->GetLayer(3);
        m_layer->Type = LT_NC;
        GetEnvironment().GenAutoDrills = true;
    }
    void TearDown() override
    {
        // Some tests switch generation off in the environment, which outlives the fixture.
        // Restoring it here works even when a fatal assertion has left the test early.
        GetEnvironment().GenAutoDrills = true;
        NcLayerTest::TearDown();
    }
    // A stitched definition with its own hole count; the tab size is given so that the gap is known.
    void AddStitched(const char* name, int count, bool variable = false, int kind = TAB_STITCHED_BREAK)
    {
        // The definition goes into the table under its name, and the CMPTab vertices refer to it
        // by that name alone. A definition therefore has to be added before a path using it is
        // expanded.
        auto tab = std::make_unique<CMillTab>(kind);
        tab->Name = StringId(name);
        tab->PerfCount = count;
        tab->Side = 0;
        tab->SizeVariable = variable;
        m_table->AddMillTab(std::move(tab));
    }
    CMillPath Path(const std::vector<TPt<int>>& pts)
    {
        CMillPath p;
        // Ties the path to the table that holds the tab definitions.
        p.SetDesign(m_table);
        for (size_t i = 1; i < pts.size(); ++i)
            p.AppendLine(pts[i - 1], pts[i]);
        return p;
    }
    // Collects live items carrying the flag in slot order, skipping empty slots. Tests rely on
    // that order: holes made later come after the earlier ones.
    std::vector<CDbItem*> Drills(uint32_t flag) const
    {
        std::vector<CDbItem*> out;
        for (int64_t i = 0; i < m_layer->GetSlotCount(); ++i)
            if (CItemSlot* s = m_layer->GetSlot(i); s && s->HasLiveItem() && s->item->HasFlag(flag))
                out.push_back(s->item);
        return out;
    }
    CLayerTable* m_table = nullptr;
    CLayer* m_layer = nullptr;
};

// The result of the lookup is dereferenced directly, so the name must have been added before.
const CMillTab& Def(CLayerTable* t, const char* name) { return *t->FindMillTab(StringId(name)); }

}  // namespace

TEST_F(MillDrillsTest, PilotDrillsSitAtEveryPlungeAndGoAgain)
{
    // Two strokes mean two plunges, so a pilot drill is expected at the start of each and none at
    // the ends.
    CMillPath p = Path({{0, 0}, {1000000, 0}});
    p.AppendLine(TPt<int>(0, 500000), TPt<int>(1000000, 500000));
    p.AddPilotDrills(*m_layer, 7, 0x4000);
    std::vector<CDbItem*> pilots = Drills(IF_NC_PILOT_HOLE);
    ASSERT_EQ(pilots.size(), 2u);
    EXPECT_EQ(pilots[0]->GetLocation(), TPt<int>(0, 0));
    EXPECT_EQ(pilots[1]->GetLocation(), TPt<int>(0, 500000));
    EXPECT_EQ(pilots[0]->GetTool(), 7);
    EXPECT_EQ(pilots[0]->GetNCGroup(), 999);
    // The caller's extra flags are added to the pilot flag, which Drills has already matched, and
    // do not replace it.
    EXPECT_TRUE(pilots[0]->HasFlag(0x4000));
    std::vector<CDbItem*> found;
    // The search goes by tool number: 8 finds nothing although two pilots lie on the layer, 7
    // finds both.
    p.FindPilotDrills(*m_layer, found, 8);
    EXPECT_TRUE(found.empty());
    p.FindPilotDrills(*m_layer, found, 7);
    EXPECT_EQ(found.size(), 2u);
    p.DeletePilotDrills(*m_layer, 7);
    EXPECT_TRUE(Drills(IF_NC_PILOT_HOLE).empty());

    // With generation switched off the same call must leave the layer without pilots.
    GetEnvironment().GenAutoDrills = false;
    p.AddPilotDrills(*m_layer, 7, 0);
    EXPECT_TRUE(Drills(IF_NC_PILOT_HOLE).empty());
}

TEST_F(MillDrillsTest, FixedRowsAreCentredOnTheGap)
{
    // Hole i of n lies at i - (n - 1) / 2 pitches from the middle. Four holes give -1.5, -0.5, 0.5
    // and 1.5, so an even count leaves the middle itself free, while an odd count puts a hole on
    // it.
    const struct {
        int count;
        std::vector<double> offsets;  // in pitches from the middle
    } cases[] = {{5, {-2, -1, 0, 1, 2}}, {4, {-1.5, -0.5, 0.5, 1.5}}, {1, {0}}};
    for (const auto& c : cases) {
        const std::string name = "S" + std::to_string(c.count);
        AddStitched(name.c_str(), c.count);
        const CMillTab& def = Def(m_table, name.c_str());
        const int pitch = def.PerfSize + def.PerfSpace;
        CMillPath p = Path({{0, 0}, {4000000, 0}});
        p.InsertAt(1, new CMPTab(TPt<int>(2000000, 0), StringId(name.c_str())));
        ASSERT_TRUE(p.ExpandTabs(kTool, 0));
        ASSERT_EQ(p.SubPaths().size(), 1u);
        const int use = p.FirstTabUse();
        // The cases share one layer that holds nothing but perforation holes, so its slot count is
        // the number of holes from earlier cases: 0, then 5, then 9. The first that many entries
        // are dropped below to leave this case's row.
        const int64_t before = m_layer->GetSlotCount();
        CAnalysisErrorList errors;
        p.MakePerforations(*m_layer, kTool, 2, 0, &errors);
        // Making the holes uses up the sub-paths that ExpandTabs created for the stitched tabs.
        EXPECT_TRUE(p.SubPaths().empty());
        std::vector<CDbItem*> holes = Drills(IF_NC_PERFORATION_HOLE);
        ASSERT_EQ(static_cast<int64_t>(holes.size()), before + c.count) << c.count;
        holes.erase(holes.begin(), holes.begin() + before);
        // One row beside the centre line, tool/2 - size/2 - border off it.
        const int y = kTool / 2 - def.PerfSize / 2 - def.BorderOffset;
        for (size_t i = 0; i < holes.size(); ++i) {
            EXPECT_NEAR(holes[i]->GetLocation().x, 2000000 + c.offsets[i] * pitch, 1.0) << c.count << " " << i;
            // The absolute value leaves open on which side of the line the row lies.
            EXPECT_NEAR(std::abs(holes[i]->GetLocation().y), y, 1.0);
            EXPECT_TRUE(HasTabId(*holes[i], use));
            EXPECT_EQ(static_cast<const CDbNC*>(holes[i])->GetPlating(), 2);
        }
        EXPECT_EQ(errors.GetCount(), 0) << c.count;
    }
}

TEST_F(MillDrillsTest, DoubleRowsAndTheSpacingAndGenerationErrors)
{
    // Two rows whose holes come closer than space + size - 10: exactly one spacing error.
    auto crowded = std::make_unique<CMillTab>(TAB_DOUBLE_STITCHED_BREAK);
    crowded->Name = StringId("Crowded");
    crowded->PerfCount = 3;
    // The row's distance from the line is tool/2 - size/2 - border, which this offset makes zero.
    // The holes of both rows then coincide in three pairs, yet one error is expected for the tab,
    // and all six holes are still made.
    crowded->BorderOffset = kTool / 2 - crowded->PerfSize / 2;  // both rows on the centre line
    m_table->AddMillTab(std::move(crowded));
    CMillPath p = Path({{0, 0}, {4000000, 0}});
    p.InsertAt(1, new CMPTab(TPt<int>(2000000, 0), StringId("Crowded")));
    ASSERT_TRUE(p.ExpandTabs(kTool, 0));
    CAnalysisErrorList errors;
    p.MakePerforations(*m_layer, kTool, 1, 0, &errors);
    EXPECT_EQ(Drills(IF_NC_PERFORATION_HOLE).size(), 6u);
    ASSERT_EQ(errors.GetCount(), 1);
    EXPECT_EQ(errors.GetAt(0)->GetType(), 178);
    const auto* e = static_cast<const CItemValuesError*>(errors.GetAt(0));
    EXPECT_EQ(e->nameId, StringId("Crowded"));
    EXPECT_EQ(static_cast<uint32_t>(e->layer.id), m_layer->ID);
    EXPECT_TRUE(e->StoredExtents().Contains(TPt<int>(2000000, 0)));

    // A row that does not follow one or two moves fails with a generation error.
    AddStitched("Three", 3);
    CMillPath q = Path({{0, 0}, {4000000, 0}});
    q.InsertAt(1, new CMPTab(TPt<int>(2000000, 0), StringId("Three")));
    ASSERT_TRUE(q.ExpandTabs(kTool, 0));
    // SubPaths hands out const paths, hence the cast. Two more vertices turn the sub-path into a
    // zigzag of more than two moves, which a row cannot follow.
    CMillPath* sub = const_cast<CMillPath*>(q.SubPaths()[0].get());
    sub->InsertAt(1, new CMPSeg(TPt<int>(1950000, 50000)));
    sub->InsertAt(2, new CMPSeg(TPt<int>(2000000, -50000)));
    CAnalysisErrorList failed;
    q.MakePerforations(*m_layer, kTool, 1, 0, &failed);
    ASSERT_EQ(failed.GetCount(), 1);
    EXPECT_EQ(failed.GetAt(0)->GetType(), 177);
    q.MakePerforations(*m_layer, kTool, 1, 0, nullptr);  // nothing left, no list: nothing happens
}

TEST_F(MillDrillsTest, VariableGapsAndSwitchedOffGeneration)
{
    AddStitched("Var", 3, true);
    const CMillTab& def = Def(m_table, "Var");
    CMillPath p = Path({{0, 0}, {4000000, 0}});
    // The explicit start and end set the gap to 2,000,000 units, from x = 1,000,000 to 3,000,000.
    auto* tab = new CMPTab(TPt<int>(2000000, 0), StringId("Var"));
    tab->tabStart = TPt<int>(1000000, 0);
    tab->tabEnd = TPt<int>(3000000, 0);
    p.InsertAt(1, tab);
    ASSERT_TRUE(p.ExpandTabs(kTool, 0));
    CAnalysisErrorList errors;
    p.MakePerforations(*m_layer, kTool, 1, 0, &errors);
    const std::vector<CDbItem*> holes = Drills(IF_NC_PERFORATION_HOLE);
    // In a variable gap the count of 3 is not taken as exact, so the test asks for at least three
    // holes and checks the outermost two.
    ASSERT_GE(holes.size(), 3u);
    // The row is trimmed where it leaves the clearance circles about the gap's ends.
    const int clear = def.PerfSpace + def.PerfSize / 2 + kTool / 2;
    const double o = kTool / 2 - def.PerfSize / 2 - def.BorderOffset;
    // The row runs o beside the line, so a circle of radius clear about a gap end cuts it at
    // sqrt(clear² - o²) along the line. The cast comes before the product because the tool radius
    // alone, 158,750 squared, is about 25 billion and exceeds an int.
    const double in = std::sqrt(static_cast<double>(clear) * clear - o * o);
    EXPECT_NEAR(holes.front()->GetLocation().x, 1000000 + in, 2.0);
    EXPECT_NEAR(holes.back()->GetLocation().x, 3000000 - in, 2.0);
    EXPECT_EQ(errors.GetCount(), 0);

    // A gap shorter than twice the clearance gets a single hole.
    CMillPath shortGap = Path({{0, 0}, {4000000, 0}});
    auto* small = new CMPTab(TPt<int>(2000000, 0), StringId("Var"));
    // The gap reaches clear / 2 to both sides, so it is about one clearance long, half of the
    // limit.
    small->tabStart = TPt<int>(2000000 - clear / 2, 0);
    small->tabEnd = TPt<int>(2000000 + clear / 2, 0);
    shortGap.InsertAt(1, small);
    ASSERT_TRUE(shortGap.ExpandTabs(kTool, 0));
    // The first path's holes are still on the layer, so the new one is counted as a difference.
    const size_t before = Drills(IF_NC_PERFORATION_HOLE).size();
    shortGap.MakePerforations(*m_layer, kTool, 1, 0, nullptr);
    EXPECT_EQ(Drills(IF_NC_PERFORATION_HOLE).size(), before + 1);

    GetEnvironment().GenAutoDrills = false;
    CMillPath off = Path({{0, 0}, {4000000, 0}});
    AddStitched("Off", 3);
    off.InsertAt(1, new CMPTab(TPt<int>(2000000, 0), StringId("Off")));
    ASSERT_TRUE(off.ExpandTabs(kTool, 0));
    // Tabs expand even with generation off. MakePerforations must still use up the sub-path while
    // adding no hole, otherwise it would remain in the path.
    ASSERT_EQ(off.SubPaths().size(), 1u);
    off.MakePerforations(*m_layer, kTool, 1, 0, &errors);
    EXPECT_TRUE(off.SubPaths().empty());
    EXPECT_EQ(Drills(IF_NC_PERFORATION_HOLE).size(), before + 1);
}

TEST_F(MillDrillsTest, PerforationsAreDeletedByTheirTabUse)
{
    AddStitched("S3", 3);
    CMillPath p = Path({{0, 0}, {4000000, 0}});
    p.InsertAt(1, new CMPTab(TPt<int>(2000000, 0), StringId("S3")));
    ASSERT_TRUE(p.ExpandTabs(kTool, 0));
    p.MakePerforations(*m_layer, kTool, 1, 0, nullptr);
    ASSERT_EQ(Drills(IF_NC_PERFORATION_HOLE).size(), 3u);
    std::vector<CDbItem*> holes = Drills(IF_NC_PERFORATION_HOLE);
    // The group is found from the position of its middle hole. Besides returning the tab use, the
    // call takes the group's holes out of the list, which leaves it empty here; the layer keeps
    // them until DeletePerforations.
    EXPECT_EQ(FindPerfGroupNear(holes[1]->GetLocation(), Def(m_table, "S3"), holes, kTool), p.FirstTabUse());
    EXPECT_TRUE(holes.empty());
    p.DeletePerforations(*m_layer);
    EXPECT_TRUE(Drills(IF_NC_PERFORATION_HOLE).empty());
}

TEST_F(MillDrillsTest, AHoleInsideAFixedTabUseTakesItsNumberAndTheCompensationSide)
{
    AddStitched("S3", 3);
    AddStitched("Var", 3, true);
    // A closed square cut with one tab on its bottom edge; the holes lie just inside.
    const std::vector<TPt<int>> square = {{0, 0}, {4000000, 0}, {4000000, 4000000}, {0, 4000000}, {0, 0}};
    // The tab spans x = 1,900,000 to 2,100,000 on the edge y = 0 and the margin is 158,750. A hole
    // at y = 10,000 is near enough. At y = -10,000 it is just as near but outside the square's
    // extents, and at x = 1,000,000 it is 900,000 short of the tab.
    const struct {
        const char* name;
        const char* tab;
        TPt<int> hole;
        int margin;
        int side;
        bool assigned;
        int wantSide;
    } cases[] = {
        {"right side", "S3", {2000000, 10000}, kTool / 2, 2, true, 2},
        {"left side", "S3", {2000000, 10000}, kTool / 2, 1, true, 1},
        {"no side counts as left", "S3", {2000000, 10000}, kTool / 2, 0, true, 1},
        {"outside the path's extents", "S3", {2000000, -10000}, kTool / 2, 2, false, 0},
        {"beside the tab", "S3", {1000000, 10000}, kTool / 2, 2, false, 0},
        {"variable definition", "Var", {2000000, 10000}, kTool / 2, 2, false, 0},
        {"unknown definition", "Gone", {2000000, 10000}, kTool / 2, 2, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMillPath p = Path(square);
        auto* tab = new CMPTab(TPt<int>(2000000, 0), StringId(c.tab));
        tab->tabStart = TPt<int>(1900000, 0);
        tab->tabEnd = TPt<int>(2100000, 0);
        p.InsertAt(1, tab);
        // The result is not asserted because one case names a definition that is not in the table.
        p.ExpandTabs(kTool, 0);
        const int use = p.FirstTabUse();
        // The hole is a local object that is on no layer; the path judges it by its own position.
        CDbDrill hole(c.hole, 1);
        hole.SetFlags(IF_NC_PERFORATION_HOLE);
        EXPECT_EQ(p.AssignPerforationHole(hole, c.margin, c.side), c.assigned);
        // A hole that is refused keeps side 0.
        EXPECT_EQ(hole.GetCompensationSide(), c.wantSide);
        EXPECT_EQ(HasTabId(hole, use), c.assigned && use > 0);
        // A copy keeps the side it was tied with.
        EXPECT_EQ(CDbDrill(hole).GetCompensationSide(), c.wantSide);
    }
}
