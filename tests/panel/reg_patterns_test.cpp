// Step-and-repeat groups of panel instances: one grid, columns that do not merge, runs split by
// image, rotation and mirror, and a design without instances.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/Block.h"
#include "model/DesignLayers.h"
#include "model/PanelBlock.h"
#include "panel/RegPatterns.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

struct tagPlace {
    int x, y;
    int angle = 0;
    bool mirror = false;
};

class RegPatternsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        m_apertures = std::make_unique<CApertureList>(true);
        m_design = std::make_unique<CLayerTable>(m_apertures.get());
        m_design->Reset(0);
        m_design->InitAllLayers(false);
    }
    void TearDown() override
    {
        m_design.reset();
        SetDesignLayers(nullptr);
        ResetSession();
        HeadlessUiPort().Clear();
    }
    CPanelBlock* Image(const char* file)
    {
        auto* block = new CPanelBlock(m_design.get());
        block->GetImage().FileName = file;
        m_design->RegisterBlock(block);  // the design owns it
        return block;
    }
    void Place(CPanelBlock* block, const std::vector<tagPlace>& places)
    {
        for (const tagPlace& p : places)
            ASSERT_NE(m_design->AddInstance(block, CTransform(TPt<int>(p.x, p.y), p.angle, p.mirror), TPt<int>(p.x, p.y)),
                      nullptr);
    }
    std::vector<CRegPattern> Patterns()
    {
        std::vector<CRegPattern> out;
        EXPECT_TRUE(FindRegPatterns(m_design.get(), out));
        return out;
    }

    pxtest::TempFolder m_folder;
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_design;
};

}  // namespace

TEST_F(RegPatternsTest, AGridIsOnePattern)
{
    Place(Image("a.pxd"), {{5, 20}, {0, 0}, {0, 10}, {5, 10}, {0, 20}, {5, 0}});
    const std::vector<CRegPattern> p = Patterns();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].countX, 2);
    EXPECT_EQ(p[0].countY, 3);
    EXPECT_EQ(p[0].pitchX, 5);
    EXPECT_EQ(p[0].pitchY, 10);
    EXPECT_EQ(p[0].transform.GetOrigin(), TPt<int>(0, 0));
    EXPECT_EQ(GetRegPatternImageName(p[0]), "a.pxd");
}

TEST_F(RegPatternsTest, ColumnsOfDifferentPitchStayApart)
{
    Place(Image("a.pxd"), {{0, 0}, {0, 10}, {7, 0}, {7, 20}});
    const std::vector<CRegPattern> p = Patterns();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].countY, 2);
    EXPECT_EQ(p[0].pitchY, 10);
    EXPECT_EQ(p[0].countX, 1);
    EXPECT_EQ(p[0].pitchX, 0);
    EXPECT_EQ(p[1].transform.GetOrigin(), TPt<int>(7, 0));
    EXPECT_EQ(p[1].pitchY, 20);
}

TEST_F(RegPatternsTest, RunsSplitByImageRotationAndMirror)
{
    Place(Image("a.pxd"), {{0, 0}, {10, 0}});
    Place(Image("b.pxd"), {{20, 0}, {30, 0}});
    CPanelBlock* c = Image("c.pxd");
    // One row of four, but the turned and the mirrored copies are stepped apart.
    Place(c, {{0, 50}, {10, 50}, {20, 50, 90000}, {30, 50, 0, true}});
    const std::vector<CRegPattern> p = Patterns();
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(GetRegPatternImageName(p[0]), "a.pxd");
    EXPECT_EQ(p[0].countX, 2);
    EXPECT_EQ(GetRegPatternImageName(p[1]), "b.pxd");
    EXPECT_EQ(p[1].countX, 2);
    EXPECT_EQ(p[2].countX, 2);  // the plain copies of c
    EXPECT_FALSE(p[2].transform.GetMirrorX());
    EXPECT_TRUE(p[3].transform.GetMirrorX());
    EXPECT_EQ(p[3].transform.GetOrigin(), TPt<int>(30, 50));
    EXPECT_EQ(p[4].transform.GetAngle(), 90000);
    EXPECT_EQ(p[4].countX * p[4].countY, 1);
}

TEST_F(RegPatternsTest, CopiesAtOnePlaceGiveNoZeroPitch)
{
    Place(Image("a.pxd"), {{0, 0}, {0, 0}, {0, 10}});
    for (const CRegPattern& r : Patterns()) {
        EXPECT_TRUE(r.countY == 1 || r.pitchY != 0);
        EXPECT_TRUE(r.countX == 1 || r.pitchX != 0);
    }
}

TEST_F(RegPatternsTest, NoInstancesNoPatterns)
{
    std::vector<CRegPattern> out;
    EXPECT_FALSE(FindRegPatterns(m_design.get(), out));
    EXPECT_FALSE(FindRegPatterns(nullptr, out));
    EXPECT_TRUE(out.empty());
}
