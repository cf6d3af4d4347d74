// EIE parameter statements: format, format options, apertures with the D-code table, step and
// repeat.
#include <gtest/gtest.h>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/LogList.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/eie/EieStatements.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Hands single EIE statements to the parse functions and checks what they fill in: a format
// descriptor, an aperture list with its D-code table, or a step-and-repeat record. An aperture
// statement works on two objects at once: the list takes the aperture, and the table tells under
// which number it was put. Refusals show in the session log as well, so each test runs in a clean
// session, and loops over bad statements empty the log before each one.
class EieTest : public ::testing::Test {
protected:
    void SetUp() override { pxtest::StartCleanSession(m_folder); }
    void TearDown() override { ResetSession(); }
    // As a member it outlives TearDown, so the folder still exists while the session is reset.
    pxtest::TempFolder m_folder{"eie"};
};

TEST_F(EieTest, FormatStatement)
{
    // The same descriptor takes both statements, so the second must overwrite each value that the
    // first one set.
    tagFILEFORMAT f;
    // Two digits give the integer and decimal places, then one letter each sets zeros (L or T),
    // mode (A or I) and units (E or M).
    ParseEIEFormat("DF24LAE", f);
    EXPECT_EQ(f.integerDigits, 2);
    EXPECT_EQ(f.decimalDigits, 4);
    EXPECT_EQ(f.zeroSuppression, kZeroLeading);
    EXPECT_EQ(f.mode, kModeAbsolute);
    EXPECT_EQ(f.metric, 0);

    ParseEIEFormat("DF33TIM", f);
    EXPECT_EQ(f.integerDigits, 3);
    EXPECT_EQ(f.decimalDigits, 3);
    EXPECT_EQ(f.zeroSuppression, kZeroTrailing);
    EXPECT_EQ(f.mode, kModeIncremental);
    EXPECT_EQ(f.metric, 1);
    EXPECT_TRUE(LogEntries().empty());

    // A digit at the end has no decimal digit; digits beyond 6 do not fit: both refused, logged.
    for (const char* bad : {"DF2", "DF79", "DF3L"}) {
        tagFILEFORMAT g;
        // Digits preset to 1 show that a refused statement leaves both alone, even where its first
        // digit was readable, as in DF2.
        g.integerDigits = 1;
        g.decimalDigits = 1;
        ResetLogList();
        ParseEIEFormat(bad, g);
        EXPECT_EQ(g.integerDigits, 1) << bad;
        EXPECT_EQ(g.decimalDigits, 1) << bad;
        EXPECT_EQ(LogEntries().size(), 1u) << bad;
    }
}

TEST_F(EieTest, FormatOptions)
{
    // Each case gets a new descriptor, so a 0 expected for an option that the statement does not
    // name is the descriptor's initial value.
    struct Case {
        const char* statement;
        int m, n, mode, zeros, metric;
    } cases[] = {
        {"FO:2.4 ABS LEAD MET", 2, 4, kModeAbsolute, kZeroLeading, 1},
        {"FO 3.5 INC TRAIL ENG", 3, 5, kModeIncremental, kZeroTrailing, 0},
        {"FO,ABS", 0, 0, kModeAbsolute, 0, 0},
        {"FOABS", 0, 0, 0, 0, 0},  // neither ':' nor a blank or ',': no options
        {"FO:M", 0, 0, 0, 0, 1},  // skipping stops at the end
        {"FO:9.9", 0, 0, 0, 0, 0},  // digits refused
    };
    for (const Case& c : cases) {
        tagFILEFORMAT f;
        ParseEIEFormatOptions(c.statement, f);
        EXPECT_EQ(f.integerDigits, c.m) << c.statement;
        EXPECT_EQ(f.decimalDigits, c.n) << c.statement;
        EXPECT_EQ(f.mode, c.mode) << c.statement;
        EXPECT_EQ(f.zeroSuppression, c.zeros) << c.statement;
        EXPECT_EQ(f.metric, c.metric) << c.statement;
    }
}

TEST_F(EieTest, ApertureShapes)
{
    // All cases share this list and table. Their D-codes differ, so none is moved and each
    // translates to itself.
    CApertureList list(false);
    auto table = NewEIEDcodeTable();
    struct Case {
        const char* statement;
        // Sizes are in database units, 2540000 to the inch: 0.01 becomes 25400. Where a shape
        // takes an outer and an inner size, as in LAD18A0.05,0.03, width and height both come from
        // the first: 127000.
        int dcode, shape, width, height;
    } cases[] = {
        {"LAD10C0.01", 10, ApShapeRound, 25400, 25400},
        {"LAD11R0.02,0.03", 11, ApShapeRectangle, 50800, 76200},
        {"LAD12E0.02,0.03", 12, ApShapeRectangle, 50800, 76200},
        {"LAD13S0.02", 13, ApShapeSquare, 50800, 50800},
        {"LAD14D0.02", 14, ApShapeDiamond, 50800, 50800},
        {"LAD15O0.02,0.04", 15, ApShapeOblong, 50800, 101600},
        {"LAD16P0.5,0.5", 16, ApShapeRound, 100, 100},
        {"LAD17Q0.05,0.05", 17, ApShapeOctagon, 127000, 127000},
        {"LAD18A0.05,0.03", 18, ApShapeDonut, 127000, 127000},
        {"LAD19T0.05,0.03", 19, ApShapeThermal, 127000, 127000},
        {"LAD20X0.05,0.03", 20, ApShapeThermal, 127000, 127000},
        {"LAD21M", 21, ApShapeRound, 100, 100},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(ParseEIEAperture(c.statement, list, *table)) << c.statement;
        ASSERT_TRUE(list.IsDefined(c.dcode)) << c.statement;
        EXPECT_EQ(list.GetShape(c.dcode), c.shape) << c.statement;
        EXPECT_EQ(list.GetWidth(c.dcode), c.width) << c.statement;
        EXPECT_EQ(list.GetHeight(c.dcode), c.height) << c.statement;
        EXPECT_EQ(table->Translate(c.dcode), c.dcode);
    }
    EXPECT_EQ(list.GetType(20), ApTypeThermal);
}

TEST_F(EieTest, ADcodeDefinedTwiceMovesAndIsMapped)
{
    CApertureList list(false);
    auto table = NewEIEDcodeTable();
    ASSERT_TRUE(ParseEIEAperture("LAD10C0.01", list, *table));
    ASSERT_TRUE(ParseEIEAperture("LAD10C0.02", list, *table));
    // The first definition keeps D10 with its 25400, and the second goes to another number, which
    // Translate(10) now returns. Code that used 10 directly would get the older aperture.
    const int moved = table->Translate(10);
    EXPECT_NE(moved, 10);
    EXPECT_EQ(list.GetWidth(10), 25400);
    EXPECT_EQ(list.GetWidth(moved), 50800);

    // D-codes beyond the 999-entry table are mapped beside it.
    ASSERT_TRUE(ParseEIEAperture("LAD1500C0.01", list, *table));
    ASSERT_TRUE(ParseEIEAperture("LAD1500C0.03", list, *table));
    const int moved1500 = table->Translate(1500);
    EXPECT_NE(moved1500, 1500);
    EXPECT_EQ(list.GetWidth(moved1500), 76200);
    // A D-code that was not moved translates to itself, also at the end of the table.
    EXPECT_EQ(table->Translate(998), 998);
    EXPECT_EQ(table->Translate(999), 999);
}

TEST_F(EieTest, BadAperturesAreRefused)
{
    CApertureList list(false);
    auto table = NewEIEDcodeTable();
    // In turn: a number too large, a negative one, none at all, a statement cut short, and a
    // negative size. Each must log exactly one message.
    for (const char* bad : {"LAD30000C0.01", "LAD-5C0.01", "LADC0.01", "LA", "LAD12C-0.01"}) {
        ResetLogList();
        EXPECT_FALSE(ParseEIEAperture(bad, list, *table)) << bad;
        EXPECT_EQ(LogEntries().size(), 1u) << bad;
    }
    // The D-code 12 itself was acceptable and only its size was refused, so no half-made entry may
    // stay in the list.
    EXPECT_FALSE(list.IsDefined(12));
}

TEST_F(EieTest, StepAndRepeat)
{
    tagEIESTEPREPEAT sr;
    ASSERT_TRUE(ParseEIEStepRepeat("SR3,1.5,2,0.75", sr));
    // The fields come as x count, x step, y count, y step, so the 2 in third place is yCount.
    EXPECT_EQ(sr.xCount, 3);
    EXPECT_EQ(sr.yCount, 2);
    // Steps are read in the design's current units, so the expected value is converted with the
    // same units instead of being written as a fixed number.
    EXPECT_EQ(sr.xStep, ToDbUnitsByCode(1.5, GetDesignEnv().Units));
    EXPECT_EQ(sr.yStep, ToDbUnitsByCode(0.75, GetDesignEnv().Units));
    // A zero or negative count, missing fields and a count beyond 32 bits are refused, and xCount
    // stays at its initial 1.
    for (const char* bad : {"SR0,1,1,1", "SR3,1.5", "SR", "SR1,1,-2,1", "SR99999999999,1,1,1"}) {
        tagEIESTEPREPEAT other;
        EXPECT_FALSE(ParseEIEStepRepeat(bad, other)) << bad;
        EXPECT_EQ(other.xCount, 1) << bad;
    }
}

}  // namespace
