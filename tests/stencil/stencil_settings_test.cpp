// The stored settings of manual stencil conversion read back what was written.
#include <gtest/gtest.h>

#include <string>

#include "core/Session.h"
#include "core/StringTable.h"
#include "platform/Settings.h"
#include "stencil/StencilSettings.h"
#include "support/CleanSession.h"

namespace {

// The session is needed because shape names are ids in its string table, not text of their own.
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
    // Percents are stored as whole thousandths: 12.3456 is written as 12346 and comes back as
    // 12.346, so a fourth decimal is lost.
    a.shape.Mod(kModInset).percent = 12.3456;
    a.shape.Mod(kModPaneGap).method = kModAbsolute;
    a.shape.Mod(kModPaneGap).absolute = 777;
    a.shape.corners = 0x1f;
    a.shape.diagonal = true;
    a.shape.areaMin = 1234.5;
    ASSERT_TRUE(a.Save(file));
    EXPECT_EQ(file.GetInt("Stencil Conversion", "Inset Percent", 0), 12346);
    // A second object is opened on the same path after Save, so the values have to come through
    // the file.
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

// Missing entries are not all treated alike: rows keeps its 7, while name falls to id 0 and
// corners to 255, whatever they held before Load.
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
    // A path that is too long is refused and the earlier one stays in place; a null pointer is
    // accepted and clears it.
    EXPECT_FALSE(s.SetFilePath(std::string(261, 'a').c_str()));
    EXPECT_EQ(s.filePath, "/tmp/StencilInfo.ini");
    EXPECT_TRUE(s.SetFilePath(nullptr));
    EXPECT_TRUE(s.filePath.empty());
}

}  // namespace

namespace {

TEST(StencilLayerPairs, FirstMatchChanges)
{
    // Both members must match, so (3, 6) skips the first pair and changes the third.
    StencilLayerPairs pairs{{3, 5}, {4, 4}, {3, 6}};
    EXPECT_TRUE(ReplacePairTarget(pairs, 3, 6, 7));
    EXPECT_EQ(pairs[2], (std::pair<int, int>{3, 7}));
    EXPECT_TRUE(ReplacePairTarget(pairs, 4, -1, 9));  // -1: a pair onto itself
    EXPECT_EQ(pairs[1], (std::pair<int, int>{4, 9}));
    // Two pairs start with 3, but neither is (3, 3), so nothing changes.
    EXPECT_FALSE(ReplacePairTarget(pairs, 3, -1, 1));
    // A source of -1 matches no pair here and appends the new layer paired with itself, {8, 8},
    // which RemovePair takes out again below.
    EXPECT_TRUE(ReplacePairSource(pairs, -1, -1, 8));
    EXPECT_EQ(pairs.back(), (std::pair<int, int>{8, 8}));
    EXPECT_TRUE(ReplacePairSource(pairs, 3, 5, 2));
    EXPECT_EQ(pairs[0], (std::pair<int, int>{2, 5}));
    EXPECT_TRUE(RemovePair(pairs, 8, -1));
    EXPECT_FALSE(RemovePair(pairs, 8, -1));
    EXPECT_EQ(pairs.size(), 3u);
}

}  // namespace
