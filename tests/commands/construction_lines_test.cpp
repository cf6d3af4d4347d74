// Construction lines: their dashes, the pick of the nearest line and the design-file section.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appsvc/LogList.h"
#include "commands/add/ConstructionLines.h"
#include "core/Session.h"

namespace {

// These tests need no layers: they work on dash lists, on the shared list of lines and on section
// text held in strings. The session and the log outlast a single test, so both are reset before
// and after; otherwise lines or messages of one test would show up in the next.
class ConstructionLinesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSession();
        ResetLogList();
    }
    void TearDown() override
    {
        ResetSession();
        ResetLogList();
    }
};

tagCONSTRUCTIONLINE Line(int x1, int y1, int x2, int y2, int type = 0)
{
    tagCONSTRUCTIONLINE r;
    r.type = type;
    // 10000 is 2710 in hexadecimal, the second field of the records written and read below.
    r.dcode = 10000;
    r.first = {x1, y1};
    r.second = {x2, y2};
    return r;
}

}  // namespace

TEST_F(ConstructionLinesTest, ACenterLineOfTwoInchesHasThreeDashes)
{
    const auto dashes = ConstructionLineDashes(2.0, 0);
    ASSERT_EQ(dashes.size(), 3u);
    // Each pair is a start and an end in inches: a dash of 1.2, a gap of 0.1, a dash of 0.1,
    // another gap of 0.1, then a dash that stops with the line at 2.0.
    const double expected[3][2] = {{0.0, 1.2}, {1.3, 1.4}, {1.5, 2.0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(dashes[i].first, expected[i][0], 1e-9) << i;
        EXPECT_NEAR(dashes[i].second, expected[i][1], 1e-9) << i;
    }
}

TEST_F(ConstructionLinesTest, EveryTypeEndsAndCoversTheLineInOrder)
{
    for (int type = 0; type < kConstructionLineTypes; ++type) {
        ASSERT_NE(ConstructionLineTypeName(type), nullptr);
        const auto dashes = ConstructionLineDashes(4.0, type);
        ASSERT_FALSE(dashes.empty()) << type;
        EXPECT_DOUBLE_EQ(dashes.front().first, 0.0);
        // A line may end in a gap of its pattern, so the last dash can stop short of 4.0 but not
        // pass it.
        EXPECT_LE(dashes.back().second, 4.0);
        for (std::size_t i = 1; i < dashes.size(); ++i)
            EXPECT_GT(dashes[i].first, dashes[i - 1].second) << type << " dash " << i;
    }
    // 30 is the last type. 31 has neither a name nor dashes, and a caller must be ready for the
    // null name.
    EXPECT_STREQ(ConstructionLineTypeName(30), "Triple-Short Long");
    EXPECT_EQ(ConstructionLineTypeName(31), nullptr);
    EXPECT_TRUE(ConstructionLineDashes(0.0, 0).empty());
    EXPECT_TRUE(ConstructionLineDashes(1.0, 31).empty());
    // Shorter than the first dash: one dash cut at the end.
    const auto shortLine = ConstructionLineDashes(0.5, 0);
    ASSERT_EQ(shortLine.size(), 1u);
    EXPECT_DOUBLE_EQ(shortLine[0].second, 0.5);
}

TEST_F(ConstructionLinesTest, OfTwoLinesEquallyNearTheNewerIsPicked)
{
    EXPECT_FALSE(FindNearestConstructionLine({0, 0}).has_value());
    // The first two lines both come within 100 of the origin, the third only within 1000, so the
    // order of adding decides between the first two.
    AddConstructionLineRecord(Line(100, 0, 500, 0));
    AddConstructionLineRecord(Line(-100, 0, -500, 0));
    AddConstructionLineRecord(Line(0, 1000, 0, 2000));
    const auto picked = FindNearestConstructionLine({0, 0});
    ASSERT_TRUE(picked.has_value());
    // The pick is an index into the list. Checking the end point keeps the test independent of
    // where the list puts a new record.
    EXPECT_EQ(ConstructionLines().lines[*picked].first, TPt<int>(-100, 0));
}

TEST_F(ConstructionLinesTest, ACounterLineNeverLowersTheCounterAndFrameLinesAreNoRecords)
{
    tagCONSTRUCTIONLINES lines;
    const std::string body = "10\n"
                             "0 2710 0 0 1000 0 319c\n"
                             "3 2711 fffffc18 0 0 0 319c\n"
                             "# a comment\n"
                             "15\n"
                             "0 2712 0 0 0 1000 319c\n"
                             "12\n"
                             "$End\n"  // lines of the file's frame are no records
                             "\t$Mystery\r\n";
    // The result is the number of refused lines, and neither the comment nor the frame lines
    // count. The counter goes from 10 to 12 over two records, is raised to 15, becomes 16 with the
    // third record, and the later 12 is ignored because it is lower.
    EXPECT_EQ(ReadConstructionLineSection(body, lines), 0);
    EXPECT_EQ(lines.nameCounter, 16);
    ASSERT_EQ(lines.lines.size(), 3u);
    EXPECT_EQ(lines.lines[0].dcode, 0x2712);  // the last read is the newest
    // Coordinates are 32-bit two's complement in hexadecimal: fffffc18 is -1000.
    EXPECT_EQ(lines.lines[1].first, TPt<int>(-1000, 0));
    EXPECT_EQ(lines.lines[1].type, 3);
}

TEST_F(ConstructionLinesTest, WhatIsWrittenReadsBackTheSame)
{
    tagCONSTRUCTIONLINES lines;
    lines.nameCounter = 7;
    lines.lines = {Line(-5, 6, 7, -8, 30), Line(0, 0, 1, 1, 2)};
    lines.lines[0].width = 25400;
    const std::string text = WriteConstructionLineSection(lines);
    // The list is newest first but is written from the back, oldest first, so that reading, which
    // puts each record in front, restores the same order. Here 1e is type 30, fffffffb is -5 and
    // 6338 is the width 25400.
    EXPECT_EQ(text, "7\n2 2710 0 0 1 1 319c\n1e 2710 fffffffb 6 7 fffffff8 6338\n");
    tagCONSTRUCTIONLINES again;
    again.nameCounter = 7;
    // This callback takes each record unchanged. Without it, every record read would also raise
    // the counter, from 7 to 9 here, and the text would not come back the same.
    const ConstructionLineTake keep = [](tagCONSTRUCTIONLINE&, tagCONSTRUCTIONLINES&) { return true; };
    EXPECT_EQ(ReadConstructionLineSection(text, again, keep), 0);
    EXPECT_EQ(again.lines, lines.lines);
    EXPECT_EQ(WriteConstructionLineSection(again), text);
}

TEST_F(ConstructionLinesTest, RecordsThatDoNotReadAreRefusedAndLogged)
{
    struct Case {
        const char* line;
        const char* why;
    };
    // One character over the limit. The string must outlive the cases, which hold only a pointer
    // to its text.
    const std::string longLine(1026, 'a');
    // The numbers sit just past their limits: 1f is 31, 7530 is 30000 and ffffffff as a width is
    // -1. A field is plain hexadecimal digits, so a 0x prefix, a minus sign or a ninth digit is
    // refused.
    const Case cases[] = {
        {"1f 2710 0 0 1 1 319c", "its line type is not 0-30"},
        {"ffffffff 2710 0 0 1 1 319c", "its line type is not 0-30"},
        {"0 7530 0 0 1 1 319c", "its D-code is not 0-29999"},
        {"0 2710 0 0 1 1 ffffffff", "its width is negative"},
        {"0 2710 0 0 1 1", "it does not hold seven hexadecimal fields"},
        {"0 2710 0 0 1 1 319c 5", "it holds more than seven fields"},
        {"0 2710 0x0 0 1 1 319c", "it does not hold seven hexadecimal fields"},
        {"0 2710 -1 0 1 1 319c", "it does not hold seven hexadecimal fields"},
        {"0 2710 123456789 0 1 1 319c", "it does not hold seven hexadecimal fields"},
        {longLine.c_str(), "the line is longer than 1025 characters"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(ParseConstructionLineRecord(c.line, &why).has_value()) << c.line;
        EXPECT_EQ(why, c.why) << c.line;
    }
    tagCONSTRUCTIONLINES lines;
    EXPECT_EQ(ReadConstructionLineSection("3\n1f 2710 0 0 1 1 319c\nabc\n", lines, {}, "board.pdx", 40), 2);
    EXPECT_TRUE(lines.lines.empty());
    EXPECT_EQ(lines.nameCounter, 3);
    std::vector<std::string> said;
    for (const auto& e : LogEntries())
        said.push_back(e.text);
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[0], "Construction line record at line 41 of board.pdx refused: its line type is not 0-30.");
    EXPECT_EQ(said[1], "Construction line record at line 42 of board.pdx refused: its counter is not a decimal number.");
}

TEST_F(ConstructionLinesTest, EachLineReadTakesANewName)
{
    tagCONSTRUCTIONLINES lines;
    EXPECT_EQ(ReadConstructionLineSection("2\n0 2710 0 0 1 1 319c\n0 2711 0 0 1 1 319c\n", lines), 0);
    EXPECT_EQ(lines.nameCounter, 4);
    // The next name is one above the counter, so 4 gives ConstructionLine5 and can't repeat a name
    // taken by the lines read.
    ConstructionLines().nameCounter = 4;
    EXPECT_EQ(NextConstructionLineName(), "ConstructionLine5");
}

TEST_F(ConstructionLinesTest, TheCounterStaysWithinWhatItsLineHolds)
{
    tagCONSTRUCTIONLINES lines;
    // The record would push the counter to 1000000000, but it stops at the maximum.
    EXPECT_EQ(ReadConstructionLineSection("999999999\n0 2710 0 0 1 1 319c\n", lines), 0);
    EXPECT_EQ(lines.nameCounter, kConstructionCounterMax);
    tagCONSTRUCTIONLINES again;
    // Writing and reading the counter at its maximum must give it back unchanged, or a saved
    // design could not be loaded with the same counter.
    EXPECT_EQ(ReadConstructionLineSection(WriteConstructionLineSection(lines), again,
                                          [](tagCONSTRUCTIONLINE&, tagCONSTRUCTIONLINES&) { return true; }),
              0);
    EXPECT_EQ(again.nameCounter, kConstructionCounterMax);
}
