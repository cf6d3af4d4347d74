// The stored settings of manual stencil conversion read back what was written.
#include <gtest/gtest.h>

#include <string>

#include "core/Session.h"
#include "core/StringTable.h"
#include "platform/Settings.h"
#include "stencil/StencilSettings.h"
#include "support/CleanSession.h"

namespace {

class StencilSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { pxtest::StartCleanSession(m_folder); }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder;
};

TEST_F(StencilSettingsTest, RoundTripWithPercentsToThreeDecimals)
{
    CSettingsFile file(m_folder.Path() + "/s.ini");
    CStencilConversionSettings a;
    a.useBottomPaste = true;
    a.shape.SetKindDefaults(kShapeVNotch, true, true, true);
    a.shape.name = GetStringTable().Id("Notchy");
    a.shape.Mod(kModInset).percent = 12.3456;
    a.shape.Mod(kModPaneGap).method = kModAbsolute;
    a.shape.Mod(kModPaneGap).absolute = 777;
    a.shape.corners = 0x1f;
    a.shape.diagonal = true;
    a.shape.areaMin = 1234.5;
    ASSERT_TRUE(a.Save(file));
    EXPECT_EQ(file.GetInt("Stencil Conversion", "Inset Percent", 0), 12346);
    CSettingsFile again(m_folder.Path() + "/s.ini");
    CStencilConversionSettings b;
    b.Load(again);
    EXPECT_TRUE(b.useBottomPaste);
    EXPECT_FALSE(b.useTopPaste);
    EXPECT_EQ(b.shape.kind, kShapeVNotch);
    EXPECT_STREQ(GetStringTable().Ptr(b.shape.name), "Notchy");
    EXPECT_DOUBLE_EQ(b.shape.Mod(kModInset).percent, 12.346);
    EXPECT_EQ(b.shape.Mod(kModPaneGap).method, kModAbsolute);
    EXPECT_EQ(b.shape.Mod(kModPaneGap).absolute, 777);
    EXPECT_EQ(b.shape.corners, 0x1fu);
    EXPECT_TRUE(b.shape.diagonal);
    EXPECT_DOUBLE_EQ(b.shape.areaMin, 1234.5);
}

TEST_F(StencilSettingsTest, AbsentEntriesKeepValues)
{
    CSettingsFile file(m_folder.Path() + "/empty.ini");
    CStencilConversionSettings s;
    s.shape.name = GetStringTable().Id("Kept");
    s.shape.rows = 7;
    s.shape.corners = 3;
    s.Load(file);
    EXPECT_EQ(s.shape.name, 0u);
    EXPECT_EQ(s.shape.rows, 7);
    EXPECT_EQ(s.shape.corners, 255u);
    EXPECT_TRUE(s.SetFilePath("/tmp/StencilInfo.ini"));
    EXPECT_FALSE(s.SetFilePath(std::string(261, 'a').c_str()));
    EXPECT_EQ(s.filePath, "/tmp/StencilInfo.ini");
    EXPECT_TRUE(s.SetFilePath(nullptr));
    EXPECT_TRUE(s.filePath.empty());
}

}  // namespace
