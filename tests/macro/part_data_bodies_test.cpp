// GENERATESILKSCREENFROMPARTS and GENERATEPARTINFOLAYER: the lines fill the settings (inches,
// layer numbers from 1), GO checks them, a refusal stops the macro with its message, and a run
// sets $$STATUS.
#include "MacroFixture.h"

#include <string>

#include "assembly/parts/PartDataGeneration.h"
#include "assembly/parts/PartRecord.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "macro/Macro.h"
#include "model/DesignLayers.h"

namespace {

// Fixture that gives each test a design, the layer table and a part geometry provider. The two
// providers are registered through pointers held outside the fixture, so TearDown has to undo what
// SetUp registers.
class PartDataBodiesTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        UseDesign();
        SetDesignLayers(&LayerTableDesignLayers());
        SetPartGeometry(&m_geometry);
        // Layer index 0 is typed as the top, so the design has a top side before any macro runs.
        GetLayerTable()->GetLayer(0)->Type = LT_TOP;
    }
    void TearDown() override
    {
        // Cleared while m_geometry still exists; otherwise the registered pointer would outlive
        // the fixture object and dangle into the next test.
        SetPartGeometry(nullptr);
        SetDesignLayers(nullptr);
        MacroTest::TearDown();
    }
    // Builds a complete macro in which only the designator thickness varies. $st starts at -1, so
    // a 1 read afterwards must come from $$STATUS and not from the initial value.
    static std::string Silk(const std::string& thickness)
    {
        return Wrap("SETGLOBAL $st = -1\nGENERATESILKSCREENFROMPARTS\nBOTTOMLAYER $$NO\nOUTLINETHICKNESS 0.005\n"
                    "REFDESHEIGHT 0.1\nREFDESWIDTH 0.06\nREFDESTHICKNESS " +
                    thickness + "\nGO\nEND\nSET $st = $$STATUS\n");
    }
    CPartGeometryProvider m_geometry;
};

TEST_F(PartDataBodiesTest, AQuarterOfTheSmallerSizeIsTakenAndTheTopSilkscreenLayerMade)
{
    // The smaller of height 0.1 and width 0.06 is 0.06 inch, or 152400 units at 2540000 per inch.
    // A quarter is 38100, exactly 0.015 inch, so equality must pass.
    Run(Silk("0.015"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    const tagGENSILKFROMPARTS& s = SilkFromPartsSettings();
    EXPECT_EQ(s.refDesThickness, 38100);
    EXPECT_EQ(s.refDesHeight, 254000);
    EXPECT_EQ(s.outlineThickness, 12700);
    EXPECT_FALSE(s.bottom);
    CLayer* silk = GetLayerTable()->FindLayerByType(LT_SILK_TOP);
    ASSERT_NE(silk, nullptr);
    EXPECT_STREQ(silk->GetName(), "GenTopSilk");
    EXPECT_EQ(GetLayerTable()->FindLayerByType(LT_SILK_BOT), nullptr);
}

TEST_F(PartDataBodiesTest, OneUnitMoreStopsTheMacroWithTheMessage)
{
    // 0.0150004 inch is about 38101 units, one above the 38100 limit.
    Run(Silk("0.0150004"));
    EXPECT_EQ(LastMacroError(), kMacroSyntax);
    EXPECT_NE(LastMacroErrorMessage().find(
                  "Reference designator thickness must be less than 25% of the minimum of the width or height"),
              std::string::npos)
        << LastMacroErrorMessage();
    // The refusal must come before any layer is created.
    EXPECT_EQ(GetLayerTable()->FindLayerByType(LT_SILK_TOP), nullptr);
}

TEST_F(PartDataBodiesTest, TheOpeningKeywordResetsTheSettings)
{
    Run(Silk("0.015"));
    // Without GO nothing is checked or generated, so the values seen below come from the opening
    // keyword alone, replacing the $$NO and 38100 left by the first run.
    Run(Wrap("GENERATESILKSCREENFROMPARTS\nEND\n"));
    EXPECT_TRUE(SilkFromPartsSettings().bottom);
    EXPECT_EQ(SilkFromPartsSettings().refDesThickness, -1);
}

TEST_F(PartDataBodiesTest, PartInformationNeedsADestinationAndTakesLayerNumbersFromOne)
{
    Run(Wrap("GENERATEPARTINFOLAYER\nBOTTOMLAYER $$NO\nGO\nEND\n"));
    EXPECT_EQ(LastMacroError(), kMacroSyntax);
    EXPECT_NE(LastMacroErrorMessage().find(
                  "Top destination layer name or number must be specified to generate top layer data"),
              std::string::npos)
        << LastMacroErrorMessage();

    Run(Wrap("SETGLOBAL $st = -1\nGENERATEPARTINFOLAYER\nBOTTOMLAYER $$NO\nTOPLAYERNUMBER 3\n"
             "TOPLAYERNAME \"Part Data\"\nREFDES $$NO\nGO\nEND\nSET $st = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    // The macro counts layers from 1 and the settings from 0, so 3 is stored as 2.
    EXPECT_EQ(PartInfoSettings().topLayerNumber, 2);
    EXPECT_EQ(PartInfoSettings().topLayerName, "Part Data");
    EXPECT_FALSE(PartInfoSettings().refDes);
    // No part on the top: the layer is neither taken nor renamed.
    EXPECT_STRNE(GetLayerTable()->GetLayer(2)->GetName(), "Part Data");
}

}  // namespace
