// Converting, exploding, reversing and re-compensating NC items of a real NC layer.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "model/DrillItems.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/UndoRecorder.h"
#include "nc/NcItemKinds.h"
#include "NcTableFixture.h"
#include "nc/millpath/MillConvert.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Coordinates are whole numbers with 100000 units to the millimetre.
constexpr int kOneMm = 100000;

// Each test starts with one NC layer that has tool 1 of 1 mm and tool 2 of 2 mm. Conversions
// replace items, so the tests look up the results with Live instead of using the old pointers.
class MillConvertTest : public NcTableTest<COuterUndoFrames> {
protected:
    MillConvertTest() : NcTableTest("millconvert") {}
    void SetUp() override
    {
        NcTableTest::SetUp();
        m_layer = m_table->GetLayer(0);
        m_tools = NcLayerWithTools(m_layer, "Convert", {{1, kOneMm}, {2, 2 * kOneMm}});
        // A fatal failure in SetUp keeps the test body from running, so the tests need not check
        // the tools again.
        ASSERT_NE(m_tools, nullptr);
        GetDesignEnv().DisplayNC.Compensation = 1;
    }

    // The item returned is the one in the layer, not the parameter, which ends with the call. The
    // cast is unchecked and relies on the new item being the last one. After a conversion or
    // deletion of the item the pointer must not be used.
    template <class T>
    T* Add(T item)
    {
        EXPECT_TRUE(m_layer->AddItem(&item, SLOT_INDEXED, false, false));
        return static_cast<T*>(m_layer->GetLastItem());
    }
    // Neighbouring points are joined, so n points give n - 1 lines and a single point gives an
    // empty path. Side 0 is no compensation and 2 is right.
    CDbMillPath* AddPolyline(const std::vector<TPt<int>>& pts, int side = 0, int tool = 1)
    {
        CDbMillPath p(tool, side, 0);
        for (size_t i = 1; i < pts.size(); ++i)
            p.AddLine(pts[i - 1], pts[i], false);
        return Add(std::move(p));
    }
    std::vector<CDbItem*> Live(int type) const { return LiveItemsOfType(m_layer, type); }
    // The item must be a mill path, as the first cast is unchecked. A path that is no CMillRout
    // gives an empty string, and two of those would compare equal.
    static std::string VertexLines(const CDbItem* item)
    {
        const auto* rout = dynamic_cast<const CMillRout*>(static_cast<const CDbMillPath*>(item)->GetPath());
        return rout ? rout->Path().WriteVertexLines(0, 0) : std::string();
    }

    CLayer* m_layer = nullptr;
    CNCToolTable* m_tools = nullptr;
};

}  // namespace

TEST_F(MillConvertTest, LineAndQuarterArcBecomeOneSlotAndARowOf36Drills)
{
    CDbMillPath p(1, 0, 0);
    p.AddLine(TPt<int>(500000, -200000), TPt<int>(500000, 0), false);
    p.AddArc(TPt<int>(500000, 0), TPt<int>(0, 0), TPt<int>(0, 500000), false, false);
    CDbMillPath* path = Add(std::move(p));
    path->SetPlating(2);

    m_undo.BeginUndoFrame();
    ASSERT_TRUE(ConvertItemToDrill(path));
    m_undo.EndUndoFrame("Convert to Drill Item");

    EXPECT_TRUE(Live(ITEM_MILL_PATH).empty());
    const auto slots = Live(ITEM_SLOT);
    ASSERT_EQ(slots.size(), 1u);
    EXPECT_EQ(static_cast<CDbSlot*>(slots[0])->GetStart(), TPt<int>(500000, -200000));
    EXPECT_EQ(static_cast<CDbNC*>(slots[0])->GetPlating(), 2);
    const auto drills = Live(ITEM_DRILL);
    ASSERT_EQ(drills.size(), 36u);
    // Half the distance between two holes: with a hole radius of 50000, neighbouring circles cross
    // 48730 from the centre line, which leaves ridges of 1270. That gives about 11198, or a step
    // of 0.0448 radians at radius 500000. A quarter circle holds 35 whole steps, and with the hole
    // at the start that makes 36.
    const double x = std::sqrt(50000.0 * 50000.0 - 48730.0 * 48730.0);
    const double step = 2.0 * std::asin(x / 500000.0);
    for (size_t k = 0; k < drills.size(); ++k) {
        const TPt<int> d = drills[k]->GetLocation();
        EXPECT_NEAR(std::hypot(d.x, d.y), 500000.0, 1.0);
        // Hole k lies k steps from the arc's start at angle 0. The tolerance allows for rounding
        // the positions to whole units.
        EXPECT_NEAR(std::atan2(d.y, d.x), static_cast<double>(k) * step, 1e-5);
        EXPECT_EQ(drills[k]->GetTool(), 1);
    }
    // The row stops at the last whole step and must not run past the end of the arc.
    EXPECT_LE(std::atan2(drills.back()->GetLocation().y, drills.back()->GetLocation().x), std::acos(-1.0) / 2);
}

TEST_F(MillConvertTest, ArcDrillRowsNeverDivideByZeroNorRunAway)
{
    // A radius of 0 would divide by zero, and 5000 is below the half step of about 11198, so the
    // arcsine would have no value. A full circle needs about 140 holes. Near the limits the radius
    // is about 4.29 billion, more than an int holds, and gives roughly 1.2 million holes.
    const struct {
        const char* name;
        TPt<int> start, centre, end;
        bool cw;
        int tool;
        size_t atMost;
    } cases[] = {
        {"zero radius", {0, 0}, {0, 0}, {0, 0}, false, kOneMm, 1},
        {"radius below the half step", {5000, 0}, {0, 0}, {0, 5000}, false, kOneMm, 1},
        {"no tool size", {500000, 0}, {0, 0}, {0, 500000}, false, 0, 200},
        {"full circle", {500000, 0}, {0, 0}, {500000, 0}, true, kOneMm, 150},
        {"near the coordinate limits", {INT_MAX - 10, 0}, {-INT_MAX + 10, 0}, {INT_MAX - 10, 0}, false, kOneMm, 3000000},
    };
    for (const auto& c : cases) {
        const auto pts = ArcDrillPoints(c.start, c.centre, c.end, c.cw, c.tool);
        EXPECT_GE(pts.size(), 1u) << c.name;
        EXPECT_LE(pts.size(), c.atMost) << c.name;
    }
    // Clockwise rows start at the arc's end.
    const auto cw = ArcDrillPoints(TPt<int>(0, 500000), TPt<int>(0, 0), TPt<int>(500000, 0), true, kOneMm);
    ASSERT_EQ(cw.size(), 36u);
    EXPECT_EQ(cw.front(), TPt<int>(500000, 0));
}

TEST_F(MillConvertTest, MillCirclesExplodeIntoTheirMovesAndConvertToDrilledCircles)
{
    const struct {
        bool inside;
        size_t paths;
        // Tool 1 is 1 mm wide. A circle milled inside keeps its radius of 1000000, and one milled
        // outside grows by a whole tool size to 1100000.
        int drilledRadius;
    } cases[] = {{true, 4, 1000000}, {false, 3, 1000000 + kOneMm}};
    for (const auto& c : cases) {
        CDbMillCirc* circle = Add(CDbMillCirc(TPt<int>(0, 0), 1000000, false, c.inside, 1));
        ASSERT_TRUE(IsExplodable(*circle));
        ASSERT_TRUE(ExplodeNCItem(circle));
        const auto paths = Live(ITEM_MILL_PATH);
        EXPECT_EQ(paths.size(), c.paths) << c.inside;
        for (CDbItem* p : paths) {
            EXPECT_EQ(static_cast<CDbMillPath*>(p)->GetCompensation(), 0);
            EXPECT_EQ(static_cast<CDbMillPath*>(p)->GetCompensationIndex(), -1);
            // The parts are removed so that the next round counts its own paths alone.
            m_layer->DeleteItem(p, false, false, false);
        }
        EXPECT_TRUE(Live(ITEM_MILL_CIRCLE).empty());

        // Exploding has used up the first circle, so the conversion needs a new one.
        circle = Add(CDbMillCirc(TPt<int>(0, 0), 1000000, false, c.inside, 1));
        ASSERT_TRUE(ConvertItemToDrill(circle));
        const auto drilled = Live(ITEM_DRILLED_CIRCLE);
        ASSERT_EQ(drilled.size(), 1u);
        EXPECT_EQ(static_cast<CDbDrilledCircle*>(drilled[0])->GetRadius(), c.drilledRadius);
        m_layer->DeleteItem(drilled[0], false, false, false);
    }
}

TEST_F(MillConvertTest, ExplodeBreaksPathsAndDrillRowsButNotPlainDrills)
{
    CDbDrill* drill = Add(CDbDrill(TPt<int>(0, 0), 1));
    EXPECT_FALSE(IsExplodable(*drill));
    EXPECT_FALSE(ExplodeNCItem(drill));
    EXPECT_EQ(Live(ITEM_DRILL).size(), 1u);

    CDbSlot* slot = Add(CDbSlot(TPt<int>(0, 100000), TPt<int>(1000000, 100000), 1));
    slot->SetPlating(2);
    // The hits are counted beforehand because the slot no longer exists after it is exploded.
    const size_t hits = slot->GetHits().size();
    ASSERT_TRUE(ExplodeNCItem(slot));
    const auto drills = Live(ITEM_DRILL);
    // The one extra drill is the plain drill from the start of the test, which is still in the
    // layer. The last drill comes from the slot and must have taken over its plating.
    EXPECT_EQ(drills.size(), hits + 1);
    EXPECT_EQ(static_cast<CDbNC*>(drills.back())->GetPlating(), 2);
    EXPECT_TRUE(Live(ITEM_SLOT).empty());

    CDbMillPath* path = AddPolyline({{0, 0}, {1000000, 0}, {1000000, 1000000}}, 2);
    ASSERT_TRUE(ExplodeNCItem(path));
    const auto parts = Live(ITEM_MILL_PATH);
    ASSERT_GE(parts.size(), 2u);
    // The parts already lie on the compensated cut, so compensation left on them would shift the
    // cut a second time.
    for (CDbItem* p : parts)
        EXPECT_EQ(static_cast<CDbMillPath*>(p)->GetCompensation(), 0);
    // Along the right-compensated cut: half a tool below the first line.
    EXPECT_EQ(static_cast<CDbMillPath*>(parts.front())->GetPathStartPoint().y, -kOneMm / 2);
}

TEST_F(MillConvertTest, SlotsAndDrilledCirclesConvertToMill)
{
    CDbDrilledCircle* circle = Add(CDbDrilledCircle(TPt<int>(300000, 0), kOneMm, 2));
    circle->SetPlating(2);
    ASSERT_TRUE(ConvertOneItemToMill(circle));
    const auto mills = Live(ITEM_MILL_CIRCLE);
    ASSERT_EQ(mills.size(), 1u);
    const auto* mc = static_cast<const CDbMillCirc*>(mills[0]);
    EXPECT_EQ(mc->GetRadius(), kOneMm);
    EXPECT_FALSE(mc->IsClockwise());
    EXPECT_TRUE(mc->IsInside());
    EXPECT_EQ(mc->GetTool(), 2);
    EXPECT_EQ(mc->GetPlating(), 2);
    EXPECT_TRUE(Live(ITEM_DRILLED_CIRCLE).empty());

    CDbSlot* slot = Add(CDbSlot(TPt<int>(0, 0), TPt<int>(500000, 0), 1));
    ASSERT_TRUE(ConvertOneItemToMill(slot));
    const auto paths = Live(ITEM_MILL_PATH);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(static_cast<CDbMillPath*>(paths[0])->GetPathStartPoint(), TPt<int>(0, 0));
    EXPECT_EQ(static_cast<CDbMillPath*>(paths[0])->GetPathEndPoint(), TPt<int>(500000, 0));
    // Each successful conversion records an undo frame of its own.
    EXPECT_EQ(m_undo.frames, (std::vector<std::string>{"Convert to mill", "Convert to mill"}));
    // A mill path is already milled, so there is nothing to convert.
    EXPECT_FALSE(ConvertItemToMill(paths[0]));
}

TEST_F(MillConvertTest, ReversingKeepsAClosedPathsStartAndTwiceGivesTheSameVertices)
{
    CDbDrill* drill = Add(CDbDrill(TPt<int>(0, 0), 1));
    // A list without anything to reverse must not leave an empty undo frame behind.
    EXPECT_EQ(ReverseItems({drill}, false), 0);
    EXPECT_TRUE(m_undo.frames.empty());

    CDbMillPath* path = AddPolyline({{0, 0}, {1000000, 0}, {1000000, 1000000}, {0, 1000000}, {0, 0}});
    const std::string before = VertexLines(path);
    ASSERT_TRUE(ReverseItem(path));
    // The reversed path is looked up again because the pointer from before the call may no longer
    // be the live item. at() throws if there is none, instead of reading past the end.
    CDbItem* once = Live(ITEM_MILL_PATH).at(0);
    EXPECT_NE(VertexLines(once), before);
    EXPECT_EQ(static_cast<CDbMillPath*>(once)->GetPathStartPoint(), TPt<int>(0, 0));
    // The drill in the list is passed over and not counted. The second argument asks for the
    // result to be selected, which is checked on the last slot below.
    EXPECT_EQ(ReverseItems({drill, once}, true), 1);
    CDbItem* twice = Live(ITEM_MILL_PATH).at(0);
    EXPECT_EQ(VertexLines(twice), before);
    EXPECT_TRUE(m_layer->GetSlot(m_layer->GetSlotCount() - 1)->state & SLOT_SELECTED);

    CDbMillCirc* circle = Add(CDbMillCirc(TPt<int>(0, 0), 1000000, false, true, 1));
    ASSERT_TRUE(ReverseItem(circle));
    EXPECT_TRUE(static_cast<CDbMillCirc*>(Live(ITEM_MILL_CIRCLE).at(0))->IsClockwise());
    EXPECT_EQ(m_undo.frames, (std::vector<std::string>{"Reverse Mill Path", "Reverse Mill Group", "Reverse Mill Circle"}));
}

TEST_F(MillConvertTest, CompensationChangesOnlyPathsOfAnotherSide)
{
    EXPECT_EQ(MillCompensationCaption(1), "Set Mill Compensation Left");
    // A side outside the known values is named "None" instead of reading beyond the names.
    EXPECT_STREQ(MillCompensationName(7), "None");
    CDbMillPath* a = AddPolyline({{0, 0}, {1000000, 0}}, 2);
    CDbMillPath* b = AddPolyline({{0, 500000}, {1000000, 500000}}, 0);
    CDbDrill* drill = Add(CDbDrill(TPt<int>(0, 0), 1));
    int total = 0;
    // The total counts both mill paths but not the drill, while the result counts just the path
    // that changed: a is already on side 2.
    EXPECT_EQ(SetCompensationOnList({a, drill, b}, 2, total), 1);
    EXPECT_EQ(total, 2);
    // Path a stays first in the layer, so the changed path is found at position 1.
    EXPECT_EQ(static_cast<CDbMillPath*>(Live(ITEM_MILL_PATH).at(1))->GetCompensation(), 2);
    EXPECT_EQ(m_undo.frames, (std::vector<std::string>{"Change Mill Path Compensation"}));
    // The cut follows the new side.
    auto* changed = static_cast<CDbMillPath*>(Live(ITEM_MILL_PATH).at(1));
    ASSERT_NE(changed->GetOffsetPath(), nullptr);
    // Half the 1 mm tool to the right of a line running in positive x lies below it: 500000 -
    // 50000 = 450000.
    EXPECT_EQ(changed->GetOffsetPath()->RoutEnd().y, 500000 - kOneMm / 2);
    EXPECT_FALSE(SetMillPathCompensation(changed, 2));
}
