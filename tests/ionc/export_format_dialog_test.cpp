// The NC export format dialog: the dialects and what the Sieb & Meyer ones fix, the typed digits,
// OK and Cancel, "Set As Default", and the export dialog's "Data Format..." button.
#include <gtest/gtest.h>

#include "NcReaderFixture.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "io/nc/NcExportDialog.h"

namespace {

// The dialog keeps its own copy of the controls. The format it was given changes only on Ok or
// SetAsDefault, which is what most of these tests compare.
class NcFormatDialogTest : public NcReaderTest {};

// Choosing one of the two fixed dialects sets digits, zeros and units together and disables their
// fields; the other three leave them as they were. The stored dialect number is the list index
// plus one, so index 2 becomes dialect 3.
TEST_F(NcFormatDialogTest, SiebMeyerDialectsFixDigitsZerosAndUnits)
{
    // Digits, zeros and metric are the values expected right after the choice; enabled tells
    // whether the user may still change them.
    struct Case {
        int index;
        const char* digits;
        int zeros;
        bool metric;
        bool enabled;
    } const cases[] = {
        {0, "2.4", kZeroLeading, false, true},  // Excellon keeps what the format had
        {1, "2.4", kZeroLeading, false, true}, {2, "3.2", kZeroNone, true, false},
        {3, "3.3", kZeroNone, true, false},    {4, "2.4", kZeroLeading, false, true},
    };
    // The trace below indexes this list with the case's index, so a shorter list has to stop the
    // test first.
    ASSERT_EQ(CExportDrillFormatDialog::DialectChoices().size(), 5u);
    for (const Case& c : cases) {
        SCOPED_TRACE(CExportDrillFormatDialog::DialectChoices()[static_cast<std::size_t>(c.index)]);
        // A fresh copy for each case, as Ok writes into it and the next case has to start from 2.4
        // inch again.
        tagFILEFORMAT f = format;
        CExportDrillFormatDialog dialog(f);
        EXPECT_TRUE(dialog.FormatFieldsEnabled());
        dialog.ChooseDialect(c.index);
        EXPECT_EQ(dialog.Digits(), c.digits);
        EXPECT_EQ(dialog.zeroSuppression, c.zeros);
        EXPECT_EQ(dialog.metric, c.metric);
        EXPECT_EQ(dialog.FormatFieldsEnabled(), c.enabled);
        dialog.Ok();
        EXPECT_EQ(f.dialect, c.index + 1);
        EXPECT_EQ(std::to_string(f.integerDigits) + "." + std::to_string(f.decimalDigits), c.digits);
    }
    // A dialect outside the list changes nothing.
    tagFILEFORMAT f = format;
    CExportDrillFormatDialog dialog(f);
    // 5 is the first index past the list and -1 the usual value for no selection. Both are
    // ignored, so the dialog stays on the dialect it was opened with.
    dialog.ChooseDialect(5);
    dialog.ChooseDialect(-1);
    EXPECT_EQ(dialog.dialectIndex, kNcExcellon2 - 1);
}

// Blanks around the text are dropped. 4.5 is taken while 5.2 and 2.6 are not, so 4 and 5 are the
// upper limits before and after the point. 0.3 is accepted but 0.0 is not. A missing point, a
// missing part and letters are refused too.
TEST_F(NcFormatDialogTest, TypedDigitsAreTakenOnlyWithinTheirRanges)
{
    struct Case {
        const char* text;
        bool taken;
        const char* shown;
    } const cases[] = {
        {"3.4", true, "3.4"},  {" 4.5 ", true, "4.5"}, {"0.3", true, "0.3"},  {"5.2", false, "2.4"},
        {"0.0", false, "2.4"}, {"2.6", false, "2.4"},  {"24", false, "2.4"},  {"2.", false, "2.4"},
        {"", false, "2.4"},    {"12.4", false, "2.4"}, {"a.b", false, "2.4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        tagFILEFORMAT f = format;
        CExportDrillFormatDialog dialog(f);
        EXPECT_EQ(dialog.EnterDigits(c.text), c.taken);
        // Refused text leaves the earlier digits standing, here 2.4, and does not clear the field.
        EXPECT_EQ(dialog.Digits(), c.shown);
    }
}

// A value already in the list, such as 2.4, is not added a second time. One that is not, such as
// 4.1, follows the six standard entries, so the list can show what was typed.
TEST_F(NcFormatDialogTest, TheDigitListHoldsTheCurrentValue)
{
    tagFILEFORMAT f = format;
    const std::vector<std::string> standard = {"2.3", "2.4", "2.5", "3.2", "3.3", "3.4"};
    CExportDrillFormatDialog dialog(f);
    EXPECT_EQ(dialog.DigitChoices(), standard);
    ASSERT_TRUE(dialog.EnterDigits("4.1"));
    std::vector<std::string> more = standard;
    more.push_back("4.1");
    EXPECT_EQ(dialog.DigitChoices(), more);
}

TEST_F(NcFormatDialogTest, OkCopiesEveryControlAndCancelNothing)
{
    tagFILEFORMAT f = format;
    // Each control gets a value different from the one in the fixture's format, so a field that
    // was not copied shows. The dialect is chosen first, because choosing one can reset digits,
    // zeros and units.
    const auto choose = [](CExportDrillFormatDialog& d) {
        d.ChooseDialect(4);
        EXPECT_TRUE(d.EnterDigits("3.4"));
        d.modeIndex = 1;
        d.zeroSuppression = kZeroTrailing;
        d.modal = true;
        d.metric = true;
        d.characterSet = kCharsetEia;
    };
    // The return value is 2 for Cancel and 1 for OK. The changes are the same in both runs, so
    // only the way of closing makes the difference.
    EXPECT_EQ(EditNCExportFormat(f,
                                 [&](CExportDrillFormatDialog& d) {
                                     choose(d);
                                     return false;
                                 }),
              2);
    EXPECT_EQ(f.dialect, kNcExcellon2);
    EXPECT_EQ(f.integerDigits, 2);
    EXPECT_EQ(f.decimalDigits, 4);

    EXPECT_EQ(EditNCExportFormat(f,
                                 [&](CExportDrillFormatDialog& d) {
                                     choose(d);
                                     return true;
                                 }),
              1);
    EXPECT_EQ(f.dialect, kNcTakeuchi);
    EXPECT_EQ(f.integerDigits, 3);
    EXPECT_EQ(f.decimalDigits, 4);
    EXPECT_EQ(f.mode, kModeIncremental);
    EXPECT_EQ(f.zeroSuppression, kZeroTrailing);
    EXPECT_EQ(f.modal, 1);
    EXPECT_EQ(f.metric, 1);
    EXPECT_EQ(f.characterSet, kCharsetEia);
    // Without a callback nobody can press OK, and the result is that of Cancel.
    EXPECT_EQ(EditNCExportFormat(f, nullptr), 2);
}

TEST_F(NcFormatDialogTest, SetAsDefaultStoresTheDrillExportFormat)
{
    // A reference, not a copy: the change has to arrive in the environment's own format, where
    // later exports look.
    tagFILEFORMAT& f = EnvFormats().Output(kFormatKindDrill);
    CExportDrillFormatDialog dialog(f);
    dialog.ChooseDialect(3);
    // Stores to both places at once, the format in memory and the profile, without Ok being
    // called. The expected numbers are not 0, so the fallback of ProfileGetInt cannot pass for
    // them.
    ASSERT_TRUE(dialog.SetAsDefault());
    EXPECT_EQ(f.dialect, kNcSiebMeyer3000);
    EXPECT_EQ(ProfileGetInt("Drill Export Format", "Dialect", 0), kNcSiebMeyer3000);
    EXPECT_EQ(ProfileGetInt("Drill Export Format", "N", 0), 3);
    EXPECT_EQ(ProfileGetInt("Drill Export Format", "Metric", 0), 1);
}

TEST_F(NcFormatDialogTest, DataFormatButtonEditsTheExportDialogsFormat)
{
    tagFILEFORMAT f = format;
    tagNCEXPORTOPTIONS o;
    CExportNCDlg dialog(*m_design, o, f);
    dialog.Open();
    EXPECT_TRUE(dialog.ExcellonOptionsEnabled());
    // Both calls choose the same dialect. Only the one that returns true changes the summary and,
    // with it, whether the options that belong to the other dialects are enabled.
    EXPECT_FALSE(dialog.EditFormat([](CExportDrillFormatDialog& d) {
        d.ChooseDialect(2);
        return false;
    }));
    EXPECT_EQ(dialog.Summary(), "Excellon 2,2.4,Abs,Inch,Leading");
    EXPECT_TRUE(dialog.EditFormat([](CExportDrillFormatDialog& d) {
        d.ChooseDialect(2);
        return true;
    }));
    EXPECT_EQ(dialog.Summary(), "Sieb & Meyer 1000,3.2,Abs,Metric,None");
    EXPECT_FALSE(dialog.ExcellonOptionsEnabled());
}

}  // namespace
