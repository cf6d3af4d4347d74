// Stack-up editor values: texts in their units, tolerances, type changes, the text form of the
// definition files and the requirement set property form.
#include <string>

#include "LayerFixture.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "layers/SUEValue.h"

using namespace pxdb;

namespace {

class SUEValueTest : public LayerTest {};

TEST_F(SUEValueTest, NumbersInTheirUnits)
{
    // The format is shared by all values: at most nine decimals, with trailing zeros cut back to
    // no fewer than two.
    SUEFormat() = {9, 2, true};
    // Lengths are held in one base unit whatever their type: 100000 to the millimetre, 2540 to the
    // mil. So 254000 reads 100.00 in mils, 0.10 in inches and 0.254 in centimetres. Integers round
    // halves away from zero, 2.5 to 3 and -2.5 to -3.
    struct Case {
        double value;
        int type;
        const char* text;
    } const cases[] = {
        {254000, SUE_MILS, "100.00"},
        {254000, SUE_INCHES, "0.10"},
        {150000, SUE_MM, "1.50"},
        {12700, SUE_MM, "0.127"},
        {2, SUE_DOUBLE, "2.00"},
        {254000, SUE_CM, "0.254"},
        {1234, SUE_MICRONS, "12.34"},
        {2.5, SUE_INTEGER, "3"},
        {-2.5, SUE_INTEGER, "-3"},
        {0, SUE_MM, "0.00"},
        {1.0 / 3, SUE_DOUBLE, "0.333333333"},
    };
    for (const Case& c : cases) {
        SUEValue v(c.value, {c.type}, false);
        EXPECT_EQ(v.ValueText(), c.text) << c.value << " type " << c.type;
        // Without a tolerance or blank-when-zero the full text is just the number.
        EXPECT_EQ(v.Text(), c.text) << c.value << " type " << c.type;
    }
    // Switching between length types keeps the number.
    SUEValue v(254000, {SUE_MILS, SUE_INCHES}, false);
    EXPECT_TRUE(v.SetType(SUE_INCHES));
    EXPECT_EQ(v.Text(), "0.10");
    EXPECT_DOUBLE_EQ(v.Value(), 254000);
    // False here means nothing changed, since inches is already the type; the next line gets false
    // because the type is refused.
    EXPECT_FALSE(v.SetType(SUE_INCHES));
    EXPECT_FALSE(v.SetType(SUE_MM));  // not allowed
}

TEST_F(SUEValueTest, TrimmingAndDecimals)
{
    // The decimals limit wins over the minimum: 0 with a minimum of 2 gives 100, and its own zeros
    // are not trimmed. With a minimum of 0 the point goes too, so 2.000 becomes 2. Without
    // trimming all the decimals stay.
    struct Case {
        int decimals, minDecimals;
        bool trim;
        double value;
        const char* text;
    } const cases[] = {
        {0, 2, true, 100, "100"},  {2, 0, true, 1.5, "1.5"},     {3, 0, true, 2, "2"},
        {3, 2, false, 2, "2.000"}, {9, 4, true, 1.25, "1.2500"},
    };
    for (const Case& c : cases) {
        SUEFormat() = {c.decimals, c.minDecimals, c.trim};
        EXPECT_EQ(SUEValue(c.value, {SUE_DOUBLE}, false).Text(), c.text) << c.value;
    }
}

TEST_F(SUEValueTest, BlankWhenZero)
{
    SUEValue v(0.4, {SUE_INTEGER}, true);
    EXPECT_EQ(v.ValueText(), "");  // rounds to 0
    EXPECT_EQ(v.Text(), "0");  // the record's text is empty only for 0 itself
    v.SetValue(0.6, SUE_INTEGER);
    EXPECT_EQ(v.ValueText(), "1");
    v.SetValue(0, SUE_INTEGER);
    EXPECT_EQ(v.Text(), "");
    // Only the number is blanked. The tolerance, 10000 / 100000 = 0.10, is still shown, with the
    // space that normally parts it from the number.
    SUEValue len(0, 10000, 10000, false, {SUE_MM}, true);
    EXPECT_EQ(len.Text(), " (+/- 0.10)");
}

TEST_F(SUEValueTest, ToleranceTexts)
{
    SUEFormat() = {9, 2, true};
    // Equal plus and minus tolerances share one +/- text; unequal ones are written apart, each
    // with its sign.
    EXPECT_EQ(SUEValue(0, 10000, 10000, false, {SUE_MM}, false).ToleranceText(), " (+/- 0.10)");
    // Percent tolerances are written as they are held, with no unit conversion.
    EXPECT_EQ(SUEValue(100, 5, 15, true, {SUE_DOUBLE}, false).ToleranceText(), " (+5.00%, -15.00%)");
    EXPECT_EQ(SUEValue(100, 10, 10, true, {SUE_DOUBLE}, false).ToleranceText(), " (+/- 10.00%)");
    SUEValue mm(150000, 10000, 5000, false, {SUE_MM}, false);
    EXPECT_EQ(mm.Text(), "1.50 (+0.10, -0.05)");
    // For this absolute tolerance the unit comes last, after value and tolerance. In the percent
    // case below it follows the value, since the tolerance is not in that unit.
    EXPECT_EQ(mm.FullText(false), "1.50  (+0.10, -0.05) MM");
    SUEValue ohms(50, 10, 10, true, {SUE_INTEGER}, false);
    // The argument picks the word for a plain integer: Ohms when true, Integer when false.
    EXPECT_EQ(ohms.FullText(true), "50 Ohms  (+/- 10.00%)");
    EXPECT_EQ(SUEValue(50, {SUE_INTEGER}, false).FullText(false), "50 Integer");
    SUEValue none(5, {SUE_MM}, false);
    EXPECT_EQ(none.ToleranceText(), "");
    SUEValue blank(0, 0, 0, false, {SUE_MM}, true);
    EXPECT_EQ(blank.ToleranceText(), "");
}

TEST_F(SUEValueTest, PercentAndAbsoluteTolerances)
{
    // With a value of 100 a tolerance of 10 is also 10 percent, so the numbers stay the same in
    // both directions.
    SUEValue v(100, 10, 5, false, {SUE_DOUBLE}, false);
    EXPECT_TRUE(v.SetPercent(true));
    EXPECT_DOUBLE_EQ(v.TolPlus(), 10);
    EXPECT_DOUBLE_EQ(v.TolMinus(), 5);
    EXPECT_FALSE(v.SetPercent(true));
    EXPECT_TRUE(v.SetPercent(false));
    EXPECT_DOUBLE_EQ(v.TolPlus(), 10);
    EXPECT_DOUBLE_EQ(v.TolMinus(), 5);
    // No percentage can be taken of 0, so the tolerance becomes 0 rather than the result of a
    // division by zero.
    SUEValue zero(0, 3, 3, false, {SUE_DOUBLE}, false);
    zero.SetPercent(true);
    EXPECT_DOUBLE_EQ(zero.TolPlus(), 0);
    SUEValue plain(7, {SUE_DOUBLE}, false);
    EXPECT_TRUE(plain.SetPercent(false));  // gains a tolerance
    EXPECT_TRUE(plain.HasTolerance());
    // The tolerance just gained starts at 0, so setting 0 is no change.
    EXPECT_FALSE(plain.SetTolPlus(0));
    EXPECT_TRUE(plain.SetTolPlusFromText("2"));
    EXPECT_DOUBLE_EQ(plain.TolPlus(), 2);
    SUEValue mm(100000, {SUE_MM}, false);
    // Tolerance text is read in the unit of the value: 0.05 mm is 0.05 * 100000 = 5000.
    EXPECT_TRUE(mm.SetTolMinusFromText("0.05"));
    EXPECT_DOUBLE_EQ(mm.TolMinus(), 5000);
}

TEST_F(SUEValueTest, TypeChangesBetweenPlainAndLengthUseTheDesignUnits)
{
    // Turning a length into a plain number has to pick a unit, and that comes from the design, so
    // both settings are made before the first type change. In millimetres 254000 becomes 2.54, and
    // going back multiplies by 100000 again.
    GetDesignEnv().Units = kUnitMillimetre;
    GetDesignEnv().ViewMetric = 1;
    SUEValue v(254000, {SUE_MM, SUE_INTEGER, SUE_DOUBLE}, false);
    EXPECT_TRUE(v.SetType(SUE_INTEGER));
    EXPECT_DOUBLE_EQ(v.Value(), 2.54);
    EXPECT_TRUE(v.SetType(SUE_MM));
    EXPECT_DOUBLE_EQ(v.Value(), 254000);
}

TEST_F(SUEValueTest, SettersReportChanges)
{
    // The first type listed becomes the current one, and the value starts at 0, which is why
    // setting 0 next reports no change.
    SUEValue v({SUE_MM, SUE_MILS}, false);
    EXPECT_EQ(v.Type(), SUE_MM);
    EXPECT_FALSE(v.SetValue(0, SUE_MM));
    // A type outside the allowed list is refused and the value stays as it was.
    EXPECT_FALSE(v.SetValue(1, SUE_INCHES));
    EXPECT_TRUE(v.SetValueFromText("1", SUE_MILS));
    EXPECT_DOUBLE_EQ(v.Value(), 2540);
    EXPECT_FALSE(v.SetValueFromText("1", SUE_CM));
    // This counts as a change because the value was 2540.
    EXPECT_TRUE(v.SetValueFromText("", SUE_MILS));  // empty is 0
    EXPECT_FALSE(v.SetBlankZero(false));
    EXPECT_TRUE(v.SetHasTolerance(true));
    SUEValue all;
    EXPECT_EQ(all.Type(), SUE_DOUBLE);
    EXPECT_TRUE(all.IsAllowed(SUE_MICRONS));
    // An empty type list falls back to integer.
    EXPECT_EQ(SUEValue({}, false).Type(), SUE_INTEGER);
    SUEValue other(5, 1, 1, false, {SUE_MM}, true);
    SUEValue copy({SUE_INTEGER}, false);
    EXPECT_TRUE(copy.Assign(other));
    EXPECT_FALSE(copy.Assign(other));
    // Equals leaves the blank-when-zero setting out of the comparison: it is true in other and
    // false in copy.
    EXPECT_TRUE(copy.Equals(other));
    EXPECT_FALSE(copy.BlankZero());  // kept its own
    // SetAll also clears the value, 5 before this call, and allows the type it is given.
    copy.SetAll(SUE_CM, true, true, 10, 10);
    EXPECT_TRUE(copy.IsAllowed(SUE_CM));
    EXPECT_DOUBLE_EQ(copy.Value(), 0);
    EXPECT_FALSE(copy.Equals(other));
}

TEST_F(SUEValueTest, TextForm)
{
    SUEValue v(12700, {SUE_MM, SUE_INCHES, SUE_MILS, SUE_CM, SUE_MICRONS}, true);
    // The allowed types are written in ascending order, not in the order given, so the current
    // type needs its own field. The value is written in base units, not in the unit of its type.
    EXPECT_EQ(v.ToText(), "SUEValue{BlankZero{1}, ValidTypes{2,3,4,5,6}, 5, 12700.000000}");
    SUEValue t(50, 10, 5, true, {SUE_INTEGER}, false);
    // A tolerance adds three fields: plus, minus and the percent flag.
    EXPECT_EQ(t.ToText(), "SUEValue{BlankZero{0}, ValidTypes{1}, 1, 50.000000, 10.000000, 5.000000, 1}");
    SUEValue back;
    ASSERT_TRUE(back.FromText("  " + t.ToText() + " "));
    EXPECT_TRUE(back.Equals(t));
    EXPECT_EQ(back.ToText(), t.ToText());
    // The same object is read into again, so what the first text left must go: its tolerance, and
    // integer as an allowed type.
    ASSERT_TRUE(back.FromText(v.ToText()));
    EXPECT_TRUE(back.Equals(v));
    EXPECT_TRUE(back.BlankZero());
    EXPECT_FALSE(back.IsAllowed(SUE_INTEGER));

    // After ValidTypes come either two fields or five; one, three and six are refused. So are type
    // numbers that do not exist, a wrong or unbraced head and a brace left open.
    const char* bad[] = {
        "SUEValue{BlankZero{1}, 5, 12700.000000}",  // no ValidTypes
        "Value{ValidTypes{1}, 1, 2}",
        "SUEValue ValidTypes{1}, 1, 2",
        "SUEValue{ValidTypes{1,9}, 1, 2}",
        "SUEValue{ValidTypes{1}, 8, 2}",
        "SUEValue{ValidTypes{1}, 1}",
        "SUEValue{ValidTypes{1}, 1, 2, 3}",
        "SUEValue{ValidTypes{1}, 1, 2, 3, 4, 1, 9}",
        "SUEValue{ValidTypes{1, 1, 2}",
        "",
    };
    for (const char* b : bad) {
        SUEValue x;
        EXPECT_FALSE(x.FromText(b)) << b;
    }
}

TEST_F(SUEValueTest, PropertyForm)
{
    SUEFormat() = {9, 2, true};
    SUEValue mils(254000, 2540, 2540, false, {SUE_MILS, SUE_MM}, false);
    CReqSetProperty p;
    mils.ToProperty(p);
    // Lengths go out in millimetres even when the value is in mils: 254000 / 100000 = 2.54, and
    // the tolerance 2540 becomes 0.0254.
    EXPECT_DOUBLE_EQ(p.value, 2.54);
    EXPECT_EQ(p.unit, kReqSetUnitMM);
    EXPECT_DOUBLE_EQ(p.tolPlus, 0.0254);
    EXPECT_DOUBLE_EQ(p.tolMinus, 0.0254);
    EXPECT_FALSE(p.tolPercent);

    SUEValue back({SUE_MM, SUE_MILS}, false);
    back.FromProperty(p);
    EXPECT_EQ(back.Type(), SUE_MM);
    EXPECT_DOUBLE_EQ(back.Value(), 254000);
    EXPECT_TRUE(back.HasTolerance());
    EXPECT_DOUBLE_EQ(back.TolPlus(), 2540);

    SUEValue ohms(50, {SUE_INTEGER}, false);
    CReqSetProperty q;
    // Filled in beforehand to show that ToProperty clears the tolerance of a value that has none,
    // instead of leaving an old one in place.
    q.tolPlus = 1;
    ohms.ToProperty(q);
    EXPECT_EQ(q.unit, kReqSetUnitOhms);
    EXPECT_DOUBLE_EQ(q.value, 50);
    EXPECT_FALSE(IsReqSetSet(q.tolPlus));

    CReqSetProperty untol;
    untol.value = 1.5;
    untol.unit = kReqSetUnitMM;
    // A plus tolerance of 0 with no minus counts as no tolerance, so the text ends after the
    // number.
    untol.tolPlus = 0;
    SUEValue got({SUE_MM}, false);
    got.FromProperty(untol);
    EXPECT_FALSE(got.HasTolerance());
    EXPECT_EQ(got.Text(), "1.50");
}

}  // namespace
