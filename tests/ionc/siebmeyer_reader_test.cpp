// The Sieb & Meyer reader on small programs: tool tables, rows, routs, blocks and their limits.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "NcReaderFixture.h"
#include "model/DrillItems.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"

namespace {

class SiebMeyerReaderTest : public NcReaderTest {
protected:
    void SetUp() override
    {
        NcReaderTest::SetUp();
        format.dialect = kNcSiebMeyer3000;
        options.siebMeyerScale = 0.01;
    }
};

TEST_F(SiebMeyerReaderTest, ToolLinesGiveKindAndSize)
{
    struct Case {
        const char* line;
        int size;
        int type;
    } const cases[] = {
        {"T1D-80", 80000, NC_TOOL_MILL},
        {"T1D80", 80000, NC_TOOL_DRILL},
        {"T1D0.5", 50000, NC_TOOL_DRILL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        m_layer->Clear(false);
        m_layer->Init(false);
        if (Tools())
            Tools()->DeleteAllTools();
        Read(std::string("$\n") + c.line + "\n$\n");
        ASSERT_NE(Tools()->FindTool(1), nullptr);
        EXPECT_EQ(Tools()->FindTool(1)->size, c.size);
        EXPECT_EQ(Tools()->FindTool(1)->type, c.type);
    }
}

TEST_F(SiebMeyerReaderTest, DollarTableFillsToolsInTurn)
{
    // Six fields a tool: 80 and 20 for tool 1, nothing for tool 2, 150 for tool 3.
    Read("$"
         "$80$20$$$$$"
         "$$$$$$"
         "150$$$$$$\n");
    EXPECT_EQ(Tools()->FindTool(2), nullptr);
    ASSERT_NE(Tools()->FindTool(1), nullptr);
    EXPECT_EQ(Tools()->FindTool(1)->size, 80000);
    EXPECT_EQ(Tools()->FindTool(1)->rpm, 20000);
    ASSERT_NE(Tools()->FindTool(3), nullptr);
    EXPECT_EQ(Tools()->FindTool(3)->size, 150000);
}

// A table of all 15 tools as the writer writes it: "$", then six fields a tool, each ended by
// "$". Without a tool 1 the line starts "$$$$$$$": its "$" after the first ends tool 1's size
// field and is not a second one in front, which put tool 2's speed in its size.
TEST_F(SiebMeyerReaderTest, AWholeDollarTableWithoutToolOne)
{
    auto empty = [](int tools) {
        std::string out;
        for (int i = 0; i < tools; ++i)
            out += "$$$$$$";
        return out;
    };
    const struct Case {
        const char* what;
        std::string line;
        bool toolOne;
    } cases[] = {
        {"no tool 1", "$" + empty(1) + "3$650$$$$$" + empty(13), false},
        {"a tool 1", "$8$$$$$$3$650$$$$$" + empty(13), true},
        {"a second \"$\" in front", "$$8$$$$$$3$650$$$$$" + empty(13), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_layer->Clear(false);
        m_layer->Init(false);
        if (Tools())
            Tools()->DeleteAllTools();
        Read(c.line + "\nT2\nX0Y0\n");
        EXPECT_EQ(Tools()->FindTool(1) != nullptr, c.toolOne);
        ASSERT_NE(Tools()->FindTool(2), nullptr);
        EXPECT_EQ(Tools()->FindTool(2)->size, 3000);
        EXPECT_EQ(Tools()->FindTool(2)->rpm, 650000);
    }
}

TEST_F(SiebMeyerReaderTest, RowOfHits)
{
    Read("T1\nX0Y0\nX100Y100W5\n");
    const auto hits = ItemsOfType(ITEM_DRILL);
    ASSERT_EQ(hits.size(), 1u + 5u);
    EXPECT_EQ(hits[1]->GetLocation(), TPt<int>(0, 0));
    EXPECT_EQ(hits[2]->GetLocation(), TPt<int>(25000, 25000));
    EXPECT_EQ(hits[5]->GetLocation(), TPt<int>(100000, 100000));
}

TEST_F(SiebMeyerReaderTest, CommentsAndRouts)
{
    Read("%3000 (a comment)\nT2 (router)\nG01X0Y0\nX1000Y0\nX1000Y1000\nM29X1000Y1000\n");
    const auto paths = ItemsOfType(ITEM_MILL_PATH);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0]->GetTool(), 2);
    EXPECT_EQ(format.dialect, kNcSiebMeyer3000);
}

// Drilled text stands behind the position and tool of its line, as the writer puts it: its blanks
// and signs are text, not words of the line (a ";" dropped the whole line as unknown), and no
// value of the line runs on into it (a "." in the text lost the Y before it).
TEST_F(SiebMeyerReaderTest, DrilledTextAfterThePositionIsReadAsWritten)
{
    const struct Case {
        const char* line;
        const char* text;
        bool vertical;
        TPt<int> at;
    } cases[] = {
        {"X1Y2T1M97,AB1", "AB1", false, {1000, 2000}},
        {"X1Y2T1M97,AB;C", "AB;C", false, {1000, 2000}},
        {"X1Y2T1M98,A B=*", "A B=*", true, {1000, 2000}},
        {"X1Y-2T1M97,1.5", "1.5", false, {1000, -2000}},
        {"X1Y2T1M97,0.1$X5Y6T2D9M30", "0.1$X5Y6T2D9M30", false, {1000, 2000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        m_layer->Clear(false);
        m_layer->Init(false);
        // No tool table: the read looks for one in the lines with a "$".
        Read(std::string(c.line) + "\n");
        const auto texts = ItemsOfType(ITEM_DRILLED_TEXT);
        ASSERT_EQ(texts.size(), 1u);
        const auto& text = static_cast<const CDbDrilledText&>(*texts[0]);
        EXPECT_STREQ(text.GetText(), c.text);
        EXPECT_EQ(text.IsVertical(), c.vertical);
        EXPECT_EQ(text.GetLocation(), c.at);
        // Nor is a "$" in it a tool table.
        EXPECT_EQ(Tools()->FindTool(2), nullptr);
        ASSERT_NE(Tools()->FindTool(1), nullptr);
        EXPECT_EQ(Tools()->FindTool(1)->size, 2540);  // the size of an undefined tool
    }
}

TEST_F(SiebMeyerReaderTest, BlockPlacedByM50IsOnePatternHit)
{
    Read("T1\nM31\nX0Y0\nX100Y0\nM50X1000Y0\nM30\n");
    const auto hits = ItemsOfType(ITEM_DRILL);
    ASSERT_EQ(hits.size(), 1u);
    const CNCTool* tool = Tools()->FindTool(hits[0]->GetTool());
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(tool->isPatternTool);
    EXPECT_EQ(tool->GetPatternName().substr(0, 8), "SMBlock_");
    EXPECT_EQ(hits[0]->GetLocation(), TPt<int>(1000000 + 50000, 0));
}

TEST_F(SiebMeyerReaderTest, UnusedBlockIsReported)
{
    Read("T1\nM31\nX0Y0\nM30\n");
    EXPECT_EQ(LogCount("Nested block terminated at line 4 is never used, data will be lost."), 1);
    EXPECT_EQ(ItemsOfType(ITEM_DRILL).size(), 0u);
}

TEST_F(SiebMeyerReaderTest, SixthBlockAbortsAndKeepsWhatWasRead)
{
    EXPECT_EQ(Read("T1\nX0Y0\nM31\nM31\nM31\nM31\nM31\nM31\nX1Y1\n"), "Maximum depth (5) of nested blocks exceeded!");
    EXPECT_EQ(ItemsOfType(ITEM_DRILL).size(), 1u);
}

TEST_F(SiebMeyerReaderTest, AbortOnTemporaryLayerStillMerges)
{
    Read("T1\nX0Y0\n");
    ASSERT_EQ(ItemsOfType(ITEM_DRILL).size(), 1u);
    EXPECT_EQ(Read("T1\nX100Y0\nM31\nM31\nM31\nM31\nM31\nM31\n"), "Maximum depth (5) of nested blocks exceeded!");
    EXPECT_EQ(ItemsOfType(ITEM_DRILL).size(), 2u);
}

TEST_F(SiebMeyerReaderTest, FeedIsLimited)
{
    Read("T1\nF5G01X0Y0\nX1000Y0\n");
    const auto paths = ItemsOfType(ITEM_MILL_PATH);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_NEAR(static_cast<CDbMillPath*>(paths[0])->GetFeedRate(), 100000.0 * 1000 / 60, 0.01);
}

// I and J give the centre from the arc's start: the path holds that centre, also for an arc of
// more than half a circle, whose centre no radius would tell; R alone gives the shorter arc.
TEST_F(SiebMeyerReaderTest, RoutArcsByCentreOffsetsKeepTheirCentre)
{
    struct Case {
        const char *end, *arc;
        bool cw;
        TPt<int> centre;
    } const cases[] = {
        {"X2000Y1000", "G02I0J1000", true, {1'000'000, 1'000'000}},
        {"X2000Y1000", "G03I0J1000", false, {1'000'000, 1'000'000}},
        {"X0Y1000", "G02I0J1000", true, {1'000'000, 1'000'000}},
        {"X2000Y1000", "G02R1000", true, {2'000'000, 0}},
        // A centre not as far from both ends is not taken: the radius I and J give decides, and
        // one too short for the chord leaves the middle of the ends, as without I and J.
        {"X2000Y1000", "G02I0J500", true, {1'500'000, 500'000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arc);
        TearDown();
        SetUp();
        Read(std::string("T2\nG01X0Y0\nX1000Y0\n") + c.end + c.arc + "\nM29" + c.end + "\n");
        const auto paths = ItemsOfType(ITEM_MILL_PATH);
        ASSERT_EQ(paths.size(), 1u);
        const auto moves = static_cast<CDbMillPath*>(paths[0])->GetPath()->Moves();
        ASSERT_GE(moves.size(), 3u);
        EXPECT_TRUE(moves[1].arc);
        EXPECT_EQ(moves[1].cw, c.cw);
        EXPECT_EQ(moves[1].centre, c.centre);
    }
}

TEST_F(SiebMeyerReaderTest, AnArcOfEighteenMetresKeepsItsExtentsInTheRange)
{
    // A 2 mm router from the origin to a 140-degree arc of 18 m radius whose right side lies past
    // the range: the arc's extents stop at the range, and so does the tool's half-width added.
    Read("$\nT1D-2.0\n$\nT1\nG01X10000.Y-17000.\nG03X10000.Y17000.R18000.\nM29X10000.Y17000.\n");
    const auto paths = ItemsOfType(ITEM_MILL_PATH);
    ASSERT_EQ(paths.size(), 1u);
    const TRct<int> e = paths[0]->GetExtents();
    EXPECT_EQ(e.x2, INT_MAX);
    EXPECT_EQ(e.x1, -100'000);
    EXPECT_EQ(e.y1, -1'700'000'000 - 100'000);
    EXPECT_EQ(e.y2, 1'700'000'000 + 100'000);
}

}  // namespace
