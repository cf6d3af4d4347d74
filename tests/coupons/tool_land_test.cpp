// The tool/land pairs of the drilled coupons: their checks and messages, the table's order and
// uniqueness, and the survey of a board's NC layer and the pads around its drills.
#include <gtest/gtest.h>

#include <string>

#include "CouponFixture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Units.h"
#include "nc/tools/NCTool.h"
#include "panel/coupons/ToolLand.h"

namespace {

using namespace coupontest;

// Builds the expected message with the same FormatCoord the program has, so the test does not
// depend on how sizes are displayed. The format must have exactly two string places.
std::string LandMessage(const char* format, int a, int b)
{
    char buf[200];
    std::snprintf(buf, sizeof buf, format, FormatCoord(a).c_str(), FormatCoord(b).c_str());
    return buf;
}

class ToolLandTest : public CouponTest {};

TEST_F(ToolLandTest, ChecksAndTheirMessages)
{
    const char* greater = "Land size (%s) must be greater than the tool size (%s).";
    const char* exceed = "Land size (%s) cannot exceed the maximum size size (%s).";
    // The land must be larger than the tool, so with a 21 mil tool 21 is refused and 21 plus one
    // unit passes. The maximum itself is allowed: 40 passes and 40 plus one unit does not. a and b
    // are the sizes in the order the message names them.
    struct Case {
        int tool, land, maxLand;
        const char* format;  // null: valid
        int a, b;
    } const cases[] = {
        {Mil(21), Mil(21), Mil(40), greater, Mil(21), Mil(21)},
        {Mil(21), Mil(20), Mil(40), greater, Mil(20), Mil(21)},
        {Mil(21), Mil(50), Mil(40), exceed, Mil(50), Mil(40)},
        {Mil(21), Mil(40) + 1, Mil(40), exceed, Mil(40) + 1, Mil(40)},
        {Mil(21), Mil(40), Mil(40), nullptr, 0, 0},
        {Mil(21), Mil(21) + 1, Mil(40), nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        std::string message;
        const bool ok = CheckToolLand(SToolLand{c.tool, c.land}, c.maxLand, message);
        EXPECT_EQ(c.format == nullptr, ok) << c.tool << "/" << c.land;
        // For a valid pair the message must stay empty, which is why each case starts with a new
        // string.
        EXPECT_EQ(c.format ? LandMessage(c.format, c.a, c.b) : std::string(), message);
    }
    for (int tool : {0, -1}) {
        std::string message;
        EXPECT_FALSE(CheckToolLand(SToolLand{tool, Mil(30)}, Mil(40), message));
        EXPECT_EQ("Tool size is less than or equal to 0.", message);
    }
    std::string message;
    // One unit is the smallest tool accepted, right above the refused 0.
    EXPECT_TRUE(CheckToolLand(SToolLand{1, Mil(30)}, Mil(40), message));
    // CheckLand accepts a land of 0, the value a pair has as long as no land was found for its
    // tool.
    EXPECT_TRUE(CheckLand(SToolLand{Mil(21), 0}, Mil(30), Mil(40), message));
}

TEST_F(ToolLandTest, TableKeepsOnePairPerToolInOrder)
{
    CToolLandTable t;
    // The first two arguments are the lands of the two pairs and the third is the tool of the
    // second pair. The first pair's 21 mil tool is not passed in.
    EXPECT_EQ(2, t.SetDefaults(Mil(40), Mil(65), Mil(42)));
    ASSERT_EQ(2, t.GetCount());
    EXPECT_EQ(Mil(21), t.GetPair(0)->tool);
    EXPECT_EQ(Mil(40), t.GetPair(0)->land);
    EXPECT_EQ(Mil(42), t.GetPair(1)->tool);
    EXPECT_EQ(Mil(65), t.GetPair(1)->land);
    // An index past either end gives a null pointer, so callers can test the result instead of
    // checking the range.
    EXPECT_EQ(nullptr, t.GetPair(2));
    EXPECT_EQ(nullptr, t.GetPair(-1));

    // A tool has one pair only. The same land returns that pair; another land returns null as long
    // as the last argument is false, and with true it replaces the land, so the count stays at 2.
    EXPECT_EQ(t.GetPair(1), t.FindOrAdd(SToolLand{Mil(42), Mil(65)}, false));
    EXPECT_EQ(nullptr, t.FindOrAdd(SToolLand{Mil(42), Mil(70)}, false));
    SToolLand* changed = t.FindOrAdd(SToolLand{Mil(42), Mil(70)}, true);
    ASSERT_TRUE(changed);
    EXPECT_EQ(Mil(70), changed->land);
    EXPECT_EQ(2, t.GetCount());
    // A new tool goes in by size and not at the end: 10 mil comes before 21 and 42.
    t.FindOrAdd(SToolLand{Mil(10), Mil(20)}, true);
    ASSERT_EQ(3, t.GetCount());
    EXPECT_EQ(Mil(10), t.GetPair(0)->tool);

    // Added to the list directly, past the table's own ordering, to give SortUnique something to
    // do. Five pairs become four: 5, 10 with land 20, 21 and 42.
    t.pairs.AddTail(new SToolLand{Mil(10), Mil(99)});
    t.pairs.AddTail(new SToolLand{Mil(5), 0});
    t.SortUnique();
    ASSERT_EQ(4, t.GetCount());
    EXPECT_EQ(Mil(5), t.GetPair(0)->tool);
    EXPECT_EQ(Mil(20), t.GetPair(1)->land);  // the first of the two 0.010 pairs stays
    // The copy has pairs of its own, so resetting the lands of the original leaves its 20 mil land
    // alone.
    CToolLandTable copy(t);
    t.ResetLands();
    EXPECT_EQ(0, t.GetPair(1)->land);
    EXPECT_EQ(Mil(20), copy.GetPair(1)->land);
    t.Clear();
    EXPECT_EQ(0, t.GetCount());
    // Clear also forgets which NC layer the tools came from.
    EXPECT_EQ(-1, t.ncLayer);
}

TEST_F(ToolLandTest, EntriesReadBack)
{
    pxdb::CReqSet set(StringId("S"));
    // The entry goes into the set given, and the name passed becomes its type.
    ASSERT_TRUE(MakeToolLandEntry(set, SToolLand{Mil(20), Mil(50)}, "Small Tool"));
    const pxdb::CReqSetEntry& e = **set.entries.begin();
    EXPECT_EQ("Small Tool", std::string(StringPtr(e.type)));
    const SToolLand back = ReadToolLandEntry(e);
    EXPECT_EQ(Mil(20), back.tool);
    EXPECT_EQ(Mil(50), back.land);
    // Missing and negative sizes read as 0.
    pxdb::CGeneralReqSetEntry odd;
    // The only property is a negative tool size. The land size is not there at all, so one entry
    // covers both cases.
    pxdb::CReqSetProperty p;
    p.name = StringId("Tool Size");
    p.value = -0.5;
    p.unit = pxdb::kReqSetUnitInch;
    odd.AddProperty(p);
    const SToolLand zero = ReadToolLandEntry(odd);
    EXPECT_EQ(0, zero.tool);
    EXPECT_EQ(0, zero.land);
}

class ToolSurveyTest : public CouponTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, then the board; the drill layer can only be fetched once
        // the board exists.
        CouponTest::SetUp();
        MakeBoard(4);
        ncLayer = board->GetLayer(boardDrillLayer);
    }
    void Tool(int number, int size) { boardTools->AddSimpleTool(number, NC_TOOL_DRILL, size, NC_USAGE_PLATED, 0); }
    // A failed assertion in a helper such as this one leaves only the helper. The test goes on,
    // but is marked as failed.
    void Drill(int tool, TPt<int> at) { ASSERT_TRUE(ncLayer->AddDrill(at, tool, 1, 0, 0, 0, false)); }
    void Pad(int layer, TPt<int> at, int diameter)
    {
        const int d = board->GetApertureList()->FindOrAddRound(diameter, true);
        // Gerber aperture codes start at 10, so anything lower is not a usable aperture.
        ASSERT_GE(d, 10);
        ASSERT_TRUE(board->GetLayer(layer)->AddFlash(at, d, 0, 0, 0, false));
    }
    CLayer* ncLayer = nullptr;
};

TEST_F(ToolSurveyTest, ToolsUpToTheMaximumOnePairPerSize)
{
    Tool(1, Mil(20));
    Tool(2, Mil(12));
    Tool(3, Mil(20));  // the same size again: one pair
    Tool(4, Mil(50));
    Tool(5, Mil(50) + 1);  // just over the maximum
    // Three pairs are left of five tools: the second 20 mil tool adds nothing, and the last one is
    // a single unit over the maximum, which itself is still included.
    CToolLandTable t;
    t.LoadTools(*board, boardDrillLayer, Mil(50));
    EXPECT_EQ(boardDrillLayer, t.ncLayer);
    ASSERT_EQ(3, t.GetCount());
    EXPECT_EQ(Mil(12), t.GetPair(0)->tool);
    EXPECT_EQ(Mil(20), t.GetPair(1)->tool);
    EXPECT_EQ(Mil(50), t.GetPair(2)->tool);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(0, t.GetPair(i)->land);
    // A layer that is not an NC layer, or no layer, gives no tools.
    for (int layer : {0, -1, board->GetCount()}) {
        // The same table is loaded again while it still holds three pairs, so this also shows that
        // a load without tools empties it and resets its layer.
        t.LoadTools(*board, layer, Mil(50));
        EXPECT_EQ(0, t.GetCount()) << layer;
        EXPECT_EQ(-1, t.ncLayer) << layer;
    }
}

TEST_F(ToolSurveyTest, LandsAreTheSmallestRoundPadOverTheDrills)
{
    // Each tool shows one rule: the first takes the smaller pad of the two sides, the second the
    // smaller pad among its drills, and the third finds no pad that counts.
    Tool(1, Mil(12));
    Tool(2, Mil(20));
    Tool(3, Mil(30));
    Drill(1, {0, 0});
    Drill(2, {kInch, 0});
    Drill(2, {2 * kInch, 0});
    Drill(3, {3 * kInch, 0});
    Pad(0, {0, 0}, Mil(25));
    Pad(3, {0, 0}, Mil(24));  // smaller on the bottom: taken
    Pad(0, {kInch + kLandSearchTolerance, 0}, Mil(40));  // at the tolerance: found
    Pad(0, {2 * kInch, kLandSearchTolerance}, Mil(36));  // the other drill of the tool: smaller
    Pad(0, {3 * kInch + kLandSearchTolerance + 1, 0}, Mil(35));  // just outside: not found
    Pad(0, {3 * kInch, 0}, Mil(12));  // not above the smallest tool: never a land
    CToolLandTable t;
    // LoadTools has to come first, because it fills in the tools and the NC layer that DeriveLands
    // works from.
    t.LoadTools(*board, boardDrillLayer, Mil(50));
    t.DeriveLands(*board, 0, 3, Mil(40), Mil(50));
    ASSERT_EQ(3, t.GetCount());
    // 24 wins over 25 at the first drill and 36 over 40 at the second tool's drills. The third
    // tool stays at 0, since one pad is a unit too far away and the other is no larger than the 12
    // mil tool.
    EXPECT_EQ(Mil(24), t.GetPair(0)->land);
    EXPECT_EQ(Mil(36), t.GetPair(1)->land);
    EXPECT_EQ(0, t.GetPair(2)->land);
}

TEST_F(ToolSurveyTest, PadsOutsideTheLandRangeAreNotLands)
{
    Tool(1, Mil(20));
    Drill(1, {0, 0});
    Pad(0, {0, 0}, Mil(41));  // over the maximum land
    Pad(3, {0, 0}, Mil(20) + 1);  // just over the tool: a land
    CToolLandTable t;
    t.LoadTools(*board, boardDrillLayer, Mil(50));
    t.DeriveLands(*board, 0, 3, Mil(40), Mil(50));
    ASSERT_EQ(1, t.GetCount());
    EXPECT_EQ(Mil(20) + 1, t.GetPair(0)->land);
    // Lands found before are forgotten when nothing is found any more.
    t.ncLayer = -1;
    t.DeriveLands(*board, 0, 3, Mil(40), Mil(50));
    EXPECT_EQ(0, t.GetPair(0)->land);
}

}  // namespace
