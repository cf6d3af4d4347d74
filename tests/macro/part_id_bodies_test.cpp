// PARTIDBYLIB: the block's lines fill the run settings, GO identifies the parts of the design's
// footprint library without prompts and sets $$STATUS; a bad tolerance stops the macro.
#include "MacroFixture.h"

#include <string>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "assembly/footprints/FootPrintCatalog.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/identify/PartIdentification.h"
#include "assembly/parts/PartRecord.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/PartCatalog.h"
#include "model/DesignLayers.h"
#include "platform/Paths.h"
#include "support/TempFolder.h"

namespace {

class PartIdBodiesTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        UseDesign();
        SetDesignLayers(&LayerTableDesignLayers());
        SetPartGeometry(&m_geometry);
        SetPartCatalog(&FootPrintCatalog());
        CLayerTable& design = *GetLayerTable();
        ASSERT_TRUE(design.GetApertureList()->SetShape(10, ApShapeRound, 50000, 50000, 0, 0));
        design.GetLayer(0)->Type = LT_TOP;
        CFootPrint* fp = GetFootPrintLibrary(design).NewFootPrint();
        fp->name = "TP";
        std::vector<CPin> pins(1);
        pins[0].name = StringId("1");
        pins[0].aperture = pins[0].placedAperture = 10;
        fp->SetPins(std::move(pins));
        fp->selected = 1;
        for (int k = 0; k < 2; ++k)
            design.GetLayer(0)->AddFlash(TPt<int>(100000 * (k + 1), 100000), 10, 0, 0, 0, false);
    }
    void TearDown() override
    {
        SetPartCatalog(nullptr);
        SetPartGeometry(nullptr);
        SetDesignLayers(nullptr);
        MacroTest::TearDown();
    }
    static std::string Block(const std::string& tolerance)
    {
        return Wrap("SETGLOBAL $st = -1\nPARTIDBYLIB\nRUN2PIN $$NO\nTOLERANCE " + tolerance +
                    "\nREPORTUNIDENTIFIEDPADS $$NO\nGO\nEND\nSET $st = $$STATUS\n");
    }
    CPartGeometryProvider m_geometry;
};

TEST_F(PartIdBodiesTest, GoMakesThePartsAndTakesTheTolerance)
{
    Run(Block("0.001"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    EXPECT_EQ(GetLayerTable()->GetPartBlocks().size(), 2u);
    EXPECT_EQ(LastPartIdSettings().tolerance, 2540);
    EXPECT_TRUE(LastPartIdSettings().doNotPrompt);
}

TEST_F(PartIdBodiesTest, ANegativeToleranceStopsTheMacroBeforeAnyPart)
{
    Run(Block("-0.001"));
    EXPECT_NE(LastMacroError(), 0);
    EXPECT_TRUE(GetLayerTable()->GetPartBlocks().empty());
}

// The shipped definitions find a pair of 0603 pads; the round pads of the fixture are no chip.
TEST_F(PartIdBodiesTest, ByPackageGoUsesThePackageDefinitions)
{
    pxtest::TempFolder own("partidbypackage");
    SetApplicationDataFolder(own.Path());
    CLayerTable& design = *GetLayerTable();
    ASSERT_TRUE(design.GetApertureList()->SetShape(11, ApShapeRectangle, 35 * 2540, 32 * 2540, 0, 0));
    design.GetLayer(0)->AddFlash(TPt<int>(500000, 500000), 11, 0, 0, 0, false);
    design.GetLayer(0)->AddFlash(TPt<int>(500000, 500000 + 62 * 2540), 11, 0, 0, 0, false);
    Run(Wrap("SETGLOBAL $st = -1\nPARTIDBYPACKAGE\nRUN2PIN $$NO\nTOLERANCE 0.001\nGO\nEND\nSET $st = $$STATUS\n"));
    SetApplicationDataFolder({});
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    ASSERT_EQ(design.GetPartBlocks().size(), 1u);
    EXPECT_TRUE(LastPartIdSettings().doNotPrompt);
}

}  // namespace
