// The design's cross-probe layer map in its file: the "$CrossProbe" section written with an entry
// per mapped layer (one without names too) and read back equal; a new design starts without one.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ShellFixture.h"
#include "appsvc/ServicePorts.h"
#include "assembly/parts/CrossProbeLayerMap.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"

namespace {

// The section belongs to the main design only.
class CrossProbeSectionTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_design = GetMainLayerTable();
        m_design->Reset(0);
        m_design->InitAllLayers(false);
        m_design->GetLayer(0)->LyrName = "TOP";
        m_design->GetLayer(0)->Type = LT_TOP;
        m_design->GetLayer(1)->LyrName = "BOTTOM";
        m_design->GetLayer(1)->Type = LT_BOTTOM;
        SetCurrentLayerTable(m_design);
    }
    void TearDown() override
    {
        m_design->Reset(0);
        SetCurrentLayerTable(m_table.get());
        ShellTest::TearDown();
    }
    std::string Saved()
    {
        CDesignFileContext out(m_design);
        return DesignFileText(out);
    }
    uint32_t Id(int n) const { return static_cast<uint32_t>(m_design->GetLayer(n)->ID); }
    CLayerTable* m_design = nullptr;
};

TEST_F(CrossProbeSectionTest, WrittenAndReadBackEqual)
{
    DesignCrossProbeMap() = {{Id(0), false, {"ETCH/TOP", "PIN/TOP"}}, {Id(1), false, {}}};
    const CrossProbeLayerMap before = DesignCrossProbeMap();
    const std::string text = Saved();
    char entry[128];
    std::snprintf(entry, sizeof entry, "$CrossProbe\n\t$LayerMap\t%x\n\t\t\"ETCH/TOP\"\n\t\t\"PIN/TOP\"\n\t$End\n",
                  Id(0));
    EXPECT_NE(text.find(entry), std::string::npos) << text;
    DesignCrossProbeMap().clear();
    m_design->Reset(0);
    CDesignFileContext in(m_design);
    ASSERT_EQ(ReadDesignText(in, text), 1);
    EXPECT_EQ(DesignCrossProbeMap(), before);
    EXPECT_EQ(Saved(), text);
}

TEST_F(CrossProbeSectionTest, ANewDesignStartsWithoutAMap)
{
    DesignCrossProbeMap() = {{Id(0), false, {"ETCH/TOP"}}};
    NewDesignDataReset();
    EXPECT_TRUE(DesignCrossProbeMap().empty());
    EXPECT_EQ(Saved().find("\t$LayerMap"), std::string::npos);
}

}  // namespace
