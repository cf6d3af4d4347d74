// The NC Circle dialog model, the first step of Add Drilled Text and the NC display hot key.
#include <gtest/gtest.h>

#include "appsvc/Env.h"
#include "core/Session.h"
#include "layers/LayerTableListener.h"
#include "nc/NcDialogs.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// StartCleanSession and ResetSession bracket each test because the settings accessors used below
// hand out shared state that would otherwise leak into the next test. m_folder is built before
// SetUp and destroyed after TearDown, so the folder object outlives the whole session.
class NcDialogsTest : public ::testing::Test {
protected:
    void SetUp() override { pxtest::StartCleanSession(m_folder); }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder{"ncdialogs"};
};

// Counts notifications instead of drawing, so a test can check that each toggle announces itself
// exactly once.
class CViewsListener : public ILayerTableListener {
public:
    void OnLayerViewsChanged() override { ++redraws; }
    int redraws = 0;
};

}  // namespace

TEST_F(NcDialogsTest, NcCircleDialogDefaultsAndEnabling)
{
    CNCCircleDlg dlg;
    dlg.Open();
    using C = CNCCircleDlg;
    // Milled, counter-clockwise, inside, always shown.
    for (int c : {C::kMilled, C::kCounterClockwise, C::kInside})
        EXPECT_TRUE(dlg.IsChecked(c)) << C::ControlText(c);
    for (int c : {C::kDrilled, C::kClockwise, C::kOutside, C::kShiftOnly})
        EXPECT_FALSE(dlg.IsChecked(c)) << C::ControlText(c);
    // kMilled and kDrilled are left out because they choose the mode and must stay clickable, or
    // there would be no way back from drilling.
    const int dependent[] = {C::kClockwise, C::kCounterClockwise, C::kInside, C::kOutside, C::kShiftOnly};
    for (int c : dependent)
        EXPECT_TRUE(dlg.IsEnabled(c)) << C::ControlText(c);
    // Drilling greys out the rest, which then takes no clicks.
    dlg.Click(C::kDrilled);
    for (int c : dependent)
        EXPECT_FALSE(dlg.IsEnabled(c)) << C::ControlText(c);
    // kClockwise was unchecked before this click, so finding it still unchecked shows that a
    // disabled control drops the click.
    dlg.Click(C::kClockwise);
    EXPECT_FALSE(dlg.IsChecked(C::kClockwise));
    EXPECT_TRUE(dlg.IsEnabled(C::kMilled));
    EXPECT_EQ(std::string(C::kCaption), "NC Circle");
    EXPECT_EQ(std::string(C::ControlText(C::kShiftOnly)), "Display this dialog only if shift key is pressed");
}

TEST_F(NcDialogsTest, NcCircleDialogKeepsItsChoicesOnOkOnly)
{
    using C = CNCCircleDlg;
    {
        // The inner scope ends the cancelled dialog before a second one opens, so its clicks can
        // survive only if they were written to the shared settings.
        CNCCircleDlg dlg;
        dlg.Open();
        dlg.Click(C::kClockwise);
        dlg.Click(C::kOutside);
        dlg.OnCancel();
    }
    EXPECT_FALSE(NCCircleSettings().clockwise);
    CNCCircleDlg dlg;
    dlg.Open();
    dlg.Click(C::kClockwise);
    dlg.Click(C::kOutside);
    dlg.Click(C::kShiftOnly);
    dlg.OnOK();
    // This is a reference to the live settings, the same object the loop below changes.
    const tagNCCIRCLESETTINGS& s = NCCircleSettings();
    EXPECT_TRUE(s.clockwise);
    EXPECT_FALSE(s.inside);
    EXPECT_TRUE(s.shiftOnly);
    EXPECT_FALSE(s.drilled);
    CNCCircleDlg again;
    again.Open();
    EXPECT_TRUE(again.IsChecked(C::kOutside));

    // When Add Circle asks, and what it makes.
    struct Case {
        // A macro never asks and always drills. Otherwise the dialog is wanted unless shiftOnly is
        // set and shift is up: {true, false, false} does not ask, {true, true, false} does.
        bool shiftOnly, shift, macro, asks, drilled;
    } cases[] = {
        {false, false, false, true, false}, {true, false, false, false, false}, {true, true, false, true, false},
        {false, false, true, false, true},  {true, true, true, false, true},
    };
    for (const Case& c : cases) {
        // Only shiftOnly is changed here. The stored drilled choice stays false from the OK above,
        // so the drilled column depends on macro alone.
        NCCircleSettings().shiftOnly = c.shiftOnly;
        EXPECT_EQ(NCCircleDialogWanted(c.shift, c.macro), c.asks) << c.shiftOnly << c.shift << c.macro;
        EXPECT_EQ(NCCircleIsDrilled(c.macro), c.drilled) << c.shiftOnly << c.shift << c.macro;
    }
    // OK stored inside as false earlier, so reading true afterwards proves that the reset restores
    // the default.
    ResetSession();
    EXPECT_TRUE(NCCircleSettings().inside);
}

TEST_F(NcDialogsTest, AddDrilledTextFirstStep)
{
    DrilledTextSettings().text = "OLD";
    DrilledTextSettings().file = "old.txt";
    struct Case {
        const char* name;
        int result;
        // Placing needs three things at once: an OK result, a start point and no select filter on
        // show. The last two rows return OK and still must not place.
        bool start, filterShown, placing;
        const char* kept;
    } cases[] = {
        {"OK starts placing", kDialogOk, true, false, true, "AB\r\nC"},
        {"Cancel keeps the old text", kDialogCancel, true, false, false, "OLD"},
        {"no start point", kDialogOk, false, false, false, "OLD"},
        {"select filter shown", kDialogOk, true, true, false, "OLD"},
    };
    for (const Case& c : cases) {
        DrilledTextSettings().text = "OLD";
        std::string caption, opened;
        // The callback stands in for the modal dialog. It edits the data in every row, even for
        // Cancel, so the kept text tells whether the step stored the edits or dropped them.
        const tagADDDRILLEDTEXTSTEP step = AddDrilledTextDialogStep(c.start, c.filterShown, [&](tagDRILLEDTEXTDLG& d) {
            caption = d.caption;
            opened = d.text;
            d.text = "AB\r\nC";
            d.vertical = true;
            return c.result;
        });
        EXPECT_EQ(caption, "Add Drilled Text") << c.name;
        EXPECT_EQ(opened, "OLD") << c.name;
        // The dialog's result is passed on unchanged even when placing is refused.
        EXPECT_EQ(step.result, c.result) << c.name;
        EXPECT_EQ(step.placing, c.placing) << c.name;
        EXPECT_EQ(DrilledTextSettings().text, c.kept) << c.name;
        EXPECT_EQ(DrilledTextSettings().vertical, c.placing) << c.name;
        // The OK row stores vertical as true, which would make the following rows fail if it were
        // left set.
        DrilledTextSettings().vertical = false;
    }
    EXPECT_EQ(DrilledTextSettings().file, "old.txt");
    DrilledTextSettings().text.clear();
    EXPECT_EQ(DrilledTextPreviewText(), "?");
    ResetSession();
    EXPECT_TRUE(DrilledTextSettings().file.empty());
}

TEST_F(NcDialogsTest, ToggleNcDisplayInvertsTheMarkersAndRedraws)
{
    CViewsListener views;
    AddLayerTableListener(&views);
    DisplayNCTag& nc = GetDesignEnv().DisplayNC;
    // Starting with one marker on and another off tells inverting each marker apart from setting
    // them all to one value.
    nc.UpPathView = 1;
    nc.Arrows = 0;
    nc.ToolColors = 1;
    ToggleNCDisplay();
    EXPECT_EQ(nc.UpPathView, 0);
    EXPECT_EQ(nc.OrderNumbers, 1);
    EXPECT_EQ(nc.Arrows, 1);
    EXPECT_EQ(nc.CrossHairVisible, 1);
    EXPECT_EQ(nc.ToolColors, 1);  // not one of the four
    EXPECT_EQ(nc.Compensation, 0);  // nor the path settings
    ToggleNCDisplay();
    EXPECT_EQ(nc.UpPathView, 1);
    EXPECT_EQ(nc.OrderNumbers, 0);
    EXPECT_EQ(views.redraws, 2);
    // The listener lives on this test's stack and was registered by address, so it has to be
    // removed before the function returns.
    RemoveLayerTableListener(&views);
}
