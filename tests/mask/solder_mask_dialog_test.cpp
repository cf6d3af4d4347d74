// The Generate / Optimize Solder Mask dialog's model: which sides and controls it offers for each
// command, the length and count edits with their warnings, and the dependent controls.
#include <gtest/gtest.h>

#include <string>

#include "appsvc/DefaultRecords.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "fab/mask/SolderMaskDialog.h"
#include "layers/LayerFixture.h"
#include "layers/LayerTypes.h"
#include "platform/UiPort.h"

namespace {

using Dlg = CSolderMaskDlg;

// Lengths are shown in inches, at 2,540,000 database units to the inch, so the default oversize of
// 20,320 reads 0.008000. The expected texts and values below depend on the units set here.
class SolderMaskDialogTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        GetDesignEnv().Units = kUnitInch;
        GetDesignEnv().ViewMetric = 0;
        // LastBox reads the port's message list, so boxes left by an earlier test would be taken
        // for this one's.
        HeadlessUiPort().Clear();
    }
    // An empty string stands for no box at all, which is what the edit test expects after a valid
    // entry.
    std::string LastBox()
    {
        const auto boxes = HeadlessUiPort().Messages();
        return boxes.empty() ? std::string() : boxes.back().request.text;
    }
};

TEST_F(SolderMaskDialogTest, SidesAndControlsOfEachCommand)
{
    struct Case {
        bool generate;
        Dlg::Context context;
        bool top, bottom, tolerance, convertEnabled, convert;
    };
    // Each context starts from copper on both sides and adds one mask layer, so a difference
    // between the rows comes from that mask alone.
    Dlg::Context copperOnly;
    copperOnly.hasTop = copperOnly.hasBottom = true;
    Dlg::Context withTopMask = copperOnly;
    withTopMask.hasMaskTop = true;
    Dlg::Context drawnBottom = copperOnly;
    drawnBottom.hasMaskBottom = true;
    drawnBottom.drawnBottom = true;
    const Case cases[] = {
        {true, copperOnly, true, true, false, false, false},
        {true, Dlg::Context{}, false, false, false, false, false},
        // Optimize needs the mask layer of a side as well as its copper.
        {false, copperOnly, false, false, true, true, false},
        {false, withTopMask, true, false, true, true, false},
        {false, drawnBottom, false, true, true, true, true},
    };
    for (const Case& c : cases) {
        CSolderMask settings;
        // Switched off so that the last check of the loop tells the commands apart: Generate has
        // to turn it on by itself, while Optimize has to leave it off.
        settings.FixErrors = false;
        const Dlg dialog(settings, c.generate, c.context);
        EXPECT_STREQ(dialog.Caption(), c.generate ? "Generate Solder Mask" : "Optimize Solder Mask");
        EXPECT_STREQ(dialog.GroupTitle(), c.generate ? "Generate" : "Optimize");
        EXPECT_EQ(dialog.IsChecked(Dlg::kTopMask), c.top);
        EXPECT_EQ(dialog.IsEnabled(Dlg::kTopMask), c.top);
        EXPECT_EQ(dialog.IsChecked(Dlg::kBottomMask), c.bottom);
        EXPECT_EQ(dialog.IsEnabled(Dlg::kBottomMask), c.bottom);
        EXPECT_EQ(dialog.IsEnabled(Dlg::kTolerance), c.tolerance);
        // The tolerance applies to Optimize only; under Generate the edit is disabled and also
        // left blank.
        EXPECT_EQ(dialog.Text(Dlg::kTolerance).empty(), !c.tolerance);
        EXPECT_EQ(dialog.IsEnabled(Dlg::kConvertDrawn), c.convertEnabled);
        EXPECT_EQ(dialog.IsChecked(Dlg::kConvertDrawn), c.convert);
        // Generate always starts with its fixes on; Optimize keeps the setting.
        EXPECT_EQ(dialog.IsChecked(Dlg::kFixErrors), c.generate);
    }
}

TEST_F(SolderMaskDialogTest, ContextComesFromTheLayerTypesAndTheSelectGroup)
{
    CLayerTable* table = NewTable();
    table->GetLayer(0)->Type = LT_TOP;
    for (int n = 1; n < table->GetCount(); ++n)
        table->GetLayer(n)->Type = LT_UNDEFINED;
    // The two flags say whether the top and the bottom are drawn and come back as given. Copper,
    // mask layers and the select group are read from the table and the environment.
    Dlg::Context c = Dlg::ContextOf(*table, true, false);
    EXPECT_TRUE(c.hasTop);
    EXPECT_FALSE(c.hasBottom);
    EXPECT_FALSE(c.hasMaskTop);
    EXPECT_TRUE(c.drawnTop);
    EXPECT_FALSE(c.selectGroupHasItems);
    table->GetLayer(1)->Type = LT_MASK_TOP;
    GetEnvironment().SelectGroupCount = 3;
    c = Dlg::ContextOf(*table, false, false);
    EXPECT_TRUE(c.hasMaskTop);
    EXPECT_TRUE(c.selectGroupHasItems);
}

TEST_F(SolderMaskDialogTest, SelectGroupChoiceOnlyWhileTheGroupHoldsItems)
{
    CSolderMask settings;
    settings.IgnoreSelectGroup = true;
    Dlg::Context c;
    c.hasTop = true;
    Dlg empty(settings, true, c);
    EXPECT_FALSE(empty.IsEnabled(Dlg::kIgnoreSelectGroup));
    // The dialog works on its own copy of the settings. The constructor clears the choice there
    // because the group is empty, yet the caller's settings still hold true, which the second
    // dialog below relies on.
    EXPECT_FALSE(empty.settings.IgnoreSelectGroup);
    // Ticking a disabled box has no effect, so the setting cannot be switched on while the group
    // is empty.
    empty.SetChecked(Dlg::kIgnoreSelectGroup, true);
    EXPECT_FALSE(empty.settings.IgnoreSelectGroup);
    c.selectGroupHasItems = true;
    const Dlg group(settings, true, c);
    EXPECT_TRUE(group.IsEnabled(Dlg::kIgnoreSelectGroup));
    EXPECT_TRUE(group.IsChecked(Dlg::kIgnoreSelectGroup));
}

TEST_F(SolderMaskDialogTest, EditsTakeTheirValueWhenTheyLoseTheFocus)
{
    struct Case {
        int edit;
        const char* text;
        bool valid;
        int stored;  // database units; for the count edit the count
        const char* shown;
    };
    // A valid length is stored in database units, such as 0.005 x 2,540,000 = 12,700, and the text
    // is rewritten with six decimals. An invalid one leaves the default in place and shows it
    // again. Empty text counts as zero. The error count takes whole numbers only, and the last
    // case is too large for a 32-bit int.
    const Case cases[] = {
        {Dlg::kDesired, "0.010", true, 25400, "0.010000"},
        {Dlg::kDesired, "-1", false, 20320, "0.008000"},
        {Dlg::kDesired, "0.01in", false, 20320, "0.008000"},  // letters are not allowed
        {Dlg::kDesired, "1.2.3", false, 20320, "0.008000"},
        {Dlg::kDesired, "", true, 0, "0.000000"},
        {Dlg::kDesired, "0", true, 0, "0.000000"},  // zero is not negative
        {Dlg::kDesired, "1e9", false, 20320, "0.008000"},
        {Dlg::kMinimum, "-0.001", false, 10160, "0.004000"},
        {Dlg::kOpeningSpacing, "0.005", true, 12700, "0.005000"},
        {Dlg::kTraceSpacing, "+0.003", true, 7620, "0.003000"},
        {Dlg::kTolerance, "x", false, 2540, "0.001000"},
        {Dlg::kFinePitchSpacing, "0.025", true, 63500, "0.025000"},
        {Dlg::kIgnoreSize, "-", false, 63500, "0.025000"},
        {Dlg::kMaxErrors, "", true, 0, "0"},
        {Dlg::kMaxErrors, "+12", true, 12, "12"},
        {Dlg::kMaxErrors, "-1", false, 1000, "1000"},
        {Dlg::kMaxErrors, "1.5", false, 1000, "1000"},
        {Dlg::kMaxErrors, "99999999999", false, 1000, "1000"},
    };
    Dlg::Context context;
    // The tolerance edit is enabled only under Optimize, and Optimize offers a side only with both
    // its copper and its mask, so the context needs both.
    context.hasTop = context.hasMaskTop = true;
    for (const Case& c : cases) {
        HeadlessUiPort().Clear();
        // A new dialog for each case, so that a rejected entry falls back to the default and not
        // to the value of the case before.
        Dlg dialog(CSolderMask{}, false, context);
        // SetText only changes what the edit shows. KillFocus is the step that parses it, stores
        // the value or restores the old text, and raises the warning.
        dialog.SetText(c.edit, c.text);
        EXPECT_EQ(dialog.KillFocus(c.edit), c.valid) << c.edit << " '" << c.text << "'";
        const CSolderMask& s = dialog.settings;
        // Whatever edit is not named here falls through to MaximumErrors, so a case for a further
        // edit needs its own branch.
        const int stored = c.edit == Dlg::kDesired           ? s.DesiredOversize
                           : c.edit == Dlg::kMinimum         ? s.MinimumOversize
                           : c.edit == Dlg::kOpeningSpacing  ? s.OpeningSpacing
                           : c.edit == Dlg::kTraceSpacing    ? s.TraceSpacing
                           : c.edit == Dlg::kTolerance       ? s.AlignmentTolerance
                           : c.edit == Dlg::kFinePitchSpacing ? s.FinePitchSpacing
                           : c.edit == Dlg::kIgnoreSize      ? s.IgnoreSize
                                                             : s.MaximumErrors;
        EXPECT_EQ(stored, c.stored) << c.edit << " '" << c.text << "'";
        EXPECT_EQ(dialog.Text(c.edit), c.shown) << c.edit << " '" << c.text << "'";
        EXPECT_EQ(LastBox(), c.valid ? std::string() : std::string(Dlg::InvalidMessage(c.edit)))
            << c.edit << " '" << c.text << "'";
    }
}

TEST_F(SolderMaskDialogTest, EveryEditHasItsOwnWarning)
{
    EXPECT_STREQ(Dlg::InvalidMessage(Dlg::kDesired), "Desired oversize is invalid, restored to original value.");
    EXPECT_STREQ(Dlg::InvalidMessage(Dlg::kMaxErrors), "Maximum error count is invalid, restored to original value.");
    EXPECT_STREQ(Dlg::InvalidMessage(Dlg::kTolerance),
                 "Mask opening to electrical pad alignment tolerance is invalid, restored to original value.");
}

TEST_F(SolderMaskDialogTest, TypedTextIsNotTakenWithoutLosingTheFocus)
{
    Dlg::Context context;
    context.hasTop = true;
    Dlg dialog(CSolderMask{}, true, context);
    dialog.SetText(Dlg::kDesired, "0.020");
    // OnOK accepts the dialog without parsing pending text: 0.020 would be 50,800, but the setting
    // stays at the default of 20,320.
    EXPECT_TRUE(dialog.OnOK());
    EXPECT_EQ(dialog.settings.DesiredOversize, 20320);
}

TEST_F(SolderMaskDialogTest, CheckBoxesEnableTheirDependentControls)
{
    Dlg::Context context;
    context.hasTop = true;
    Dlg dialog(CSolderMask{}, true, context);
    struct Case {
        int box;
        // The array has a fixed size of three, so a box with fewer dependants repeats one of them.
        // The repeats only test the same control again.
        int dependants[3];
    };
    const Case cases[] = {
        {Dlg::kDetectFinePitch, {Dlg::kEdgeToEdge, Dlg::kCentreToCentre, Dlg::kFinePitchSpacing}},
        {Dlg::kIgnoreSmall, {Dlg::kIgnoreSize, Dlg::kIgnoreSize, Dlg::kIgnoreSize}},
        {Dlg::kFixErrors, {Dlg::kResizing, Dlg::kShaving, Dlg::kShaving}},
    };
    for (const Case& c : cases) {
        // The three boxes are on by default, so each case starts with its dependants enabled, goes
        // off, and is switched back on for the checks after the loop.
        EXPECT_TRUE(dialog.IsChecked(c.box)) << c.box;
        for (const int d : c.dependants)
            EXPECT_TRUE(dialog.IsEnabled(d)) << d;
        dialog.SetChecked(c.box, false);
        for (const int d : c.dependants)
            EXPECT_FALSE(dialog.IsEnabled(d)) << d;
        // A disabled edit keeps its value.
        dialog.SetText(c.dependants[2], "0.5");
        dialog.SetChecked(c.box, true);
    }
    // These are still the defaults, 0.020 and 0.025 inch; the typed 0.5 would have been 1,270,000.
    EXPECT_EQ(dialog.settings.FinePitchSpacing, 50800);
    EXPECT_EQ(dialog.settings.IgnoreSize, 63500);
    EXPECT_TRUE(dialog.IsChecked(Dlg::kCentreToCentre));
    // Edge to edge and centre to centre exclude each other, as do shaving and resizing below:
    // checking one clears its partner without a second call.
    dialog.SetChecked(Dlg::kEdgeToEdge, true);
    EXPECT_TRUE(dialog.settings.FinePitchEdgeToEdge);
    EXPECT_FALSE(dialog.IsChecked(Dlg::kCentreToCentre));
    dialog.SetChecked(Dlg::kShaving, true);
    EXPECT_TRUE(dialog.settings.FixByShaving);
    EXPECT_FALSE(dialog.IsChecked(Dlg::kResizing));
}

}  // namespace
