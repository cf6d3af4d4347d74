// The COMPOSITE2LAYER block: its lines fill the block's own record, GO converts a mixed layer or
// a composite (method 0: into polygons) and sets $$STATUS; the record becomes the last-used
// settings, and a GO run while recording writes the block that replays it.
#include <string>
#include <vector>

#include "MacroFixture.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "fab/DePolarize.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "macro/MacroRecorder.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"

namespace {

// Each test starts from a first layer of mixed polarity: a pad with a cleared hole over it, and a
// second plain pad. The tests run a block through the macro interpreter, then look at three
// places: $$STATUS copied into a macro variable, the last-used settings, and the live items left
// on the destination layer. Macro lines and log texts number layers from 1, the records and Count
// from 0, so TOLAYER 3 is checked as layer 2.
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
        // The hole has to follow its pad, since clear polarity erases only what was drawn before
        // it. It also gives the layer its second polarity, without which the conversion is turned
        // down.
        l.AddFlash(TPt<int>(0, 0), pad, 0, 0, 0, false);
        l.AddFlash(TPt<int>(0, 0), hole, IF_CLEAR, 0, 0, false);
        // At 500000 from the first pad this one doesn't touch it, so a conversion to polygons
        // yields two outlines and not one merged shape.
        l.AddFlash(TPt<int>(500000, 0), pad, 0, 0, 0, false);
    }
    static int Count(int layer)
    {
        // Slots without a live item are passed over, so the slot count alone would not tell
        // whether a layer is empty.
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
    // The variable starts at -1, a value GO never reports in these tests, so a 1 or 0 read
    // afterwards must come from $$STATUS.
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
    // Every row expects error 0: a refused conversion shows only as status 0, and the macro runs
    // on to its last line.
    const struct {
        const char* lines;
        double status;
        int error;
    } cases[] = {
        {"COMPOSITELAYER 99\nTOLAYER 3\nMETHOD 3\n", 0, 0},  // no such source layer
        {"COMPOSITELAYER 2\nTOLAYER 3\nMETHOD 3\n", 0, 0},  // a layer of one polarity
        {"COMPOSITELAYER 1\nTOLAYER 3\nMETHOD 9\n", 0, 0},  // no such method
        {"COMPOSITELAYER 99\nTOLAYER 3\n", 0, 0},            // method 0 without a source layer
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        Restart();
        // Restart drops the design, so the pads must be drawn again before the next case.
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
    // Layer 5000 doesn't exist and index 0 holds the pads, so index 1 is the first empty layer.
    // The settings keep that index, not the number asked for.
    Run(Wrap("COMPOSITE2LAYER\nCOMPOSITELAYER 1\nTOLAYER 5000\nMETHOD 2\nGO\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(GetCompositeToLayerParams().destinationLayer, 1);
    EXPECT_GT(Count(1), 0);
}

TEST_F(CompositeBodiesTest, MethodZeroTurnsTheLayerIntoPolygons)
{
    // METHOD left out: the block starts with method 0. A destination that is no layer: the first
    // unused one.
    const struct {
        const char* lines;
        int destination;
    } cases[] = {{"TOLAYER 3\n", 2}, {"TOLAYER 3\nMETHOD 0\n", 2}, {"TOLAYER 5000\n", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        Restart();
        SetUp();
        Run(Wrap(std::string("SETGLOBAL $s = -1\nCOMPOSITE2LAYER\nCOMPOSITELAYER 1\n") + c.lines +
                 "GO\nEND\nSET $s = $$STATUS\n"));
        ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        EXPECT_EQ(Number("s"), 1);
        EXPECT_TRUE(Logged("Layer To Polygons: converted layer 1 to polygons on layer " +
                           std::to_string(c.destination + 1) + "."));
        CLayer& to = *GetLayerTable()->GetLayer(c.destination);
        int polygons = 0, others = 0;
        for (int64_t i = 0; i < to.GetSlotCount(); ++i) {
            if (!to.GetSlot(i)->HasLiveItem())
                continue;
            const CDbItem* item = to.GetSlot(i)->item;
            // Only polygons with D-code 0 count as converted; a flash copied over unchanged would
            // land in others.
            if (item->GetType() == ITEM_POLY && item->GetDCodeValue() == 0)
                ++polygons;
            else
                ++others;
        }
        // Two pads, one with a hole cut out of it.
        EXPECT_EQ(polygons, 2);
        EXPECT_EQ(others, 0);
        EXPECT_EQ(Count(0), 3);  // the source stays
    }
}

TEST_F(CompositeBodiesTest, GoWhileRecordingWritesTheBlockThatReplaysIt)
{
    SetMacroRecording(true);
    Run(Wrap("COMPOSITE2LAYER\nCOMPOSITELAYER 1\nTOLAYER 5000\nMETHOD 3\nGO\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // The destination taken instead of layer 5000 is the one written.
    const std::string recorded = MacroRecorderState().text;
    // The layer taken has index 1, written as ToLayer 2. Replaying therefore names a real layer
    // and doesn't search for an empty one again.
    EXPECT_EQ(recorded, "COMPOSITE2LAYER\n\tCompositeLayer\t1\n\tToLayer\t2\n\tMethod\t3\n\tGO\nEND\n");
    const int converted = Count(1);
    // Without this check a conversion that produced nothing would match an equally empty replay.
    ASSERT_GT(converted, 0);

    Restart();
    SetUp();
    Run(Wrap(recorded));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Count(1), converted);
    EXPECT_EQ(GetCompositeToLayerParams().method, 3);
}

TEST_F(CompositeBodiesTest, NothingIsRecordedForARunThatCannotStart)
{
    SetMacroRecording(true);
    Run(Wrap("COMPOSITE2LAYER\nCOMPOSITELAYER 99\nTOLAYER 2\nMETHOD 3\nGO\nEND\n"));
    // The text is wholly empty, without even the block's keyword line, so the parameter lines
    // record nothing by themselves when GO is refused.
    EXPECT_EQ(MacroRecorderState().text, "");
}
