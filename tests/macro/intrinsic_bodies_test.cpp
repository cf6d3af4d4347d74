// CUSTOMSTOINTRINSICS: custom D-codes that draw a standard shape become that shape.
#include <string>

#include "MacroFixture.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/Graphic.h"
#include "appsvc/Options.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"

namespace {

class IntrinsicBodiesTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        UseDesign();
    }
    static CApertureList& List() { return *GetLayerTable()->GetApertureList(); }
    static void Disc(const std::string& name, int diameter, int dcode)
    {
        auto* c = new tagADCIRCLE;
        c->diameter = diameter;
        const int k = List().AddCustomAp(name, CGraphic(c), -1);
        ASSERT_TRUE(List().SetAperture(dcode, new CApCustom(k, ApTypeThruHole, &List())));
    }
    void Convert(const std::string& args)
    {
        Run(Wrap("SETGLOBAL $st = -1\nCUSTOMSTOINTRINSICS " + args + "\nSET $st = $$STATUS\n"));
        ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    }
};

}  // namespace

TEST_F(IntrinsicBodiesTest, UsedOnLayerThenEveryDefinition)
{
    Disc("A", 50000, 10);
    Disc("B", 80000, 11);
    ASSERT_TRUE(GetLayerTable()->GetLayer(0)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    Convert("0.25, 1");
    EXPECT_EQ(Number("st"), 1);
    EXPECT_EQ(List().GetShape(10), ApShapeRound);
    EXPECT_EQ(List().GetShape(11), ApShapeCustom);
    // the tolerance given is kept
    EXPECT_EQ(ProfileGetInt("Settings", "Custom to Intrinsic Tolerance", 0), 25);
    Convert("");
    EXPECT_EQ(Number("st"), 1);
    EXPECT_EQ(List().GetShape(11), ApShapeRound);
}

TEST_F(IntrinsicBodiesTest, NoCustomsGivesZero)
{
    Convert("");
    EXPECT_EQ(Number("st"), 0);
}
