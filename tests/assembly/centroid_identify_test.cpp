// Identifying parts from a centroid list, the window-free decisions: the rotation a part takes
// against its listed one and its footprint's symmetry, the queue and its refusals (checked before
// any part is deleted), the further instances of a defined part and the texts the run shows.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "assembly/bom/CentroidPart.h"
#include "assembly/identify/CentroidIdentify.h"
#include "PartDesignFixture.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "core/TPt.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/PartBlock.h"

namespace centroidid_test {

// Tests the decisions made on the way from a centroid list to placed parts, mostly on plain
// values. A queue is built from the list and the design's layers and named parts, or refused with
// a warning. A defined part then yields a key, and queued parts that match it are offered for
// placing and leave the queue when placed. The rotation is chosen between the listed angle and the
// one at which the footprint fits the pads. Tests on a real design come last and check that
// layers, names, pads and symmetry feed the same decisions. Part makes the list entries these
// tests use.
CCentroidPart Part(std::string refDes, std::string device, std::string number, int side, int rotation = 0) {
    CCentroidPart p;
    p.refDes = std::move(refDes);
    p.deviceName = std::move(device);
    p.partNumber = std::move(number);
    p.side = side;
    p.rotation = rotation;
    return p;
}

// Reduces parts to their designators in list order, so that one comparison checks both which parts
// are there and their order.
std::vector<std::string> RefDes(const std::vector<CCentroidPart>& parts) {
    std::vector<std::string> out;
    for (const CCentroidPart& p : parts) out.push_back(p.refDes);
    return out;
}


// The listed angle is taken when it can be reached from the fitted one by whole steps of the
// symmetry angle; otherwise the fitted angle stays. Angles are in thousandths of a degree, and
// symmetry 0 means none. On the bottom, a listed 90 is compared as 270 and a listed 270 as 90. In
// the first case, fitted 90 plus a half turn is 270, which matches, so 270 is the answer.
TEST(CentroidRotation, ListedRotationWinsOnlyThroughSymmetry) {
    struct Case {
        const char* what;
        int side;
        int listed;
        int fitted;
        bool fixed;
        int symmetry;
        int expected;
    };
    const Case cases[] = {
        {"bottom 90 fits at 90, half-turn symmetric: 270", CENTROID_SIDE_BOTTOM, 90000, 90000, false, 180000, 270000},
        {"bottom 90 fits at 270: taken as it is", CENTROID_SIDE_BOTTOM, 90000, 270000, false, 0, 270000},
        {"bottom 90 fits at 90, not symmetric: fitted", CENTROID_SIDE_BOTTOM, 90000, 90000, false, 0, 90000},
        {"top 90 fits at 270, half-turn symmetric: 90", CENTROID_SIDE_TOP, 90000, 270000, false, 180000, 90000},
        {"top 90 fits at 0, half-turn symmetric: no match", CENTROID_SIDE_TOP, 90000, 0, false, 180000, 0},
        {"quarter symmetry: +90 matches", CENTROID_SIDE_TOP, 90000, 0, false, 90000, 90000},
        {"quarter symmetry: +270 matches", CENTROID_SIDE_TOP, 270000, 0, false, 90000, 270000},
        {"quarter symmetry: +180 matches", CENTROID_SIDE_TOP, 180000, 0, false, 90000, 180000},
        {"quarter symmetry, off by 45: fitted", CENTROID_SIDE_TOP, 45000, 0, false, 90000, 0},
        {"pin 1 picked first: fitted", CENTROID_SIDE_BOTTOM, 90000, 90000, true, 180000, 90000},
        {"side 0 reads as top", CENTROID_SIDE_UNDEFINED, 90000, 270000, false, 180000, 90000},
        {"bottom 270 wraps to 90", CENTROID_SIDE_BOTTOM, 270000, 270000, false, 180000, 90000},
    };
    // The first case and the "pin 1 picked first" case differ only in the fixed flag: 270000
    // without it, 90000 with it. The side 0 case would give 270000 if it were read as bottom.
    for (const Case& c : cases) {
        CCentroidPart p = Part("U1", "DEV", "", c.side, c.listed);
        EXPECT_EQ(ChooseCentroidRotation(c.fitted, c.fixed, p, c.symmetry), c.expected) << c.what;
    }
}

// The first field that is filled decides the kind of key: device, then part number, then the
// letters that start the designator. "LED3" without the other two gives "LED", and "12" has no
// letters, so it gives no key.
TEST(CentroidKeys, DeviceThenPartNumberThenDesignatorLetters) {
    struct Case {
        CCentroidPart part;
        CentroidKeyKind kind;
        const char* text;
    };
    const Case cases[] = {
        {Part("R1", "R10K", "PN1", 1), CentroidKeyKind::Device, "R10K"},
        {Part("R1", "", "PN1", 1), CentroidKeyKind::PartNumber, "PN1"},
        {Part("LED3", "", "", 1), CentroidKeyKind::RefDesPrefix, "LED"},
        {Part("12", "", "", 1), CentroidKeyKind::None, ""},
    };
    for (const Case& c : cases) {
        CentroidKey key = GetCentroidKey(c.part);
        EXPECT_EQ(key.kind, c.kind) << c.part.refDes;
        EXPECT_EQ(key.text, c.text) << c.part.refDes;
    }
    // A key compares the field of its own kind, with case.
    CentroidKey byDevice{CentroidKeyKind::Device, "R10K"};
    EXPECT_TRUE(MatchesCentroidKey(Part("R2", "R10K", "", 1), byDevice));
    EXPECT_FALSE(MatchesCentroidKey(Part("R2", "r10k", "", 1), byDevice));
    // The same text in the part number does not match, because the key looks at the device name
    // alone.
    EXPECT_FALSE(MatchesCentroidKey(Part("R2", "", "R10K", 1), byDevice));
    CentroidKey byLetters{CentroidKeyKind::RefDesPrefix, "R"};
    EXPECT_TRUE(MatchesCentroidKey(Part("R7", "ANY", "", 1), byLetters));
    // The letters are compared whole: "RN7" has the prefix "RN", so a key of "R" does not take it
    // although the text starts with R.
    EXPECT_FALSE(MatchesCentroidKey(Part("RN7", "", "", 1), byLetters));
}

// The callback tries to place one part and returns whether it did. Parts it accepts are removed
// from the queue, while refused ones stay beside those that never matched.
TEST(CentroidInstances, PlacedLeaveTheQueueTheOthersKeepTheirOrder) {
    std::vector<CCentroidPart> queue = {Part("R2", "R10K", "", 1), Part("C1", "C100N", "", 1),
                                        Part("R3", "R10K", "", 2), Part("R4", "R10K", "", 1),
                                        Part("R5", "R10K", "", 1)};
    std::vector<std::string> offered;
    CentroidInstanceCount n = PlaceAdditionalCentroidInstances(
        queue, {CentroidKeyKind::Device, "R10K"}, [&](const CCentroidPart& p) {
            offered.push_back(p.refDes);
            return p.refDes != "R4";  // no pads found at R4's location
        });
    // C1 has another device and is not offered. R3 is, though it lies on the other side: the key
    // does not look at the side.
    EXPECT_EQ(offered, (std::vector<std::string>{"R2", "R3", "R4", "R5"}));
    EXPECT_EQ(n.placed, 3);
    EXPECT_EQ(n.candidates, 4);
    // Four candidates less the refused R4 make three placed, and R4 stays behind C1 as before.
    EXPECT_EQ(RefDes(queue), (std::vector<std::string>{"C1", "R4"}));
    EXPECT_EQ(AdditionalInstancesText(n, "R10K"), "Found 3 of 4 additional instances of \"R10K\".");

    CentroidInstanceCount none =
        PlaceAdditionalCentroidInstances(queue, {CentroidKeyKind::Device, "R10K"}, [](const CCentroidPart&) {
            return false;
        });
    // R4 is the one match left from the first pass, so it counts as a candidate again. With
    // nothing placed, the text drops the counts.
    EXPECT_EQ(none.candidates, 1);
    EXPECT_EQ(AdditionalInstancesText(none, "R10K"), "Found no additional instances of \"R10K\".");
    // An empty key matches nothing, even with a callback that would accept any part, so the queue
    // keeps its two entries.
    EXPECT_EQ(PlaceAdditionalCentroidInstances(queue, {}, [](const CCentroidPart&) { return true; }).candidates, 0);
    EXPECT_EQ(queue.size(), 2u);
}

// Each refusal gives a warning and an empty queue, so a caller can stop before it deletes parts.
// The braces in each case hold, in order: top layer present, bottom layer present, keep existing
// parts, and the designators already in the design.
TEST(CentroidQueue, RefusalsComeBeforeAnyChange) {
    const std::vector<CCentroidPart> list = {Part("R1", "R", "", CENTROID_SIDE_TOP),
                                             Part("U2", "IC", "", CENTROID_SIDE_UNDEFINED),
                                             Part("C3", "C", "", CENTROID_SIDE_BOTTOM)};
    struct Case {
        const char* what;
        std::vector<CCentroidPart> list;
        CentroidQueueInput in;
        std::string warning;
        std::vector<std::string> queued;
    };
    // In the last case the queue is empty but so is the warning: there is simply nothing left to
    // do. A refusal is therefore told by the warning, not by the empty queue. The "delete queues
    // all" case shows that the existing names are ignored when parts are not kept.
    const Case cases[] = {
        {"empty list", {}, {true, true, true, {}}, "No centroid information imported!", {}},
        {"no outer layers",
         list,
         {false, false, true, {}},
         "The top and/or bottom layer must exist to add parts, aborting identification!",
         {}},
        {"bottom part without bottom layer",
         list,
         {true, false, false, {"R1"}},
         "Part \"C3\" is on the bottom layer, the bottom layer does not exist, aborting identification!",
         {}},
        {"top part without top layer",
         list,
         {false, true, false, {}},
         "Part \"R1\" is on the top layer, the top layer does not exist, aborting identification!",
         {}},
        {"keep skips named parts", list, {true, true, true, {"R1", "C3"}}, "", {"U2"}},
        {"delete queues all", list, {true, true, false, {"R1", "C3"}}, "", {"R1", "U2", "C3"}},
        {"keep with every part named: empty queue", list, {true, true, true, {"R1", "U2", "C3"}}, "", {}},
    };
    for (const Case& c : cases) {
        CentroidQueue q = BuildCentroidQueue(c.list, c.in);
        EXPECT_EQ(q.warning, c.warning) << c.what;
        EXPECT_EQ(RefDes(q.parts), c.queued) << c.what;
    }
}

TEST(CentroidTolerance, NegativeRefusedZeroAccepted) {
    int tolerance = kCentroidDefaultTolerance;
    std::string warning;
    EXPECT_FALSE(AcceptCentroidTolerance(-1, tolerance, warning));
    EXPECT_EQ(warning, "Tolerance must be a positive value!");
    // The refused value is not stored, and the default is 2540.
    EXPECT_EQ(tolerance, 2540);
    EXPECT_TRUE(AcceptCentroidTolerance(0, tolerance, warning));
    EXPECT_EQ(tolerance, 0);
    // Success clears the warning left by the refusal before it.
    EXPECT_TRUE(warning.empty());
    EXPECT_TRUE(AcceptCentroidTolerance(5080, tolerance, warning));
    EXPECT_EQ(tolerance, 5080);
}

// Leaves out the part geometry and the footprint catalog, which these tests do not install.
// AddPart gives the design a named part with an id from the shared counter; Keep takes it over,
// registers it and places one instance.
class CentroidQueueDesignTest : public assemblytest::PartDesignTest {
protected:
    CentroidQueueDesignTest() : PartDesignTest("centroid_queue_design", {.geometry = false, .catalog = false}) {}
    void AddPart(const char* refDes)
    {
        auto part = std::make_unique<CPartBlock>(m_table.get());
        part->Id = TakeNextPartId();
        part->RefDes = refDes;
        Keep(std::move(part));
    }
};

TEST_F(CentroidQueueDesignTest, SideLayersAndNamedPartsComeFromTheDesign)
{
    // The silkscreen layer is typed as well, and the design still counts as having no bottom
    // layer.
    TypeLayers({LT_TOP, LT_SILK_TOP});
    AddPart("R1");
    CentroidQueueInput in = CentroidQueueInputFor(*m_table, true);
    EXPECT_TRUE(in.hasTop);
    EXPECT_FALSE(in.hasBottom);
    EXPECT_TRUE(in.keepExisting);
    EXPECT_EQ(in.existingRefDes, (std::set<std::string>{"R1"}));
    // A bottom part refuses the whole list: nothing queued, so nothing may be deleted either.
    CentroidQueue q = BuildCentroidQueue({Part("R1", "R", "", CENTROID_SIDE_TOP), Part("C3", "C", "", CENTROID_SIDE_BOTTOM)},
                                         CentroidQueueInputFor(*m_table, false));
    EXPECT_NE(q.warning, "");
    EXPECT_TRUE(q.parts.empty());
    // R1 is still in the design: building the queue decides what to place and deletes nothing
    // itself.
    EXPECT_EQ(Parts().size(), 1u);
}

TEST_F(CentroidQueueDesignTest, FootprintGivesFittedRotationAndSymmetry)
{
    constexpr int kSquareD = 11;
    ASSERT_TRUE(m_apertures.SetShape(kSquareD, ApShapeRectangle, 60000, 60000, 0, 0));
    TypeLayers({LT_TOP, LT_BOTTOM});
    // Two equal pads: a half turn maps the footprint onto itself.
    const std::vector<TPt<int>> twoPins = {{-50000, 0}, {50000, 0}};
    // A single D-code in the list is used for both pins, which makes the pads equal.
    CFootPrint* pair = AddFootprint("PAIR", twoPins, {kSquareD});
    // Asserted first, because the rotations expected below rest on a half-turn symmetry.
    ASSERT_EQ(pair->GetSymmetryAngle(), 180000);
    // The pads land at x 450000 and 550000, y 500000. They are not turned, so the footprint fits
    // them at angle 0.
    std::vector<CDbFlash*> pads = PlacePads(0, twoPins, TPt<int>(500000, 500000), 0, false, kSquareD, kSquareD);
    // No expected answer is -1, so a call that succeeded without setting the rotation would show.
    int rotation = -1;
    ASSERT_TRUE(ChooseCentroidRotationOn(*pair, pads, 2540, false, Part("R1", "R", "", CENTROID_SIDE_TOP, 180000),
                                         rotation));
    // Fitted 0 plus the half turn reaches the listed 180000, so the listed angle is taken.
    EXPECT_EQ(rotation, 180000);
    ASSERT_TRUE(ChooseCentroidRotationOn(*pair, pads, 2540, false, Part("R1", "R", "", CENTROID_SIDE_TOP, 90000),
                                         rotation));
    // From 0 a half turn reaches 180000 but not 90000, so the fitted angle stays.
    EXPECT_EQ(rotation, 0);
    // Pins that are no instance leave the rotation.
    rotation = 12345;
    // One pad cannot make up a footprint of two pins.
    EXPECT_FALSE(ChooseCentroidRotationOn(*pair, {pads[0]}, 2540, false, Part("R1", "R", "", CENTROID_SIDE_TOP),
                                          rotation));
    EXPECT_EQ(rotation, 12345);
}

}  // namespace centroidid_test
