// CUSTOMSTOINTRINSICS: custom D-codes that draw a standard shape become that shape.
// CONSOLIDATECUSTOMS: equal customs merge, with the tolerance given in inches.
#include <string>

#include "MacroFixture.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "appsvc/Options.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"

namespace {

// Builds custom aperture definitions in the shared aperture list, puts them under D-codes, runs
// one keyword through a macro and reads the list back. Disc and the square lambda supply the
// graphics, and the run's status reaches the checks through the global $st. The list belongs to
// the design, so UseDesign has to run before anything is added to it.
class IntrinsicBodiesTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        UseDesign();
    }
    static CApertureList& List() { return *GetLayerTable()->GetApertureList(); }
    // AddCustomAp returns the index of the definition, and the D-code's CApCustom refers to the
    // graphic by that index, so the definition has to be added first.
    static void Disc(const std::string& name, int diameter, int dcode)
    {
        auto* c = new tagADCIRCLE;
        c->diameter = diameter;
        const int k = List().AddCustomAp(name, CGraphic(c), -1);
        ASSERT_TRUE(List().SetAperture(dcode, new CApCustom(k, ApTypeThruHole, &List())));
    }
    // $st starts at -1, so a status of 0 or 1 proves that the macro got past the keyword.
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
    // Only D10 is used by an item. D11 is defined but unused, which is what tells the two
    // conversions below apart.
    ASSERT_TRUE(GetLayerTable()->GetLayer(0)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    // D11 stays custom here because no item uses it. The setting holds the tolerance as a whole
    // number of hundredths, so 0.25 is stored as 25.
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

// Two squares 100 database units apart in size: one custom with the default 0.1 mil, two with a tolerance
// given in inches that is smaller still; a tolerance out of range stops the macro.
TEST_F(IntrinsicBodiesTest, ConsolidateCustomsTakesItsToleranceInInches)
{
    // The outline repeats its first point to close, so there are five points while n counts the
    // four corners.
    auto square = [](int side) {
        auto* p = new tagADPOLYGON;
        p->pts = {{-side / 2, -side / 2}, {side / 2, -side / 2}, {side / 2, side / 2}, {-side / 2, side / 2},
                  {-side / 2, -side / 2}};
        p->n = 4;
        return p;
    };
    struct Case {
        const char* args;
        int customs;
    };
    // At 2540000 units to the inch, 0.00001 is 25.4 units, less than the 100 between the squares,
    // so both stay. The default 0.1 mil is 254 units and merges them.
    const Case cases[] = {{"0.00001", 2}, {"", 1}};
    for (const Case& c : cases) {
        List().Clear(false);
        const int a = List().AddCustomAp("SQA", CGraphic(square(100000)), -1);
        const int b = List().AddCustomAp("SQB", CGraphic(square(100100)), -1);
        ASSERT_TRUE(List().SetAperture(10, new CApCustom(a, 0, &List())));
        ASSERT_TRUE(List().SetAperture(11, new CApCustom(b, 0, &List())));
        Run(Wrap(std::string("SETGLOBAL $st = -1\nCONSOLIDATECUSTOMS ") + c.args + "\nSET $st = $$STATUS\n"));
        ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        // The status is 1 whether or not anything merged, so only the count of definitions tells
        // the cases apart.
        EXPECT_EQ(Number("st"), 1) << c.args;
        int customs = 0;
        for (const CCustomAp* d : List().Definitions())
            customs += d && d->graphic ? 1 : 0;
        EXPECT_EQ(customs, c.customs) << c.args;
    }
    Run(Wrap("CONSOLIDATECUSTOMS 2\n"));
    EXPECT_NE(LastMacroError(), 0);
    EXPECT_NE(LastMacroErrorMessage().find("CONSOLIDATECUSTOMS: invalid tolerance"), std::string::npos);
}
