// The footprint steps at the end of an imported job's open: repeated footprints merged into one
// with every part re-pointed and its pins left in place, devices named after their footprint, the
// one-package-per-part threshold, and outlines and centroids set from the pins.
#include <gtest/gtest.h>

#include "AssociationDesign.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "assembly/footprints/FootPrintConsolidation.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartRecord.h"
#include "core/StringTable.h"
#include "core/TPt.h"
#include "layers/LayerTable.h"
#include "model/PartBlock.h"

namespace {

constexpr int kMm = 100000;
constexpr int kRoundD = 10;  // the fixture's round pad

// Eight pins of a small outline package around the origin: 1-4 down the left, 5-8 up the right.
std::vector<TPt<int>> Soic8()
{
    // The position in the result becomes the pin number: pin 1 is (-270000, 190500), pin 4
    // (-270000, -190500).
    std::vector<TPt<int>> at;
    const int ys[] = {190500, 63500, -63500, -190500};
    for (int y : ys)
        at.emplace_back(-270000, y);
    // Runs backwards through ys, so pin 5 is (270000, -190500), opposite pin 4, and pin 8 ends up
    // level with pin 1.
    for (int k = 3; k >= 0; --k)
        at.emplace_back(270000, ys[k]);
    return at;
}

class FootPrintConsolidationTest : public assemblytest::AssociationDesignTest {
protected:
    FootPrintConsolidationTest() : AssociationDesignTest("fpconsolidate") {}
    // Adds a footprint whose pins are the given points turned about the origin by turn, in
    // thousandths of a degree, and numbered from 1. Devices are called name_dev1, name_dev2 and so
    // on. The library owns the result, so the pointer is good only until consolidation merges that
    // footprint away.
    CFootPrint* Make(const std::string& name, std::vector<TPt<int>> at, int turn = 0, int devices = 1)
    {
        CFootPrintLibrary& library = GetFootPrintLibrary(*m_table);
        auto fp = std::make_unique<CFootPrint>(&library);
        fp->name = name;
        std::vector<CPin> pins(at.size());
        for (size_t i = 0; i < at.size(); ++i) {
            pins[i].name = StringId(std::to_string(i + 1));
            TPt<int> p = at[i];
            p.Rotate(turn);
            pins[i].location = p;
            pins[i].aperture = pins[i].placedAperture = kRoundD;
        }
        fp->SetPins(std::move(pins));
        for (int d = 0; d < devices; ++d)
            fp->NewDevice(name + "_dev" + std::to_string(d + 1));
        return library.AddFootPrint(std::move(fp));
    }
    // Gives the board position of each pin as the part's current footprint, angle and location put
    // it. A part without a footprint yields an empty list, which ExpectNear then reports as a
    // difference in size.
    static std::vector<TPt<int>> Placed(const CPartBlock& part)
    {
        std::vector<TPt<int>> out;
        const CFootPrint* fp = PartFootprint(part);
        if (fp)
            for (const CPin& pin : fp->pins)
                out.push_back(PlaceFootprintPoint(part, pin.GetLocation(false)));
        return out;
    }
    // Allows two units per axis, since turning a pin and placing it again rounds to whole
    // coordinates. The size check comes first and leaves the helper, so the loop can't read past
    // the end of b.
    static void ExpectNear(const std::vector<TPt<int>>& a, const std::vector<TPt<int>>& b, const std::string& what)
    {
        ASSERT_EQ(a.size(), b.size()) << what;
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_NEAR(a[i].x, b[i].x, 2) << what << " pin " << i + 1;
            EXPECT_NEAR(a[i].y, b[i].y, 2) << what << " pin " << i + 1;
        }
    }
    // Lists the names in library order, so a comparison with it checks the sorting too.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& fp : GetFootPrintLibrary(*m_table).footprints)
            names.push_back(fp->name);
        return names;
    }
};

TEST_F(FootPrintConsolidationTest, QuarterTurnedCopyMergesAndEveryPartOfItKeepsItsPins)
{
    CFootPrint* first = Make("SOIC8_1", Soic8());
    CFootPrint* second = Make("SOIC8_2", Soic8(), 90000);
    // Numbers are copied out now because the merge removes the second footprint, after which its
    // pointer must not be read.
    const int keptNumber = first->number, goneNumber = second->number;
    const int keptDevice = first->devices.front()->number;
    // One part on the first, three on the turned copy: the last ones would keep a deleted
    // footprint's number if only one part per footprint were re-pointed.
    CPartBlock* a = Part(1, keptNumber, "Angle 0");
    CPartBlock* b = Part(2, goneNumber, "Angle 0");
    CPartBlock* c = Part(3, goneNumber, "Angle 45000");
    CPartBlock* d = Part(4, goneNumber, "Top N");
    // Four parts on four footprints: no more parts than footprints, so consolidation runs.
    Make("R0603_1", {{-80000, 0}, {80000, 0}});
    Make("R0603_2", {{-80000, 0}, {80000, 0}});
    // Has to be recorded before the merge, while the parts still refer to the footprints they were
    // placed with.
    std::vector<std::vector<TPt<int>>> before;
    for (CPartBlock* part : {a, b, c, d})
        before.push_back(Placed(*part));

    const ConsolidationCounts counts = ConsolidateImportedFootprints(GetFootPrintLibrary(*m_table), *m_table);
    EXPECT_FALSE(counts.skipped);
    // One merge for the SOIC8 pair and one for the R0603 pair.
    EXPECT_EQ(counts.merged, 2);
    // Parts b, c and d. The R0603 footprints have no parts, so their merge adds nothing here.
    EXPECT_EQ(counts.repointed, 3);
    // The number suffixes are gone, and R0603 stands before SOIC8 although it was made later.
    EXPECT_EQ(Names(), (std::vector<std::string>{"R0603", "SOIC8"}));
    const CFootPrint* kept = GetFootPrintLibrary(*m_table).FindFootPrintByName("SOIC8");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->number, keptNumber);
    EXPECT_EQ(GetFootPrintLibrary(*m_table).FindFootPrintById(goneNumber), nullptr);
    const CPartBlock* parts[] = {a, b, c, d};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE("part " + std::to_string(k + 1));
        EXPECT_EQ(parts[k]->FootPrintId, static_cast<uint32_t>(keptNumber));
        EXPECT_EQ(PartFootprint(*parts[k]), kept);
        // The pins have to stay where they were, pin by pin: a footprint turned back by a quarter
        // is made up for by the part's own angle.
        ExpectNear(Placed(*parts[k]), before[static_cast<size_t>(k)], "placed pins");
    }
    // Top parts turn by the comparison's rotation and take the kept footprint's first device.
    EXPECT_EQ(NormalisePartAngle(b->GetAngle()), 90000);
    EXPECT_EQ(NormalisePartAngle(c->GetAngle()), 135000);
    EXPECT_EQ(b->DeviceId, static_cast<uint32_t>(keptDevice));
    EXPECT_EQ(NormalisePartAngle(a->GetAngle()), 0) << "a part of the kept footprint stays as it was";
    EXPECT_TRUE(assemblytest::LogHas("Consolidating ODB footprints: 2 footprints merged, 3 parts re-pointed, "
                                     "2 footprints kept."));
}

TEST_F(FootPrintConsolidationTest, DevicesAreNamedAfterTheirFootprint)
{
    struct Case {
        int devices;
        // A single device gets no number, two are numbered from 1, and a footprint without devices
        // is given none.
        std::vector<std::string> names;
    } cases[] = {{1, {"SOIC8_Device"}}, {2, {"SOIC8_Device_1", "SOIC8_Device_2"}}, {0, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.devices);
        // The framework has already set the fixture up once, so each round closes that design
        // first and opens an empty one. Otherwise footprints of the previous case would still be
        // in the library.
        TearDown();
        SetUp();
        CFootPrint* fp = Make("SOIC8_7", Soic8(), 0, c.devices);
        // One part on one footprint stays within the threshold, so the step isn't skipped.
        Part(1, fp->number);
        ConsolidateImportedFootprints(GetFootPrintLibrary(*m_table), *m_table);
        std::vector<std::string> names;
        for (const auto& device : fp->devices)
            names.push_back(device->name);
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(fp->name, "SOIC8");
    }
}

TEST_F(FootPrintConsolidationTest, DifferentShapesOfOneBaseNameKeepDistinctNames)
{
    // Both names reduce to QFP, but the second has its pins at x = ±540000 instead of ±270000, so
    // the shapes can't be merged.
    Make("QFP_1", Soic8());
    std::vector<TPt<int>> wider = Soic8();
    for (TPt<int>& p : wider)
        p.x *= 2;
    Make("QFP_2", wider);
    const ConsolidationCounts counts = ConsolidateImportedFootprints(GetFootPrintLibrary(*m_table), *m_table);
    EXPECT_EQ(counts.merged, 0);
    const std::vector<std::string> names = Names();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_NE(names[0], names[1]);
    // One of the two gets the plain base name; which one is left open.
    EXPECT_EQ(GetFootPrintLibrary(*m_table).FindFootPrintByName("QFP") != nullptr, true);
}

TEST_F(FootPrintConsolidationTest, MorePartsThanFootprintsLeavesTheLibraryAndRoundsOnlyTheFirstParts)
{
    // On both sides of the threshold: as many parts as footprints merges, one more part does not.
    struct Case {
        int footprints;
        int parts;
        bool skipped;
    } cases[] = {{12, 40, true}, {12, 13, true}, {12, 12, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.parts) + " parts on " + std::to_string(c.footprints) + " footprints");
        TearDown();
        SetUp();
        std::vector<int> numbers;
        for (int f = 0; f < c.footprints; ++f)
            numbers.push_back(Make("SOIC8_" + std::to_string(f + 1), Soic8())->number);
        std::vector<CPartBlock*> parts;
        // Parts are dealt out in turn, so part 13 goes back to the first footprint. The angle is
        // one that rounding visibly changes.
        for (int p = 0; p < c.parts; ++p)
            parts.push_back(Part(p + 1, numbers[static_cast<size_t>(p % c.footprints)], "Angle 12345"));
        // Takes part 2 out of the rounding, which is why index 1 is expected to keep 12345 below.
        parts[1]->Unassociated = false;
        const ConsolidationCounts counts = ConsolidateImportedFootprints(GetFootPrintLibrary(*m_table), *m_table);
        EXPECT_EQ(counts.skipped, c.skipped);
        // Twelve identical footprints either stay as they are or end up as one.
        EXPECT_EQ(GetFootPrintLibrary(*m_table).GetCount(), c.skipped ? 12u : 1u);
        // Rounding happens whether or not the merge is skipped, and reaches as many parts as there
        // are footprints. With 13 parts on 12 footprints, indices 0 and 2 to 11 become 12300,
        // while index 12 keeps 12345.
        for (int p = 0; p < c.parts; ++p) {
            // Identical footprints merged into the first turn nothing: only the rounding shows.
            const int expected = p == 1 || p >= c.footprints ? 12345 : 12300;
            EXPECT_EQ(parts[static_cast<size_t>(p)]->GetAngle(), expected) << "part " << p + 1;
        }
        if (c.skipped) {
            EXPECT_TRUE(assemblytest::LogHas("Consolidating ODB footprints: " + std::to_string(c.parts) +
                                             " parts on 12 footprints, left as they are."));
        }
    }
}

TEST_F(FootPrintConsolidationTest, OutlinesAndCentroidsComeFromThePins)
{
    CFootPrint* off = Make("OFF", {{100000, 100000}, {300000, 100000}, {300000, 200000}});
    // Values that can't result from the pins, so a centroid or angle left untouched would show.
    off->centroid = TPt<int>(7, 7);
    off->symmetryAngle = 90000;
    CFootPrint* none = Make("NONE", {});
    none->centroid = TPt<int>(5, 5);
    SetOutlinesAndCentroids(GetFootPrintLibrary(*m_table));
    // The pads are round 1000: the extents reach 500 beyond the pin centres.
    EXPECT_EQ(off->centroid, TPt<int>(200000, 150000));
    EXPECT_EQ(off->symmetryAngle, -1);
    EXPECT_GE(off->outline.GetCount(), 4);
    // Without pins there are no extents, and the centroid falls back to the origin instead of
    // keeping (5, 5).
    EXPECT_EQ(none->centroid, TPt<int>(0, 0));
}

}  // namespace
