// The COMPOSITE2LAYER block: its lines fill the block's own record, GO converts a mixed layer or
// a composite and sets $$STATUS; the record becomes the last-used settings.
#include <string>
#include <vector>

#include "MacroFixture.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "fab/DePolarize.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"

namespace {

class CompositeBodiesTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        UseDesign();
        CLayerTable& t = *GetLayerTable();
        const int pad = t.GetApertureList()->FindOrAddShape(ApShapeSquare, 200000, 0, 0, 0, true);
        const int hole = t.GetApertureList()->FindOrAddShape(ApShapeRound, 50000, 0, 0, 0, true);
        CLayer& l = *t.GetLayer(0);
        l.AddFlash(TPt<int>(0, 0), pad, 0, 0, 0, false);
        l.AddFlash(TPt<int>(0, 0), hole, IF_CLEAR, 0, 0, false);
        l.AddFlash(TPt<int>(500000, 0), pad, 0, 0, 0, false);
    }
    static int Count(int layer)
    {
        CLayer& l = *GetLayerTable()->GetLayer(layer);
        int n = 0;
        for (int64_t i = 0; i < l.GetSlotCount(); ++i)
            n += l.GetSlot(i)->HasLiveItem() ? 1 : 0;
        return n;
    }
};

}  // namespace

TEST_F(CompositeBodiesTest, GoConvertsWithTheBlocksRecord)
{
    Run(Wrap("SETGLOBAL $s = -1\nCOMPOSITE2LAYER\nCOMPOSITELAYER 1\nTOLAYER 3\nMETHOD 3\nGO\nEND\nSET $s = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("s"), 1);
    EXPECT_GT(Count(2), 0);
    const tagCOMPO2LYRPARAMS& last = GetCompositeToLayerParams();
    EXPECT_EQ(last.sourceLayer, 0);
    EXPECT_EQ(last.destinationLayer, 2);
    EXPECT_EQ(last.method, 3);
    bool logged = false;
    for (const std::string& t : LogTexts())
        logged = logged || t == "Composite To Layer removed polarity (Minimal) from layer 1, result on layer 3.";
    EXPECT_TRUE(logged);
}

TEST_F(CompositeBodiesTest, MissingLayersAndMethods)
{
    const struct {
        const char* lines;
        double status;
        int error;
    } cases[] = {
        {"COMPOSITELAYER 99\nTOLAYER 3\nMETHOD 3\n", 0, 0},  // no such source layer
        {"COMPOSITELAYER 2\nTOLAYER 3\nMETHOD 3\n", 0, 0},  // a layer of one polarity
        {"COMPOSITELAYER 1\nTOLAYER 3\nMETHOD 9\n", 0, 0},  // no such method
        // method 0 (the block starts so) is the layer-to-polygons conversion, not in this build
        {"COMPOSITELAYER 1\nTOLAYER 3\n", -1, kMacroSyntax},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        Restart();
        SetUp();
        Run(Wrap(std::string("SETGLOBAL $s = -1\nCOMPOSITE2LAYER\n") + c.lines + "GO\nEND\nSET $s = $$STATUS\n"));
        EXPECT_EQ(LastMacroError() != 0, c.error != 0) << LastMacroErrorMessage();
        if (c.error == 0) {
            EXPECT_EQ(Number("s"), c.status);
        }
        EXPECT_EQ(Count(2), 0);
    }
}

TEST_F(CompositeBodiesTest, DestinationThatIsNoLayerTakesTheFirstEmptyOne)
{
    Run(Wrap("COMPOSITE2LAYER\nCOMPOSITELAYER 1\nTOLAYER 5000\nMETHOD 2\nGO\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(GetCompositeToLayerParams().destinationLayer, 1);
    EXPECT_GT(Count(1), 0);
}
