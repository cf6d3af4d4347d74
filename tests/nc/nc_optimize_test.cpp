// NC layer optimisation: the location orderings, the grouping by tool and order number, merge-data
// items first, the layer's items listed and numbered in their new order, and the block instances'
// entries in the layer's NC order list.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "NcLayerFixture.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/StatusServices.h"
#include "core/Exceptions.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "model/Block.h"
#include "model/DrillItems.h"
#include "model/ItemStore.h"
#include "model/UndoRecorder.h"
#include "nc/NcOptimize.h"
#include "support/StatusBarFakes.h"

namespace {

// A block holding NC items of one tool for every layer.
class CDrilledBlock : public CBlock {
public:
    CDrilledBlock(CLayerTable* owner, int tool) : CBlock(owner), m_tool(tool) {}
    void Write(std::string&) const override {}
    bool Read(const BlockLineReader&) override { return false; }
    bool GetExtents(TRct<int>& out) const override
    {
        out = TRct<int>(0, 0, 10, 10);
        return true;
    }
    bool HasNCItem(int, int kind, int, int tool) const override { return kind != 2 && (tool == -1 || tool == m_tool); }

private:
    int m_tool;
};

class NcOptimizeTest : public NcLayerTest {
protected:
    void SetUp() override
    {
        NcLayerTest::SetUp();
        m_table = NewTable();
        m_nc = m_table->GetLayer(2);
        m_nc->Type = LT_NC;
        CNCToolTable* tools = m_nc->GetNCToolTable();
        ASSERT_NE(tools, nullptr);
        tools->AddSimpleTool(1, 1, 1000, 0, 0)->exportOrder = 2;
        tools->AddSimpleTool(2, 1, 3000, 0, 0)->exportOrder = 1;
        m_settings.SwathWidth = 0;
        m_settings.InitialSort = 1;
        m_settings.ToolSort = 0;
    }
    void Hit(int x, int y, int tool = 1, int group = 999, bool merged = false)
    {
        CDbDrill hit(TPt<int>(x, y), tool, group);
        if (merged)
            hit.SetFlag(0x100);
        ASSERT_TRUE(m_nc->AddItem(&hit, SLOT_INDEXED, false, false));
    }
    // The live items in layer order: location, tool and number.
    struct tagPLACE {
        int x, y, tool, number;
        bool operator==(const tagPLACE&) const = default;
    };
    std::vector<tagPLACE> Places() const
    {
        std::vector<tagPLACE> out;
        for (int64_t k = 0; k < m_nc->GetSlotCount(); ++k) {
            CItemSlot* s = m_nc->GetSlot(k);
            if (s && s->HasLiveItem())
                out.push_back(
                    {s->item->GetLocation().x, s->item->GetLocation().y, s->item->GetTool(), s->item->GetNCValue()});
        }
        return out;
    }

    CLayerTable* m_table = nullptr;
    CLayer* m_nc = nullptr;
    tagNC_INFO m_settings;
};

TEST_F(NcOptimizeTest, LocationOrderingsOfAGrid)
{
    // A 3 x 3 grid of one tool, numbered 0-8 by rows from the bottom left; the orders are given
    // as those numbers.
    struct Case {
        const char* name;
        int sortType;
        int swath;
        std::vector<int> order;
    } const cases[] = {
        {"columns up and down", kNcSortX, 0, {0, 3, 6, 7, 4, 1, 2, 5, 8}},
        {"rows there and back", kNcSortY, 0, {0, 1, 2, 5, 4, 3, 6, 7, 8}},
        // One column for the whole grid: along Y, each row in x order.
        {"a swath as wide as the grid", kNcSortX, 100, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        // Ties go to the first candidate along X.
        {"nearest neighbour", kNcSortWander, 0, {0, 3, 6, 7, 4, 1, 2, 5, 8}},
        // In a group: by tool size only, so the order of entry stays.
        {"none", kNcSortNone, 0, {8, 7, 6, 5, 4, 3, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_nc->Clear(false);
        m_nc->Init(false);
        // Entered from the top right, so that no ordering is the order of entry.
        for (int n = 8; n >= 0; --n)
            Hit((n % 3) * 10, (n / 3) * 10);
        m_settings.SortType = static_cast<std::int16_t>(c.sortType);
        m_settings.SwathWidth = c.swath;
        ASSERT_TRUE(OptimizeNCLayer(*m_nc, m_settings));
        std::vector<int> got;
        int expectedNumber = 0;
        for (const tagPLACE& p : Places()) {
            got.push_back(p.x / 10 + 3 * (p.y / 10));
            EXPECT_EQ(p.number, expectedNumber++);
        }
        EXPECT_EQ(got, c.order);
    }
}

// Wander against the plain nearest-neighbour walk over the hits in x, then y order: from the first
// unvisited hit to the nearest; of hits equally near the one before wins over the one after, and on
// each side the closer in that order.
TEST_F(NcOptimizeTest, WanderIsTheNearestNeighbourWalkWithItsTieRule)
{
    struct Case {
        const char* name;
        int count;
        unsigned xSpread, ySpread;  // coordinates in steps of 10 below these counts of steps
    } const cases[] = {{"scattered", 400, 1000, 1000}, {"on a grid with repeats", 300, 12, 12}, {"on a line", 50, 1, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_nc->Clear(false);
        m_nc->Init(false);
        std::vector<std::pair<int, int>> points;
        unsigned seed = 12345;
        const auto next = [&](unsigned below) { return static_cast<int>(((seed = seed * 1103515245u + 12345u) >> 8) % below); };
        for (int i = 0; i < c.count; ++i) {
            const int x = next(c.xSpread) * 10;
            points.emplace_back(x, next(c.ySpread) * 10);
            Hit(points.back().first, points.back().second);
        }
        std::stable_sort(points.begin(), points.end());
        const std::size_t n = points.size();
        std::vector<bool> done(n, false);
        std::vector<std::pair<int, int>> expected;
        for (std::size_t first = 0; first < n; ++first) {
            if (done[first])
                continue;
            for (std::size_t at = first; at != n;) {
                done[at] = true;
                expected.push_back(points[at]);
                std::size_t best = n;
                long long bestDistance = 0;
                for (std::size_t i = 0; i < n; ++i) {
                    if (done[i])
                        continue;
                    const long long dx = points[i].first - points[at].first, dy = points[i].second - points[at].second;
                    const long long d = dx * dx + dy * dy;
                    bool better = best == n || d < bestDistance;
                    if (!better && d == bestDistance)
                        better = (i < at) != (best < at) ? i < at : i < at ? i > best : i < best;
                    if (better)
                        best = i, bestDistance = d;
                }
                at = best;
            }
        }
        m_settings.SortType = kNcSortWander;
        ASSERT_TRUE(OptimizeNCLayer(*m_nc, m_settings));
        std::vector<std::pair<int, int>> got;
        for (const tagPLACE& p : Places())
            got.emplace_back(p.x, p.y);
        EXPECT_EQ(got, expected);
    }
}

TEST_F(NcOptimizeTest, GroupsByToolAndOrderNumberWithMergedDataFirst)
{
    Hit(0, 0, 1, 5);
    Hit(10, 0, 2, 5);
    Hit(20, 0, 1, 3);
    Hit(30, 0, 2, 3, true);
    Hit(40, 0, 2, 3);
    m_settings.SortType = kNcSortX;
    struct Case {
        const char* name;
        int toolSort;
        std::vector<int> xs;  // the items by their x / 10, in their new order
    } const cases[] = {
        // Tool 2 comes first in the export order; its merged item first within its group.
        {"by tool, then order number", 0, {3, 4, 1, 2, 0}},
        {"by order number, then tool", 1, {3, 4, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_settings.ToolSort = static_cast<std::int16_t>(c.toolSort);
        ASSERT_TRUE(OptimizeNCLayer(*m_nc, m_settings));
        std::vector<int> xs;
        int number = 0;
        for (const tagPLACE& p : Places()) {
            xs.push_back(p.x / 10);
            EXPECT_EQ(p.number, number++);
        }
        EXPECT_EQ(xs, c.xs);
    }
}

TEST_F(NcOptimizeTest, InstancesGetEntriesInTheOrderList)
{
    Hit(0, 0, 1);
    Hit(10, 0, 2);
    auto* block = new CDrilledBlock(m_table, 2);
    CDbInstance* placed = m_table->AddInstance(block, CTransform(5, 0), TPt<int>(5, 0));
    ASSERT_NE(placed, nullptr);
    m_nc->toolTableChanged = 1;
    m_settings.SortType = kNcSortX;
    ASSERT_TRUE(OptimizeNCLayer(*m_nc, m_settings));
    // Tool 2 first: the instance (an instance sorts before the items of its group), its hit at
    // 10, then tool 1.
    ASSERT_EQ(m_nc->NCOrderList().size(), 1u);
    EXPECT_EQ(m_nc->NCOrderList()[0].itemIndex, placed->GetStoreIndex());
    EXPECT_EQ(m_nc->NCOrderList()[0].sequence, 0);
    EXPECT_EQ(m_nc->NCOrderList()[0].order, 2);
    const std::vector<tagPLACE> expected = {{10, 0, 2, 1}, {0, 0, 1, 2}};
    EXPECT_EQ(Places(), expected);
    EXPECT_EQ(m_nc->toolTableChanged, 0);

    // Without grouping by tool the entry names no tool.
    m_settings.ToolSort = 1;
    ASSERT_TRUE(OptimizeNCLayer(*m_nc, m_settings));
    ASSERT_EQ(m_nc->NCOrderList().size(), 1u);
    EXPECT_EQ(m_nc->NCOrderList()[0].order, -1);
}

TEST_F(NcOptimizeTest, RunWithoutInitialSortOrdersTheWholeLayerByLocation)
{
    Hit(20, 0, 1);
    Hit(0, 0, 2);
    Hit(10, 0, 1, 999, true);
    m_settings.InitialSort = 0;
    m_settings.SortType = kNcSortX;
    const bool autoDrills = GetEnvironment().GenAutoDrills;
    ASSERT_TRUE(OptimizeNCLayer(*m_nc, m_settings));
    EXPECT_EQ(GetEnvironment().GenAutoDrills, autoDrills);
    // The merged item first, then the others along X whatever their tools.
    const std::vector<tagPLACE> expected = {{10, 0, 1, 0}, {0, 0, 2, 1}, {20, 0, 1, 2}};
    EXPECT_EQ(Places(), expected);
}

TEST_F(NcOptimizeTest, SwathZeroSnakesEachGroupStartingUpward)
{
    // Two tools on the same 2 x 3 grid: each group's columns ascend in x, up then down, and the
    // numbers run on from the first group into the second.
    for (int tool : {1, 2})
        for (int n = 5; n >= 0; --n)
            Hit((n % 2) * 10 + tool, (n / 2) * 10, tool);
    m_settings.SortType = kNcSortX;
    m_settings.SwathWidth = 0;
    ASSERT_TRUE(OptimizeNCLayer(*m_nc, m_settings));
    const std::vector<tagPLACE> expected = {
        {2, 0, 2, 0},  {2, 10, 2, 1},  {2, 20, 2, 2},  {12, 20, 2, 3},  {12, 10, 2, 4},  {12, 0, 2, 5},
        {1, 0, 1, 6},  {1, 10, 1, 7},  {1, 20, 1, 8},  {11, 20, 1, 9},  {11, 10, 1, 10}, {11, 0, 1, 11},
    };
    EXPECT_EQ(Places(), expected);
}

TEST_F(NcOptimizeTest, AdvancedAnnealsEachGroupAndKeepsItWhenCancelled)
{
    AppSettings().PutInt("Drill", "Anneal Seed", 0);
    // A zigzag that the nearest neighbour leaves long.
    const int xs[] = {0, 30, 10, 50, 20, 40, 60, 5, 35, 15, 55, 25};
    for (int i = 0; i < 12; ++i)
        Hit(xs[i] * 10, (i % 3) * 70);
    m_settings.SortType = kNcSortAdvanced;
    m_settings.Anneal.LevelDuration = 50;
    ASSERT_TRUE(OptimizeNCLayer(*m_nc, m_settings));
    const std::vector<tagPLACE> first = Places();
    ASSERT_EQ(first.size(), 12u);
    // Two runs with the fixed seed give one order.
    ASSERT_TRUE(OptimizeNCLayer(*m_nc, m_settings));
    EXPECT_EQ(Places(), first);

    // Cancelled: the group stays as it was and the run still ends.
    pxtest::CancellingStatusBar bar;
    SetStatusBar(&bar);
    HeadlessUiPort().Clear();
    HeadlessUiPort().PushAnswer(IdYes);
    m_settings.Anneal.LevelDuration = 5000;
    m_nc->toolTableChanged = 1;
    ASSERT_TRUE(OptimizeNCLayer(*m_nc, m_settings));
    SetStatusBar(nullptr);
    EXPECT_EQ(Places(), first);
    EXPECT_EQ(m_nc->toolTableChanged, 0);
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, "Are you sure you wish to cancel optimization?");
}

TEST_F(NcOptimizeTest, TheAutomaticDrillsGetTheirEarlierValueBack)
{
    Hit(0, 0);
    for (bool before : {true, false}) {
        GetEnvironment().GenAutoDrills = before;
        ASSERT_TRUE(OptimizeNCLayer(*m_nc, m_settings));
        EXPECT_EQ(GetEnvironment().GenAutoDrills, before);
    }
}

TEST_F(NcOptimizeTest, ALayerWithoutToolTableIsNotOptimised)
{
    SetNcTools(nullptr);
    CLayer* plain = NewTable()->GetLayer(3);
    plain->Type = LT_NC;
    ASSERT_EQ(plain->GetNCToolTable(), nullptr);
    plain->toolTableChanged = 1;
    EXPECT_FALSE(OptimizeNCLayer(*plain, m_settings));
    EXPECT_EQ(plain->toolTableChanged, 1);
}

TEST_F(NcOptimizeTest, EscapeInWanderStopsWithUserAbortAndLosesNothing)
{
    for (int n = 0; n < 6; ++n)
        Hit(n * 10, 0);
    m_settings.SortType = kNcSortWander;
    m_nc->toolTableChanged = 1;
    SetAbortThreadStarter([](std::function<void()>) { return true; });
    BeginAbortCheck(true);
    PressEscape();
    AbortPollOnce();
    HeadlessUiPort().Clear();
    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_FALSE(OptimizeNCLayer(*m_nc, m_settings));
    EndAbortCheck(true);
    SetAbortThreadStarter(nullptr);
    EXPECT_EQ(m_nc->toolTableChanged, 1);
    EXPECT_EQ(Places().size(), 6u);
    ASSERT_FALSE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, "Abort?");
}

TEST_F(NcOptimizeTest, EscapeInWanderKeepsTheGroupsDoneInTheOptimiseFrame)
{
    // Tool 2 goes first; Esc comes as tool 1's group begins.
    struct CFrames final : CNullUndoRecorder {
        void BeginUndoFrame() override { ++depth; }
        void EndUndoFrame(const char* label) override
        {
            if (--depth == 0)
                frames.emplace_back(label ? label : "");
        }
        int depth = 0;
        std::vector<std::string> frames;
    } frames;
    struct CEscapeOnSecondBar final : pxtest::QuietStatusBar {
        std::intptr_t ShowProgressBar(std::string_view) override
        {
            if (++bars == 2) {
                PressEscape();
                AbortPollOnce();
            }
            return 2;
        }
        int bars = 0;
    } bar;
    SetUndoRecorder(&frames);
    SetStatusBar(&bar);
    for (int n = 0; n < 3; ++n)
        Hit(500 + n * 10, 500, 2);
    for (int n = 0; n < 6; ++n)
        Hit(n * 10, 0);
    m_settings.SortType = kNcSortWander;
    SetAbortThreadStarter([](std::function<void()>) { return true; });
    BeginAbortCheck(true);
    HeadlessUiPort().Clear();
    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_FALSE(OptimizeNCLayer(*m_nc, m_settings));
    EndAbortCheck(true);
    SetAbortThreadStarter(nullptr);
    SetStatusBar(nullptr);
    SetUndoRecorder(nullptr);
    EXPECT_EQ(bar.bars, 2);
    bool logged = false;
    for (const auto& e : LogEntries())
        logged = logged || e.text == "User Abort.";
    EXPECT_TRUE(logged);
    EXPECT_EQ(frames.frames, (std::vector<std::string>{"Optimize NC Layer"}));
    // Tool 2's hits keep their new numbers; tool 1's are as they were.
    std::vector<int> numbered;
    for (const tagPLACE& p : Places())
        if (p.number >= 0)
            numbered.push_back(p.tool);
    EXPECT_EQ(numbered, (std::vector<int>{2, 2, 2}));
}

}  // namespace
