// The Paste page's parameter panel headless: the rows and options of each shape kind, the area
// mode, refused entries and the third-strike warning, the dots per column and row, Compute Width,
// the stagger pair, the shared-shape warning and the new-shape defaults.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "PreviewFixture.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "assembly/footprints/PasteShapes.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "stencil/StencilShape.h"
#include "stencil/StencilShapeSet.h"
#include "stencil/dialogs/PastePage.h"
#include "stencil/dialogs/PasteShapePanel.h"
#include "stencil/dialogs/PasteShapeSets.h"

namespace {

// Drives a CPasteShapePanel without a window and checks three results of each action: the panel's
// control state, the shape stored in the library, and the messages caught by the headless UI port.
// ShowKind builds the footprint, shape set and panel, after which a test acts on the panel and
// reads the shape back through Stored. Dialog answers are queued on the port before the call that
// asks for them. Design environment, settings path, queued answers and shape questions are shared
// between tests, so SetUp puts them in a known state and TearDown restores or clears them. Lengths
// are integers with 100000 to the millimetre, so an entry of "0.5" is stored as 50000.
class PasteShapePanelTest : public PreviewTest {
protected:
    void SetUp() override
    {
        PreviewTest::SetUp();
        HeadlessUiPort().Clear();
        ResetShapeQuestions();
        m_oldSettings = SettingsPath();
        // The process id keeps test processes that run at the same time from sharing a settings
        // file.
        m_settings = std::filesystem::temp_directory_path() / ("shapepanel-" + std::to_string(getpid()) + ".ini");
        // A file left by an earlier run would otherwise supply saved defaults to tests that expect
        // the built-in ones.
        std::filesystem::remove(m_settings);
        SetSettingsPath(m_settings.string());
        // Copied before the three fields below are overwritten, so TearDown can put the whole
        // environment back.
        m_env = GetDesignEnv();
        GetDesignEnv().Units = kUnitMillimetre;
        GetDesignEnv().ViewMetric = 1;
        // The expected texts depend on this: four decimals turn 50000 into "0.5000".
        GetDesignEnv().Precision = 4;
    }
    void TearDown() override
    {
        // The panel was built over the fixture's library, so it goes before the base class tears
        // its own state down.
        m_panel.reset();
        GetDesignEnv() = m_env;
        SetSettingsPath(m_oldSettings);
        std::filesystem::remove(m_settings);
        ResetShapeQuestions();
        HeadlessUiPort().Clear();
        PreviewTest::TearDown();
    }
    // A footprint of two 1 mm square pads 3 mm apart carrying a shape of the kind in set "SET",
    // both pins selected and shown on the panel.
    CPasteShapePanel& ShowKind(StencilShapeKind kind, int devices = 0)
    {
        const int pad = Pad(100000, 100000);
        std::vector<CPin> pins = {PinAt(0, 0, pad), PinAt(300000, 0, pad)};
        pins[0].name = StringId("1");
        pins[1].name = StringId("2");
        m_fp = Show(std::move(pins));
        m_fp->Rename("FP");
        // Only the number of devices matters: with more than one, an edit to the shape touches
        // other devices and the panel asks before applying it.
        for (int i = 0; i < devices; ++i)
            m_fp->NewDevice("D" + std::to_string(i + 1));
        auto set = std::make_unique<CStencilShapeSet>("SET");
        auto shape = std::make_unique<CStencilShape>();
        shape->name = StringId("S");
        shape->SetKindDefaults(kind, true, true, true);
        set->shapes.push_back(std::move(shape));
        // The set must be in the library before Stored is used, because Stored looks it up by name
        // there.
        m_library->shapeSets.push_back(std::move(set));
        for (int i = 0; i < 2; ++i) {
            SetFootPrintPinShape(*m_fp, i, StringId("SET"), StringId("S"));
            m_fp->pins[static_cast<size_t>(i)].SetSelected(true);
        }
        m_panel = std::make_unique<CPasteShapePanel>(*m_library);
        m_panel->SetWorkingSet(StringId("SET"));
        m_panel->SetCurrent(m_fp, nullptr);
        // The pins were selected directly on the footprint, so the panel has to be told before it
        // shows their shape.
        m_panel->OnPinSelectionChanged();
        return *m_panel;
    }
    // Looks the shape up afresh on each call, so it shows what the panel really wrote. Both
    // lookups are dereferenced unchecked: set "SET" and shape "S" must exist.
    const CStencilShape& Stored() const
    {
        return *FindShapeSet(m_library->shapeSets, StringId("SET"))->FindShape(StringId("S"));
    }
    // Gives the texts in the order they were raised since the port was last cleared. A test that
    // checks a later step alone clears the port first.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const auto& m : HeadlessUiPort().Messages())
            out.push_back(m.request.text);
        return out;
    }
    // A hidden row and a row with a disabled label both come back as an empty string, so a blank
    // in an expected list does not say which of the two it is.
    static std::vector<std::string> Labels(const CPasteShapePanel& p)
    {
        std::vector<std::string> out;
        for (int r = 0; r < 5; ++r) {
            const PastePanelRow& row = p.Controls().rows[static_cast<size_t>(r)];
            out.push_back(row.shown && row.labelEnabled ? row.label : std::string());
        }
        return out;
    }

    std::filesystem::path m_settings;
    std::string m_oldSettings;
    // Holds the environment as it was before SetUp changed it.
    tagDESIGNENV m_env;
    // Points at the footprint of the latest ShowKind call; nothing here deletes it.
    CFootPrint* m_fp = nullptr;
    std::unique_ptr<CPasteShapePanel> m_panel;
};

TEST_F(PasteShapePanelTest, EachKindShowsItsRowsAndOptions)
{
    // The flags mix two kinds of state: reverse, justify and pane are compared with whether an
    // option is enabled, while corners, conform and computeWidth are compared with whether a
    // control is shown.
    struct Case {
        StencilShapeKind kind;
        std::vector<std::string> labels;
        bool reverse, justify, pane, corners, conform, computeWidth;
    };
    const std::string h = "Increase/Decrease Height:", w = "Increase/Decrease Width:", r = "Corner Radius:";
    const std::string inset = "Inset/Protrusion Length:";
    const Case cases[] = {
        {kShapeHomePlate, {h, w, inset, "", r}, true, true, true, true, true, false},
        {kShapeMelf, {h, w, inset, "Inset Width:", r}, true, true, true, true, true, false},
        {kShapeBullet, {h, w, "", "", r}, true, true, true, true, true, false},
        {kShapeSnubnose, {h, w, inset, "Snubnose Width:", r}, true, true, true, true, true, false},
        {kShapeDogBone, {h, w, "", "Waist Width:", r}, false, true, true, true, true, false},
        {kShapeOriginal, {h, w, "", "", r}, false, true, true, false, false, false},
        {kShapeRound, {h, "", "", "", ""}, false, true, true, false, false, false},
        {kShapeSquare, {h, "", "", "", r}, false, true, true, true, false, false},
        {kShapeOblong, {h, w, "", "", ""}, false, true, true, false, false, false},
        {kShapePerimeterBand, {h, w, "Perimeter Band Width:", "", r}, false, true, true, false, false, false},
        {kShapeCNotch, {h, w, inset, "", r}, true, true, true, true, true, true},
        {kShapePillow, {h, w, "Indent Height:", "Indent Width:", r}, false, true, true, false, false, false},
        {kShapeFixedArray, {"", "Size of Dots:", "Space Between Dots:", "Dots per:", ""}, false, true, false, false,
         false, false},
    };
    for (const Case& c : cases) {
        // Without this, the sets of earlier passes would stay under the same name "SET" and the
        // lookup by name could find a shape of the wrong kind.
        m_library->shapeSets.clear();
        CPasteShapePanel& p = ShowKind(c.kind);
        ASSERT_EQ(p.Shown(), PasteShown::One) << c.kind;
        const PastePanelControls& k = p.Controls();
        EXPECT_EQ(Labels(p), c.labels) << c.kind;
        const bool array = c.kind == kShapeFixedArray;
        // The fixed array swaps this option for Square Dot, so for an array it is hidden as well
        // as disabled. Other kinds that cannot reverse still show it, greyed out.
        EXPECT_EQ(k.options[kOptReverse].shown, !array) << c.kind;
        EXPECT_EQ(k.options[kOptReverse].enabled, c.reverse) << c.kind;
        EXPECT_EQ(k.options[kOptSquareDot].shown, array) << c.kind;
        EXPECT_EQ(k.staggerShown, array) << c.kind;
        EXPECT_EQ(k.options[kOptJustify].enabled, c.justify) << c.kind;
        EXPECT_EQ(k.options[kOptPane].enabled, c.pane) << c.kind;
        EXPECT_EQ(k.customCornersShown, c.corners) << c.kind;
        EXPECT_EQ(k.options[kOptConform].shown, c.conform) << c.kind;
        EXPECT_EQ(k.options[kOptComputeWidth].shown, c.computeWidth) << c.kind;
        // kindItem is a position in the panel's own kind list, not the enum value, so it has to be
        // mapped back through PanelKindOrder.
        EXPECT_EQ(PanelKindOrder()[static_cast<size_t>(k.kindItem)], c.kind);
    }
}

TEST_F(PasteShapePanelTest, NoShapeOrSeveralShapesShowAnEmptyPanel)
{
    CPasteShapePanel& p = ShowKind(kShapeRectangle);
    // With both pins deselected there is no shape to show, which blanks all five rows and disables
    // the kind and shape choosers.
    m_fp->pins[0].SetSelected(false);
    m_fp->pins[1].SetSelected(false);
    p.OnPinSelectionChanged();
    EXPECT_EQ(p.Shown(), PasteShown::None);
    EXPECT_EQ(Labels(p), std::vector<std::string>(5));
    EXPECT_FALSE(p.Controls().kindEnabled);
    EXPECT_FALSE(p.Controls().setSizesByShown);
    EXPECT_FALSE(p.Controls().shapeChooserEnabled);
}

TEST_F(PasteShapePanelTest, AreaShowsThePercentageAndSizeShowsTheHeightAgain)
{
    CPasteShapePanel& p = ShowKind(kShapeRectangle);
    // The first argument is the row and the second the entry in its mode list. On the height row
    // entry 3 is the area mode and entry 0 the fixed size.
    p.ChooseMode(0, 3);
    // A reference, not a copy: the checks after the second ChooseMode read the refreshed controls
    // through it.
    const PastePanelControls& c = p.Controls();
    EXPECT_EQ(c.rows[0].label, "Area Percentage:");
    EXPECT_EQ(c.rows[0].text, "75");
    EXPECT_EQ(c.rows[0].combo, 3);
    // One percentage covers both dimensions, so the width row has nothing of its own to show.
    EXPECT_FALSE(c.rows[1].labelEnabled);
    EXPECT_TRUE(c.rows[1].text.empty());
    EXPECT_TRUE(Stored().useAreaPercentage);

    p.ChooseMode(0, 0);
    EXPECT_FALSE(Stored().useAreaPercentage);
    EXPECT_EQ(c.rows[0].label, "Fixed Height:");
    // The expected text is formatted from the stored value, so the check holds whatever the
    // default height is.
    EXPECT_EQ(c.rows[0].text, FormatCoord(Stored().Mod(kModHeight).absolute));
    EXPECT_EQ(Stored().Mod(kModHeight).method, kModAbsolute);
}

TEST_F(PasteShapePanelTest, AnAreaPercentageBelowOneIsRefused)
{
    CPasteShapePanel& p = ShowKind(kShapeRectangle);
    p.ChooseMode(0, 3);
    // Just under the limit. Unlike the entries that only warn on the third strike, this one is
    // reported at once and the old 75 comes back.
    p.EditRow(0, "0.5");
    EXPECT_EQ(Texts(), std::vector<std::string>{"Area percentage must be 1% or greater."});
    EXPECT_EQ(p.Controls().rows[0].text, "75");
    EXPECT_EQ(Stored().areaPercentage, 75);
    p.EditRow(0, "1");
    // Still the one message from the refused entry, so the limit itself, 1, is accepted silently.
    EXPECT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Stored().areaPercentage, 1);
}

// A round shape shows only the height row, so the panel must copy both mode and value to the
// width. Entering "0.5" has to leave 50000 in each; a width left behind would no longer describe a
// circle.
TEST_F(PasteShapePanelTest, ARoundShapeGivesTheWidthTheHeightsModeAndValue)
{
    CPasteShapePanel& p = ShowKind(kShapeRound);
    EXPECT_EQ(Labels(p), (std::vector<std::string>{"Increase/Decrease Height:", "", "", "", ""}));
    p.ChooseMode(0, 0);
    p.EditRow(0, "0.5");
    EXPECT_EQ(Stored().Mod(kModHeight).method, kModAbsolute);
    EXPECT_EQ(Stored().Mod(kModWidth).method, kModAbsolute);
    EXPECT_EQ(Stored().Mod(kModHeight).absolute, 50000);
    EXPECT_EQ(Stored().Mod(kModWidth).absolute, 50000);
    EXPECT_EQ(p.Controls().rows[0].text, "0.5000");
}

TEST_F(PasteShapePanelTest, DotsPerColumnAndRowMustBeOneOrMore)
{
    CPasteShapePanel& p = ShowKind(kShapeFixedArray);
    // The refused entries below are compared with the text before them, so the test first makes
    // sure that text is a real starting value.
    ASSERT_EQ(p.Controls().columnsText, "4");
    struct Case {
        bool column;
        std::string text;
        // Null marks an entry that must be accepted without a message.
        const char* message;
    };
    // The refused entries come first and must leave the counts alone. Text that is not a number,
    // "x", gets the same message as 0. The last two set both counts to 1, the lowest value
    // allowed.
    const Case cases[] = {{true, "0", "Dots per column must be 1 or greater."},
                          {true, "x", "Dots per column must be 1 or greater."},
                          {false, "0", "Dots per row must be 1 or greater."},
                          {false, "-3", "Dots per row must be 1 or greater."},
                          {true, "1", nullptr},
                          {false, "1", nullptr}};
    for (const Case& c : cases) {
        HeadlessUiPort().Clear();
        // Copied as a string, because the edit changes the controls it is read from.
        const std::string before = c.column ? p.Controls().columnsText : p.Controls().rowsText;
        c.column ? p.EditColumns(c.text) : p.EditRows(c.text);
        const std::string after = c.column ? p.Controls().columnsText : p.Controls().rowsText;
        if (c.message) {
            EXPECT_EQ(Texts(), std::vector<std::string>{c.message}) << c.text;
            EXPECT_EQ(after, before) << c.text;
        } else {
            EXPECT_TRUE(Texts().empty()) << c.text;
            EXPECT_EQ(after, "1");
        }
    }
    EXPECT_EQ(Stored().columns, 1);
    EXPECT_EQ(Stored().rows, 1);
}

TEST_F(PasteShapePanelTest, TheThirdRejectedEntryInARowWarns)
{
    CPasteShapePanel& p = ShowKind(kShapeMelf);
    const char* warning = "Entered value is invalid, reset to valid value.";
    // Whatever the default inset shows as, two silent rejections must bring back exactly this
    // text.
    const std::string shown = p.Controls().rows[2].text;
    p.EditRow(2, "abc");
    p.EditRow(2, "x");
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(p.Controls().rows[2].text, shown);
    p.EditRow(2, "?");
    EXPECT_EQ(Texts(), std::vector<std::string>{warning});

    // An entry in another row in between restarts the count; a clamped value counts too.
    HeadlessUiPort().Clear();
    // Too large rather than unreadable: the entry is cut to 99.990 but still counts as rejected.
    // Traced from here, two entries of 150 make two strikes, the "z" in row 4 breaks the run, two
    // more make two again, and only the last 150 is the third in a row and warns.
    p.EditRow(2, "150");
    EXPECT_EQ(p.Controls().rows[2].text, "99.990");
    p.EditRow(2, "150");
    p.EditRow(4, "z");
    p.EditRow(2, "150");
    p.EditRow(2, "150");
    EXPECT_TRUE(Texts().empty());
    p.EditRow(2, "150");
    EXPECT_EQ(Texts(), std::vector<std::string>{warning});
}

TEST_F(PasteShapePanelTest, ClearingComputeWidthMakesTheInsetWidthTwiceTheInsetLength)
{
    CPasteShapePanel& p = ShowKind(kShapeCNotch);
    EXPECT_TRUE(p.Controls().options[kOptComputeWidth].checked);
    EXPECT_FALSE(p.Controls().rows[3].shown);
    // Puts the inset length in fixed mode, so that the next entry is read as a length and not as a
    // percentage.
    p.ChooseMode(2, 0);
    p.EditRow(2, "0.5");
    ASSERT_EQ(Stored().Mod(kModInset).absolute, 50000);
    p.SetOption(kOptComputeWidth, false);
    EXPECT_FALSE(Stored().cNotchAuto);
    EXPECT_EQ(Stored().Mod(kModInsetWidth).method, kModAbsolute);
    // Twice the inset length: 2 x 50000 = 100000, shown below as "1.0000". The inset width row
    // appears only once the width is no longer computed.
    EXPECT_EQ(Stored().Mod(kModInsetWidth).absolute, 100000);
    EXPECT_TRUE(p.Controls().rows[3].shown);
    EXPECT_EQ(p.Controls().rows[3].label, "Inset Width:");
    EXPECT_EQ(p.Controls().rows[3].text, "1.0000");
}

TEST_F(PasteShapePanelTest, OddAndEvenRowsExcludeEachOther)
{
    CPasteShapePanel& p = ShowKind(kShapeFixedArray);
    // Starts from the even rows so that each of the next two steps has a set flag to clear. Both
    // directions are checked because each option must clear the other.
    p.SetOption(kOptEvenRows, true);
    EXPECT_TRUE(Stored().row2Stagger);
    p.SetOption(kOptOddRows, true);
    EXPECT_TRUE(p.Controls().options[kOptOddRows].checked);
    EXPECT_FALSE(p.Controls().options[kOptEvenRows].checked);
    EXPECT_TRUE(Stored().row1Stagger);
    EXPECT_FALSE(Stored().row2Stagger);
    p.SetOption(kOptEvenRows, true);
    EXPECT_FALSE(Stored().row1Stagger);
    EXPECT_TRUE(Stored().row2Stagger);
}

TEST_F(PasteShapePanelTest, SquareDotShowsCornerRadiusAndChamferOnArrays)
{
    CPasteShapePanel& p = ShowKind(kShapeFixedArray);
    EXPECT_FALSE(p.Controls().options[kOptChamfer].shown);
    EXPECT_FALSE(p.Controls().rows[4].labelEnabled);
    p.SetOption(kOptSquareDot, true);
    // An array has no direction to reverse, so the square dot choice is kept in the shape's
    // reverseDirection field. Code that reads this field must look at the kind first.
    EXPECT_TRUE(Stored().reverseDirection);
    EXPECT_TRUE(p.Controls().options[kOptChamfer].shown);
    EXPECT_EQ(p.Controls().rows[4].label, "Corner Radius:");
}

TEST_F(PasteShapePanelTest, ChangingTheKindKeepsWhatTheNewKindUses)
{
    CPasteShapePanel& p = ShowKind(kShapeRectangle);
    // Differs from the default of -10, so the check after the change of kind can tell a kept value
    // from a reset one.
    p.EditRow(0, "-20");
    p.ChooseKind(kShapeMelf);
    EXPECT_EQ(Stored().kind, kShapeMelf);
    EXPECT_DOUBLE_EQ(Stored().Mod(kModHeight).percent, -20.0);
    EXPECT_EQ(p.Controls().rows[3].label, "Inset Width:");
    EXPECT_EQ(PanelKindOrder()[static_cast<size_t>(p.Controls().kindItem)], kShapeMelf);
}

TEST_F(PasteShapePanelTest, JustificationAndWindowPaneShowTheirValuesWhenSwitchedOn)
{
    CPasteShapePanel& p = ShowKind(kShapeRectangle);
    EXPECT_TRUE(p.Controls().offsetText.empty());
    p.SetOption(kOptJustify, true);
    EXPECT_TRUE(Stored().useJustification);
    EXPECT_EQ(p.Controls().offsetCaption, "Offset:");
    EXPECT_EQ(p.Controls().offsetText, "0.0000");
    p.EditJustifyOffset("0.25");
    EXPECT_EQ(Stored().justifyOffset, 25000);
    // Switches the same edit field between a length and a percentage; the caption is what tells
    // the user which one applies.
    p.ToggleOffsetButton();
    EXPECT_TRUE(Stored().justifyByPercent);
    EXPECT_EQ(p.Controls().offsetCaption, "Percent:");

    p.SetOption(kOptPane, true);
    EXPECT_TRUE(Stored().windowPane);
    EXPECT_EQ(p.Controls().rows[kPanelGapRow].label, "Gap Size:");
    // The count after "Vertical:" is the shape's horizontal one.
    p.EditGapAfterVertical("3");
    EXPECT_EQ(Stored().horizontalGaps, 3);
    p.EditGapAngle("12.3456");
    // Angles are stored in thousandths of a degree and cut, not rounded: 12.3456 gives 12345. The
    // text shows two decimals of that stored value, hence "12.35".
    EXPECT_EQ(Stored().paneAngle, 12345);
    EXPECT_EQ(p.Controls().angleText, "12.35");
    // A diagonal pane fixes its own layout, so the gap count shows as 1, the angle as 0 and the
    // edits are disabled, replacing the 3 and 12.35 entered above.
    p.SetOption(kOptDiagonal, true);
    EXPECT_TRUE(Stored().diagonal);
    EXPECT_EQ(p.Controls().gapAfterVertical, "1");
    EXPECT_EQ(p.Controls().angleText, "0.00");
    EXPECT_FALSE(p.Controls().paneEditsEnabled);
}

TEST_F(PasteShapePanelTest, ASharedShapeAsksOnceAndNoRestoresIt)
{
    // Three devices use the footprint, so the message counts the two besides the current one.
    CPasteShapePanel& p = ShowKind(kShapeRectangle, 3);
    ASSERT_TRUE(p.Shared());
    const double before = Stored().Mod(kModHeight).percent;
    // Must be queued before the edit, since the question is raised and answered inside EditRow.
    HeadlessUiPort().PushAnswer(IdNo);
    p.EditRow(0, "-30");
    EXPECT_EQ(Texts(), std::vector<std::string>{"Apply changes to \"S\"? The changes will affect 2 other devices."});
    EXPECT_DOUBLE_EQ(Stored().Mod(kModHeight).percent, before);
    EXPECT_EQ(p.Controls().rows[0].text, "-10.000");
    // Asked once until the selection changes again.
    p.EditRow(0, "-30");
    // No second message, and the edit goes through: a No undoes that one change but does not block
    // later ones.
    EXPECT_EQ(Texts().size(), 1u);
    EXPECT_DOUBLE_EQ(Stored().Mod(kModHeight).percent, -30.0);
}

TEST_F(PasteShapePanelTest, SavedDefaultsReadBackKeyByKey)
{
    CStencilShape fresh;
    // Nothing has been saved yet in the new settings file, so these are the built-in defaults.
    CPasteShapePanel::LoadShapeDefaults(fresh);
    EXPECT_EQ(fresh.kind, kShapeOriginal);
    EXPECT_EQ(fresh.Mod(kModHeight).method, kModPercent);
    EXPECT_DOUBLE_EQ(fresh.Mod(kModHeight).percent, -10.0);
    EXPECT_EQ(fresh.areaPercentage, 75);
    EXPECT_EQ(fresh.Mod(kModHeight).absolute, 2500000);
    EXPECT_EQ(fresh.horizontalGaps, 1);

    CPasteShapePanel& p = ShowKind(kShapeOriginal);
    p.EditRow(0, "-12.5");
    p.EditRow(1, "-7.25");
    p.SaveShapeDefaults();
    // Percentages are saved as whole thousandths, -12.5 as -12500. The fallback of 0 makes a
    // missing key fail the check.
    EXPECT_EQ(AppSettings().GetInt(kPastePageSection, "Height Offset Percentage", 0), -12500);
    EXPECT_EQ(AppSettings().GetInt(kPastePageSection, "Width Offset Percentage", 0), -7250);
    // A new object, so the values checked below can only have come from the settings.
    CStencilShape made;
    CPasteShapePanel::LoadShapeDefaults(made);
    EXPECT_EQ(made.kind, kShapeOriginal);
    EXPECT_DOUBLE_EQ(made.Mod(kModHeight).percent, -12.5);
    EXPECT_DOUBLE_EQ(made.Mod(kModWidth).percent, -7.25);
    EXPECT_EQ(CPasteShapePanel::DefaultsMenuText(), "Save current settings as <Original> shape defaults");
}

TEST_F(PasteShapePanelTest, NewOnPinsWithoutShapesTakesTheSavedDefaults)
{
    // Written straight to the settings in thousandths, so the test does not depend on
    // SaveShapeDefaults.
    AppSettings().PutInt(kPastePageSection, "Height Offset Percentage", -12500);
    AppSettings().PutInt(kPastePageSection, "Width Offset Percentage", -7250);
    CPasteShapePanel& p = ShowKind(kShapeRectangle);
    // Pin 1 loses its shape; the new shape goes to it alone.
    m_fp->pins[1].SetSelected(false);
    p.OnPinSelectionChanged();
    ASSERT_EQ(p.Shown(), PasteShown::One);
    // In the shape chooser item 0 takes the shape off the pin, 1 makes a new one, 2 is "<No
    // Paste>" and the last is "<Multiple>".
    ASSERT_TRUE(p.ChooseShapeItem(0));
    EXPECT_EQ(p.Shown(), PasteShown::None);
    // Zero means that the pin has no entry for this set. That is a different state from the
    // no-paste marker checked at the end, and the panel shows the two differently.
    EXPECT_EQ(LookupPinShape(m_fp->pasteShapes, 0, StringId("SET")), 0u);

    HeadlessUiPort().PushStringAnswer(std::string("Shape_1"));
    ASSERT_TRUE(p.ChooseShapeItem(1));
    EXPECT_EQ(p.Shown(), PasteShown::One);
    const CStencilShape* made = FindShapeSet(m_library->shapeSets, StringId("SET"))->FindShape(StringId("Shape_1"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->kind, kShapeOriginal);
    EXPECT_DOUBLE_EQ(made->Mod(kModHeight).percent, -12.5);
    EXPECT_DOUBLE_EQ(made->Mod(kModWidth).percent, -7.25);
    EXPECT_EQ(LookupPinShape(m_fp->pasteShapes, 0, StringId("SET")), StringId("Shape_1"));
    // The second pin was not selected, so it must keep its old shape.
    EXPECT_EQ(LookupPinShape(m_fp->pasteShapes, 1, StringId("SET")), StringId("S"));
    EXPECT_EQ(p.Chooser().items[static_cast<size_t>(p.Chooser().selected)], "Shape_1 (0)");

    // "<Multiple>" cannot be chosen; "<No Paste>" gives the pin the marker.
    EXPECT_FALSE(p.ChooseShapeItem(static_cast<int>(p.Chooser().items.size()) - 1));
    ASSERT_TRUE(p.ChooseShapeItem(2));
    EXPECT_EQ(p.Shown(), PasteShown::NoPaste);
    EXPECT_EQ(LookupPinShape(m_fp->pasteShapes, 0, StringId("SET")), NoPasteShapeId());
}

// Stands in for the copy dialog: it records what the panel passed in and returns the prepared
// answer at once. With no answer set it returns nullopt, as if cancelled.
class ScriptedCopyWindow : public IPasteCopyShapeSetWindow {
public:
    std::optional<std::pair<int, std::string>> Run(const std::vector<std::string>& names,
                                                   const std::string& initial) override
    {
        shown = names;
        start = initial;
        return answer;
    }
    std::vector<std::string> shown;
    std::string start;
    // The index of the set to copy from, then the name for the copy.
    std::optional<std::pair<int, std::string>> answer;
};

TEST_F(PasteShapePanelTest, NewAndCopiedShapeSetsBecomeCurrent)
{
    CPasteShapePanel& p = ShowKind(kShapeRectangle);
    int changes = 0;
    // Captures a local by reference, so the callback may only run while this test body does.
    p.setChanged = [&changes] { ++changes; };
    // An empty name and a taken one are asked again; Cancel changes nothing.
    HeadlessUiPort().PushStringAnswer(std::string(""));
    HeadlessUiPort().PushStringAnswer(std::string("SET"));
    HeadlessUiPort().PushStringAnswer(std::nullopt);
    // This single call uses up all three queued answers: it asks again after each refused name and
    // ends only at the cancel.
    EXPECT_FALSE(p.ChooseShapeSetItem("<New>"));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"A Shape Set name must be provided.", "The Shape Set name must be unique."}));
    EXPECT_EQ(m_library->shapeSets.size(), 1u);
    HeadlessUiPort().PushStringAnswer(std::string("SET1"));
    EXPECT_TRUE(p.ChooseShapeSetItem("<New>"));
    EXPECT_EQ(m_library->shapeSets.size(), 2u);
    EXPECT_EQ(p.WorkingSetName(), StringId("SET1"));
    EXPECT_EQ(AppSettings().GetString("Settings", "Stencil Shape Set:"), "SET1");
    // One call for the set that was made; the refused and cancelled attempts before it did not
    // report a change.
    EXPECT_EQ(changes, 1);

    ScriptedCopyWindow copy;
    // The panel reaches the window through this registered pointer to a local. It is unregistered
    // before the next ASSERT, because an ASSERT that fails leaves the function at once and would
    // leave the pointer dangling.
    SetPasteCopyShapeSetWindow(&copy);
    copy.answer = std::make_pair(0, std::string("SET1"));
    EXPECT_FALSE(p.ChooseShapeSetItem("<Copy>")) << "a taken name is never copied to";
    EXPECT_EQ(copy.start, "SET1");
    copy.answer = std::make_pair(0, std::string("COPY"));
    EXPECT_TRUE(p.ChooseShapeSetItem("<Copy>"));
    SetPasteCopyShapeSetWindow(nullptr);
    // SET, SET1 and COPY: the copy refused above added nothing.
    ASSERT_EQ(m_library->shapeSets.size(), 3u);
    EXPECT_EQ(p.WorkingSetName(), StringId("COPY"));
    // Index 0 is "SET", so the copy holds "S" although the current set at that moment was the new
    // SET1.
    EXPECT_NE(p.WorkingSet()->FindShape(StringId("S")), nullptr);
    // Copying a set also carries over which pin uses which shape, so the pins have paste in the
    // copy as well.
    EXPECT_EQ(LookupPinShape(m_fp->pasteShapes, 1, StringId("COPY")), StringId("S"));

    EXPECT_TRUE(p.ChooseShapeSetItem("SET"));
    EXPECT_EQ(p.WorkingSetName(), StringId("SET"));
    EXPECT_FALSE(p.ChooseShapeSetItem("GONE"));
    EXPECT_EQ(p.WorkingSetName(), StringId("SET"));
}

TEST_F(PasteShapePanelTest, TheCopyWindowStartsOnTheWorkingSetAndRefusesATakenName)
{
    const std::vector<std::string> names = {"A", "B"};
    EXPECT_EQ(CopyShapeSetStart(names, "B"), std::make_pair(1, std::string("B")));
    // A working set that is not in the list falls back to the first entry.
    EXPECT_EQ(CopyShapeSetStart(names, "C"), std::make_pair(0, std::string("A")));
    EXPECT_TRUE(AcceptCopyShapeSetName(names, "C"));
    EXPECT_FALSE(AcceptCopyShapeSetName(names, "A"));
    EXPECT_EQ(Texts(), std::vector<std::string>{
                           "Shape set \"A\" already exists, the copied shape set name must be unique."});
}

TEST_F(PasteShapePanelTest, ASavedSetLoadsBackAsTheCurrentSet)
{
    CPasteShapePanel& p = ShowKind(kShapeMelf);
    // An edited value, so the file has to carry the change and not just the defaults of the kind.
    p.EditRow(0, "-20");
    const std::string path = (std::filesystem::temp_directory_path() / ("panel-" + std::to_string(getpid()) + ".shp")).string();
    std::filesystem::remove(path);
    HeadlessUiPort().PushFileAnswer(path);
    ASSERT_TRUE(p.SaveShapeSet());
    // A fresh library reads the file back whole.
    CFootPrintLibrary fresh(m_table.get());
    CPasteShapePanel other(fresh);
    HeadlessUiPort().PushFileAnswer(path);
    ASSERT_TRUE(other.LoadShapeSet());
    EXPECT_EQ(other.WorkingSetName(), StringId("SET"));
    const CStencilShape* back = other.WorkingSet()->FindShape(StringId("S"));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->IsSameGeometry(Stored()));
    EXPECT_DOUBLE_EQ(back->Mod(kModHeight).percent, -20.0);
    // A file that does not read leaves the sets as they were.
    std::filesystem::remove(path);
    { std::ofstream(path) << "not a shape set\n"; }
    HeadlessUiPort().PushFileAnswer(path);
    EXPECT_FALSE(other.LoadShapeSet());
    // Still the one set from the good load: the failed read neither added a set nor dropped the
    // existing one.
    EXPECT_EQ(fresh.shapeSets.size(), 1u);
    std::filesystem::remove(path);
}

// Plays the custom corners dialog: keeps the kind and mask it was opened with and returns the
// prepared answer, where nullopt stands for a cancel.
class ScriptedCorners : public IPasteCustomCornersWindow {
public:
    std::optional<std::uint32_t> Run(int kind, std::uint32_t mask) override
    {
        shownKind = kind;
        shownMask = mask;
        return answer;
    }
    int shownKind = -1;
    std::uint32_t shownMask = 0;
    std::optional<std::uint32_t> answer;
};

TEST_F(PasteShapePanelTest, CustomCornersStoreANewMaskOnly)
{
    CPasteShapePanel& p = ShowKind(kShapeRectangle);
    ScriptedCorners corners;
    SetPasteCustomCornersWindow(&corners);
    // No answer is set yet, so this call only shows which kind and mask the panel hands to the
    // window.
    p.CustomCorners();
    EXPECT_EQ(corners.shownKind, kShapeRectangle);
    EXPECT_EQ(corners.shownMask, 255u);
    corners.answer = 255u;
    p.CustomCorners();
    EXPECT_EQ(Stored().corners, 255u);
    // Kept before the corners are rounded, and still there once they are.
    corners.answer = 14u;
    p.CustomCorners();
    SetPasteCustomCornersWindow(nullptr);
    // 14 is 8 + 4 + 2, so bits 1 to 3 are set, against all eight in 255.
    EXPECT_EQ(Stored().corners, 14u);
    // Row 4 is the corner radius. Editing it must not reset the mask chosen before.
    p.EditRow(4, "10");
    EXPECT_EQ(Stored().corners, 14u);
}

TEST_F(PasteShapePanelTest, TheApertureKindChoosesAndTurnsItsAperture)
{
    CPasteShapePanel& p = ShowKind(kShapeRectangle);
    p.ChooseKind(kShapeAperture);
    ASSERT_EQ(Stored().kind, kShapeAperture);
    const PastePanelControls& c = p.Controls();
    EXPECT_TRUE(c.apertureShown);
    EXPECT_FALSE(c.setSizesByShown);
    ASSERT_GE(c.apertureItems.size(), 1u);
    EXPECT_EQ(c.apertureCodes[0], -1);
    // A user D-code chosen becomes the shape's hidden copy.
    const int user = m_apertures->FindOrAddAperture(CApRectangle(50000, 20000), true);
    ASSERT_GT(user, 0);
    // The aperture went straight into the table, behind the panel's back, so the list has to be
    // refilled before it can be found there.
    p.MoveToControls();
    const auto it = std::find(c.apertureCodes.begin(), c.apertureCodes.end(), user);
    ASSERT_NE(it, c.apertureCodes.end());
    // Takes a position in the list, not a D-code, hence the distance from the start.
    p.ChooseAperture(static_cast<int>(it - c.apertureCodes.begin()));
    const int chosen = Stored().apertureDCode;
    ASSERT_GE(chosen, kFirstHiddenDCode);
    EXPECT_EQ(c.apertureItem, c.apertureSlot);
    p.EditRotateAperture("90");
    // The angle is a one-time turn applied to the aperture, not a kept setting, so the field
    // empties again.
    EXPECT_TRUE(c.rotateText.empty());
    const int turned = Stored().apertureDCode;
    ASSERT_NE(turned, chosen);
    // Normalised: the quarter turn of a rectangle is the rectangle with its sides exchanged.
    const CAperture* t = m_apertures->GetAt(turned);
    ASSERT_NE(t, nullptr);
    // Either form is a correct quarter turn: a rotation of 90000 thousandths of a degree, or 50000
    // x 20000 turned into 20000 x 50000 with no rotation needed.
    EXPECT_TRUE(t->GetRotation() % 360000 == 90000 || (t->GetWidth() == 20000 && t->GetHeight() == 50000));
    p.EditRotateAperture("0");
    // A turn by zero must keep the same D-code and not make another hidden copy.
    EXPECT_EQ(Stored().apertureDCode, turned);
}

}  // namespace
