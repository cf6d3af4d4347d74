// The macro commands' paste report settings: what the block that opens a save or a print starts
// from, the stored settings over the defaults, and the layers-first flag that outlives a reset.
#include <gtest/gtest.h>

#include <string>

#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "core/Session.h"
#include "layers/StencilSteps.h"
#include "stencil/report/PasteLayerReport.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Every test starts a clean session over its own temporary folder and resets it afterwards,
// because the macro settings, the report session, the thickness and the profile are all reached
// through global accessors. Values stored by one test could otherwise be what Reset reads in the
// next.
class PasteReportMacroTest : public ::testing::Test {
protected:
    void SetUp() override { pxtest::StartCleanSession(m_folder); }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder{"paste-report-macro"};
};

TEST_F(PasteReportMacroTest, ResetGivesTheDefaults)
{
    // A reference to the shared settings, so the checks below see what Reset did to that same
    // object. The fields are first given values unlike the defaults, otherwise a field that Reset
    // skips would go unnoticed.
    PasteReportMacroSettings& s = PasteReportMacro();
    s.FileName = "x.rtf";
    s.Layer = 4;
    s.ColumnMask = 1;
    s.Line1Text = "kept?";
    s.PrintLayers = {1, 2};
    s.ColumnPositions.fill(-1);
    // The column order lives in the report session and not in the macro settings, yet Reset must
    // put it back as well. Entry c holds 14 - c here, so only the middle entry already has its
    // default value.
    PasteReportSession().ColumnOrder = {14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    s.Reset();
    EXPECT_TRUE(s.FileName.empty());
    EXPECT_EQ(s.Layer, -1);
    EXPECT_EQ(s.ColumnMask, 0x7fffu);
    // Thickness is stored in units of 2,540,000 to the inch and compared with the getter, so the
    // default itself is not fixed here.
    EXPECT_DOUBLE_EQ(s.ThicknessInches, GetReportThickness() / 2540000.0);
    EXPECT_DOUBLE_EQ(s.AreaRatioLimit, 0.66);
    EXPECT_DOUBLE_EQ(s.AspectRatioLimit, 1.50);
    EXPECT_FALSE(s.IgnoreTwoPinParts);
    EXPECT_TRUE(s.LogoFile.empty());
    EXPECT_EQ(s.Title, "Paste Layer Report");
    EXPECT_EQ(s.Line1Label, "Design Name");
    EXPECT_EQ(s.Line2Label, "Design File");
    EXPECT_TRUE(s.Line1Text.empty());
    EXPECT_TRUE(s.PrintLayers.empty());
    for (int c = 0; c < kPasteReportColumnCount; ++c) {
        EXPECT_EQ(s.ColumnPositions[std::size_t(c)], c);
        EXPECT_EQ(PasteReportSession().ColumnOrder[std::size_t(c)], c);
    }
    EXPECT_TRUE(s.PrintInColor);
    EXPECT_TRUE(s.PrintBackground);
    EXPECT_TRUE(s.AddBorder);
    EXPECT_EQ(s.FontName, "Arial");
    EXPECT_EQ(s.FontPoints, 9);
}

TEST_F(PasteReportMacroTest, ResetTakesTheStoredSettingsAndKeepsLayersFirst)
{
    const char* section = CPasteLayerReportDlg::kSection;
    ProfilePutString(section, "Area Ratio Limit", "0.75");
    ProfilePutString(section, "Aspect Ratio Limit", "1.2");
    ProfilePutInt(section, "Ignore 2 Pin Parts", 1);
    ProfilePutString(section, "Embed File", "/logos/site.png");
    ProfilePutString(section, "Report Title", "Stencil Check");
    ProfilePutInt(section, "Print in Color", 0);
    ProfilePutInt(section, "Print Lyrs Add Border", 0);
    ProfilePutString(section, "Font Name", "Courier");
    ProfilePutInt(section, "Font Points", 12);
    SetReportThickness(15240);
    PasteReportMacroSettings& s = PasteReportMacro();
    // Set before both resets and checked after the second.
    s.LayersFirst = true;
    s.Reset();
    EXPECT_DOUBLE_EQ(s.AreaRatioLimit, 0.75);
    EXPECT_DOUBLE_EQ(s.AspectRatioLimit, 1.2);
    EXPECT_TRUE(s.IgnoreTwoPinParts);
    // 15,240 / 2,540,000 = 0.006 inches.
    EXPECT_NEAR(s.ThicknessInches, 0.006, 1e-12);
    // The logo only when the macro reset finds it enabled (default off).
    EXPECT_TRUE(s.LogoFile.empty());
    // The path was stored before the first reset, so only this flag can account for the logo that
    // appears after the second.
    ProfilePutInt(section, "Embed File Enabled", 1);
    s.Reset();
    EXPECT_EQ(s.LogoFile, "/logos/site.png");
    EXPECT_EQ(s.Title, "Stencil Check");
    EXPECT_FALSE(s.PrintInColor);
    // No value was stored for the background, so its default stands between two stored flags that
    // are off.
    EXPECT_TRUE(s.PrintBackground);
    EXPECT_FALSE(s.AddBorder);
    EXPECT_EQ(s.FontName, "Courier");
    EXPECT_EQ(s.FontPoints, 12);
    EXPECT_TRUE(s.LayersFirst);
}

}  // namespace
