// FIXSS (its settings lines, GO over the whole layers or the GO window) and FILLCLOSEDPOLYLINES
// (its layer checks, options and status).
#include <memory>
#include <string>
#include <vector>

#include "MacroFixture.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "fab/FillClosedPolylines.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"

namespace {

class CleanupBodiesTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        UseDesign();
        CApertureList* list = GetLayerTable()->GetApertureList();
        list->SetShape(10, ApShapeRound, 1000, 1000, 0, -1);
        list->SetShape(11, ApShapeRound, 100, 100, 0, -1);
        L(0).Type = LT_TOP;
        L(1).Type = LT_SILK_TOP;
        L(3).Type = LT_NC;
        FillClosedPolylinesOptions() = tagFILLCLOSEDPOLYLINES{};
    }
    static CLayer& L(int n) { return *GetLayerTable()->GetLayer(n); }
    static std::vector<CDbItem*> Live(int n)
    {
        std::vector<CDbItem*> out;
        for (int64_t i = 0; i < L(n).GetSlotCount(); ++i)
            if (CItemSlot* s = L(n).GetSlot(i); s && s->HasLiveItem())
                out.push_back(s->item);
        return out;
    }
};

}  // namespace

TEST_F(CleanupBodiesTest, FixSsGoRepairsAsTheCommandDoes)
{
    L(0).AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false);
    L(0).AddFlash(TPt<int>(254000, 0), 10, 0, 0, 0, false);
    L(1).AddDraw(TPt<int>(-5000, 0), TPt<int>(5000, 0), 11, 0, 0, 0, false);
    L(1).AddDraw(TPt<int>(249000, 0), TPt<int>(259000, 0), 11, 0, 0, 0, false);
    Run(Wrap("SETGLOBAL $st = -1\nFIXSS\nPADLAYER 1\nSILKLAYER 2\nSPACING 0.0001\nWINDOWMODE $$YES\n"
             "GO 0.09, -0.01, 0.11, 0.01\nEND\nSET $st = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    const tagSSFIX& s = GetDesignEnv().SilkscreenFix;
    EXPECT_EQ(s.PadLayer, 0);
    EXPECT_EQ(s.SilkLayer, 1);
    EXPECT_EQ(s.Spacing, 254);
    EXPECT_EQ(s.Window & 1, 1);
    EXPECT_EQ(Live(1).size(), 3u);  // the line in the window cut in two
    Run(Wrap("FIXSS\nWINDOWMODE $$NO\nGO\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Live(1).size(), 4u);
    // A bad layer ends with the dialog's text and status 0.
    Run(Wrap("SETGLOBAL $st = -1\nFIXSS\nSILKLAYER 0\nGO\nEND\nSET $st = $$STATUS\n"));
    EXPECT_EQ(Number("st"), 0);
    // A window of three values is a syntax error.
    Run(Wrap("FIXSS\nSILKLAYER 2\nWINDOWMODE $$YES\nGO 1, 2, 3\nEND\n"));
    EXPECT_EQ(LastMacroError(), kMacroSyntax);
}

TEST_F(CleanupBodiesTest, FillClosedPolylinesChecksItsLayerAndFills)
{
    for (const char* args : {"", "99", "-1", "1e300"}) {
        SCOPED_TRACE(args);
        Run(Wrap(std::string("FILLCLOSEDPOLYLINES ") + args + "\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax);
        EXPECT_NE(LastMacroErrorMessage().find("FILLCLOSEDPOLYLINES: Invalid layer specified"), std::string::npos)
            << LastMacroErrorMessage();
    }
    // Layer 0 with only an NC layer holding data: status 0.
    L(3).AddDrill(TPt<int>(0, 0), 1, 1, 0, 0, 0, false);
    Run(Wrap("SETGLOBAL $st = -1\nFILLCLOSEDPOLYLINES 0\nSET $st = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 0);
    // An open polyline: closed by default, left open with close polylines off.
    const TPt<int> pts[4] = {{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}};
    CDbPoly open(std::make_unique<CPolygon>(pts, 4u));
    open.SetDCode(10);
    ASSERT_TRUE(L(2).AddItem(&open, 0, false, false));
    Run(Wrap("SETGLOBAL $st = -1\nFILLCLOSEDPOLYLINES 3, 0, 0\nSET $st = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    EXPECT_FALSE(Live(2)[0]->IsRasterPoly());
    Run(Wrap("FILLCLOSEDPOLYLINES 3, 1\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    ASSERT_EQ(Live(2).size(), 1u);
    EXPECT_TRUE(Live(2)[0]->IsRasterPoly());
    EXPECT_NEAR(Live(2)[0]->GetExtents().x1, -500, 2);
    // The dialog's options are its own.
    EXPECT_FALSE(FillClosedPolylinesOptions().close);
}
