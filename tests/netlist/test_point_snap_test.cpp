// Snap to the fixture grid: nodes taken, the reach and ring limits, moving a probe to make room,
// the marker texts and the counts the run shows.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "NetlistDesignFixture.h"
#include "appsvc/ProbeTable.h"
#include "appsvc/DefaultRecords.h"
#include "appsvc/Env.h"
#include "core/StringTable.h"
#include "layers/LayerTable.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/UndoRecorder.h"
#include "netshared/SortedLayerItems.h"
#include "netlist/testpoints/TestPointDialogs.h"
#include "netlist/testpoints/TestPointSnap.h"
#include "platform/UiPort.h"

namespace {

constexpr int g = 254000;  // the default grid

// Layer 5 is the top side's target and holds the points, snap lines and markers; the bottom side
// is off unless a test turns it on. The settings and the probe table belong to the whole process,
// so they are copied before the first change and put back in TearDown.
class TestPointSnapTest : public NetlistDesignTest {
protected:
    void SetUp() override
    {
        NetlistDesignTest::SetUp();
        m_saved = DefaultRecords().TestPoints;
        m_probes = ProbeTable();
        DefaultRecords().TestPoints.ResetSides();
        DefaultRecords().TestPoints.Top.SetTargetLayer(5);
        DefaultRecords().TestPoints.Bottom.Active = false;
        m_tp = m_table->GetLayer(5);
        GetDesignEnv().MacroRunning = 0;
        HeadlessUiPort().Clear();
        SetUndoRecorder(&undo);
        // A far test point at the corner keeps the grid origin at (0, 0) for every case.
        Point(0, 0);
    }
    void TearDown() override
    {
        // The snap data is shared state that outlasts a test body, so it is dropped here and the
        // next test starts without links from this one.
        DropTestSnapData();
        DefaultRecords().TestPoints = m_saved;
        ProbeTable() = m_probes;
        NetlistDesignTest::TearDown();
    }
    // The user data is "0:" and then the probe code, so probe 2 gives "0:2". A failed assertion
    // ends only this helper and marks the test failed; the caller goes on.
    void Point(int x, int y, int probe = 1)
    {
        const std::string data = "0:" + std::to_string(probe);
        ASSERT_TRUE(m_tp->AddFlash(TPt<int>(x, y), 11, 0, 0, StringId(data), false));
    }
    static void Deflection(int code, int deflection)
    {
        tagPROBEENTRY e;
        GetProbeEntry(code, e);
        e.MaxDeflection = deflection;
        SetProbeEntry(code, e);
    }
    // The markers as "node -> user data".
    std::vector<std::string> Markers() const
    {
        std::vector<std::string> out;
        for (int64_t i = 0; i < m_tp->GetSlotCount(); ++i) {
            const CItemSlot* slot = m_tp->GetSlot(i);
            if (!slot || !slot->item || slot->IsDeleted() || slot->item->GetType() != ITEM_DRAW ||
                !slot->item->HasFlag(kSnapMarkerFlag))
                continue;
            const auto* line = dynamic_cast<const CBaseLine*>(slot->item);
            const TPt<int> at = line ? line->GetStart() : TPt<int>(-1, -1);
            // Integer division turns board units into node numbers, as 2540000 / 254000 = 10. This
            // holds because the grid origin is (0, 0).
            out.push_back(std::to_string(at.x / g) + "," + std::to_string(at.y / g) + " -> " +
                          StringPtr(slot->item->GetUserData()));
        }
        return out;
    }
    std::string Box() const
    {
        const auto messages = HeadlessUiPort().Messages();
        return messages.empty() ? std::string() : messages.back().request.text;
    }
    tagTEST_SNAP* Snap() { return TestSnapData(false).get(); }

    CLayer* m_tp = nullptr;
    tagTESTPOINTSETTINGS m_saved;
    CProbeTable m_probes;
};

TEST_F(TestPointSnapTest, PointOnAFreeNodeTakesItWithAZeroLengthLine)
{
    Point(10 * g, 10 * g);
    ASSERT_TRUE(SnapTestPointsToGrid(*m_table));
    // The corner point itself sits on the origin and is mapped too.
    EXPECT_EQ(Markers(), (std::vector<std::string>{"0,0 -> 0,0;1", "10,10 -> 2540000,2540000;1"}));
    int lines = 0;
    for (int64_t i = 0; i < m_tp->GetSlotCount(); ++i) {
        const CItemSlot* slot = m_tp->GetSlot(i);
        if (slot && slot->item && slot->item->GetType() == ITEM_DRAW && !slot->item->HasFlag(kSnapMarkerFlag)) {
            const auto* line = dynamic_cast<const CBaseLine*>(slot->item);
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->GetStart(), line->GetEnd());
            ++lines;
        }
    }
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(Snap()->SnappedCount(), 2);
    EXPECT_EQ(Box(), "mapped: 2, unmapped: 0  (%100.0)\n");
    EXPECT_TRUE(LogHas("Snapping Test Point layer(s) to grid."));
    EXPECT_TRUE(LogHas("Snap succsessful."));
    ASSERT_FALSE(undo.frames.empty());
    EXPECT_EQ(undo.frames.back(), "Test Points Plates");
}

// The limit applies to each axis, not to the straight distance: with a deflection of 100000, the
// offset (99999, 100000) is mapped though it is about 141420 long. One axis may use the full
// deflection, but both together may not, and 100001 on one axis is already too far.
TEST_F(TestPointSnapTest, ReachTestAtTheCorner)
{
    struct Case {
        int dx, dy;
        bool mapped;
    } cases[] = {{100000, 100000, false}, {99999, 100000, true}, {100000, 0, true}, {100001, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        DropTestSnapData();
        // Clearing the layer also removes the corner point from SetUp, so the next line puts it
        // back to keep the origin at (0, 0).
        m_tp->Clear(false);
        Point(0, 0);
        Deflection(1, 100000);
        Point(10 * g + c.dx, 10 * g + c.dy);
        ASSERT_TRUE(SnapTestPointsToGrid(*m_table));
        EXPECT_EQ(Snap()->Unmapped().size(), c.mapped ? 0u : 1u);
        EXPECT_EQ(Snap()->SnappedCount(), c.mapped ? 2 : 1);
    }
}

TEST_F(TestPointSnapTest, SmallDeflectionTriesTheNearestNodeOnly)
{
    // Both points' nearest node is (10, 10); the second finds a neighbour only with a deflection
    // that reaches one.
    for (const int deflection : {60000, 330200}) {
        SCOPED_TRACE(deflection);
        DropTestSnapData();
        m_tp->Clear(false);
        Point(0, 0);
        Deflection(1, deflection);
        Point(10 * g + 10000, 10 * g);
        // This point is (20000, 50000) from node (10, 10) and 254000 - 50000 = 204000 below node
        // (10, 11). A deflection of 60000 leaves it only the node the first point also wants,
        // while 330200 brings others within reach.
        Point(10 * g + 20000, 10 * g + 50000);
        ASSERT_TRUE(SnapTestPointsToGrid(*m_table));
        EXPECT_EQ(Snap()->Unmapped().size(), deflection == 60000 ? 1u : 0u);
    }
}

TEST_F(TestPointSnapTest, NothingMappableShowsZeroPercent)
{
    // With no deflection at all even the corner point, which lies exactly on node (0, 0), is not
    // mapped. That makes two unmapped points and no marker.
    Deflection(1, 0);
    Point(10 * g + 1000, 10 * g);
    ASSERT_TRUE(SnapTestPointsToGrid(*m_table));
    EXPECT_EQ(Snap()->Unmapped().size(), 2u);
    EXPECT_EQ(Box(), "mapped: 2, unmapped: 2  (%0.0)\n");
    EXPECT_TRUE(Markers().empty());
}

TEST_F(TestPointSnapTest, TakenNodeMovesItsProbeToAFreeOne)
{
    // The first point takes (10, 10); the second, with a short probe, reaches (10, 10) alone, so
    // the first moves down to (10, 9), which it reaches at that deflection too.
    tagPROBEENTRY shortProbe;
    GetProbeEntry(2, shortProbe);
    shortProbe.MaxDeflection = g / 2;
    SetProbeEntry(2, shortProbe);
    // This point is at (2590800, 2413000), halfway between rows 9 and 10: 127000 from either node
    // in y and 50800 to the side.
    Point(10 * g + g / 5, 10 * g - g / 2);
    // At (2654300, 2616200) the offsets to (10, 10) are 114300 and 76200, inside the short
    // deflection of 127000. Node (11, 10) is 139700 away in x and (10, 11) is 177800 away in y, so
    // neither is open to it.
    Point(10 * g + g * 45 / 100, 10 * g + g * 3 / 10, 2);
    ASSERT_TRUE(SnapTestPointsToGrid(*m_table));
    EXPECT_TRUE(Snap()->Unmapped().empty());
    // The user data keeps the point's own position and probe code, not the node's, so a marker
    // links the node back to its test point.
    EXPECT_EQ(Markers(), (std::vector<std::string>{"0,0 -> 0,0;1", "10,9 -> 2590800,2413000;1",
                                                   "10,10 -> 2654300,2616200;2"}));
}

TEST_F(TestPointSnapTest, ProbeCodesOutsideTheTableStayUnmapped)
{
    for (const char* data : {"0:13", "0:0", "0:-1", "0"}) {
        SCOPED_TRACE(data);
        DropTestSnapData();
        m_tp->Clear(false);
        ASSERT_TRUE(m_tp->AddFlash(TPt<int>(5 * g, 5 * g), 11, 0, 0, StringId(data), false));
        ASSERT_TRUE(SnapTestPointsToGrid(*m_table));
        EXPECT_EQ(Snap()->Unmapped().size(), 1u);
        EXPECT_TRUE(Markers().empty());
        // 5 * 254000 = 1270000 units are shown as 0.500000, so 2540000 units make one shown unit.
        EXPECT_TRUE(LogHas("Test point at 0.500000, 0.500000 has no probe code 1-12: not mapped."));
    }
}

TEST_F(TestPointSnapTest, EmptyLayerRefusesAndSnapsAgainReplaceTheLinks)
{
    DefaultRecords().TestPoints.Bottom.Active = true;
    DefaultRecords().TestPoints.Bottom.SetTargetLayer(6);
    // The top layer has its corner point, but layer 6 has none, and one active side without points
    // is enough to refuse the whole snap.
    EXPECT_FALSE(SnapTestPointsToGrid(*m_table));
    EXPECT_TRUE(LogHas("Test Point layer(s) not previously generated."));
    EXPECT_TRUE(LogHas("Snap failed."));
    EXPECT_EQ(Box(), "Test Point layer(s) not previously generated.");
    DefaultRecords().TestPoints.Bottom.Active = false;
    ASSERT_TRUE(SnapTestPointsToGrid(*m_table));
    ASSERT_TRUE(SnapTestPointsToGrid(*m_table));
    EXPECT_EQ(Markers().size(), 1u);
    EXPECT_EQ(m_tp->CountItems(false, ITEM_DRAW), 2);
}

TEST_F(TestPointSnapTest, FixtureCheckWantsSnapData)
{
    EXPECT_FALSE(CheckGeneratedLayers(*m_table, DefaultRecords().TestPoints, false, true));
    EXPECT_TRUE(LogHas("Test Point layer not snapped.") || Box() == "Test Point layer not snapped.");
    ASSERT_TRUE(SnapTestPointsToGrid(*m_table));
    // Only the data in memory goes; the markers stay on the layer, and the check below reads them
    // back.
    DropTestSnapData();
    // Made again from the markers on the layer.
    EXPECT_TRUE(CheckGeneratedLayers(*m_table, DefaultRecords().TestPoints, false, true));
    ASSERT_NE(Snap(), nullptr);
    EXPECT_EQ(Snap()->SnappedCount(), 1);
}

// The form is x,y;probe with nothing missing and nothing after it. Both ends of the 32-bit range
// are accepted, while 2147483648, one past the top, is refused rather than wrapped.
TEST(SnapMarkerText, ParsesOnlyItsOwnForm)
{
    struct Case {
        const char* text;
        bool ok;
        int x, y, probe;
    } cases[] = {{"12,-34;5", true, 12, -34, 5},     {"2147483647,-2147483648;1", true, INT32_MAX, INT32_MIN, 1},
                 {"2147483648,0;1", false, 0, 0, 0}, {"1,2", false, 0, 0, 0},
                 {"1,2;", false, 0, 0, 0},           {"1,2;3x", false, 0, 0, 0},
                 {",2;3", false, 0, 0, 0},           {"", false, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TPt<int> at;
        int probe = 0;
        EXPECT_EQ(ParseSnapMarker(c.text, at, probe), c.ok);
        if (c.ok) {
            EXPECT_EQ(at, TPt<int>(c.x, c.y));
            EXPECT_EQ(probe, c.probe);
            EXPECT_EQ(FormatSnapMarker(at, probe), c.text);
        }
    }
    TPt<int> at;
    int probe = 0;
    EXPECT_FALSE(ParseSnapMarker(nullptr, at, probe));
}

}  // namespace
