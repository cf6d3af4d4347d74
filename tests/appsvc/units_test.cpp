/*
 * Checks the conversion of lengths to and from integer database units, 2540000 to the inch and
 * 100000 to the millimetre, and the reading and writing of such lengths as text. Some functions
 * get the unit code and the metric flag as arguments, while others take unit, decimals and
 * trailing zeros from the shared design environment. Tests of the second kind therefore call
 * Units() first, and a later call changes what the same number looks like. Values out of range are
 * either saturated or refused, depending on the function called.
 */
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "appsvc/Units.h"
#include "core/Log.h"

namespace {

class UnitsTest : public AppTest {};

struct ToDbCase {
    double value;
    bool metric;
    int code;
    int expected;
};

TEST_F(UnitsTest, ToDbUnitsFollowsTheFactorTable)
{
    // The result is the value times the code's factor, times 25.4 when the metric flag is off. For
    // one mil that is 1 * 100 * 25.4 = 2540, and for one micron with the flag on 1 * 100 = 100.
    // The halves are exact only after scaling: 0.125 micron is 12.5 units and gives 13, where
    // rounding to even would give 12.
    const ToDbCase cases[] = {
        {1, false, kUnitInch, 2540000},
        {1, false, kUnitMil, 2540},
        {1, true, kUnitCentimetre, 1000000},
        {1, true, kUnitMillimetre, 100000},
        {1, true, kUnitMicron, 100},
        {0.0005, false, kUnitInch, 1270},
        {0.25, false, kUnitInch, 635000},
        {-1, false, kUnitInch, -2540000},
        {2.5, true, kUnitMillimetre, 250000},
        // halves away from zero
        {0.005, true, kUnitMicron, 1},
        {-0.005, true, kUnitMicron, -1},
        {0.125, true, kUnitMicron, 13},
        {-0.125, true, kUnitMicron, -13},
        {0.375, true, kUnitMicron, 38},
        // the metric flag decides the 25.4, not the code
        {1, true, kUnitInch, 100000},
        {1, false, kUnitMillimetre, 2540000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToDbUnits(c.value, c.metric, c.code), c.expected) << c.value << " " << c.metric << " " << c.code;
}

TEST_F(UnitsTest, InvalidCodesAndNonNumbersGiveZero)
{
    // Only the difference to this count is checked, so errors logged earlier do not matter.
    long errors = GetLogErrorCount();
    EXPECT_EQ(ToDbUnits(1, false, 5), 0);
    EXPECT_EQ(ToDbUnits(1, false, -1), 0);
    EXPECT_EQ(ToDbUnits(std::nan(""), false, 0), 0);
    EXPECT_DOUBLE_EQ(FromDbUnits(100, true, 7), 0.0);
    EXPECT_EQ(UnitFactor(9), 0.0);
    EXPECT_EQ(GetLogErrorCount(), errors + 1);  // reported once
}

TEST_F(UnitsTest, OutOfRangeValuesSaturateOrAreRefused)
{
    // 1000 inches are 2540000000 units, above INT_MAX (2147483647), so the plain form stops at the
    // limit.
    EXPECT_EQ(ToDbUnits(1000, false, kUnitInch), INT_MAX);
    EXPECT_EQ(ToDbUnits(-1000, false, kUnitInch), INT_MIN);
    // The start value 7 shows that a refusal writes 0 and does not leave the old content.
    int out = 7;
    EXPECT_FALSE(ToDbUnitsChecked(1000, false, kUnitInch, out));
    EXPECT_EQ(out, 0);
    // This is -2147483650 units, two below INT_MIN. 845 inches are the most whole inches that fit,
    // since 846 would be 2148840000.
    EXPECT_FALSE(ToDbUnitsChecked(-21474.8365, true, kUnitMillimetre, out));
    EXPECT_TRUE(ToDbUnitsChecked(845, false, kUnitInch, out));
    EXPECT_EQ(out, 2146300000);
    EXPECT_TRUE(ToDbUnitsChecked(-0.5, false, kUnitMil, out));
    EXPECT_EQ(out, -1270);
}

TEST_F(UnitsTest, UserAndCodeFormsUseTheDesignOrTheCode)
{
    Units(kUnitMil, 2, false);
    // The user form takes the unit from the design, here mils. The forms by code take the metric
    // flag from the code as well, so a micron gets no 25.4 even though the design is in mils.
    EXPECT_EQ(UserToDbUnits(1, false), 2540);
    EXPECT_EQ(ToDbUnitsByCode(1, kUnitMicron), 100);
    EXPECT_EQ(ToDbUnitsByCode(1, kUnitMil), 2540);
    EXPECT_DOUBLE_EQ(DbToUserUnits(2540, false), 1.0);
    EXPECT_DOUBLE_EQ(FromDbUnits(2540000, false, kUnitInch), 1.0);
    EXPECT_DOUBLE_EQ(FromDbUnits(100000, true, kUnitMillimetre), 1.0);
    // The factor of a mil without the 25.4, which the conversions apply separately.
    EXPECT_DOUBLE_EQ(CurrentUnitFactor(), 100.0);
}

TEST_F(UnitsTest, UnitNamesAndMetricCodes)
{
    // Upper or lower case and a plural ending make no difference, and an empty name counts as
    // inches.
    EXPECT_EQ(ParseUnitName("mm"), kUnitMillimetre);
    EXPECT_EQ(ParseUnitName("MILS"), kUnitMil);
    EXPECT_EQ(ParseUnitName("microns"), kUnitMicron);
    EXPECT_EQ(ParseUnitName("cm"), kUnitCentimetre);
    EXPECT_EQ(ParseUnitName("inch"), kUnitInch);
    EXPECT_EQ(ParseUnitName(""), kUnitInch);
    EXPECT_EQ(ParseUnitName("m"), kUnitMicron);  // no second letter: never read past the text
    EXPECT_FALSE(IsMetricUnits(0));
    EXPECT_FALSE(IsMetricUnits(1));
    EXPECT_TRUE(IsMetricUnits(2));
    EXPECT_TRUE(IsMetricUnits(4));
    Units(kUnitCentimetre, 2, false);
    EXPECT_STREQ(GetUnitsName(), "CM");
}

TEST_F(UnitsTest, FormatCoordDecimalsAndTrailingZeros)
{
    Units(kUnitInch, 4, false);
    EXPECT_EQ(FormatCoord(2540000), "1.0000");
    GetDesignEnv().NoTrailZeros = true;
    // One digit is kept after the point when trailing zeros are dropped: "1.0000" becomes "1.0"
    // and not "1".
    EXPECT_EQ(FormatCoord(2540000), "1.0");
    EXPECT_EQ(FormatCoord(6350000), "2.5");
    EXPECT_EQ(FormatCoord(-3175000), "-1.25");
    Units(kUnitMillimetre, 0, true);
    // Without decimals there is no point, and the zeros of the whole number must stay; dropping
    // them would turn 100 into 1.
    EXPECT_EQ(FormatCoord(10000000), "100");
    Units(kUnitMicron, 3, false);
    // INT_MIN has no positive counterpart in an int, so a formatter that negates the value as an
    // int would overflow here.
    EXPECT_EQ(FormatCoord(INT_MIN), "-21474836.480");
}

TEST_F(UnitsTest, TextsTakenEarlierStayAsTheyWere)
{
    // Each text is the caller's own: many later ones change none of the earlier.
    Units(kUnitInch, 1, false);
    std::vector<std::string> coords, lengths, reals;
    for (int i = 0; i < 12; ++i) {
        coords.push_back(FormatCoord(i * 2540000));
        lengths.push_back(FormatDbLength(i * 2540000.0));
        reals.push_back(FormatReal(i + 0.5));
    }
    EXPECT_EQ(coords.front(), "0.0");
    EXPECT_EQ(coords.back(), "11.0");
    EXPECT_EQ(lengths.front(), "0.0");
    EXPECT_EQ(reals.front(), "0.5");
    EXPECT_EQ(reals.back(), "11.5");
}

TEST_F(UnitsTest, FormatIntoCallerBufferIsCutToFit)
{
    Units(kUnitInch, 4, false);
    char small[4];
    // Four bytes hold three characters and the closing null, so "1.0000" is cut to "1.0".
    EXPECT_STREQ(FormatCoord(2540000, small, sizeof small), "1.0");
    // Without a buffer the result is null, whatever size is given.
    EXPECT_EQ(FormatCoord(2540000, nullptr, 10), nullptr);
    EXPECT_EQ(FormatDbLength(2540000.0, nullptr, 10), nullptr);
    char buf[40];
    EXPECT_STREQ(FormatLength(2540000, 2, false, buf, sizeof buf), "1.00");
    // kDesignDecimals takes the number of decimals from the design, 4 here, instead of a fixed
    // number.
    EXPECT_EQ(FormatLength(2540000, kDesignDecimals, false), "1.0000");
    EXPECT_EQ(FormatLength(100000, 3, true), "1.000");  // metric flag: no 25.4, the code's factor alone
}

TEST_F(UnitsTest, DbLengthRealAndArea)
{
    Units(kUnitMillimetre, 3, true);
    EXPECT_EQ(FormatDbLength(150000.0), "1.5");
    EXPECT_EQ(FormatReal(2.5), "2.5");
    EXPECT_EQ(FormatReal(3.0), "3");
    EXPECT_EQ(FormatReal(-0.125), "-0.125");
    // 1 followed by 300 digits: large numbers are written out in full and not with an exponent, so
    // the text can be far longer than a usual number.
    EXPECT_EQ(FormatReal(1e300).size(), 301u);
    Units(kUnitInch, 2, false);
    // The second argument is the least width, filled with spaces on the right. A negative area is
    // shown as zero.
    EXPECT_EQ(FormatArea(4.0, 8), "4.00    ");
    EXPECT_EQ(FormatArea(-1.0, 0), "0.00");
}

TEST_F(UnitsTest, NumberTextIsReadOrRefused)
{
    double v = 0;
    EXPECT_TRUE(ParseNumber(" 12.5 ", v));
    EXPECT_DOUBLE_EQ(v, 12.5);
    EXPECT_TRUE(ParseNumber("+1e-3", v));
    EXPECT_DOUBLE_EQ(v, 0.001);
    EXPECT_TRUE(ParseNumber("-.5", v));
    EXPECT_DOUBLE_EQ(v, -0.5);
    // The whole text apart from outer spaces has to be a finite number. Text after the number, a
    // decimal comma, overflow and "nan" are refused, and the 42 set before each call shows that
    // the output is then left alone.
    for (const char* bad : {"", "  ", "1,5", "12abc", "abc", "1e999", "nan", "--1", "+"}) {
        v = 42;
        EXPECT_FALSE(ParseNumber(bad, v)) << bad;
        EXPECT_EQ(v, 42);
    }
    // A view into a longer text is read only to its own end.
    std::string text = "123456";
    EXPECT_TRUE(ParseNumber(std::string_view(text).substr(0, 3), v));
    EXPECT_DOUBLE_EQ(v, 123);
    long long n = 0;
    EXPECT_TRUE(ParseInteger("-42", n));
    EXPECT_EQ(n, -42);
    EXPECT_FALSE(ParseInteger("99999999999999999999", n));
    EXPECT_FALSE(ParseInteger("4.2", n));
}

TEST_F(UnitsTest, NormalizeLengthEditOnKillFocus)
{
    Units(kUnitMil, 2, false);
    std::string edit = "12.3456";
    // Any other message, such as 256 here, leaves the text as the user is typing it; it is
    // rewritten only when the field loses the focus.
    EXPECT_FALSE(NormalizeLengthEdit(edit, 256, 2));
    EXPECT_EQ(edit, "12.3456");
    EXPECT_TRUE(NormalizeLengthEdit(edit, kEditKillFocus, 2));
    EXPECT_EQ(edit, "12.35");
    std::string bad = "twelve";
    EXPECT_FALSE(NormalizeLengthEdit(bad, kEditKillFocus, 2));
    EXPECT_EQ(bad, "twelve");
    std::string huge(200, '1');  // read as 79 digits: far beyond the 32-bit range, refused
    EXPECT_FALSE(NormalizeLengthEdit(huge, kEditKillFocus, 2));
    EXPECT_EQ(huge, std::string(200, '1'));
    // A small negative value rounds to zero without keeping its sign, so a second pass changes nothing.
    std::string small = "-0.470923";
    EXPECT_TRUE(NormalizeLengthEdit(small, kEditKillFocus, 0));
    EXPECT_EQ(small, "0");
    std::string kept = "-0.6";
    EXPECT_TRUE(NormalizeLengthEdit(kept, kEditKillFocus, 0));
    EXPECT_EQ(kept, "-1");
}

}  // namespace
