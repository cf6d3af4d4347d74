// The aperture library as the program wires it: custom apertures take their NC tool sizes from
// the current design's drill tool table, and the aperture list counts and renumbers D-codes over
// the current design's items.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "io/nc/NcPatternLibrary.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "nc/tools/NCToolTable.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"

namespace {

class AperturePortsTest : public shelltest::ProgramPortsTest {
protected:
    AperturePortsTest() : ProgramPortsTest("shell") {}
    void SetUp() override
    {
        ProgramPortsTest::SetUp();
        m_design = NewDesign();
        SetCurrentLayerTable(m_design.get());
        SetDesignApertureList(&m_apertures);
    }
    void TearDown() override
    {
        SetDesignApertureList(nullptr);
        SetCurrentLayerTable(nullptr);
        m_design.reset();
        ProgramPortsTest::TearDown();
    }

    std::unique_ptr<CLayerTable> NewDesign()
    {
        auto t = std::make_unique<CLayerTable>(&m_apertures);
        t->Reset(0);
        t->InitAllLayers(false);
        return t;
    }

    // The diameters of the circle records of one definition read from the section text.
    std::vector<int> ReadDiameters(const std::string& section)
    {
        CApertureList list(true);
        CApTextFile f(section);
        EXPECT_EQ(ReadCustomApertures(f, list), 1);
        std::vector<int> out;
        const CCustomAp* def = list.GetCustomApAt(0);
        if (!def || !def->graphic)
            return out;
        for (const tagADPRIM* p = def->graphic->Head(); p; p = p->next)
            if (p->type == ADP_CIRCLE)
                out.push_back(static_cast<const tagADCIRCLE*>(p)->diameter);
        return out;
    }

    CApertureList m_apertures{false};
    std::unique_ptr<CLayerTable> m_design;
};

// Two drill hits stored 0.1 inch: tool 8 (code 263) and tool 9 (code 264).
const char* const kToolCircles = "$CustomApertureData\n"
                                 "HOLES 3e030 3e030 1 0\n"
                                 "2\n"
                                 "14 1 3e030 0 0 107\n"
                                 "14 1 3e030 0 0 108\n"
                                 "$End\n";

TEST_F(AperturePortsTest, CustomAperturesTakeToolSizesFromTheDesignsDrillTable)
{
    m_design->GetDrillTools()->AddSimpleTool(8, NC_TOOL_DRILL, 50800, NC_USAGE_BOTH, 0);
    // Tool 9 is not in the table: its circle keeps the size it was stored with.
    EXPECT_EQ(ReadDiameters(kToolCircles), (std::vector<int>{50800, 254000}));

    // The sizes follow whichever design is current.
    std::unique_ptr<CLayerTable> other = NewDesign();
    other->GetDrillTools()->AddSimpleTool(8, NC_TOOL_DRILL, 76200, NC_USAGE_BOTH, 0);
    other->GetDrillTools()->AddSimpleTool(9, NC_TOOL_DRILL, 12700, NC_USAGE_BOTH, 0);
    SetCurrentLayerTable(other.get());
    EXPECT_EQ(ReadDiameters(kToolCircles), (std::vector<int>{76200, 12700}));
    SetCurrentLayerTable(m_design.get());
}

TEST_F(AperturePortsTest, TheApertureListWalksTheDesignsItems)
{
    m_apertures.SetAperture(10, new CApRound(1000));
    m_apertures.SetAperture(20, new CApRound(2000));
    CLayer* l = m_design->GetLayer(0);
    for (int d : {10, 10, 20})
        ASSERT_TRUE(l->AddFlash(TPt<int>(0, 0), d, 0, 0, 0, false));

    int defined = 0, used = 0;
    m_apertures.CountUsage(&defined, &used);
    EXPECT_EQ(m_apertures.GetUseCount(10), 2);
    EXPECT_EQ(m_apertures.GetUseCount(20), 1);
    EXPECT_EQ(used, 2);

    // Compaction moves D20 to D11; renumbering carries the design's flash along.
    tagCOMPACTRESULT r;
    ASSERT_TRUE(m_apertures.CompactApertureList(r, 1));
    RemapLayerDCodes();
    EXPECT_EQ(l->GetItem(2)->GetDCodeValue(), 11);
    m_apertures.CountUsage();
    EXPECT_EQ(m_apertures.GetUseCount(11), 1);
}

// An NC tool's "<Load from file...>" opens the custom-aperture library dialog of the edit
// commands; cancelled, it gives no aperture.
TEST_F(AperturePortsTest, NcPatternsLoadThroughTheCustomApertureLibrary)
{
    HeadlessUiPort().Clear();
    HeadlessUiPort().PushFileAnswer(std::nullopt);
    EXPECT_EQ(NcPatternLibrary().LoadPattern(m_apertures), -1);
    ASSERT_EQ(HeadlessUiPort().FileDialogs().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().FileDialogs()[0].title, "Open Custom Aperture Library");
}

}  // namespace
