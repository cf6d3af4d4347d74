// Flashes put into a footprint's pin order, and part pin records following that order: when a part
// is built from its pads or created in the design on them, when its pads are handed to it again, and
// when it turns.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PartDesignFixture.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "assembly/footprints/FootPrintCatalog.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartRecord.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "core/TPt.h"
#include "core/Transform.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/PartCatalog.h"
#include "model/Block.h"
#include "model/DesignLayers.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"

namespace {

// Footprint "L4": three corner pins and one inside, so no turn or mirror maps it onto itself.
const TPt<int> kPins[] = {{0, 0}, {20000, 0}, {20000, 10000}, {5000, 5000}};
constexpr int kTop = 0, kBottom = 1;
// Where the pads lie: the footprint placed at the angle (mirrored in x first) around (50000, 40000).
const TPt<int> kAt(50000, 40000);

class PinOrderTest : public assemblytest::PartDesignTest {
protected:
    PinOrderTest() : PartDesignTest("pin_order", {.catalog = false}) {}
    void SetUp() override
    {
        PartDesignTest::SetUp();
        ASSERT_TRUE(m_apertures.SetShape(10, ApShapeRound, 1000, 1000, 0, 0));
        TypeLayers({LT_TOP, LT_BOTTOM, LT_PASTE_TOP, LT_PASTE_BOT});
        m_fp = AddFootprint("L4", {std::begin(kPins), std::end(kPins)}, {10});
    }
    CDbItem* Flash(int layer, const TPt<int>& at) { return PartDesignTest::Flash(layer, at, 10); }
    // Flash k lies under pin k of the placed footprint.
    std::vector<CDbItem*> PlacedFlashes(int layer, int angle, bool mirror)
    {
        const CTransform place(kAt, angle, mirror, false);
        std::vector<CDbItem*> flashes;
        for (const TPt<int>& pin : kPins) {
            TPt<int> p = pin;
            place.Transform(p);
            flashes.push_back(Flash(layer, p));
        }
        return flashes;
    }

    CFootPrint* m_fp = nullptr;
};

// The flashes in the order 3, 1, 4, 2.
std::vector<CDbItem*> Shuffled(const std::vector<CDbItem*>& inPinOrder)
{
    return {inPinOrder[2], inPinOrder[0], inPinOrder[3], inPinOrder[1]};
}

}  // namespace

TEST_F(PinOrderTest, FlashesComeIntoPinOrderByTheNearestPlacedPin)
{
    struct Case {
        const char* what;
        int layer;
        int angle;  // the pads'
        bool mirrored;
        bool noBottomMirroring;
        int asked;
        bool ordered;
    } cases[] = {
        {"top, unturned", kTop, 0, false, false, 0, true},
        {"top, a quarter turn", kTop, 90000, false, false, 90000, true},
        {"top, 33.5 degrees", kTop, 33500, false, false, 33500, true},
        {"bottom pads, mirrored", kBottom, 270000, true, false, 270000, true},
        {"bottom paste, mirrored", 3, 0, true, false, 0, true},
        {"bottom pads, unmirrored while the switch is off", kBottom, 90000, false, false, 90000, false},
        {"bottom pads, unmirrored with the no-mirroring switch", kBottom, 90000, false, true, 90000, true},
        {"bottom pads, mirrored with the no-mirroring switch", kBottom, 0, true, true, 0, false},
        {"top pads mirrored are no instance", kTop, 0, true, false, 0, false},
        {"the wrong angle", kTop, 180000, false, false, 0, false},
    };
    for (const Case& c : cases) {
        SetNoBottomMirroring(c.noBottomMirroring);
        const std::vector<CDbItem*> inPinOrder = PlacedFlashes(c.layer, c.angle, c.mirrored);
        const std::vector<CDbItem*> shuffled = Shuffled(inPinOrder);
        std::vector<CDbItem*> list = shuffled;
        EXPECT_EQ(m_fp->OrderFlashesByPins(list, c.asked), c.ordered) << c.what;
        EXPECT_EQ(list, c.ordered ? inPinOrder : shuffled) << c.what;
    }
}

TEST_F(PinOrderTest, APinFindsItsFlashUpToTheTolerance)
{
    // Pin 4 lies inside the others' extents, so moving its flash leaves the extents' centre alone.
    struct Case {
        int dx;
        bool ordered;
    } cases[] = {{0, true}, {2540, true}, {-2540, true}, {2541, false}, {-2541, false}};
    for (const Case& c : cases) {
        std::vector<CDbItem*> inPinOrder = PlacedFlashes(kTop, 0, false);
        inPinOrder[3] = Flash(kTop, kAt + kPins[3] + TPt<int>(c.dx, 0));
        const std::vector<CDbItem*> shuffled = Shuffled(inPinOrder);
        std::vector<CDbItem*> list = shuffled;
        EXPECT_EQ(m_fp->OrderFlashesByPins(list, 0), c.ordered) << c.dx;
        EXPECT_EQ(list, c.ordered ? inPinOrder : shuffled) << c.dx;
    }
}

TEST_F(PinOrderTest, TooFewFlashesLeaveTheListAsItWas)
{
    const std::vector<CDbItem*> inPinOrder = PlacedFlashes(kTop, 0, false);
    const std::vector<CDbItem*> missing = {inPinOrder[1], nullptr, inPinOrder[0], inPinOrder[2]};
    std::vector<CDbItem*> list = missing;
    EXPECT_FALSE(m_fp->OrderFlashesByPins(list, 0));
    EXPECT_EQ(list, missing);

    // A flash more than pins: the one no pin takes follows.
    CDbItem* extra = Flash(kTop, kAt + TPt<int>(10000, 5000));
    std::vector<CDbItem*> more = {extra, inPinOrder[3], inPinOrder[2], inPinOrder[1], inPinOrder[0]};
    ASSERT_TRUE(m_fp->OrderFlashesByPins(more, 0));
    EXPECT_EQ(more, (std::vector<CDbItem*>{inPinOrder[0], inPinOrder[1], inPinOrder[2], inPinOrder[3], extra}));
}

TEST_F(PinOrderTest, APartBuiltFromPadsBindsEachPinToItsOwnPad)
{
    // Before, pin i took flash i of the list as it came.
    struct Case {
        const char* what;
        int layer;
        int angle;
        bool top;
    } cases[] = {{"top", kTop, 90000, true}, {"bottom, mirrored", kBottom, 180000, false}};
    for (const Case& c : cases) {
        const std::vector<CDbItem*> inPinOrder = PlacedFlashes(c.layer, c.angle, !c.top);
        CPartBlock* part =
            Keep(BuildPartFromPads(m_table.get(), m_fp, nullptr, Shuffled(inPinOrder), c.angle, "", nullptr));
        ASSERT_EQ(part->GetPinRecordCount(), 4) << c.what;
        EXPECT_EQ(part->Top, c.top) << c.what;
        EXPECT_EQ(part->Placement.GetMirrorX(), !c.top) << c.what;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(PartPinItem(*part, k), inPinOrder[static_cast<size_t>(k)]) << c.what << " pin " << k + 1;
        EXPECT_EQ(part->Location, kAt) << c.what << ": pin 1's pad";
    }
}

TEST_F(PinOrderTest, BoundRecordsAreSwappedIntoPinOrder)
{
    const std::vector<CDbItem*> inPinOrder = PlacedFlashes(kTop, 0, false);
    auto part = NewPartShell(m_table.get(), m_fp, nullptr, inPinOrder, 0, "U1");
    // The records hold the pads in the shuffled order, each with its paste pad.
    const std::vector<CDbItem*> shuffled = Shuffled(inPinOrder);
    std::vector<CDbItem*> paste;
    for (size_t k = 0; k < shuffled.size(); ++k) {
        BindPinSlot(part->MutablePins()[k], *shuffled[k], part->Id);
        paste.push_back(Flash(2, PartItemCentre(*shuffled[k])));
        BindPinSlot(part->MutablePins()[k], *paste.back(), part->Id);
    }
    CPartBlock* kept = Keep(std::move(part));
    AssignPinsFromFlashes(*kept, shuffled);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(PartPinItem(*kept, k), inPinOrder[static_cast<size_t>(k)]) << "pin " << k + 1;
        // Each paste pad went with its copper pad: swapped, not bound again.
        ASSERT_NE(PartPinPastePad(*kept, k), nullptr) << "pin " << k + 1;
        EXPECT_EQ(PartItemCentre(*PartPinPastePad(*kept, k)), kAt + kPins[k]) << "pin " << k + 1;
    }
    EXPECT_EQ(kept->Location, kAt);
}

TEST_F(PinOrderTest, RebindingNeedsAPadOnEveryRecord)
{
    const std::vector<CDbItem*> inPinOrder = PlacedFlashes(kTop, 0, false);
    const std::vector<CDbItem*> shuffled = Shuffled(inPinOrder);
    for (bool allBound : {true, false}) {
        auto part = NewPartShell(m_table.get(), m_fp, nullptr, inPinOrder, 0, "U1");
        for (size_t k = 0; k < shuffled.size(); ++k)
            if (allBound || k != 2)
                BindPinSlot(part->MutablePins()[k], *shuffled[k], part->Id);
        CPartBlock* kept = Keep(std::move(part));
        RebindPinsToCurrentPads(*kept);
        for (int k = 0; k < 4; ++k) {
            CDbItem* expected = allBound ? inPinOrder[static_cast<size_t>(k)] : (k == 2 ? nullptr : shuffled[static_cast<size_t>(k)]);
            EXPECT_EQ(PartPinItem(*kept, k), expected) << (allBound ? "all bound" : "one missing") << ", pin " << k + 1;
        }
    }
}

TEST_F(PinOrderTest, AQuarterTurnOfASquarePartFollowsThePinOrder)
{
    // Four pins on a square around the centroid: a quarter turn maps the footprint onto itself, pin k onto pin k+1.
    std::vector<CPin> square(4);
    const TPt<int> corners[] = {{-5000, -5000}, {5000, -5000}, {5000, 5000}, {-5000, 5000}};
    for (size_t i = 0; i < square.size(); ++i) {
        square[i].name = StringId(std::to_string(i + 1));
        square[i].location = corners[i];
    }
    m_fp->SetPins(std::move(square));
    m_fp->symmetryAngle = -1;
    std::vector<CDbItem*> pads;
    for (const TPt<int>& c : corners)
        pads.push_back(Flash(kTop, kAt + c));
    CPartBlock* part = Keep(BuildPartFromPads(m_table.get(), m_fp, nullptr, pads, 0, "", nullptr));
    ASSERT_EQ(m_fp->GetSymmetryAngle(), 90000);
    ASSERT_TRUE(RotatePartQuarter(*part, 90000));
    EXPECT_EQ(part->GetAngle(), 90000);
    // Each pin takes the pad its corner, turned about the square's centre, lands on.
    const TPt<int> centre(0, 0);
    for (size_t k = 0; k < 4; ++k) {
        TPt<int> turned = corners[k] - centre;
        CTransform(TPt<int>(0, 0), 90000).Transform(turned);
        EXPECT_EQ(PartItemCentre(*PartPinItem(*part, static_cast<int>(k))), kAt + centre + turned) << "pin " << k + 1;
        EXPECT_NE(PartPinItem(*part, static_cast<int>(k)), pads[k]) << "pin " << k + 1;
    }
    TPt<int> first = corners[0] - centre;
    CTransform(TPt<int>(0, 0), 90000).Transform(first);
    EXPECT_EQ(part->Location, kAt + centre + first);
}

TEST_F(PinOrderTest, APartAddedOnItsPadsFitsTheirPlacement)
{
    // The pads come in no order and the angle is not known: the fit finds turn and mirroring.
    struct Case {
        const char* what;
        int layer;
        int angle;
        bool mirrored;
    } cases[] = {{"top, a quarter turn", kTop, 90000, false},
                 {"bottom, a quarter turn and mirrored", kBottom, 90000, true},
                 {"bottom, three quarters and mirrored", kBottom, 270000, true}};
    SetPartCatalog(&FootPrintCatalog());
    for (const Case& c : cases) {
        const std::vector<CDbItem*> inPinOrder = PlacedFlashes(c.layer, c.angle, c.mirrored);
        const size_t blocks = m_table->GetBlocks().size();
        GetDesignEnv().Modified = 0;
        CPartBlock* part = m_table->CreatePartBlock(m_fp, nullptr, Shuffled(inPinOrder), 0, "", nullptr);
        ASSERT_NE(part, nullptr) << c.what;
        EXPECT_EQ(m_table->GetBlocks().size(), blocks + 1) << c.what;
        EXPECT_EQ(m_table->GetBlocks().back(), part) << c.what;
        ASSERT_EQ(part->GetInstances().size(), 1u) << c.what;
        EXPECT_EQ(part->GetInstances().front()->GetTransform().GetAngle(), 0) << c.what;
        EXPECT_NE(GetDesignEnv().Modified, 0) << c.what;
        EXPECT_EQ(part->Top, !c.mirrored) << c.what;
        EXPECT_EQ(part->Placement.GetMirrorX(), c.mirrored) << c.what;
        EXPECT_EQ(NormalisePartAngle(part->GetAngle()), c.angle) << c.what;
        EXPECT_EQ(part->RefDes, "RD" + std::to_string(&c - cases + 1)) << c.what;
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(PartPinItem(*part, k), inPinOrder[static_cast<size_t>(k)]) << c.what << ", pin " << k + 1;
            EXPECT_EQ(PlaceFootprintPoint(*part, kPins[k]), PartItemCentre(*inPinOrder[static_cast<size_t>(k)]))
                << c.what << ", pin " << k + 1;
        }
    }
}

TEST_F(PinOrderTest, APartAddedOnItsPadsTakesThePastePadsAtTheirPlaces)
{
    SetPartCatalog(&FootPrintCatalog());
    const std::vector<CDbItem*> copper = PlacedFlashes(kTop, 90000, false);
    PlacedFlashes(2, 90000, false);  // Paste Top, one opening under each pad
    CPartBlock* part = m_table->CreatePartBlock(m_fp, nullptr, Shuffled(copper), 0, "", nullptr);
    ASSERT_NE(part, nullptr);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(PartPinSlotItem(*part, k, PIN_SLOT_TOP), copper[static_cast<size_t>(k)]) << "pin " << k + 1;
        // Compared by place and layer: the paste store may have moved its items as it grew.
        const CDbItem* opening = PartPinSlotItem(*part, k, PIN_SLOT_PASTE_TOP);
        ASSERT_NE(opening, nullptr) << "pin " << k + 1;
        EXPECT_EQ(opening->GetLayer(), m_layers[2]) << "pin " << k + 1;
        EXPECT_EQ(PartItemCentre(*opening), PartItemCentre(*copper[static_cast<size_t>(k)])) << "pin " << k + 1;
    }
}
