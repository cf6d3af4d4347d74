// COMBINEDCODES: equal apertures within the tolerance hand their items to the earliest D-code.
#include <string>

#include "MacroFixture.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/GerberItems.h"

namespace {

// The fixture puts flashes on the first layer, one per D-code, and reads back which D-code each
// holds after COMBINEDCODES. Flashes are known by their item index, so the order of the Flash
// calls decides what DCodeOfFlash(k) returns.
class DCodeMergeBodiesTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        UseDesign();
    }
    static CApertureList& List() { return *GetLayerTable()->GetApertureList(); }
    // Adding 0.5 rounds to the nearest unit for sizes of zero or more: 0.0105 inch gives 26670.
    static int Db(double inches) { return static_cast<int>(inches * 2540000 + 0.5); }
    static void Flash(int dcode)
    {
        // The D-code times 1000 as x keeps the flashes apart.
        ASSERT_TRUE(GetLayerTable()->GetLayer(0)->AddFlash(TPt<int>(dcode * 1000, 0), dcode, 0, 0, 0, false));
    }
    static int DCodeOfFlash(int k)
    {
        // The cast is unchecked, so it holds only while the layer has nothing but Gerber items.
        return static_cast<const CDbGerber*>(GetLayerTable()->GetLayer(0)->GetItem(k))->GetDCode();
    }
    void Combine(const std::string& args)
    {
        Run(Wrap("SETGLOBAL $st = -1\nCOMBINEDCODES " + args + "\nSET $st = $$STATUS\n"));
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    }
};

}  // namespace

TEST_F(DCodeMergeBodiesTest, RoundsWithinTheToleranceGoToTheEarliest)
{
    List().SetAperture(10, new CApRound(Db(0.010)));
    List().SetAperture(11, new CApRound(Db(0.0105)));
    Flash(10);
    Flash(11);
    // With no tolerance given, 25400 and 26670 stay apart. The gap of 1270 fits into the 0.001
    // inch, 2540 units, of the next call.
    Combine("");
    EXPECT_EQ(Number("st"), 0);
    EXPECT_EQ(DCodeOfFlash(1), 11);
    Combine("0.001");
    EXPECT_EQ(Number("st"), 1);
    EXPECT_EQ(DCodeOfFlash(0), 10);
    EXPECT_EQ(DCodeOfFlash(1), 10);
    // The apertures stay defined.
    EXPECT_TRUE(List().GetAt(11));
}

TEST_F(DCodeMergeBodiesTest, EqualOnesMapTogetherButNotAcrossRotationsOrD9999)
{
    for (int d : {10, 11, 12, 9998, 9999})
        List().SetAperture(d, new CApSquare(Db(0.02)));
    auto* turned = new CApSquare(Db(0.02));
    // The same square turned by 45 degrees must not count as equal to the unturned ones.
    turned->SetRotation(45);
    List().SetAperture(13, turned);
    for (int d : {10, 11, 12, 13, 9998, 9999})
        Flash(d);
    Combine("");
    // Three D-codes move to D10: D11, D12 and D9998. D13 is kept out by its rotation and D9999
    // stays although its shape is the same.
    EXPECT_EQ(Number("st"), 3);
    EXPECT_EQ(DCodeOfFlash(1), 10);
    EXPECT_EQ(DCodeOfFlash(2), 10);
    EXPECT_EQ(DCodeOfFlash(3), 13);
    EXPECT_EQ(DCodeOfFlash(4), 10);
    EXPECT_EQ(DCodeOfFlash(5), 9999);
    // One tolerance at most, and not a negative one.
    Run(Wrap("COMBINEDCODES 1, 2\n"));
    EXPECT_EQ(LastMacroError(), kMacroSyntax);
    Run(Wrap("COMBINEDCODES -0.001\n"));
    EXPECT_EQ(LastMacroError(), kMacroSyntax);
}
