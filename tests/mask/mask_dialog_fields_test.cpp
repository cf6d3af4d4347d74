// The edit parsing and common-setting controls the mask tools' dialogs share.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "appsvc/DefaultRecords.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "fab/mask/MaskDialogFields.h"
#include "layers/LayerFixture.h"
#include "platform/UiPort.h"

namespace {

// Exercises the helpers behind the mask dialogs: text to number, control number to setting, and
// the text shown once an edit is finished. The parsers report success by their return value and
// write the output only then. The control table turns a dialog's own numbers into fields of the
// settings, and an edit's text is replaced by the stored value at the end. The fixture sets the
// design to inches, on which the expected lengths rest: 0.001 inch is 2540 database units.
class MaskDialogFieldsTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        GetDesignEnv().Units = kUnitInch;
        GetDesignEnv().ViewMetric = 0;
    }
};

TEST_F(MaskDialogFieldsTest, LengthsAndWholeNumbersTakeOnlyWhatTheyAllow)
{
    const struct {
        const char* text;
        bool ok;
        int value;
    } lengths[] = {{"", true, 0}, {"0.001", true, 2540}, {"+0.002", true, 5080}, {"-0.001", false, 0},
                   {"1e3", false, 0}, {"0.0.1", false, 0}, {"abc", false, 0}};
    for (const auto& c : lengths) {
        SCOPED_TRACE(c.text);
        // No case expects -7, so finding it afterwards shows that a refused text left the output
        // untouched.
        int out = -7;
        EXPECT_EQ(MaskDlgParseLength(c.text, out), c.ok);
        EXPECT_EQ(out, c.ok ? c.value : -7);
    }
    const struct {
        const char* text;
        // The limits are wider than int, so 2147483648, one past INT_MAX, can be refused by range
        // instead of wrapping round. Both limits belong to the range: 1 and 50 pass, 0 and 51 do
        // not.
        long long low, high;
        bool ok;
        int value;
    } wholes[] = {{"", 0, INT_MAX, true, 0},
                  {"2147483647", 0, INT_MAX, true, INT_MAX},
                  {"2147483648", 0, INT_MAX, false, 0},
                  {"1", 1, 50, true, 1},
                  {"0", 1, 50, false, 0},
                  {"50", 1, 50, true, 50},
                  {"51", 1, 50, false, 0},
                  {"-1", 0, INT_MAX, false, 0},
                  {"1.5", 0, INT_MAX, false, 0}};
    for (const auto& c : wholes) {
        SCOPED_TRACE(c.text);
        int out = -7;
        // The third group of arguments bounds the value, while the character list bounds the text:
        // it has no point, so "1.5" is refused although it lies within the range.
        EXPECT_EQ(MaskDlgParseWhole(c.text, "0123456789+", c.low, c.high, out), c.ok);
        EXPECT_EQ(out, c.ok ? c.value : -7);
    }
}

TEST_F(MaskDialogFieldsTest, CommonControlsWorkOnTheSettingsByTheDialogsNumbers)
{
    const CMaskDlgCommonControls controls{.maxErrors = 10, .tolerance = 11, .detectFinePitch = 12, .edgeToEdge = 13,
                                          .centreToCentre = 14, .finePitchSpacing = 15, .ignoreSmall = 16,
                                          .ignoreSize = 17, .ignoreSelectGroup = 18, .fixErrors = 19};
    CMaskBase s;
    // One flag stands behind both radio buttons: true means control 13, false means control 14.
    // Starting from false, 14 has to read as checked.
    s.FinePitchEdgeToEdge = false;
    bool checked = true;
    // The return value tells whether the number belongs to a control at all; the state itself
    // comes out through the last argument.
    EXPECT_FALSE(controls.IsChecked(s, 99, checked));
    EXPECT_FALSE(controls.SetChecked(s, 99, true));
    EXPECT_TRUE(controls.IsChecked(s, 14, checked));
    EXPECT_TRUE(checked);
    // Switching a radio button off changes nothing; on moves its partner.
    EXPECT_TRUE(controls.SetChecked(s, 13, false));
    EXPECT_FALSE(s.FinePitchEdgeToEdge);
    EXPECT_TRUE(controls.SetChecked(s, 13, true));
    EXPECT_TRUE(s.FinePitchEdgeToEdge);
    EXPECT_TRUE(controls.SetChecked(s, 14, false));
    EXPECT_TRUE(s.FinePitchEdgeToEdge);
    EXPECT_TRUE(controls.SetChecked(s, 14, true));
    EXPECT_FALSE(s.FinePitchEdgeToEdge);
    const struct {
        int control;
        bool CMaskBase::*field;
    } boxes[] = {{12, &CMaskBase::DetectFinePitch}, {16, &CMaskBase::IgnoreSmallPads},
                 {18, &CMaskBase::IgnoreSelectGroup}, {19, &CMaskBase::FixErrors}};
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.control);
        for (const bool on : {true, false}) {
            EXPECT_TRUE(controls.SetChecked(s, b.control, on));
            EXPECT_EQ(s.*b.field, on);
            EXPECT_TRUE(controls.IsChecked(s, b.control, checked));
            EXPECT_EQ(checked, on);
        }
    }
    EXPECT_STREQ(controls.InvalidMessage(10), "Maximum error count is invalid, restored to original value.");
    EXPECT_STREQ(controls.InvalidMessage(17), "Ignore pad size is invalid, restored to original value.");
    EXPECT_EQ(controls.InvalidMessage(12), nullptr);
}

TEST_F(MaskDialogFieldsTest, DisplayValuesBecomeDatabaseUnitsOnlyWhenNonNegativeAndFinite)
{
    // 1e300 is finite but far beyond an int, so it must be refused before any conversion. NaN
    // compares false with everything, so a plain test for negative values would let it through.
    const struct {
        double value;
        bool ok;
        int db;
    } cases[] = {{0.0, true, 0}, {0.001, true, 2540}, {-0.0001, false, 0}, {1e300, false, 0},
                 {std::numeric_limits<double>::infinity(), false, 0}, {std::nan(""), false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        int out = -7;
        EXPECT_EQ(MaskDlgToDbUnits(c.value, out), c.ok);
        EXPECT_EQ(out, c.ok ? c.db : -7);
    }
    // A refused count keeps the old 3, while an empty text is accepted and stores 0.
    int count = 3;
    EXPECT_FALSE(MaskDlgTakeCount("-1", count));
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(MaskDlgTakeCount("", count));
    EXPECT_EQ(count, 0);
}

TEST_F(MaskDialogFieldsTest, AFinishedEditWarnsOnlyForARefusedTextAndShowsTheStoredValue)
{
    CMaskDlgTexts texts;
    texts.Set(5, "typed");
    // Messages from earlier work would spoil both the empty check and the count of one below.
    HeadlessUiPort().Clear();
    EXPECT_TRUE(texts.Finish(5, true, "Refused.", "0.010"));
    EXPECT_EQ(texts.Text(5), "0.010");
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
    texts.Set(5, "bad");
    EXPECT_FALSE(texts.Finish(5, false, "Refused.", "0.010"));
    EXPECT_EQ(texts.Text(5), "0.010");
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Refused.");
}

TEST(MaskDialogTexts, AnEditHasATextOnlyOnceSet)
{
    CMaskDlgTexts texts;
    EXPECT_FALSE(texts.Has(5));
    // Text gives an empty string for an edit that was never set, so only Has can tell that case.
    EXPECT_EQ(texts.Text(5), "");
    texts.Set(5, "0.010");
    EXPECT_TRUE(texts.Has(5));
    EXPECT_EQ(texts.Text(5), "0.010");
}

}  // namespace
