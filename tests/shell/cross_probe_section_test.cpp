// The cross-probe layer map in the design file: written as the "$CrossProbe" section and read
// back equal; a new design starts without a map.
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

// Saves the layer map as design text, empties the live map and reads the text back, so that
// whatever returns can only come from the file. The fixture works on the program's main layer
// table instead of the base fixture's own, gives it two named layers whose IDs key the map, and
// makes it current for the length of a test.
class CrossProbeSectionTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_design = GetMainLayerTable();
        m_design->Reset(0);
        m_design->InitAllLayers(false);
        m_design->GetLayer(0)->Type = LT_TOP;
        m_design->GetLayer(0)->LyrName = "TOP";
        m_design->GetLayer(1)->Type = LT_BOTTOM;
        m_design->GetLayer(1)->LyrName = "BOTTOM";
        SetCurrentLayerTable(m_design);
    }
    void TearDown() override
    {
        // The main table outlives the test, so its layers are cleared, and the base fixture's
        // table is made current again before the base TearDown runs.
        m_design->Reset(0);
        SetCurrentLayerTable(m_table.get());
        ShellTest::TearDown();
    }
    CLayerTable* m_design = nullptr;
};

TEST_F(CrossProbeSectionTest, WrittenAndReadBackEqual)
{
    const uint32_t top = static_cast<uint32_t>(m_design->GetLayer(0)->ID);
    const uint32_t bottom = static_cast<uint32_t>(m_design->GetLayer(1)->ID);
    ASSERT_NE(top, 0u);
    CrossProbeLayerMap& map = DesignCrossProbeMap();
    // The bottom layer has an entry with no names, which must come back as an empty entry and not
    // vanish.
    map = {{top, false, {"ETCH/TOP", "PIN/TOP"}}, {bottom, false, {}}};
    // A copy, since map refers to the live map that is cleared below.
    const CrossProbeLayerMap before = map;
    CDesignFileContext out(m_design);
    const std::string text = DesignFileText(out);
    char head[48];
    // The ID is written in hexadecimal. With 8 digits the text takes 45 characters and the
    // terminator, so it just fits in 48; a longer name would need a larger buffer.
    std::snprintf(head, sizeof head, "$CrossProbe\n\t$LayerMap\t%x\n\t\t\"ETCH/TOP\"\n", top);
    EXPECT_NE(text.find(head), std::string::npos) << text.substr(text.find("$CrossProbe"));
    map.clear();
    NewDesignDataReset();
    CDesignFileContext in(m_design);
    ASSERT_EQ(ReadDesignText(in, text), 1);
    EXPECT_EQ(DesignCrossProbeMap(), before);
}

TEST_F(CrossProbeSectionTest, ANewDesignStartsWithoutAMap)
{
    // The reset must drop the entry whether or not a layer has this ID.
    DesignCrossProbeMap() = {{1, false, {"ETCH/TOP"}}};
    NewDesignDataReset();
    EXPECT_TRUE(DesignCrossProbeMap().empty());
}

TEST_F(CrossProbeSectionTest, TheSectionReadWritesTheSameAndANewDesignWritesNoEntries)
{
    const uint32_t top = static_cast<uint32_t>(m_design->GetLayer(0)->ID);
    DesignCrossProbeMap() = {{top, false, {"ETCH/TOP", "PIN/TOP"}}};
    CDesignFileContext out(m_design);
    const std::string text = DesignFileText(out);
    char entry[96];
    // Checks a whole entry, with the names in map order and its closing $End.
    std::snprintf(entry, sizeof entry, "\t$LayerMap\t%x\n\t\t\"ETCH/TOP\"\n\t\t\"PIN/TOP\"\n\t$End\n", top);
    EXPECT_NE(text.find(entry), std::string::npos);
    NewDesignDataReset();
    CDesignFileContext in(m_design);
    ASSERT_EQ(ReadDesignText(in, text), 1);
    // The section written again is the one read.
    const auto Section = [](const std::string& t) { return t.substr(t.find("$CrossProbe\n")); };
    CDesignFileContext again(m_design);
    // Section cuts from the heading to the end of the text, so whatever follows the section has to
    // match as well.
    EXPECT_EQ(Section(DesignFileText(again)), Section(text));
    NewDesignDataReset();
    CDesignFileContext empty(m_design);
    // Looks for an entry and not for the heading, so an empty section may still be written.
    EXPECT_EQ(DesignFileText(empty).find("\t$LayerMap"), std::string::npos);
}

}  // namespace
