// COPPERAREA: its argument checks, and the status variable set from the measured area (the
// drawing stood in for by one that lights every pixel of the band).
#include <cmath>
#include <string>

#include "MacroFixture.h"
#include "appsvc/Env.h"
#include "fab/CopperArea.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/PolyItem.h"

namespace {

// Lighting every bit makes the measured area equal the extents of the layer, a figure known in
// advance. The polygon, hole and drill steps do nothing, so they can't change it.
class CAllLitDraw final : public ICopperAreaDraw {
public:
    void DrawLayer(CLayer&, tagCOPPERBAND& band) override { std::fill(band.bits.begin(), band.bits.end(), 0xFF); }
    void FillPolygon(CLayer&, const CPolygon&, tagCOPPERBAND&) override {}
    void CutHoles(CLayer&, const std::vector<tagCOPPERHOLE>&, tagCOPPERBAND&) override {}
    std::unique_ptr<CCopperDrills> BuildDrills(CLayerTable&, int) override { return nullptr; }
    int BytesPerPixel() const override { return 1; }
};

class CopperAreaBodiesTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        UseDesign();
        SetCopperAreaDraw(&m_draw);
        // A filled box of 2 x 1 in on layer 1.
        CDbPoly filled(0, 0, 2 * 2540000, 2540000);
        filled.GetOutline()->SetFlagBits(POLY_RASTER, true);
        ASSERT_TRUE(GetLayerTable()->GetLayer(0)->AddItem(&filled, 0, false, false));
        GetLayerTable()->GetLayer(0)->GetExtents(true);
    }
    void TearDown() override
    {
        // The draw object is a member of the fixture, so the global pointer to it is cleared
        // before the fixture goes away.
        SetCopperAreaDraw(nullptr);
        MacroTest::TearDown();
    }
    // Starting at -1 separates a measured 0 from a status never set.
    void Area(const std::string& args) { Run(Wrap("SETGLOBAL $st = -1\nCOPPERAREA " + args + "\nSET $st = $$STATUS\n")); }
    CAllLitDraw m_draw;
};

}  // namespace

TEST_F(CopperAreaBodiesTest, StatusHoldsTheAreaInSquareInchesOrCentimetres)
{
    Area("1");
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_NEAR(Number("st"), 2.0, 0.002);
    // UseDrill ends up as 1 even though the line names no drill layer.
    EXPECT_EQ(GetDesignEnv().CopperArea.UseDrill, 1);
    GetDesignEnv().ViewMetric = 1;
    Area("1");
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // A square inch is 2.54 x 2.54 = 6.4516 square centimetres, so the same box now reads about
    // 12.9. The tolerance grows along with the unit.
    EXPECT_NEAR(Number("st"), 2.0 * 6.4516, 0.02);
    // An empty layer measures nothing: the status stays 0.
    Area("2");
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 0);
}

TEST_F(CopperAreaBodiesTest, BadArgumentsStopWithTheirTexts)
{
    // Index 3 is layer 4 in a macro line. Making it an NC layer lets "1, 4" pass below, while "1,
    // 2" fails on the type of layer 2 and "1, 4, 5" on the number of arguments alone.
    GetLayerTable()->GetLayer(3)->Type = LT_NC;
    struct Case {
        const char* args;
        const char* text;
    };
    for (const Case& c : {Case{"", "The layer number is missing"},
                          Case{"1, 4, 5", "Only the layer number and optionally the drill layer number may be provided"},
                          Case{"0", "Invalid layer number"}, Case{"1e300", "Invalid layer number"},
                          Case{"1, 999", "Invalid drill layer number"},
                          Case{"1, 2", "Drill layer provided is not an NC layer"}}) {
        SCOPED_TRACE(c.args);
        Area(c.args);
        EXPECT_NE(LastMacroError(), 0);
        // The text is searched for within the message, which may hold more than the text itself.
        EXPECT_NE(LastMacroErrorMessage().find(c.text), std::string::npos) << LastMacroErrorMessage();
    }
    Area("1, 4");
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // The drill layer is stored counted from 0, so 4 becomes 3.
    EXPECT_EQ(GetDesignEnv().CopperArea.NcLayer, 3);
}
