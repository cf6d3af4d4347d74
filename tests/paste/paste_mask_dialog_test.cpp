// The Generate / Optimize Paste Mask dialog's model: which sides and controls it offers for each
// command, the length, count and corner edits with their warnings, the thru-hole drill layer it
// starts with and hands back, and the parameter mode of the macro editor.
#include <gtest/gtest.h>

#include <string>

#include "appsvc/DefaultRecords.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "mask/MaskFixture.h"
#include "stencil/paste/PasteMaskDialog.h"

namespace {

using Dlg = CPasteMaskDlg;

// Gives the dialog tests a context with copper on both sides and nothing else. Tests that need a
// paste layer, a drawn mask or a select group copy it and set the flag.
class PasteMaskDialogTest : public MaskTest {
protected:
    void SetUp() override
    {
        MaskTest::SetUp();
        // The tests type lengths such as 0.002 and expect them to be read as inches, so the unit
        // is fixed here.
        GetDesignEnv().Units = kUnitInch;
        GetDesignEnv().ViewMetric = 0;
        HeadlessUiPort().Clear();
        m_copper.hasTop = m_copper.hasBottom = true;
    }
    // Returns an empty string when no box was shown, so comparing with an empty text also tests
    // that no warning came.
    std::string LastBox()
    {
        const auto boxes = HeadlessUiPort().Messages();
        return boxes.empty() ? std::string() : boxes.back().request.text;
    }
    Dlg::Context m_copper;
};

TEST_F(PasteMaskDialogTest, SidesAndControlsOfEachCommand)
{
    Dlg::Context withPasteTop = m_copper;
    withPasteTop.hasPasteTop = true;
    Dlg::Context drawnTop = withPasteTop;
    drawnTop.drawnTop = true;
    const struct {
        bool generate;
        Dlg::Context context;
        // top stands for both enabled and checked, as the side starts ticked whenever it is
        // offered. convert is the tick alone; the box itself is enabled for every Optimize row.
        bool top, bottom, tolerance, convert, fixShown;
        const char* caption;
    } cases[] = {
        {true, m_copper, true, true, false, false, false, "Generate Paste Mask"},
        // Without a Paste Top layer Optimize cannot offer the top side; Generate can.
        {false, m_copper, false, false, true, false, true, "Optimize Paste Mask"},
        {false, withPasteTop, true, false, true, false, true, "Optimize Paste Mask"},
        {false, drawnTop, true, false, true, true, true, "Optimize Paste Mask"},
    };
    for (const auto& c : cases) {
        Dlg d(DefaultRecords().PasteMask, c.generate, c.context);
        SCOPED_TRACE(c.caption);
        EXPECT_STREQ(d.Caption(), c.caption);
        EXPECT_STREQ(d.GroupTitle(), c.generate ? "Generate" : "Optimize");
        EXPECT_EQ(d.IsEnabled(Dlg::kTopMask), c.top);
        EXPECT_EQ(d.IsChecked(Dlg::kTopMask), c.top);
        EXPECT_EQ(d.IsEnabled(Dlg::kBottomMask), c.bottom);
        EXPECT_EQ(d.IsEnabled(Dlg::kTolerance), c.tolerance);
        // Available in Optimize whether or not the layer is drawn. Only a drawn layer makes it
        // start ticked.
        EXPECT_EQ(d.IsEnabled(Dlg::kConvertDrawn), !c.generate);
        EXPECT_EQ(d.IsChecked(Dlg::kConvertDrawn), c.convert);
        EXPECT_EQ(d.IsVisible(Dlg::kFixErrors), c.fixShown);
        // Generation repairs every error it can.
        if (c.generate) {
            // The box is hidden in this mode, so the setting has to be on without the user's
            // doing.
            EXPECT_TRUE(d.settings.FixErrors);
        }
        EXPECT_EQ(d.Text(Dlg::kMaxErrors), "1000");
        EXPECT_EQ(d.Text(Dlg::kUndersize), FormatCoord(15240));
    }
}

TEST_F(PasteMaskDialogTest, RoundCornerPercentIsAWholeNumberFromOneToFifty)
{
    const char* const invalid = "Round corner percent value is invalid (valid range is 1 to 50), restored to original value.";
    const struct {
        const char* text;
        bool ok;
        // What the settings hold afterwards: the typed number if it is accepted, otherwise the 10
        // they started with. 2.5 is refused and not cut down to 2.
        int stored;
    } cases[] = {{"0", false, 10}, {"1", true, 1}, {"50", true, 50}, {"51", false, 10}, {"", false, 10},
                 {"2.5", false, 10}, {"-3", false, 10}};
    for (const auto& c : cases) {
        HeadlessUiPort().Clear();
        Dlg d(DefaultRecords().PasteMask, true, m_copper);
        // The corner controls follow "Round Corners:".
        EXPECT_FALSE(d.IsEnabled(Dlg::kCornerValue));
        // The edit stays disabled until this box is ticked, so that has to happen before a value
        // is typed.
        d.SetChecked(Dlg::kRoundCorners, true);
        ASSERT_TRUE(d.IsEnabled(Dlg::kCornerValue));
        EXPECT_EQ(d.Text(Dlg::kCornerValue), "10");
        d.SetText(Dlg::kCornerValue, c.text);
        // Leaving the edit is what judges the text. The result tells whether it was accepted, and
        // the checks below cover the stored value, the text shown and the warning.
        EXPECT_EQ(d.KillFocus(Dlg::kCornerValue), c.ok) << c.text;
        EXPECT_EQ(d.settings.PercentValue, c.stored) << c.text;
        EXPECT_EQ(d.Text(Dlg::kCornerValue), std::to_string(c.stored)) << c.text;
        EXPECT_EQ(LastBox(), c.ok ? std::string() : std::string(invalid)) << c.text;
    }
}

TEST_F(PasteMaskDialogTest, AmountModeTakesALengthIntoTheSameEdit)
{
    Dlg d(DefaultRecords().PasteMask, true, m_copper);
    d.SetChecked(Dlg::kRoundCorners, true);
    // Percent and amount share one edit but keep separate values. Changing the mode puts the value
    // of the new mode into it.
    d.SetChecked(Dlg::kAmount, true);
    EXPECT_FALSE(d.settings.Percent);
    EXPECT_EQ(d.Text(Dlg::kCornerValue), FormatCoord(12700));
    d.SetText(Dlg::kCornerValue, "0.002");
    EXPECT_TRUE(d.KillFocus(Dlg::kCornerValue));
    // 0.002 inch at 2,540,000 units to the inch is 5,080.
    EXPECT_EQ(d.settings.AmountValue, 5080);
    d.SetText(Dlg::kCornerValue, "-0.002");
    EXPECT_FALSE(d.KillFocus(Dlg::kCornerValue));
    EXPECT_EQ(LastBox(), "Round corner amount value is invalid, restored to original value.");
    // A refused text falls back to the last accepted amount, not to the 12,700 the dialog opened
    // with.
    EXPECT_EQ(d.settings.AmountValue, 5080);
    d.SetChecked(Dlg::kPercent, true);
    // The percentage was not touched by the edits made in amount mode.
    EXPECT_EQ(d.Text(Dlg::kCornerValue), "10");
}

TEST_F(PasteMaskDialogTest, LengthAndCountEditsRestoreTheirValueWithTheirWarning)
{
    const struct {
        int edit;
        const char* warning;
    } cases[] = {
        {Dlg::kUndersize, "Desired undersize is invalid, restored to original value."},
        {Dlg::kTolerance, "Mask opening to electrical pad alignment tolerance is invalid, restored to original value."},
        {Dlg::kFinePitchSpacing, "Fine pitch pad spacing is invalid, restored to original value."},
        {Dlg::kPerpendicular, "Fine pitch pad perpendicular undersize is invalid, restored to original value."},
        {Dlg::kParallel, "Fine pitch pad parallel undersize is invalid, restored to original value."},
        {Dlg::kIgnoreSize, "Ignore pad size is invalid, restored to original value."},
        {Dlg::kMaxErrors, "Maximum error count is invalid, restored to original value."},
    };
    for (const auto& c : cases) {
        HeadlessUiPort().Clear();
        // Optimize mode is needed here, because the tolerance edit is disabled when generating.
        Dlg d(DefaultRecords().PasteMask, false, m_copper);
        // The fine pitch edits and the ignore size are disabled until these two boxes are ticked.
        d.SetChecked(Dlg::kDetectFinePitch, true);
        d.SetChecked(Dlg::kIgnoreSmall, true);
        // Taken before the edit, so the restored text is compared with what the user saw and not
        // with a number written here.
        const std::string before = d.Text(c.edit);
        d.SetText(c.edit, "-0.001");
        EXPECT_FALSE(d.KillFocus(c.edit)) << c.edit;
        EXPECT_EQ(LastBox(), c.warning);
        EXPECT_EQ(d.Text(c.edit), before) << c.edit;
        // Text that is no number is refused in the same way as a negative one.
        d.SetText(c.edit, "abc");
        EXPECT_FALSE(d.KillFocus(c.edit)) << c.edit;
    }
    Dlg d(DefaultRecords().PasteMask, true, m_copper);
    d.SetText(Dlg::kUndersize, "0.004");
    EXPECT_TRUE(d.KillFocus(Dlg::kUndersize));
    // 0.004 inch is 10,160 units.
    EXPECT_EQ(d.settings.Undersize, 10160);
    // A plus sign is accepted, and so is zero: a maximum of 0 is a valid setting that ends a run
    // after its first error.
    d.SetText(Dlg::kMaxErrors, "+0");
    EXPECT_TRUE(d.KillFocus(Dlg::kMaxErrors));
    EXPECT_EQ(d.settings.MaximumErrors, 0);
}

TEST_F(PasteMaskDialogTest, FinePitchAndSmallPadBoxesEnableTheirEdits)
{
    Dlg d(DefaultRecords().PasteMask, false, m_copper);
    // With the default settings neither box is ticked, so everything that depends on them starts
    // disabled.
    for (const int c : {Dlg::kFinePitchSpacing, Dlg::kPerpendicular, Dlg::kParallel, Dlg::kEdgeToEdge,
                        Dlg::kCentreToCentre, Dlg::kIgnoreSize})
        EXPECT_FALSE(d.IsEnabled(c)) << c;
    d.SetChecked(Dlg::kDetectFinePitch, true);
    d.SetChecked(Dlg::kIgnoreSmall, true);
    for (const int c : {Dlg::kFinePitchSpacing, Dlg::kPerpendicular, Dlg::kParallel, Dlg::kEdgeToEdge,
                        Dlg::kCentreToCentre, Dlg::kIgnoreSize})
        EXPECT_TRUE(d.IsEnabled(c)) << c;
    EXPECT_TRUE(d.IsChecked(Dlg::kCentreToCentre));
    // The two ways of measuring exclude each other and rest on one flag, so choosing one clears
    // the other.
    d.SetChecked(Dlg::kEdgeToEdge, true);
    EXPECT_TRUE(d.settings.FinePitchEdgeToEdge);
    EXPECT_FALSE(d.IsChecked(Dlg::kCentreToCentre));
}

TEST_F(PasteMaskDialogTest, TheDrillLayerStartsAtTheDesignsNcLayerAndOkHandsItBack)
{
    // The design: layer 2 is its only NC layer.
    Dlg::Context c = Dlg::ContextOf(*m_table, false, false);
    // Layers are counted from 0 in the settings and from 1 on screen: layer 2 is listed and shown
    // as 3.
    EXPECT_EQ(c.drillLayer, 2);
    ASSERT_EQ(c.drillLayerRows.size(), 1u);
    EXPECT_EQ(c.drillLayerRows[0].rfind("3 ", 0), 0u);
    const struct {
        const char* text;
        // The typed number less one, so 5 gives layer 4. A text that names no layer, such as None,
        // 0 or x2, gives -1, which stands for no drill layer.
        int layer;
    } cases[] = {{nullptr, 2}, {"None", -1}, {"5", 4}, {"0", -1}, {"x2", -1}};
    for (const auto& k : cases) {
        Dlg d(DefaultRecords().PasteMask, true, c);
        // Each case builds a new dialog from the same context, so the text typed in the case
        // before does not carry over.
        EXPECT_EQ(d.Text(Dlg::kDrillLayer), "3");
        if (k.text)
            d.SetText(Dlg::kDrillLayer, k.text);
        // The text is not checked when it loses the focus.
        EXPECT_TRUE(d.KillFocus(Dlg::kDrillLayer));
        // One side is cleared so that the checks after OK see both a ticked and an unticked box
        // handed back.
        d.SetChecked(Dlg::kBottomMask, false);
        // OK succeeds even with a text that names no layer; it is turned into -1 without a
        // complaint.
        EXPECT_TRUE(d.OnOK());
        EXPECT_EQ(d.settings.ThruDrillLayer, k.layer) << (k.text ? k.text : "as shown");
        EXPECT_TRUE(d.settings.Top);
        EXPECT_FALSE(d.settings.Bottom);
    }
    Dlg d(DefaultRecords().PasteMask, true, c);
    // Takes the layer's index, 6, and shows it as 7; the current layer read back is 6 again.
    d.PickDrillLayer(6);
    EXPECT_EQ(d.Text(Dlg::kDrillLayer), "7");
    EXPECT_EQ(d.CurrentDrillLayer(), 6);
    // Without an NC layer the edit says so.
    Layer(2)->Type = LT_DRAWING;
    // The context is built again from the table, because the one made at the start still holds the
    // NC layer.
    EXPECT_EQ(Dlg(DefaultRecords().PasteMask, true, Dlg::ContextOf(*m_table, false, false)).Text(Dlg::kDrillLayer), "None");
}

TEST_F(PasteMaskDialogTest, TheSelectGroupBoxNeedsItemsInTheGroup)
{
    CPasteMask s = DefaultRecords().PasteMask;
    // The stored setting is on for both dialogs, so what differs below comes from the context
    // alone.
    s.IgnoreSelectGroup = true;
    Dlg empty(s, false, m_copper);
    EXPECT_FALSE(empty.IsEnabled(Dlg::kIgnoreSelectGroup));
    // With an empty group the setting is switched off as well as its box disabled, so a value kept
    // from earlier does not reach the run.
    EXPECT_FALSE(empty.settings.IgnoreSelectGroup);
    Dlg::Context grouped = m_copper;
    grouped.selectGroupHasItems = true;
    Dlg some(s, false, grouped);
    EXPECT_TRUE(some.IsEnabled(Dlg::kIgnoreSelectGroup));
    EXPECT_TRUE(some.IsChecked(Dlg::kIgnoreSelectGroup));
}

TEST_F(PasteMaskDialogTest, TheMacroEditorsParameterModeEnablesEverySideAndSetting)
{
    // The last argument turns on the parameter mode. The context is left empty, with no copper,
    // paste layer or group, to show that the design does not limit what can be set.
    Dlg d(DefaultRecords().PasteMask, false, Dlg::Context{}, true);
    EXPECT_STREQ(d.Caption(), "Set Paste Mask Command Parameters");
    // The fine pitch and ignore size controls are enabled here without ticking the boxes they
    // otherwise depend on.
    for (const int c : {Dlg::kTolerance, Dlg::kFinePitchSpacing, Dlg::kPerpendicular, Dlg::kParallel, Dlg::kIgnoreSize,
                        Dlg::kConvertDrawn, Dlg::kTopMask, Dlg::kBottomMask, Dlg::kIgnoreSelectGroup, Dlg::kEdgeToEdge,
                        Dlg::kCentreToCentre})
        EXPECT_TRUE(d.IsEnabled(c)) << c;
}

}  // namespace
