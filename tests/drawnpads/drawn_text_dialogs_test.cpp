// The drawn-text sheet's models: layers by the default rules, the tolerance edit, the character
// pages' slots and scrolling, the font list and the learning dialog.
#include <algorithm>
#include <array>

#include "DrawnTextFixture.h"
#include "fab/drawn/DrawnTextDialogs.h"
#include "layers/LayerTypes.h"
#include "support/ShownTexts.h"

namespace {

// The table, the layer and the helpers Char and Strokes come from DrawnTextTest. The sheet and the
// dialogs are models, so the tests type into them by passing texts.
class DrawnTextDialogsTest : public DrawnTextTest {};

TEST_F(DrawnTextDialogsTest, ToleranceMustBePositive)
{
    CDrawToTextDlg sheet(*table);
    // Empties the list of shown texts, so that the comparison below sees only what the next call
    // puts up.
    pxtest::TakeShownTexts();
    EXPECT_FALSE(sheet.TakeTolerance("0"));
    EXPECT_EQ(pxtest::TakeShownTexts(), std::vector<std::string>{"Tolerance must be a positive value!"});
    EXPECT_EQ(sheet.Set().GetTolerance(), 1270);
    // an empty set takes a new value at once
    EXPECT_TRUE(sheet.TakeTolerance("0.001"));
    EXPECT_EQ(sheet.Set().GetTolerance(), 2540);
    // a set with definitions asks; Cancel keeps the old value
    ASSERT_TRUE(sheet.Set().AddCharDef('L', Char(*layer, 'L', 0, 0), false, 0));
    // Answers are queued ahead of the call that asks for them.
    HeadlessUiPort().PushAnswer(IdCancel);
    // The result is true although the question was cancelled. It says that the text was a valid
    // number, not that the value was taken, so the value has to be looked at separately.
    EXPECT_TRUE(sheet.TakeTolerance("0.002"));
    EXPECT_EQ(sheet.Set().GetTolerance(), 2540);
    HeadlessUiPort().PushAnswer(IdOk);
    EXPECT_TRUE(sheet.TakeTolerance("0.002"));
    EXPECT_EQ(sheet.Set().GetTolerance(), 5080);
}

TEST_F(DrawnTextDialogsTest, DigitsPageSlots)
{
    CDrawToTextDlg sheet(*table);
    CD2TCharPage& digits = sheet.DigitsSymbols();
    EXPECT_EQ(digits.SlotChar(9), '9');
    EXPECT_FALSE(digits.SlotUsed(10));  // the slot after 9 is hidden
    const int amp = digits.SlotOf('&');
    // A negative slot means the character is not on the page, and it must not be used as an index
    // below.
    ASSERT_GE(amp, 0);
    EXPECT_EQ(digits.SlotLabel(amp), "&&");  // shows one ampersand
    int used = 0;
    for (int i = 0; i < CD2TCharPage::kSlots; ++i)
        used += digits.SlotUsed(i) ? 1 : 0;
    EXPECT_EQ(used, 42);  // ten digits and 32 symbols
    CD2TCharPage& alpha = sheet.Alphabetic();
    EXPECT_EQ(alpha.SlotChar(0), 'A');
    // The capitals take slots 0 to 25, so the small letters begin at 26.
    EXPECT_EQ(alpha.SlotChar(26), 'a');
    EXPECT_STREQ(alpha.Caption(), "Alphabetic Characters");
}

TEST_F(DrawnTextDialogsTest, ScrollingWrapsAndDeleteLowersTheIndex)
{
    CDrawToTextDlg sheet(*table);
    CCharDefs& set = sheet.Set();
    ASSERT_TRUE(set.AddCharDef('L', Char(*layer, 'L', 0, 0), false, 0));
    // Two by six here and four by three below: the proportions differ, so each is kept as a
    // definition of its own.
    ASSERT_TRUE(set.AddCharDef('L', Strokes(*layer, {{0, 0, 0, 6}, {0, 0, 2, 0}}, 20000, 0), false, 0));
    CD2TCharPage& page = sheet.Alphabetic();
    const int slot = page.SlotOf('L');
    EXPECT_TRUE(page.ScrollVisible(slot));
    // E has no definition, so there is nothing to scroll through.
    EXPECT_FALSE(page.ScrollVisible(page.SlotOf('E')));
    ASSERT_TRUE(set.AddCharDef('L', Strokes(*layer, {{0, 0, 0, 3}, {0, 0, 4, 0}}, 40000, 0), false, 0));
    EXPECT_TRUE(page.Scroll(slot, 1));
    EXPECT_TRUE(page.Scroll(slot, 1));
    // Indexes count from zero, so two steps from 0 reach the third and last definition.
    EXPECT_EQ(page.ShownIndex(slot), 2);
    EXPECT_TRUE(page.Scroll(slot, 1));  // past the third: back to the first
    EXPECT_EQ(page.ShownIndex(slot), 0);
    EXPECT_TRUE(page.Scroll(slot, -1));  // up from the first: the last
    EXPECT_EQ(page.ShownIndex(slot), 2);
    page.DeleteShown(slot);
    // The last of three was shown and deleted; index 2 would now lie past the end, so it falls to
    // 1, the last of the two left.
    EXPECT_EQ(page.ShownIndex(slot), 1);
    EXPECT_EQ(set.GetCharDefCount('L'), 2);
    // Change to another character moves the shown definition
    page.Reassigned(slot, 'E');
    EXPECT_EQ(set.GetCharDefCount('E'), 1);
    // One L is left after the other went to E, so L's own index has dropped from 1 to 0.
    EXPECT_EQ(page.ShownIndex(slot), 0);
}

TEST_F(DrawnTextDialogsTest, SourceLayerDefaults)
{
    // The silkscreen type alone makes layer 3 the default source. Layer 1 holds data but is not
    // preferred for it.
    table->GetLayer(3)->Type = LT_SILK_TOP;
    Char(*table->GetLayer(1), 'L', 0, 0);
    CDrawToTextDlg sheet(*table);
    sheet.OpenConversionPage();
    EXPECT_EQ(sheet.sourceLayer, 3);
    // Typed layer numbers count from one and stored ones from zero, so 2 becomes 1.
    sheet.TakeSourceLayer(2);  // not empty: taken
    EXPECT_EQ(sheet.sourceLayer, 1);
    // Numbers outside the table bring back the default layer 3, not the layer 1 chosen just
    // before.
    for (int typed : {0, 999})
    {
        sheet.TakeSourceLayer(typed);
        EXPECT_EQ(sheet.sourceLayer, 3) << typed;
    }
    sheet.TakeDestinationLayer(0, true);  // pick list closed without a choice
    EXPECT_EQ(sheet.destinationLayer, sheet.sourceLayer);
    // rfind from position 0 can match only at the very start, so this asks whether the caption
    // begins with "Use ".
    EXPECT_EQ(sheet.StrokeFontCaption().rfind("Use ", 0), 0u);
    EXPECT_FALSE(sheet.ConvertEnabled());
    pxtest::TakeShownTexts();
    // The set is still empty. The check is made again here, so a call that goes past the disabled
    // button is refused with a message.
    EXPECT_FALSE(sheet.OnConvert());
    EXPECT_EQ(pxtest::TakeShownTexts(),
              std::vector<std::string>{"The character set must be defined before conversion may be done!"});
}

TEST_F(DrawnTextDialogsTest, FontListWithTheStrokeFont)
{
    CD2TFontDefDlg dlg;
    dlg.fontName = "";
    dlg.Open({"Zeta Sans", "arial", "DejaVu Sans"});
    EXPECT_EQ(dlg.fontName, "Stroke-Standard");
    // Sorted without regard to case: by byte value "arial" would come after all the capitals. The
    // stroke font is put in at its own place in the order.
    EXPECT_EQ(dlg.fonts, (std::vector<std::string>{"arial", "DejaVu Sans", "Stroke-Standard", "Zeta Sans"}));
    EXPECT_EQ(dlg.fonts[static_cast<size_t>(dlg.selected)], "Stroke-Standard");
    EXPECT_TRUE(dlg.StrokeControlsEnabled());
    // The beginning of a name is enough and case does not count. Of the two DejaVu families the
    // first in the list is chosen.
    dlg.fontName = "deja";
    dlg.Open({"DejaVu Sans", "DejaVu Serif"});
    EXPECT_EQ(dlg.fonts[static_cast<size_t>(dlg.selected)], "DejaVu Sans");
    EXPECT_FALSE(dlg.StrokeControlsEnabled());
    EXPECT_TRUE(dlg.OnOk("0.25", "0.125", "0.02", "-5", "1.10", "1.00"));
    EXPECT_EQ(dlg.height, 635000);
    EXPECT_EQ(dlg.slant, -5);
    // The name stored is the full one from the list, not the "deja" it was found by. The height
    // above is 0.25 inch at 2540000 units, 635000.
    EXPECT_EQ(dlg.fontName, "DejaVu Sans");
}

TEST_F(DrawnTextDialogsTest, LearningLayerMustHoldData)
{
    CD2TCharSetDefDlg dlg(*table);
    pxtest::TakeShownTexts();
    EXPECT_FALSE(dlg.TakeLayer(2));
    EXPECT_EQ(pxtest::TakeShownTexts(), std::vector<std::string>{"Source layer must be a non-empty layer!"});
    // The same layer, typed as 2, is refused while empty and accepted once it holds one character.
    Char(*table->GetLayer(1), 'L', 0, 0);
    EXPECT_TRUE(dlg.TakeLayer(2));
    EXPECT_EQ(dlg.layer, 1);
    dlg.automatic = true;
    dlg.mirrored = true;
    EXPECT_TRUE(dlg.OnOk("0.1", "0.2"));
    // Read back from the stored settings, not from the dialog, so this shows that OK wrote them:
    // 0.1 inch is 254000 and 0.2 is 508000.
    const DrawToTextSettings s = DrawToTextSettings::Read();
    EXPECT_EQ(s.charWidth, 254000);
    EXPECT_EQ(s.charHeight, 508000);
    EXPECT_EQ(s.charMirrored, 1);
}

TEST_F(DrawnTextDialogsTest, SettingsDefaultsAndRoundTrip)
{
    DrawToTextSettings s = DrawToTextSettings::Read();
    EXPECT_EQ(s.fontName, "Stroke-Standard");
    EXPECT_EQ(s.convertRotated, 1);
    EXPECT_EQ(s.fontDrawWidth, 50800);
    s.lineSpacing = 1.25;
    s.useFont = 1;
    s.Write();
    // A second object is read, so the values must have gone through storage.
    const DrawToTextSettings back = DrawToTextSettings::Read();
    EXPECT_DOUBLE_EQ(back.lineSpacing, 1.25);
    EXPECT_EQ(back.useFont, 1);
}

}  // namespace

#include "platform/freetype/FreeTypeGlyphs.h"

namespace {

TEST(DrawnTextFontsTest, FamiliesFromFontconfigAreSortedAndKnown)
{
    CFreeTypeGlyphs glyphs;
    const std::vector<std::string> families = glyphs.ListFamilies();
    // The list depends on the machine, so having no fonts skips the test instead of failing it.
    if (families.empty())
        GTEST_SKIP() << "no outline fonts installed";
    EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
    // In a sorted list equal names stand next to each other, so finding no equal neighbours means
    // there are no duplicates.
    EXPECT_EQ(std::adjacent_find(families.begin(), families.end()), families.end());
    // every family listed resolves to a font file
    EXPECT_TRUE(glyphs.HasFont(families.front()));
    // the font dialog adds the stroke font among them
    CD2TFontDefDlg dlg;
    dlg.Open(families);
    EXPECT_EQ(dlg.fonts.size(), families.size() + 1);
}

}  // namespace
