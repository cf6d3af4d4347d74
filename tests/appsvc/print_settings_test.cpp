// The print settings: the defaults a macro's PRINT starts from, and the page setup kept in the
// settings ("Page Setup") read back as written.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "appsvc/CommandSettings.h"
#include "appsvc/Options.h"
#include "appsvc/PageSetup.h"
#include "appsvc/Units.h"
#include "platform/UiPort.h"
#include "appsvc/PrintSettings.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "platform/Settings.h"
#include "support/TempFolder.h"

namespace {

// Settings go to a temporary file and the session is reset around each test, since
// PrintSettingsInForce returns state shared through the session and a change in one test would
// otherwise reach the next.
class PrintSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetSettingsPath(folder / "Pradelix 16.9.ini");
        ResetSession();
    }
    void TearDown() override
    {
        ResetSession();
        SetSettingsPath({});
    }
    pxtest::TempFolder folder{"printsettings"};
};

}  // namespace

TEST_F(PrintSettingsTest, TheSessionStartsWithTheDefaultTitleAndAResetClearsIt)
{
    // The session's settings carry the default border text, but ResetPrintSettings leaves that
    // text empty. A caller that wants the default title after a reset has to set it again.
    const tagPRINTSETTINGS& s = PrintSettingsInForce();
    EXPECT_EQ(s.borderText, kDefaultBorderText);
    EXPECT_DOUBLE_EQ(s.scale, 1.0);
    tagPRINTSETTINGS r;
    r.flags = kPrintBatch;
    r.printerName = "Laser";
    r.scale = 3;
    ResetPrintSettings(r);
    EXPECT_EQ(r.flags, 0u);
    EXPECT_EQ(r.printerName, "");
    EXPECT_DOUBLE_EQ(r.scale, 1.0);
    EXPECT_EQ(r.copies, 1);
    EXPECT_EQ(r.borderText, "");
    // A scale of 0 or less is used as 1.
    r.scale = -2;
    // The stored scale may be zero or negative. Code that divides or multiplies by it should go
    // through EffectiveScale, which turns -2 into 1.
    EXPECT_DOUBLE_EQ(r.EffectiveScale(), 1.0);
}

TEST_F(PrintSettingsTest, ThePageSetupIsKeptAsYesNoFlagsBorderTextAndOverlap)
{
    tagPRINTSETTINGS s;
    // Batch is left out on purpose of the check below: a flag that is not set is written as "No",
    // not omitted.
    s.flags = kPrintColor | kPrintFitToPage | kPrintCenter | kPrintBackground;
    s.addBorder = true;
    // The text is 206 characters long, 6 for the prefix and 200 for the filler, so it exceeds the
    // limit and the stored copy is cut to kBorderTextMax.
    s.borderText = "$PROG " + std::string(200, 't');
    s.overlap = 127000;
    ASSERT_TRUE(SavePageSetup(s));
    EXPECT_EQ(ProfileGetString("Page Setup", "Color"), "Yes");
    EXPECT_EQ(ProfileGetString("Page Setup", "Batch"), "No");
    EXPECT_EQ(ProfileGetString("Page Setup", "BackGround"), "Yes");
    EXPECT_EQ(ProfileGetString("Page Setup", "Border Text").size(), kBorderTextMax);
    // Read again as the start-up reads it: the command settings, then the print settings.
    CommandSettingsRecords().PageSetup = tagPAGESETUP();
    // The order matters: this call fills the records from the settings file, and LoadPageSetup
    // then takes its values from the records. The page setup record was blanked just above, so the
    // values compared below must have come through the file.
    LoadCommandSettings(GetDesignEnv());
    tagPRINTSETTINGS back;
    LoadPageSetup(back);
    EXPECT_EQ(back.flags, s.flags);
    EXPECT_TRUE(back.addBorder);
    EXPECT_EQ(back.borderText, s.borderText.substr(0, kBorderTextMax));
    EXPECT_EQ(back.overlap, 127000);
}

TEST_F(PrintSettingsTest, NothingStoredKeepsTheDefaultsAndAFlagStoredAsNoLeavesItsBit)
{
    LoadCommandSettings(GetDesignEnv());
    tagPRINTSETTINGS s;
    // With nothing stored, LoadPageSetup keeps a bit the caller had already set. Loading does not
    // start by clearing the flags.
    s.flags = kPrintCenter;
    LoadPageSetup(s);
    EXPECT_EQ(s.flags, kPrintCenter);
    EXPECT_FALSE(s.addBorder);
    EXPECT_EQ(s.borderText, kDefaultBorderText);
    EXPECT_EQ(s.overlap, 0);
}

TEST_F(PrintSettingsTest, PageSetupShowsTheSettingsAndOkPutsTheFieldsInForce)
{
    // This is a reference to the live settings, so the checks after Ok see the page's changes
    // directly. The page takes its texts from these values when it is constructed, hence they are
    // set first.
    tagPRINTSETTINGS& inForce = PrintSettingsInForce();
    inForce.flags = kPrintWindow;
    inForce.scale = 0;
    inForce.overlap = 254000;  // 0.1 inch
    CPageSetup page;
    EXPECT_EQ(page.scaleText, "1.0000") << "a scale of 0 shows as 1";
    EXPECT_EQ(page.overlapText, FormatCoord(254000));
    EXPECT_TRUE(page.Checked(kPrintWindow));
    // Window and Screen exclude each other.
    page.SetChecked(kPrintScreen, true);
    EXPECT_FALSE(page.Checked(kPrintWindow));
    // Ticking Window again clears Screen, so the flags stored by Ok hold Window and Center but no
    // Screen bit.
    page.SetChecked(kPrintWindow, true);
    EXPECT_FALSE(page.Checked(kPrintScreen));
    page.SetChecked(kPrintCenter, true);
    page.border = true;
    page.borderText = std::string(200, 'b');
    page.scaleText = "2.5";
    page.overlapText = "0.5";
    ASSERT_TRUE(page.Ok());
    EXPECT_EQ(inForce.flags, kPrintWindow | kPrintCenter);
    EXPECT_DOUBLE_EQ(inForce.scale, 2.5);
    // The typed 0.5 is read in the design's current view units. The expected value goes through
    // the same conversion and does not assume inches.
    EXPECT_EQ(inForce.overlap, ToDbUnits(0.5, GetDesignEnv().ViewMetric != 0, GetDesignEnv().Units));
    EXPECT_TRUE(inForce.addBorder);
    EXPECT_EQ(inForce.borderText.size(), kBorderTextMax);
    // Nothing is written until Set As Default.
    EXPECT_EQ(ProfileGetString("Page Setup", "Center"), "");
}

TEST_F(PrintSettingsTest, PageSetupStoresAScaleOfZeroAsOneAndRefusesWhatIsNoNumber)
{
    CPageSetup page;
    page.scaleText = "0";
    ASSERT_TRUE(page.Ok());
    EXPECT_DOUBLE_EQ(PrintSettingsInForce().scale, 1.0);
    // Ok also rewrites the page's own text, so the field shows the value that was stored and not
    // the 0 that was typed.
    EXPECT_EQ(page.scaleText, "1.0000");
    // A copy, not a reference: it has to keep the old flags for comparison while the loop tries to
    // change the live ones.
    const tagPRINTSETTINGS before = PrintSettingsInForce();
    // The three refusals are text that is no number, an empty field, and a number beyond the range
    // of a double.
    for (const char* bad : {"abc", "", "1e400"}) {
        SCOPED_TRACE(bad);
        CPageSetup refused;
        refused.scaleText = bad;
        // Batch is ticked so that a refused Ok which had already stored part of the page would
        // show up in the flags.
        refused.SetChecked(kPrintBatch, true);
        EXPECT_FALSE(refused.Ok());
        EXPECT_EQ(PrintSettingsInForce().flags, before.flags) << "nothing changed";
    }
    CPageSetup farOverlap;
    // This text is a valid number, so it is the size of the overlap that makes Ok refuse it.
    farOverlap.overlapText = "1e12";
    EXPECT_FALSE(farOverlap.Ok());
}

TEST_F(PrintSettingsTest, SetAsDefaultWritesThePageSetup)
{
    CPageSetup page;
    page.SetChecked(kPrintBatch, true);
    page.border = true;
    // No Ok comes first: SetAsDefault both puts the fields in force and writes them to the
    // settings file.
    ASSERT_TRUE(page.SetAsDefault());
    EXPECT_TRUE(PrintSettingsInForce().Has(kPrintBatch));
    EXPECT_EQ(ProfileGetString("Page Setup", "Batch"), "Yes");
    EXPECT_EQ(ProfileGetString("Page Setup", "Border"), "Yes");
}
