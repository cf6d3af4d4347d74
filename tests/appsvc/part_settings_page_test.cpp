// The "Parts" page of the Configuration sheet: clean settings, the rows' check and colour-source
// edits, the colour cell's thirds, the unpopulated-parts switches and what OK stores.
#include <gtest/gtest.h>

#include <string>

#include "FakePorts.h"
#include "appsvc/CommandSettings.h"
#include "appsvc/Env.h"
#include "appsvc/PartSettingsPage.h"
#include "core/Session.h"
#include "platform/Settings.h"
#include "support/TempFolder.h"

namespace {

// Each test gets its own settings path and a fresh session. The folder is a member, so it exists
// before SetUp runs and is destroyed after TearDown, when the settings path has already been
// cleared.
class PartSettingsPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetSettingsPath(folder.Path() + "/cfg/Pradelix 16.9.ini");
        ResetSession();
        // These numbers are the expected values in the clean-settings test: 4, 2 and 1 for the
        // first three rows and 7 for the rest. They differ from each other, so a mixed-up name
        // shows up as a wrong number.
        colors.names = {{"blue", 4}, {"green", 2}, {"red", 1}, {"white", 7}};
    }
    void TearDown() override
    {
        ResetSession();
        SetSettingsPath({});
    }
    pxtest::TempFolder folder{"part-settings-page"};
    apptest::FakeColorTable colors;
    tagDESIGNENV design;
};

TEST_F(PartSettingsPageTest, CleanSettingsGiveTheThreePadColoursAndWhiteFromTheLayer)
{
    // Loading has to come before the page is built, because the page copies the records as they
    // stand when it is constructed.
    LoadCommandSettings(design);
    const CPartSettingsPageModel page(CommandSettingsRecords().Parts);
    const int padColour[3] = {4, 2, 1};
    for (int row = 0; row < CPartSettingsPageModel::kRows; ++row) {
        const tagPARTELEMENT& e = page.Row(row);
        // Row 2 expects padColour[2], which is 1, and row 3 is the first to expect 7. With clean
        // settings the pad, paste and mask colours of a row are equal, so one expected value
        // serves all three.
        const int expected = row < 3 ? padColour[row] : 7;
        EXPECT_EQ(e.CustomColor, expected) << row;
        EXPECT_EQ(e.PasteColor, expected) << row;
        EXPECT_EQ(e.MaskColor, expected) << row;
        EXPECT_EQ(e.Display, 1) << row;
        EXPECT_EQ(PartColorSourceName(e.Source), "Layer") << row;
    }
    EXPECT_STREQ(CPartSettingsPageModel::RowLabel(0), "Top SMD Pin pads");
    EXPECT_STREQ(CPartSettingsPageModel::RowLabel(12), "SilkScreen Markers");
    EXPECT_TRUE(page.showNoPopulate);
    EXPECT_FALSE(page.solidFill);
    EXPECT_TRUE(page.SolidFillEnabled());
}

// The number of a source is its position in this list, and the same number is what a row keeps in
// Source. Both lookups must therefore agree, or a stored row would come back with another source.
TEST(PartColorSources, NamesAndNumbersBothWays)
{
    const char* names[] = {"Layer", "Part", "User"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(PartColorSourceName(i), names[i]);
        EXPECT_EQ(PartColorSourceFromName(names[i]), i);
    }
    // A number outside 0 to 2 gives an empty name, and an unknown name gives -1. The match is
    // case-sensitive, so "layer" is not "Layer".
    EXPECT_EQ(PartColorSourceName(3), "");
    EXPECT_EQ(PartColorSourceName(-1), "");
    EXPECT_EQ(PartColorSourceFromName("layer"), -1);
}

TEST_F(PartSettingsPageTest, ClearingShowNoPopulateClearsAndDisablesSolidFillAndOkStoresBothOff)
{
    tagPARTSETTINGS settings;
    settings.ShowNoPopulateParts = 1;
    settings.SolidFillNonPopulateOutlines = 1;
    CPartSettingsPageModel page(settings);
    EXPECT_TRUE(page.solidFill);
    // The setter carries the dependency between the two switches: hiding unpopulated parts also
    // drops the solid fill in the page. The settings record still holds 1 and 1 until Apply.
    page.SetShowNoPopulate(false);
    EXPECT_FALSE(page.solidFill);
    EXPECT_FALSE(page.SolidFillEnabled());
    page.Apply(settings);
    EXPECT_EQ(settings.ShowNoPopulateParts, 0);
    EXPECT_EQ(settings.SolidFillNonPopulateOutlines, 0);
    // Turned on again the box is free, but stays cleared.
    page.SetShowNoPopulate(true);
    EXPECT_TRUE(page.SolidFillEnabled());
    EXPECT_FALSE(page.solidFill);
}

// The constructor enforces the same dependency as SetShowNoPopulate. A stored pair of 0 and 1
// therefore opens with the solid fill cleared and its box disabled.
TEST_F(PartSettingsPageTest, SolidFillStartsOffWhileUnpopulatedPartsAreHidden)
{
    tagPARTSETTINGS settings;
    settings.ShowNoPopulateParts = 0;
    settings.SolidFillNonPopulateOutlines = 1;
    const CPartSettingsPageModel page(settings);
    EXPECT_FALSE(page.solidFill);
    EXPECT_FALSE(page.SolidFillEnabled());
}

TEST_F(PartSettingsPageTest, ColourCellClickEditsOnlyUserRowsByThirds)
{
    tagPARTSETTINGS settings;
    // Default settings put row 0 on source 0, so the first click is refused. Source 1 is refused
    // as well, and source 2 ("User") makes the cell editable.
    CPartSettingsPageModel page(settings);
    // "Layer" and "Part" rows do nothing.
    EXPECT_FALSE(page.ColourCellClick(0, 0.5));
    page.SetSource(0, 1);
    EXPECT_FALSE(page.ColourCellClick(0, 0.5));
    page.SetSource(0, 2);
    page.SetSource(3, 2);
    // The second value is the click position as a fraction of the cell width. On row 0 the cuts
    // lie near 1/3 and 2/3: 0.33 is still Pad, 0.34 is Paste, 0.66 is still Paste and 0.67 is
    // Mask. The right edge, 1.0, counts as Mask, while 1.5 lies outside the cell and falls back to
    // Pad. Row 3 has a single colour, so 0.9 gives Pad there too.
    struct Case {
        int row;
        double across;
        PartColorSlot slot;
    } cases[] = {
        {0, 0.0, PartColorSlot::Pad},   {0, 0.33, PartColorSlot::Pad},   {0, 0.34, PartColorSlot::Paste},
        {0, 0.66, PartColorSlot::Paste}, {0, 0.67, PartColorSlot::Mask}, {0, 1.0, PartColorSlot::Mask},
        {0, 1.5, PartColorSlot::Pad},   {3, 0.9, PartColorSlot::Pad},
    };
    for (const Case& c : cases) {
        const auto slot = page.ColourCellClick(c.row, c.across);
        // The assertion ends the test on an empty result, so the dereference on the next line is
        // reached with a slot present.
        ASSERT_TRUE(slot) << c.row << " " << c.across;
        EXPECT_EQ(*slot, c.slot) << c.row << " " << c.across;
    }
}

TEST_F(PartSettingsPageTest, UserColoursSurviveASwitchToLayerAndBack)
{
    tagPARTSETTINGS settings;
    CPartSettingsPageModel page(settings);
    page.SetSource(1, 2);
    // Three different colours are used so that a slot restored from the wrong neighbour would be
    // noticed.
    page.SetColour(1, PartColorSlot::Pad, 11);
    page.SetColour(1, PartColorSlot::Paste, 12);
    page.SetColour(1, PartColorSlot::Mask, 13);
    page.SetSource(5, 2);
    page.SetColour(5, PartColorSlot::Mask, 20);  // one colour: all three
    // Leaving "User" changes the source but keeps the three colours in the row, which is why 11,
    // 12 and 13 are back once source 2 is chosen again.
    page.SetSource(1, 0);
    page.SetSource(1, 7);  // not a source: ignored
    EXPECT_EQ(page.Row(1).Source, 0);
    page.SetSource(1, 2);
    EXPECT_EQ(page.Row(1).CustomColor, 11);
    EXPECT_EQ(page.Row(1).PasteColor, 12);
    EXPECT_EQ(page.Row(1).MaskColor, 13);
    EXPECT_EQ(page.Row(5).CustomColor, 20);
    EXPECT_EQ(page.Row(5).PasteColor, 20);
    EXPECT_EQ(page.Row(5).MaskColor, 20);
}

TEST_F(PartSettingsPageTest, OkStoresTheCopyAndTheSwitchesAndTheSettingsStayUntilThen)
{
    tagPARTSETTINGS settings;
    CPartSettingsPageModel page(settings);
    // Two toggles bring row 7 back to shown, while the single toggle on row 8 hides it, so the
    // stored values are 1 and 0.
    page.ToggleShown(7);
    page.ToggleShown(7);
    page.ToggleShown(8);
    page.SetSource(4, 1);
    page.pinsAsOutline = true;
    page.unassociatedPins = true;
    page.solidFill = true;
    EXPECT_EQ(settings.Elements[8].Display, 1);  // the page works on its own copy
    page.Apply(settings);
    EXPECT_EQ(settings.Elements[7].Display, 1);
    EXPECT_EQ(settings.Elements[8].Display, 0);
    EXPECT_EQ(settings.Elements[4].Source, 1);
    EXPECT_EQ(settings.ShowPinsOutline, 1);
    EXPECT_EQ(settings.ShowUnassociatedPins, 1);
    // The solid fill is stored as 1 here because unpopulated parts are shown by default and the
    // test leaves that switch alone.
    EXPECT_EQ(settings.SolidFillNonPopulateOutlines, 1);
    EXPECT_EQ(settings.ShowNoPopulateParts, 1);
}

}  // namespace
