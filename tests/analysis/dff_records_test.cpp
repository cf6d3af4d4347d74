// The records of the fabrication polygon errors: file and display forms, the defaults of fields
// older records lack, the state and polarity of a finding, and when two are the same error.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AnalysisFixture.h"
#include "analysis/ErrorClasses.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "model/PolyItem.h"

namespace {

class DffRecordTest : public AnalysisTest {};

TEST_F(DffRecordTest, AnAcidTrapRecordWithoutItsAngleReadsFortyFiveDegrees)
{
    // A record is the layer id, the four extents, the size and the angle, all in hex.
    const uint32_t id = static_cast<unsigned>(Layer(0)->ID);
    char text[80];
    std::snprintf(text, sizeof text, "%x, 10, 20, 30, 40, 4f60", id);
    CDFFAcidTrapError old;
    old.ReadData(text);
    // The angle is kept in thousandths of a degree, so the missing field becomes 45000; below, hex
    // 7530 gives 30000, which is 30 degrees.
    EXPECT_EQ(old.angle, 45000);
    EXPECT_EQ(old.size, 0x4f60);
    EXPECT_EQ(old.layer.Refresh(), 0);
    EXPECT_EQ(old.StoredExtents(), TRct<int>(0x10, 0x20, 0x30, 0x40));

    std::snprintf(text, sizeof text, "%x, 10, 20, 30, 40, 4f60, 7530", id);
    CDFFAcidTrapError trap;
    trap.ReadData(text);
    EXPECT_EQ(trap.angle, 30000);
    EXPECT_EQ(trap.FormatData(true), text);
    // The display form shows the layer's number counted from 1 in place of its id, and the angle
    // in whole degrees.
    EXPECT_EQ(trap.FormatData(false), "1, 10, 20, 30, 40, 0, 30");
}

TEST_F(DffRecordTest, APolygonRecordGoesRoundAndAGoneLayerReadsNone)
{
    char text[80];
    // Negative coordinates are written as 32-bit hex, so fffffff0 must come back as -16. The size
    // 2710 is 10000.
    std::snprintf(text, sizeof text, "%x, fffffff0, 20, 30, 40, 2710", static_cast<unsigned>(Layer(1)->ID));
    CDFFPinHoleError hole;
    hole.ReadData(text);
    EXPECT_EQ(hole.FormatData(true), text);
    EXPECT_EQ(hole.size, 10000);
    EXPECT_EQ(hole.StoredExtents().x1, -16);

    CDFFPinHoleError gone;
    // No layer has this id, so the index becomes -1 and the id is written as 0, while the extents
    // and size are kept.
    gone.ReadData("7fffff, 1, 2, 3, 4, 5");
    EXPECT_EQ(gone.layer.Refresh(), -1);
    EXPECT_FALSE(gone.IsValid());
    EXPECT_EQ(gone.FormatData(true), "0, 1, 2, 3, 4, 5");
}

TEST_F(DffRecordTest, AFindingIsFixableWithItsPolygonAndTakesThePolarityOfItsLayer)
{
    Layer(1)->Type = LT_PLANE_NEG;
    struct Case {
        int type, layer;
        bool clear;
    };
    // Layer 1 is a negative plane and layer 0 is not. Types 79, 81 and 86 give a clear polygon on
    // the negative layer; 80 and 82 turn that round.
    for (const Case c : {Case{79, 1, true}, Case{79, 0, false}, Case{80, 0, true}, Case{80, 1, false},
                         Case{81, 1, true}, Case{82, 1, false}, Case{86, 1, true}, Case{86, 0, false}}) {
        std::unique_ptr<CAnalysisError> e(CreateAnalysisError(c.type));
        auto* polygon = dynamic_cast<CDFFPolygonError*>(e.get());
        ASSERT_NE(polygon, nullptr);
        // The error takes over the polygon. Having one is what sets the fix state to 1; the null
        // polygon further down leaves it at 0.
        polygon->SetFinding(c.layer, TRct<int>(0, 0, 10, 10), std::make_unique<CDbPoly>(0, 0, 10, 10), 100);
        EXPECT_EQ(polygon->GetFixState(), 1);
        EXPECT_EQ(polygon->GetPolygon()->IsClear(), c.clear) << c.type << " on " << c.layer;
    }
    CDFFCopperSliverError none;
    none.SetFinding(0, TRct<int>(0, 0, 10, 10), nullptr, 100);
    EXPECT_EQ(none.GetFixState(), 0);
}

TEST_F(DffRecordTest, APolygonErrorWithoutCornerLinesFixesToUnfixable)
{
    char text[80];
    std::snprintf(text, sizeof text, "%x, 0, 0, 64, 64, 100", static_cast<unsigned>(Layer(0)->ID));
    CDFFCopperSliverError read;
    read.ReadData(text);
    // The state is forced to 1 so that the 0 checked afterwards must come from Fix, which finds no
    // corner lines in an error read from text.
    read.SetFixState(1);
    EXPECT_EQ(read.Fix(), 0);
    EXPECT_EQ(read.GetFixState(), 0);
}

TEST_F(DffRecordTest, SameErrorNeedsTheSameLayerAndNet)
{
    CDFFResistSliverError a, b;
    a.SetFinding(0, TRct<int>(0, 0, 1000, 1000), std::make_unique<CDbPoly>(0, 0, 1000, 1000), 100);
    // This box starts 1540 units beyond the end of the first, so a match does not need the boxes
    // to overlap or touch.
    b.SetFinding(0, TRct<int>(2540, 0, 3540, 1000), std::make_unique<CDbPoly>(2540, 0, 3540, 1000), 100);
    EXPECT_TRUE(a.Matches(b));
    b.net = 7;
    EXPECT_FALSE(a.Matches(b));
    // The net is put back so that the layer is the only difference in the next comparison.
    b.net = 0;
    b.layer.SetIndex(1);
    EXPECT_FALSE(a.Matches(b));
    // A copy drops the net the fix's validation set.
    a.net = 9;
    std::unique_ptr<CAnalysisError> copy(a.Clone());
    EXPECT_EQ(dynamic_cast<CDFFPolygonError*>(copy.get())->net, 0u);
}

TEST_F(DffRecordTest, AFabricationErrorGoesWithTheLayersItLiesOn)
{
    // The two flashes lie on different copper layers and the mask flash on a third, so the answers
    // show which items an error depends on.
    CDbItem* a = Flash(1, 0, 0);
    CDbItem* b = Flash(2, 50000, 0);
    CDbItem* mask = Flash(3, 25000, 0);
    CDFFPinHoleError hole;
    hole.layer.SetIndex(1);
    CDFFSldrBrdgError bridge(1, TRct<int>(0, 0, 1, 1), a, b, 20320, 0, 15000, 3, mask);
    CDFFStrvdThermError starved(a, 0.5, 0, 1);
    CDFFIsoThermError isolated(a, b, 2540);
    CDFFSMDPitchError pitch;
    pitch.SetPads(a, b, 20320, 100);
    struct Case {
        CAnalysisError* error;
        bool on[4];  // layers 0 to 3
    } cases[] = {
        {&hole, {false, true, false, false}},
        {&bridge, {false, false, false, true}},  // its mask layer only
        {&starved, {false, true, false, false}},
        {&isolated, {false, true, true, false}},
        {&pitch, {false, true, true, false}},
    };
    // As with the data results, true means the error has to go. Layers are dropped in turn on the
    // same object, so an earlier answer must not change a later one.
    for (const Case& c : cases)
        for (int n = 0; n < 4; ++n)
            EXPECT_EQ(c.error->DropLayer(Layer(n)), c.on[n]) << c.error->GetType() << " layer " << n;
}

TEST_F(DffRecordTest, AnIsolatedThermalCountsItsOwnFlashOnly)
{
    CDbItem* isolated = Flash(1, 0, 0);
    CDbItem* connected = Flash(1, 50000, 0);
    // Only the isolated flash is counted, so a loop up to GetItemCount never reaches the connected
    // one, though GetItem(1) still returns it.
    CDFFIsoThermError e(isolated, connected, 2540);
    EXPECT_EQ(e.GetItemCount(), 1);
    EXPECT_EQ(e.GetItem(0), isolated);
    EXPECT_EQ(e.GetItem(1), connected);
    CDFFIsoThermError read;
    EXPECT_EQ(read.GetItemCount(), 0);
}

}  // namespace
