// The print settings: the defaults a macro's PRINT starts from, and the page setup kept in the
// settings ("Page Setup") read back as written.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/Options.h"
#include "app/PrintSettings.h"
#include "core/Session.h"
#include "platform/Settings.h"
#include "support/TempFolder.h"

namespace {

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
    EXPECT_DOUBLE_EQ(r.EffectiveScale(), 1.0);
}

TEST_F(PrintSettingsTest, ThePageSetupIsKeptAsYesNoFlagsBorderTextAndOverlap)
{
    tagPRINTSETTINGS s;
    s.flags = kPrintColor | kPrintFitToPage | kPrintCenter | kPrintBackground;
    s.addBorder = true;
    s.borderText = "$PROG " + std::string(200, 't');
    s.overlap = 127000;
    SavePageSetup(s);
    EXPECT_EQ(ProfileGetString("Page Setup", "Color"), "Yes");
    EXPECT_EQ(ProfileGetString("Page Setup", "Batch"), "No");
    EXPECT_EQ(ProfileGetString("Page Setup", "BackGround"), "Yes");
    EXPECT_EQ(ProfileGetString("Page Setup", "Border Text").size(), kBorderTextMax);
    tagPRINTSETTINGS back;
    LoadPageSetup(back);
    EXPECT_EQ(back.flags, s.flags);
    EXPECT_TRUE(back.addBorder);
    EXPECT_EQ(back.borderText, s.borderText.substr(0, kBorderTextMax));
    EXPECT_EQ(back.overlap, 127000);
}

TEST_F(PrintSettingsTest, NothingStoredKeepsTheDefaults)
{
    tagPRINTSETTINGS s;
    LoadPageSetup(s);
    EXPECT_EQ(s.flags, 0u);
    EXPECT_FALSE(s.addBorder);
    EXPECT_EQ(s.borderText, kDefaultBorderText);
    EXPECT_EQ(s.overlap, 0);
}
