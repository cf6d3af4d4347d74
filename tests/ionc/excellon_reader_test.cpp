// The Excellon reader on small programs: header and numbers, tools, hits and repeats, routs,
// canned cycles, stops and messages, patterns, and the once-per-kind messages.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "NcReaderFixture.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "model/NcItem.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"

namespace {

using ExcellonReaderTest = NcReaderTest;

// Lengths on the layer are integers with 2540000 to the inch, so the tool's 0.0320 inch is 0.032 *
// 2540000 = 81280. The hit's numbers keep their leading zeros: X010000 in 2.4 is 01.0000, one
// inch, and Y020000 is two.
TEST_F(ExcellonReaderTest, HeaderToolAndPaddedHit)
{
    EXPECT_EQ(Read("M48\nINCH,LZ\nT1C0.0320\n%\nT1\nX010000Y020000\nM30\n"), "");
    ASSERT_NE(Tools(), nullptr);
    ASSERT_NE(Tools()->FindTool(1), nullptr);
    EXPECT_EQ(Tools()->FindTool(1)->size, 81280);
    const auto hits = ItemsOfType(ITEM_DRILL);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0]->GetLocation(), TPt<int>(2540000, 5080000));
    EXPECT_EQ(hits[0]->GetTool(), 1);
    EXPECT_EQ(format.metric, 0);
    // The tool's type follows from its use: a tool that made a plain hit is a drill, while the
    // rout test below expects a mill.
    EXPECT_EQ(Tools()->FindTool(1)->type, NC_TOOL_DRILL);
}

// One coordinate line with the x it must give. The mismatch flag says whether the number has more
// digits than the format and so brings the message about it.
struct CoordCase {
    const char* name;
    int zeroSuppression;
    const char* line;
    int x;
    bool mismatch;
};

// With kZeroTrailing a short number is filled with zeros on the right: X0125 becomes 012500, or
// 1.25 inches, and X1 becomes 100000, or 10 inches. X1234567 has one digit too many and loses its
// last, giving 12.3456 inches = 31357824. With kZeroLeading the digits count from the right, so
// X12500 is 1.25 inches as well. A decimal point overrides the padding, and a minus sign is not
// counted as a digit.
TEST_F(ExcellonReaderTest, CoordinatesByFormat)
{
    const CoordCase cases[] = {
        {"padded, short", kZeroTrailing, "X0125Y0", 3175000, false},
        {"padded, one digit", kZeroTrailing, "X1Y0", 25400000, false},
        {"padded, too long", kZeroTrailing, "X1234567Y0", 31357824, true},
        {"leading suppressed", kZeroLeading, "X12500Y0", 3175000, false},
        {"decimal point", kZeroLeading, "X1.25Y0", 3175000, false},
        {"negative padded", kZeroTrailing, "X-0125Y0", -3175000, false},
    };
    for (const CoordCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one layer, so it is emptied and set up again for each; otherwise the
        // hits of the case before would be counted too.
        m_layer->Clear(false);
        m_layer->Init(false);
        // The log is emptied as well, because the message is expected once within each case and
        // not once for the whole test.
        ResetLogList();
        format.zeroSuppression = c.zeroSuppression;
        // The same line is given twice: both must make a hit, yet the message about the number
        // format may come only once.
        Read(std::string("T1C0.01\n") + c.line + "\n" + c.line + "\n");
        const auto hits = ItemsOfType(ITEM_DRILL);
        ASSERT_EQ(hits.size(), 2u);
        EXPECT_EQ(hits[0]->GetLocation().x, c.x);
        EXPECT_EQ(LogCount("M.N format specified does not match input."), c.mismatch ? 1 : 0);
    }
}

// With leading zeros kept, a number is padded to every digit of the format: a widened format
// has more than the 8 the padding stopped at, and "X1" of 2.7 millimetres read ten times smaller.
TEST_F(ExcellonReaderTest, PaddedNumbersTakeEveryDigitOfAWideFormat)
{
    // The expected values are in metric units, 100000 to the millimetre. X1 in 3.5 becomes
    // 10000000, read as 100.00000 mm, which is 100 * 100000 = 10000000. The 5.4 cases reach
    // 1000000000, still within a 32-bit int.
    const struct Case {
        int integers, decimals;
        const char* line;
        int x;
    } cases[] = {
        {3, 5, "X1Y0", 10000000},  // 8 digits: 100.00000 mm
        {2, 7, "X1Y0", 1000000},  // 9 digits: 10.0000000 mm
        {5, 4, "X1Y0", 1000000000},  // 10000.0000 mm
        {5, 4, "X10000000000000000Y0", 1000000000},  // 17 digits: cut by the 8 too many
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line + std::string(" in ") + std::to_string(c.integers) + "." + std::to_string(c.decimals));
        m_layer->Clear(false);
        m_layer->Init(false);
        // The whole format record is set for each case, since the program has no header to state
        // units or digits and the reader has to take them from here.
        format.metric = 1;
        format.zeroSuppression = kZeroTrailing;
        format.integerDigits = c.integers;
        format.decimalDigits = c.decimals;
        Read(std::string("T1C0.1\n") + c.line + "\n", true);
        const auto hits = ItemsOfType(ITEM_DRILL);
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0]->GetLocation().x, c.x);
    }
}

// Both feeds must give 500 inches a minute, held as layer units per second: 500 * 2540000 / 60 =
// 21166666.67. F5 therefore counts as much as F500, as if filled up with zeros on the right.
TEST_F(ExcellonReaderTest, FeedsInInch)
{
    for (const char* feed : {"F5", "F500"}) {
        SCOPED_TRACE(feed);
        m_layer->Clear(false);
        m_layer->Init(false);
        // The feed stands before the rout begins, so it has to be remembered until the path
        // between M15 and M16 is made.
        Read(std::string("T1C0.05\n") + feed + "\nG00X0Y0\nM15\nG01X1.0Y0\nM16\n");
        const auto paths = ItemsOfType(ITEM_MILL_PATH);
        ASSERT_EQ(paths.size(), 1u);
        EXPECT_NEAR(static_cast<CDbMillPath*>(paths[0])->GetFeedRate(), 21166666.67, 0.01);
    }
}

// A repeat steps from the last hit made, also when that hit came from a repeat itself. X0Y0 and
// R4X0.1 give the hits 0 to 4, the last at 0.4 inch = 1016000; R3 goes on from there to 0.7 inch =
// 1778000. That makes 1 + 4 + 3 = 8 hits. R4X0.1 leaves Y out, which means no step in Y.
TEST_F(ExcellonReaderTest, RepeatsStepFromTheLastHit)
{
    Read("T1C0.01\nX0Y0\nR4X0.1\nR3X0.1Y0\n");
    const auto hits = ItemsOfType(ITEM_DRILL);
    ASSERT_EQ(hits.size(), 8u);
    EXPECT_EQ(hits[4]->GetLocation(), TPt<int>(1016000, 0));
    EXPECT_EQ(hits[7]->GetLocation(), TPt<int>(1778000, 0));
}

// M15 puts the tool down and starts a path; M16 ends the first path and M17 the second. The G00
// between them only moves, so two paths result.
TEST_F(ExcellonReaderTest, RoutsLinesAndArcs)
{
    Read("T2C0.0625\nG00X0Y0\nM15\nG01X1.0Y0\nG03X1.5Y0.5A0.5\nM16\nG00X3.0Y3.0\nM15\nG01X4.0Y3.0\nM17\n");
    const auto paths = ItemsOfType(ITEM_MILL_PATH);
    ASSERT_EQ(paths.size(), 2u);
    // A move carries the data of the segment that leaves its point, so the arc flag and centre are
    // on moves[1], the arc's start at (1, 0), and not on its end. With radius 0.5, going
    // counterclockwise to (1.5, 0.5), the centre is (1, 0.5), or (2540000, 1270000).
    const auto moves = static_cast<CDbMillPath*>(paths[0])->GetPath()->Moves();
    ASSERT_GE(moves.size(), 3u);
    EXPECT_EQ(moves[0].pt, TPt<int>(0, 0));
    EXPECT_EQ(moves[1].pt, TPt<int>(2540000, 0));
    EXPECT_TRUE(moves[1].arc);
    EXPECT_EQ(moves[1].centre, TPt<int>(2540000, 1270000));
    EXPECT_EQ(paths[0]->GetTool(), 2);
    EXPECT_EQ(Tools()->FindTool(2)->type, NC_TOOL_MILL);
}

// I and J give the centre from the arc's start: the path holds that centre, also for an arc of
// more than half a circle, whose centre no radius would tell.
TEST_F(ExcellonReaderTest, RoutArcsByCentreOffsetsKeepTheirCentre)
{
    // Each arc starts at (1, 0) with its centre one inch above, at (1, 1). Clockwise to (2, 1)
    // takes 270 degrees and counterclockwise to the same point takes 90, so end point and centre
    // alone don't tell the two apart and the direction has to be kept. Clockwise to (0, 1) is 90
    // degrees again.
    struct Case {
        const char* arc;
        bool cw;
    } cases[] = {{"G02X2.0Y1.0I0J1.0", true}, {"G03X2.0Y1.0I0J1.0", false}, {"G02X0Y1.0I0J1.0", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arc);
        // The fixture is taken down and built anew for each case. The calls stay paired, because
        // the framework runs SetUp before the test body and TearDown after it.
        TearDown();
        SetUp();
        Read(std::string("T2C0.0625\nG00X0Y0\nM15\nG01X1.0Y0\n") + c.arc + "\nM16\n");
        const auto paths = ItemsOfType(ITEM_MILL_PATH);
        ASSERT_EQ(paths.size(), 1u);
        const auto moves = static_cast<CDbMillPath*>(paths[0])->GetPath()->Moves();
        ASSERT_GE(moves.size(), 3u);
        EXPECT_TRUE(moves[1].arc);
        EXPECT_EQ(moves[1].cw, c.cw);
        EXPECT_EQ(moves[1].centre, TPt<int>(2540000, 2540000));
    }
}

// A bare G81 gives no pitch: it is reported with its line number, and the two points after it
// become plain hits. With G81X0.1 the next two points are opposite corners of a package instead.
// Its rows run along the longer side, here 0.6 inch in Y, with pins at x = 0 and x = 0.3.
TEST_F(ExcellonReaderTest, SquarePackageDrillsItsCornersOnly)
{
    Read("T1C0.03\nG81\nX0Y0\nX1.0Y1.0\nG81X0.1\nX0Y0\nX0.3Y0.6\n");
    EXPECT_EQ(LogCount("Invalid G81 command at line 2: Square Package."), 1);
    const auto hits = ItemsOfType(ITEM_DRILL);
    // Two corners, then a package of 0.6 / 0.1 + 1 = 7 rows of two pins.
    ASSERT_EQ(hits.size(), 2u + 14u);
    EXPECT_EQ(hits[0]->GetLocation(), TPt<int>(0, 0));
    EXPECT_EQ(hits[1]->GetLocation(), TPt<int>(2540000, 2540000));
    // The last pin lies exactly on the second corner, (0.3, 0.6) inch = (762000, 1524000), so the
    // rows must reach the far end.
    EXPECT_EQ(hits[15]->GetLocation(), TPt<int>(762000, 1524000));
}

// The number of pins comes from the length divided by the pitch, which a pitch of zero cannot
// give. The command is refused, and the two points that belong to it make no hits either.
TEST_F(ExcellonReaderTest, PitchOfZeroIsRefused)
{
    Read("T1C0.03\nG82X0\nX0Y0\nX1.0Y0\n");
    EXPECT_EQ(ItemsOfType(ITEM_DRILL).size(), 0u);
    EXPECT_EQ(LogCount("Invalid G82 command"), 1);
}

// G85 makes a slot between two points, and G84 a circle of holes around one. X100 is a diameter of
// 0.100 inch, so the radius is 0.05 * 2540000 = 127000. That is exactly twice the tool's 0.05 inch
// and still allowed; X50 is below it and refused. One plain hit is left from the three lines.
TEST_F(ExcellonReaderTest, SlotsAndDrilledCircles)
{
    Read("T1C0.05\nX0Y0G85X1.0Y0\nX1Y1G84X100\nX2Y2G84X50\n");
    ASSERT_EQ(ItemsOfType(ITEM_SLOT).size(), 1u);
    const auto circles = ItemsOfType(ITEM_DRILLED_CIRCLE);
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_EQ(static_cast<CDbDrilledCircle*>(circles[0])->GetRadius(), 127000);
    EXPECT_EQ(LogCount("Invalid G84: diam < 2 * tool diam"), 1);
    EXPECT_EQ(ItemsOfType(ITEM_DRILL).size(), 1u);
}

// Each kind of message comes once in a read. The second line with trailing text adds nothing to
// the first, and P1 is silent because G45 has already reported an unimplemented command. The two
// lines with trailing text make no hits, which leaves the hit of the last line.
TEST_F(ExcellonReaderTest, MessagesOncePerKind)
{
    Read("T1C0.05\nX0Y0 ;comment\nX1Y1 ;again\nG45\nP1\nX0Y0\n");
    EXPECT_EQ(LogCount("Unrecognized command"), 1);
    EXPECT_EQ(LogCount("Unimplemented command: G45"), 1);
    EXPECT_EQ(LogCount("Unimplemented command: P1"), 0);
    EXPECT_EQ(ItemsOfType(ITEM_DRILL).size(), 1u);
}

// A message before any hit waits for the next one and becomes its messageBefore. Once there is a
// hit, M06 and M47 attach to the hit already made, so AFTER belongs to the first hit and not to
// the second. The flag of GetOperatorMessage picks the text: true for the one before, false for
// the one after.
TEST_F(ExcellonReaderTest, StopsAndOperatorMessages)
{
    Read("M47,FIRST\nT1C0.05\nX0Y0\nM06\nM47,AFTER\nX1Y1\n");
    const auto hits = ItemsOfType(ITEM_DRILL);
    ASSERT_EQ(hits.size(), 2u);
    auto* a = static_cast<CDbNC*>(hits[0]);
    EXPECT_EQ(a->messageBefore, 1);
    EXPECT_EQ(GetOperatorMessage(*a, true), "FIRST");
    EXPECT_EQ(a->stopAfter, 1);
    EXPECT_EQ(a->messageAfter, 1);
    EXPECT_EQ(GetOperatorMessage(*a, false), "AFTER");
}

// T0101 is tool 1 with compensation index 01. T101 cannot be split that way and is a number above
// 99, so the tool gets another number below 100 that must not be the 1 already in use.
TEST_F(ExcellonReaderTest, ToolNumbersAndCompensationIndexes)
{
    Read("T0101C0.02\nX0Y0\nT101C0.03\nX1Y0\n");
    ASSERT_NE(Tools()->FindTool(1), nullptr);
    EXPECT_EQ(Tools()->FindTool(101), nullptr);
    const auto hits = ItemsOfType(ITEM_DRILL);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0]->GetTool(), 1);
    EXPECT_LT(hits[1]->GetTool(), 100);
    EXPECT_NE(hits[1]->GetTool(), 1);
    EXPECT_EQ(LogCount("Tool numbers greater than 99 reset to less than 99."), 1);
}

// M25 to M01 records the three holes as a pattern, which then lies on the layer as one hit of a
// pattern tool. Each M02 adds one more hit of that tool, stepping from the last instance, so there
// are 3 hits and not 9.
TEST_F(ExcellonReaderTest, PatternRepeatsAreHitsOfOnePatternTool)
{
    Read("T1C0.02\nM25\nX0Y0\nX0.1Y0\nX0.2Y0\nM01\nM02X1.0Y0\nM02X1.0Y0\nM08\n");
    const auto hits = ItemsOfType(ITEM_DRILL);
    ASSERT_EQ(hits.size(), 3u);
    const CNCTool* tool = Tools()->FindTool(hits[0]->GetTool());
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(tool->isPatternTool);
    EXPECT_EQ(tool->GetPatternName(), "NCPat_01");
    EXPECT_EQ(tool->CountPatternHits(1, 0), 3);
    // A pattern hit is placed at the middle of its holes: they lie at 0, 0.1 and 0.2 inch, so the
    // hit is at 0.1 inch = 254000.
    EXPECT_EQ(hits[0]->GetLocation().x, 254000);
    EXPECT_EQ(hits[1]->GetLocation().x - hits[0]->GetLocation().x, 2540000);
    EXPECT_EQ(hits[2]->GetLocation().x - hits[1]->GetLocation().x, 2540000);
}

// rnM02Decrement decides what R3 before M02 counts. With 1 the recorded instance is one of the
// three, so two repeats are added and the layer has 3 hits; with 0 three repeats are added and it
// has 4.
TEST_F(ExcellonReaderTest, RepeatCountOfM02)
{
    for (const auto& [total, expected] : {std::pair{1, 3u}, std::pair{0, 4u}}) {
        SCOPED_TRACE(total);
        m_layer->Clear(false);
        m_layer->Init(false);
        format.rnM02Decrement = total;
        Read("T1C0.02\nM25\nX0Y0\nX0.1Y0\nM01\nR3M02X1Y0\nM08\n");
        // The recorded instance and the repeats.
        EXPECT_EQ(ItemsOfType(ITEM_DRILL).size(), expected);
    }
}

// The tool number tells which variant of a pattern a hit uses. The recorded pattern and its
// mirrored form need different tools, while M80M90 and M90M80 mean the same form and must share
// one, whatever order the program writes them in.
TEST_F(ExcellonReaderTest, MirroredVariantsAreCachedBySortedModifiers)
{
    Read("T1C0.02\nM25\nX0Y0\nX0.2Y0.1\nM01\nM02X1Y0M80M90\nM02X1Y0M90M80\nM08\n");
    const auto hits = ItemsOfType(ITEM_DRILL);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_NE(hits[0]->GetTool(), hits[1]->GetTool());
    EXPECT_EQ(hits[1]->GetTool(), hits[2]->GetTool());
}

// The message quotes the whole line. Two hits are still expected on the layer, so the extra
// modifier must not cost the program its holes.
TEST_F(ExcellonReaderTest, FourthModifierIsUnexpected)
{
    Read("T1C0.02\nM25\nX0Y0\nX0.2Y0.1\nM01\nM02X1Y0M70M80M90M70\nM08\n");
    EXPECT_EQ(LogCount("Unexpected data: M02X1Y0M70M80M90M70"), 1);
    EXPECT_EQ(ItemsOfType(ITEM_DRILL).size(), 2u);
}

// The read stops at the M01: the hit before it stays on the layer, and X1Y1 after it is not read.
TEST_F(ExcellonReaderTest, EndOfPatternWithoutStartAborts)
{
    Read("T1C0.02\nX0Y0\nM01\nX1Y1\n");
    EXPECT_EQ(LogCount("Missing Start of Pattern command!"), 1);
    EXPECT_EQ(ItemsOfType(ITEM_DRILL).size(), 1u);
}

// The second read goes onto the same layer without clearing it, so its tool numbers meet those
// already there. Its T1 has another size than the layer's tool 1 and must not change that tool, or
// the hit of the first read would change size.
TEST_F(ExcellonReaderTest, ExistingToolsAreMappedByValue)
{
    Read("T1C0.02\nX0Y0\n");
    ASSERT_EQ(Tools()->GetToolCount(), 1);
    Read("T1C0.04\nX1Y1\nT2C0.02\nX2Y2\n");
    const auto hits = ItemsOfType(ITEM_DRILL);
    ASSERT_EQ(hits.size(), 3u);
    // 0.02 inch again is the old tool 1; 0.04 takes a new number.
    EXPECT_EQ(hits[2]->GetTool(), 1);
    EXPECT_NE(hits[1]->GetTool(), 1);
    EXPECT_EQ(Tools()->FindTool(hits[1]->GetTool())->size, 101600);
}

TEST_F(ExcellonReaderTest, HostileBytesEndWithoutStrayItems)
{
    const std::string inputs[] = {
        std::string("\0\0\xff\xfe", 4),
        "X99999999999999999999999Y1\n",
        "T1C1e308\nX1e308Y0\n",
        "R999999999X1\n",
        "%\n%\n%\nM01\n",
        "M48\nINCH,LZ\nFMAT,1\nM31\nM24\nM26X1\nM27\n",
        "G93X1Y1\nG81X-1\nX0Y0\n",
    };
    for (const std::string& in : inputs) {
        m_layer->Clear(false);
        m_layer->Init(false);
        EXPECT_NO_THROW(Read(in));
    }
    EXPECT_EQ(ItemsOfType(ITEM_DRILL).size(), 0u);
}

// Units codes inside the M48 header are header statements: the header goes on after them.
TEST_F(ExcellonReaderTest, UnitsCodesInTheHeader)
{
    format.integerDigits = 2, format.decimalDigits = 4, format.zeroSuppression = kZeroLeading;
    EXPECT_EQ(Read("%\nM48\nM72\n;FILE_FORMAT=2:4\nINCH,TZ\nT01C0.0240\nT02C0.0335\n%"
                   "\nT01\nX16910Y10810\nT02\nX15010Y12410\nM30\n"),
              "");
    EXPECT_EQ(LogCount("No tool defined"), 0);
    ASSERT_EQ(ItemsOfType(ITEM_DRILL).size(), 2u);
    // INCH,TZ means leading zeros are dropped: X16910 in 2.4 is 1.6910 inches = 4295140, and
    // Y10810 is 1.0810 inches = 2745740.
    EXPECT_EQ(ItemsOfType(ITEM_DRILL)[0]->GetLocation(), TPt<int>(4295140, 2745740));
    ASSERT_NE(Tools()->FindTool(2), nullptr);

    m_layer->Clear(false);
    m_layer->Init(false);
    // Starting from inches shows that M71 itself switches the units. Its LZ sets the padding too:
    // X0125 becomes 012500, or 1.25 mm = 125000, and Y015 becomes 1.5 mm = 150000.
    format.metric = 0;
    EXPECT_EQ(Read("M48\nM71,LZ\nT1C1.0\n%\nT1\nX0125Y015\nM30\n"), "");
    EXPECT_EQ(format.metric, 1);
    ASSERT_EQ(ItemsOfType(ITEM_DRILL).size(), 1u);
    EXPECT_EQ(ItemsOfType(ITEM_DRILL)[0]->GetLocation(), TPt<int>(125000, 150000));
}

// A T0 that the header gave a size is a tool; an import stopped by the answer No is a failure.
TEST_F(ExcellonReaderTest, ToolZeroAndAbortedReads)
{
    EXPECT_TRUE(ImportNCData("M48\nT0C0.006\nT1C0.012\n%\nT0\nX10000Y10000\nT1\nX20000Y10000\nM30\n", "t0.drl",
                             *m_layer, format, false, nullptr, true, false, options));
    EXPECT_EQ(ItemsOfType(ITEM_DRILL).size(), 2u);

    m_layer->Clear(false);
    m_layer->Init(false);
    // No tool at all: the batch answer No stops the read, and the read says so.
    EXPECT_FALSE(ImportNCData("M48\n%\nX10000Y10000\nX20000Y10000\nM30\n", "none.drl", *m_layer, format, false, nullptr,
                              true, false, options));
}

// The plating a header states in CAD programs' comment (";TYPE=PLATED", ";TYPE=NON_PLATED",
// ";TYPE=MIXED" for both) goes to the tools defined after it, and their holes take it; a value
// the reader does not know, or no statement, leaves the import's own choice.
TEST_F(ExcellonReaderTest, TheHeadersPlatingCommentGoesToTheToolsAfterIt)
{
    struct Case {
        const char* name;
        int importPlating;  // 0 Plated, 1 Non-plated, 2 Both
        const char* header;
        // Usage expected for tools 1, 2 and 3, in that order. In the second case tool 3 follows an
        // unknown value and falls back to the import's choice, not to the MIXED stated before it.
        int usages[3];
    } const cases[] = {
        {"plated, then non-plated", 2, ";TYPE=PLATED\nT1C0.01\nT2C0.02\n;TYPE=NON_PLATED\nT3C0.03\n",
         {NC_USAGE_PLATED, NC_USAGE_PLATED, NC_USAGE_NONPLATED}},
        {"none, mixed, unknown", 1, "T1C0.01\n;TYPE=MIXED\nT2C0.02\n;TYPE=BLIND\nT3C0.03\n",
         {NC_USAGE_NONPLATED, NC_USAGE_BOTH, NC_USAGE_NONPLATED}},
        {"blanks after the value", 0, ";TYPE=NON_PLATED \t\nT1C0.01\nT2C0.02\nT3C0.03\n",
         {NC_USAGE_NONPLATED, NC_USAGE_NONPLATED, NC_USAGE_NONPLATED}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_layer->Clear(false);
        m_layer->Init(false);
        // Clearing the layer is not relied on to remove its tools. All cases use the same three
        // sizes, and a tool left from the case before would be matched by its size and could keep
        // its old usage.
        if (Tools())
            Tools()->DeleteAllTools();
        options.plating = c.importPlating;
        EXPECT_EQ(Read(std::string("M48\nINCH,TZ\n") + c.header +
                       "%\nT1\nX10000Y10000\nT2\nX20000Y10000\nT3\nX30000Y10000\nM30\n",
                       true),
                  "");
        ASSERT_NE(Tools(), nullptr);
        for (int n = 1; n <= 3; ++n) {
            ASSERT_NE(Tools()->FindTool(n), nullptr) << n;
            EXPECT_EQ(Tools()->FindTool(n)->usage, c.usages[n - 1]) << n;
        }
        // A hole of a non-plated tool is non-plated (2), of a plated one plated (1).
        for (CDbItem* hit : ItemsOfType(ITEM_DRILL)) {
            // Tool numbers index the array from 1. This holds because the table was emptied, so
            // the program's T1 to T3 keep their numbers.
            const int usage = c.usages[hit->GetTool() - 1];
            // A tool for both usages says nothing definite about a single hole, so its holes are
            // not compared.
            if (usage != NC_USAGE_BOTH) {
                EXPECT_EQ(static_cast<CDbNC*>(hit)->GetPlating(), usage) << hit->GetTool();
            }
        }
    }
    // The log is not emptied between the cases, so this covers them all: even the unknown value
    // passes as a comment and not as an unrecognized command.
    EXPECT_EQ(LogCount("Unrecognized command"), 0);
}

// A loaded program shows, its tools in the colours of their palette slots; nothing takes the
// black of the background (the second layer's draw colour, palette slot 7, is black).
TEST_F(ExcellonReaderTest, ALoadedLayerShowsInPaletteColours)
{
    // The colour names have to be loaded first, since the palette and the lookups of "black" and
    // "green" below depend on them.
    std::ifstream in(PRADELIX_TEST_DATA "/../../resources/color.rgb");
    const std::string rgb{std::istreambuf_iterator<char>(in), {}};
    ASSERT_FALSE(rgb.empty());
    ProgramColors().Read(rgb, "color.rgb");
    const int black = ProgramColors().IndexFromName("black");
    GetDesignEnv().BkColor = black;
    m_design->AssignDefaultColors(0);
    CLayer* second = m_design->GetLayer(1);
    // This is the starting point the test needs: the layer's draw colour is the palette entry that
    // equals the background, so the import has to change it.
    ASSERT_EQ(second->DrawColor, static_cast<uint32_t>(GetPaletteColor(7, true)));
    // The layer is hidden on purpose, so that the 1 after the import can only come from the
    // import.
    second->Visibility = 0;
    ImportNCData("M48\nINCH,TZ\nT1C0.01\nT7C0.02\nT33C0.03\n%\nT1\nX10000Y10000\nT7\nX20000Y10000\nT33\nX30000Y10000\n"
                 "M30\n",
                 "two.drl", *second, format, false, nullptr, true, false, options);
    EXPECT_EQ(second->Visibility, 1);
    EXPECT_NE(ColorFromIndex(static_cast<int>(second->FlashColor)), ColorFromIndex(black));
    EXPECT_NE(ColorFromIndex(static_cast<int>(second->DrawColor)), ColorFromIndex(black));
    const CNCToolTable* tools = second->GetNCToolTable();
    ASSERT_NE(tools, nullptr);
    ASSERT_NE(tools->FindTool(1), nullptr);
    ASSERT_NE(tools->FindTool(7), nullptr);
    ASSERT_NE(tools->FindTool(33), nullptr);
    // The resolved colours are compared, since different indexes may stand for the same colour.
    // Tool 7 would get the black of slot 7 and takes slot 8 instead. Tool 33 has the colour of
    // tool 1, as 33 - 32 = 1.
    EXPECT_EQ(ColorFromIndex(tools->FindTool(1)->color), ColorFromIndex(ProgramColors().IndexFromName("green")));
    EXPECT_EQ(ColorFromIndex(tools->FindTool(7)->color), ColorFromIndex(GetPaletteColor(8, true)));
    EXPECT_EQ(tools->FindTool(33)->color, tools->FindTool(1)->color);
}

// The units of the header are the file's outside the preview, whatever the format record says;
// the preview follows the dialog's settings.
TEST_F(ExcellonReaderTest, HeaderUnitsWinOutsideThePreview)
{
    const char* program = "M48\nFMAT,2\nMETRIC\nT1C0.300\n%\nG90\nG05\nT1\nX94.0Y-85.0\nM30\n";
    format.metric = 0;
    EXPECT_EQ(Read(program), "");
    ASSERT_EQ(ItemsOfType(ITEM_DRILL).size(), 1u);
    EXPECT_EQ(ItemsOfType(ITEM_DRILL)[0]->GetLocation(), TPt<int>(9400000, -8500000));
    // The read writes the units it found back to the caller's record, which is why the record is
    // set to inches again before the preview. The preview leaves it as it was.
    EXPECT_EQ(format.metric, 1);

    m_layer->Clear(false);
    m_layer->Init(false);
    format.metric = 0;
    EXPECT_EQ(Read(program, true), "");
    ASSERT_EQ(ItemsOfType(ITEM_DRILL).size(), 1u);
    EXPECT_EQ(ItemsOfType(ITEM_DRILL)[0]->GetLocation(), TPt<int>(238760000, -215900000));
    EXPECT_EQ(format.metric, 0);
}

}  // namespace
