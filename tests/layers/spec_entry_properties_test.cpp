// "Spec Properties": a property's fields as texts, written back on OK (an empty number is "not
// set", units by name without case, the percent flag by "true" exactly), and the placement kept
// by OK only, read back bounded.
#include <string>

#include "LayerFixture.h"
#include "core/StringTable.h"
#include "layers/SpecEntryProperties.h"
#include "platform/Settings.h"

using namespace pxdb;
using Props = CSpecEntryProperties;

namespace {

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class SpecEntryPropertiesTest : public LayerTest {};

TEST_F(SpecEntryPropertiesTest, TextsOfEveryField)
{
    // Fields not assigned here, such as tolPlus and the reference value, stay unset and must show
    // as empty texts, while a value of 0 is a set number and shows as "0".
    CReqSetProperty p;
    p.name = StringId("Minimum Line Width");
    p.text = StringId("t");
    p.value = 0;
    p.unit = kReqSetUnitMM;
    p.tolMinus = 0.5;
    p.tolPercent = true;
    // 99 has no name among the units, and such a unit shows as "UNDEFINED".
    p.refUnit = 99;
    p.comment = StringId("c");
    Props dialog(p);
    EXPECT_EQ(dialog.Text(Props::kName), "Minimum Line Width");
    EXPECT_EQ(dialog.Text(Props::kValue), "0");
    EXPECT_EQ(dialog.Text(Props::kUnits), "MM");
    EXPECT_EQ(dialog.Text(Props::kTolPlus), "");
    EXPECT_EQ(dialog.Text(Props::kTolMinus), "0.5");
    EXPECT_EQ(dialog.Text(Props::kTolPercent), "true");
    EXPECT_EQ(dialog.Text(Props::kRefValue), "");
    EXPECT_EQ(dialog.Text(Props::kRefUnits), "UNDEFINED");
    EXPECT_EQ(dialog.Text(Props::kComment), "c");
    EXPECT_EQ(Props::UnitChoices().size(), 19u);
    EXPECT_EQ(Props::UnitChoices().front(), "MM");
    EXPECT_TRUE(Props::Widens(Props::kComment));
    EXPECT_FALSE(Props::Widens(Props::kName));
}

TEST_F(SpecEntryPropertiesTest, OkWritesTheTextsBack)
{
    // Each case types into one field, yet all four results are checked, so a text that leaks into
    // another field fails too.
    struct Case {
        int field;
        std::string text;
        double value, tolPlus;
        int unit;
        bool percent;
    };
    // Only an empty number text means unset. "12.5mm" is read up to the first character that does
    // not fit, giving 12.5, and "abc" gives 0. A unit that matches no name leaves 0, the unit of a
    // fresh property.
    const Case cases[] = {
        {Props::kValue, "", kReqSetUnset, kReqSetUnset, 0, false},
        {Props::kValue, "0", 0, kReqSetUnset, 0, false},
        {Props::kValue, "12.5mm", 12.5, kReqSetUnset, 0, false},
        {Props::kValue, "abc", 0, kReqSetUnset, 0, false},
        {Props::kUnits, "mm", kReqSetUnset, kReqSetUnset, kReqSetUnitMM, false},
        {Props::kUnits, "inches", kReqSetUnset, kReqSetUnset, 0, false},
        {Props::kTolPlus, "3", kReqSetUnset, 3, 0, false},
        {Props::kTolPercent, "TRUE", kReqSetUnset, kReqSetUnset, 0, false},
        {Props::kTolPercent, "true", kReqSetUnset, kReqSetUnset, 0, true},
    };
    for (const Case& c : cases) {
        CReqSetProperty p;
        // The dialog works on the caller's property: Ok writes the texts into p, which is then
        // checked directly.
        Props dialog(p);
        dialog.Text(c.field) = c.text;
        dialog.Ok(10, 20, 300, 200);
        EXPECT_EQ(p.value, c.value) << c.text;
        EXPECT_EQ(p.tolPlus, c.tolPlus) << c.text;
        EXPECT_EQ(p.unit, c.unit) << c.text;
        EXPECT_EQ(p.tolPercent, c.percent) << c.text;
    }
    // An emptied percent text keeps the flag.
    CReqSetProperty p;
    p.tolPercent = true;
    Props dialog(p);
    dialog.Text(Props::kTolPercent).clear();
    dialog.Text(Props::kName) = "N";
    // An emptied string field is written as id 0, unlike the emptied percent text, which changes
    // nothing.
    dialog.Text(Props::kText).clear();
    dialog.Ok(0, 0, 1, 1);
    EXPECT_TRUE(p.tolPercent);
    EXPECT_EQ(p.name, StringId("N"));
    EXPECT_EQ(p.text, 0u);
}

TEST_F(SpecEntryPropertiesTest, OkKeepsThePlacementWhichReadsBackBounded)
{
    int l = 0, t = 0, w = 0, h = 0;
    // With nothing saved yet the read reports false, and callers have to fall back to a placement
    // of their own.
    EXPECT_FALSE(Props::SavedPlacement(l, t, w, h));
    CReqSetProperty p;
    // A negative top is valid and must survive the round trip; the bounds apply to the sizes.
    Props(p).Ok(10, -20, 300, 200);
    ASSERT_TRUE(Props::SavedPlacement(l, t, w, h));
    EXPECT_EQ(l, 10);
    EXPECT_EQ(t, -20);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 200);
    // In turn: a number missing, a third number of zero, no numbers, a number too large for an
    // int, and one that fits an int but is too large for a size.
    for (const char* bad : {"1 2 3", "1 2 0 5", "a b c d", "1 2 3 99999999999999999999", "1 2 3 4000000"}) {
        // Overwrites the good placement stored above, so a false result comes from this text and
        // not from a missing setting.
        AppSettings().PutString("Settings", "SpecEntryPropertyDialogPos", bad);
        EXPECT_FALSE(Props::SavedPlacement(l, t, w, h)) << bad;
    }
}

TEST_F(SpecEntryPropertiesTest, WithoutAWindowTheDialogCancels)
{
    CReqSetProperty p;
    p.text = StringId("kept");
    // False tells the caller that nothing was accepted, and the text set before the call is still
    // there.
    EXPECT_FALSE(EditSpecProperty(p));
    EXPECT_EQ(p.text, StringId("kept"));
}

}  // namespace
