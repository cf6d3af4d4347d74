// Parts found from the footprint library on the pads alone: the fit of a footprint on flashes, the
// multi-pin search at any rotation and side, and the run's summary.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PartDesignFixture.h"
#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "analysis/ErrorClasses.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "assembly/footprints/FootPrintCatalog.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/identify/FootprintFit.h"
#include "assembly/identify/PartIdentification.h"
#include "assembly/parts/FlashIndex.h"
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

namespace partid_test {

// Three pins, the third off the middle, so that no turn maps the pattern onto its mirror image.
const TPt<int> kPins[] = {{0, 0}, {190000, 0}, {60000, 220000}};
// The two sizes give the scale used throughout: 60000 units for 0.6 mm makes 100000 units a
// millimetre, so the tolerance of 2540 passed in several tests is 0.0254 mm.
constexpr int kPadD = 11;  // 0.6 x 0.7 mm
constexpr int kPadTurnedD = 12;  // the same pad a quarter turned
// Used both as the layer argument of Place and Flash and as indexes into m_layers, so they must
// agree with the order of the list given to TypeLayers in SetUp.
constexpr int kTop = 0, kBottom = 1;

// Builds a design with four typed layers and one selected three-pin footprint for each test.
// Several tests walk a table of cases and call TearDown and SetUp by hand to give each row a fresh
// design; anything taken from the design before that, m_fp included, must be read again
// afterwards.
class PartIdentificationTest : public assemblytest::PartDesignTest {
protected:
    PartIdentificationTest() : PartDesignTest("part_identification") {}
    void SetUp() override
    {
        PartDesignTest::SetUp();
        ASSERT_TRUE(m_apertures.SetShape(kPadD, ApShapeRectangle, 60000, 70000, 0, 0));
        ASSERT_TRUE(m_apertures.SetShape(kPadTurnedD, ApShapeRectangle, 70000, 60000, 0, 0));
        // The position in this list is the layer number: 0 is top, 1 bottom, 2 and 3 the paste
        // layers. The paste test relies on the last two when it hands over save layers 2 and 3.
        TypeLayers({LT_TOP, LT_BOTTOM, LT_PASTE_TOP, LT_PASTE_BOT});
        m_fp = AddFootprint("SOT23A", {std::begin(kPins), std::end(kPins)}, {kPadD}, true);
    }
    // The footprint's pads placed at the angle (mirrored in x first) around the point, in pin order.
    std::vector<CDbFlash*> Place(int layer, const TPt<int>& at, int angle, bool mirror)
    {
        // Both pad codes are passed because a quarter turn exchanges the sides of the rectangle:
        // 60000 x 70000 becomes 70000 x 60000, which needs its own aperture.
        return PlacePads(layer, {std::begin(kPins), std::end(kPins)}, at, angle, mirror, kPadD, kPadTurnedD);
    }
    // Returns the pin locations by value, so a list taken before a run can be compared with one
    // taken after it, even when the fixture has been rebuilt in between.
    std::vector<TPt<int>> PinPlaces() const
    {
        std::vector<TPt<int>> places;
        for (const CPin& pin : m_fp->pins)
            places.push_back(pin.GetLocation(true));
        return places;
    }

    // Set anew by each SetUp. Tests change its selected flag, centroid or pin mount types
    // directly, and those changes last only until the fixture is rebuilt.
    CFootPrint* m_fp = nullptr;
};

// Default settings with the part question switched off, so a run makes each part it finds without
// a callback. Tests that need an answer use a plain CPartIdDlg and pass a question function
// instead.
CPartIdDlg NoPrompt()
{
    CPartIdDlg settings;
    settings.doNotPrompt = true;
    return settings;
}

TEST_F(PartIdentificationTest, TopPlacementsAtThreeAnglesBecomeThreeParts)
{
    // Angles are in thousandths of a degree, so 90000 is a quarter turn.
    const int angles[] = {0, 90000, 180000};
    std::vector<std::vector<CDbFlash*>> placed;
    // The origins lie at x = 1000000, 2000000 and 3000000, far more than the pattern's longest
    // side apart, so pads of neighbouring placements cannot be mixed into one part.
    for (int k = 0; k < 3; ++k)
        placed.push_back(Place(kTop, TPt<int>(1000000 * (k + 1), 500000), angles[k], false));
    const PartIdSummary first = IdentifyPartsFromLibrary(*m_table, NoPrompt());
    EXPECT_EQ(first.text, "Found 3 part instances.");
    EXPECT_EQ(first.found, 3);
    EXPECT_FALSE(first.failed);
    const std::vector<CPartBlock*> parts = Parts();
    ASSERT_EQ(parts.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        const CPartBlock& part = *parts[static_cast<size_t>(k)];
        // The names count up from RD1 in the order of the placements, which lets index k stand for
        // the same placement in parts, angles and placed.
        EXPECT_EQ(part.RefDes, "RD" + std::to_string(k + 1)) << k;
        EXPECT_TRUE(part.Top) << k;
        EXPECT_EQ(NormalisePartAngle(part.GetAngle()), angles[k]) << k;
        // Compares flash pointers, not positions: pin n of the part must hold the very flash that
        // was placed for pin n. A part with the right angle but exchanged pins would fail here.
        for (int pin = 0; pin < 3; ++pin)
            EXPECT_EQ(PartPinItem(part, pin), placed[static_cast<size_t>(k)][static_cast<size_t>(pin)])
                << "placement " << k << ", pin " << pin + 1;
    }
    // Every flash now belongs to a part: a second run finds nothing.
    EXPECT_EQ(IdentifyPartsFromLibrary(*m_table, NoPrompt()).text, "Found no part instances.");
    EXPECT_EQ(Parts().size(), 3u);
}

TEST_F(PartIdentificationTest, BottomPlacementsMatchTheMirroredFootprintAndLeaveItUnmirrored)
{
    // Taken before the loop rebuilds the fixture. The comparison at the end still holds because
    // each SetUp makes the footprint from the same kPins.
    const std::vector<TPt<int>> before = PinPlaces();
    struct Case {
        const char* what;
        bool cancel;
        size_t parts;
    } cases[] = {{"no prompt", false, 2}, {"cancelled at the first question", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework calls SetUp once for the whole test, so each row resets the design itself;
        // otherwise the parts of the first row would still be there when the cancelled row expects
        // none.
        TearDown();
        SetUp();
        const std::vector<std::vector<CDbFlash*>> mirrored = {Place(kBottom, TPt<int>(700000, 300000), 0, true),
                                                              Place(kBottom, TPt<int>(1700000, 300000), 90000, true)};
        // A pattern that is the mirror image of what the bottom shows is not the footprint.
        Place(kBottom, TPt<int>(2700000, 300000), 0, false);
        CPartIdDlg settings = NoPrompt();
        // Stays empty in the row without a prompt and is given a function only in the cancelled
        // row.
        PartQuestion ask;
        int asked = 0;
        if (c.cancel) {
            settings.doNotPrompt = false;
            ask = [&](const std::vector<CDbFlash*>&, int&, CDevice*&, std::string&) {
                ++asked;
                return PartAnswer::Cancel;
            };
        }
        const PartIdSummary summary = IdentifyPartsFromLibrary(*m_table, settings, ask);
        EXPECT_EQ(Parts().size(), c.parts);
        EXPECT_EQ(summary.cancelled, c.cancel);
        // Two placements fit, yet a cancel must end the run at the first one: one question in all,
        // not two.
        EXPECT_EQ(asked, c.cancel ? 1 : 0);
        const std::vector<CPartBlock*> parts = Parts();
        for (size_t k = 0; k < parts.size(); ++k) {
            EXPECT_FALSE(parts[k]->Top);
            // The mirroring is recorded in the placement of the part. The footprint itself is
            // shared by both parts and must not carry it.
            EXPECT_TRUE(parts[k]->Placement.GetMirrorX());
            EXPECT_EQ(NormalisePartAngle(parts[k]->GetAngle()), k == 0 ? 0 : 90000) << k;
            for (int pin = 0; pin < 3; ++pin)
                EXPECT_EQ(PartPinItem(*parts[k], pin), mirrored[k][static_cast<size_t>(pin)])
                    << k << ", pin " << pin + 1;
        }
        // Reached in both rows, so the footprint must come back unmirrored, with its pins where
        // they were, after a cancelled run as well as after a completed one.
        EXPECT_EQ(m_fp->mirrored, 0);
        EXPECT_EQ(PinPlaces(), before);
    }
}

TEST_F(PartIdentificationTest, AnAnswerOtherThanOkOrCancelSkipsThePlacement)
{
    Place(kTop, TPt<int>(500000, 500000), 0, false);
    Place(kTop, TPt<int>(1500000, 500000), 0, false);
    CPartIdDlg settings;
    int asked = 0;
    const PartIdSummary summary = IdentifyPartsFromLibrary(
        *m_table, settings, [&](const std::vector<CDbFlash*>& flashes, int&, CDevice*&, std::string& refDes) {
            EXPECT_EQ(flashes.size(), 3u);
            // The name is written through the reference for both questions, but only the second is
            // answered with Ok, so just one part takes it.
            refDes = "U7";
            // The counter is raised before the comparison, so the first question gets Skip and the
            // second Ok. The run must go on after the skip, and the skipped placement must not be
            // counted in the summary.
            return ++asked == 1 ? PartAnswer::Skip : PartAnswer::Ok;
        });
    EXPECT_EQ(summary.text, "Found 1 part instances.");
    ASSERT_EQ(Parts().size(), 1u);
    EXPECT_EQ(Parts().front()->RefDes, "U7");
}

TEST_F(PartIdentificationTest, RunsWithNothingToSearchFindNothing)
{
    // Each row spoils one condition and leaves the other good: a usable tolerance with no
    // footprint selected, then a selected footprint with a tolerance below zero.
    struct Case {
        const char* what;
        int tolerance;
        bool selected;
    } cases[] = {{"no footprint selected", 2540, false}, {"a negative tolerance", -1, true}};
    for (const Case& c : cases) {
        // The design is not rebuilt between the rows, so the second pass puts another three
        // flashes on the same spot. Pads that would fit are thus present in both rows, and an
        // empty result comes from the settings.
        Place(kTop, TPt<int>(500000, 500000), 0, false);
        m_fp->selected = c.selected ? 1 : 0;
        CPartIdDlg settings = NoPrompt();
        settings.tolerance = c.tolerance;
        EXPECT_EQ(IdentifyPartsFromLibrary(*m_table, settings).text, "Found no part instances.") << c.what;
        EXPECT_TRUE(Parts().empty()) << c.what;
    }
}

TEST_F(PartIdentificationTest, PadPairDistanceTolerance)
{
    // The limit is inclusive. The pads are 100100 apart and the pins 100000, a difference of 100:
    // a tolerance of 100 accepts it and 99 does not.
    struct Case {
        int tolerance;
        bool fits;
    } cases[] = {{100, true}, {99, false}};
    for (const Case& c : cases) {
        // Starts at a value that is no valid result, so the later check for 0 shows that the call
        // wrote the angle.
        int angle = -1;
        // The pads lie 100 units further apart than the pins.
        EXPECT_EQ(PadPairDistanceFits(TPt<int>(100100, 0), TPt<int>(0, 0), 100000, 0, c.tolerance, angle), c.fits)
            << c.tolerance;
        if (c.fits) {
            EXPECT_EQ(angle, 0);
        }
    }
}

TEST_F(PartIdentificationTest, FitAtLocationTriesSixteenTurnsWithoutSymmetry)
{
    // The middle of the box around the pins: x runs from 0 to 190000 and y from 0 to 220000,
    // giving 95000 and 110000. The fit is given the place of this point, not that of pin 1.
    m_fp->centroid = TPt<int>(95000, 110000);
    ASSERT_EQ(m_fp->GetSymmetryAngle(), 0);  // no turn maps it onto itself
    const TPt<int> origin(800000, 800000);
    const std::vector<CDbFlash*> placed = Place(kTop, origin, 90000, false);
    // Where the centroid lies once placed a quarter turned.
    const TPt<int> at = origin + TPt<int>(-110000, 95000);
    CFlashIndex index(m_layers[kTop], true);
    // Sixteen even turns of a full circle of 360000 are 22500 apart. The fitting angle of 90000
    // therefore lies four, three and two steps on from the starts 0, 22500 and 45000, and each
    // start must reach it.
    struct Case {
        int start;
        bool fits;
        int rotation;
    } cases[] = {{0, true, 90000}, {22500, true, 90000}, {45000, true, 90000}};
    for (const Case& c : cases) {
        // Made anew for each start, because a successful fit replaces the starting angle in the
        // record with the one that fitted.
        PartLocation record{at, c.start};
        std::vector<CDbFlash*> out;
        EXPECT_EQ(FitAtLocation(*m_fp, index, record, out, 2540), c.fits) << c.start;
        EXPECT_EQ(record.rotation, c.rotation) << c.start;
        // The flashes come back in pin order, which is the order Place returned them in.
        EXPECT_EQ(out, placed) << c.start;
    }
    // Nothing there: every try fails and the record stays.
    PartLocation away{TPt<int>(5000000, 5000000), 0};
    std::vector<CDbFlash*> out;
    EXPECT_FALSE(FitAtLocation(*m_fp, index, away, out, 2540));
    EXPECT_EQ(away.rotation, 0);
    EXPECT_TRUE(out.empty());
}

TEST_F(PartIdentificationTest, FitsFlashesNeedsOneFlashPerPin)
{
    std::vector<CDbFlash*> placed = Place(kTop, TPt<int>(600000, 600000), 180000, false);
    // Holds the right flashes in the order pin 3, pin 1, pin 2. The call must both accept them and
    // sort the list in place, so that entry n belongs to pin n again.
    std::vector<CDbFlash*> shuffled{placed[2], placed[0], placed[1]};
    EXPECT_TRUE(FitsFlashes(*m_fp, shuffled, 2540));
    EXPECT_EQ(shuffled, placed);
    bool found = false;
    EXPECT_EQ(GetInstanceRotation(*m_fp, placed, 2540, found), 180000);
    EXPECT_TRUE(found);
    std::vector<CDbFlash*> more = placed;
    // The three fitting flashes are still in the list, so it is the fourth that makes the call
    // fail. A list with a flash to spare is refused, not cut down to the pins.
    more.push_back(Flash(kTop, TPt<int>(900000, 900000), kPadD));
    EXPECT_FALSE(FitsFlashes(*m_fp, more, 2540));
    EXPECT_EQ(more.size(), 4u);
}

TEST_F(PartIdentificationTest, OnePinRotationOfAnExchangedPad)
{
    // Apertures 13 and 14 are the same rectangle with its sides exchanged. With a single pin there
    // is no second pin to give a direction, so the pad shape has to tell the rotation: 14 against
    // a pin of 13 reads as 90000, and 13 against itself as 0.
    ASSERT_TRUE(m_apertures.SetShape(13, ApShapeRectangle, 100000, 50000, 0, 0));
    ASSERT_TRUE(m_apertures.SetShape(14, ApShapeRectangle, 50000, 100000, 0, 0));
    CFootPrintLibrary& library = GetFootPrintLibrary(*m_table);
    // The unique_ptr owns the footprint until AddFootPrint takes it over; from then on the test
    // uses the plain pointer that call returns.
    auto one = std::make_unique<CFootPrint>(&library);
    one->name = "PAD1";
    std::vector<CPin> pins(1);
    pins[0].aperture = pins[0].placedAperture = 13;
    one->SetPins(std::move(pins));
    CFootPrint* fp = library.AddFootPrint(std::move(one));
    struct Case {
        int dcode;
        int rotation;
    } cases[] = {{14, 90000}, {13, 0}};
    for (const Case& c : cases) {
        bool found = false;
        EXPECT_EQ(GetInstanceRotation(*fp, {Flash(kTop, TPt<int>(0, 0), c.dcode)}, 2540, found), c.rotation) << c.dcode;
        EXPECT_TRUE(found);
    }
}

}  // namespace partid_test

namespace partid_test {

TEST_F(PartIdentificationTest, EscapeConfirmedKeepsThePartsMadeAndFailsTheRun)
{
    // Both rows place two patterns and press Escape once. Confirmed, the run stops with the first
    // part kept and is marked failed; declined, it carries on to the second part and ends
    // normally.
    struct Case {
        const char* what;
        bool confirm;
        size_t parts;
        bool failed;
    } cases[] = {{"Abort? answered Yes", true, 1, true}, {"Abort? answered No", false, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        SetBatchConfirmsAbort(c.confirm);
        Place(kTop, TPt<int>(500000, 500000), 0, false);
        Place(kTop, TPt<int>(1500000, 500000), 0, false);
        CPartIdDlg settings;
        int asked = 0;
        const PartIdSummary summary = IdentifyPartsFromLibrary(
            *m_table, settings, [&](const std::vector<CDbFlash*>&, int&, CDevice*&, std::string&) {
                // The comma below joins both calls into one statement, so both depend on this
                // condition. Split into two statements without braces, the poll would run at each
                // question.
                if (++asked == 1)
                    PressEscape(), AbortPollOnce();  // taken at the check after this part is made
                return PartAnswer::Ok;
            });
        // The answer is a setting outside the fixture, so it is put back before the checks and
        // cannot carry over into later tests.
        SetBatchConfirmsAbort(false);
        EXPECT_EQ(Parts().size(), c.parts);
        EXPECT_EQ(summary.failed, c.failed);
        // The count covers the parts that were kept, also when the run is marked failed.
        EXPECT_EQ(summary.found, static_cast<int>(c.parts));
    }
}

TEST_F(PartIdentificationTest, OfTwoFootprintsAlikeInPinsAndPitchTheLargerGoesFirst)
{
    // A second footprint with the same pins on larger pads also fits the small pads within a wide
    // tolerance; which one takes the flashes shows which ran first.
    ASSERT_TRUE(m_apertures.SetShape(15, ApShapeRectangle, 61000, 71000, 0, 0));
    CFootPrintLibrary& library = GetFootPrintLibrary(*m_table);
    // Added after the fixture's own footprint. If the library order decided, the smaller one would
    // take the flashes, so a part of this footprint shows that size decides.
    auto big = std::make_unique<CFootPrint>(&library);
    big->name = "SOT23B";
    std::vector<CPin> pins(3);
    for (size_t i = 0; i < pins.size(); ++i) {
        pins[i].name = StringId(std::to_string(i + 1));
        pins[i].location = kPins[i];
        pins[i].aperture = pins[i].placedAperture = 15;
    }
    big->SetPins(std::move(pins));
    big->selected = 1;
    CFootPrint* larger = library.AddFootPrint(std::move(big));
    // A precondition of the test: with equal pitch and equal pin count, neither can settle which
    // footprint goes first.
    ASSERT_EQ(larger->GetPitch(), m_fp->GetPitch());
    Place(kTop, TPt<int>(500000, 500000), 0, false);
    CPartIdDlg settings = NoPrompt();
    // The pads differ by 1000 units in each direction, 61000 x 71000 against 60000 x 70000, which
    // 5000 covers amply.
    settings.tolerance = 5000;
    // One part, not two: once the first footprint has taken the flashes, the other finds none left
    // to match.
    EXPECT_EQ(IdentifyPartsFromLibrary(*m_table, settings).found, 1);
    ASSERT_EQ(Parts().size(), 1u);
    EXPECT_EQ(Parts().front()->FootPrintId, static_cast<uint32_t>(larger->number));
}

}  // namespace partid_test

namespace partid_test {

TEST_F(PartIdentificationTest, ATwoPinPadPairBecomesOnePartWhicheverPadComesFirst)
{
    CFootPrintLibrary& library = GetFootPrintLibrary(*m_table);
    // Leaves the two-pin footprint added below as the only selected one, so the three-pin pattern
    // plays no part in the count.
    m_fp->selected = 0;
    auto two = std::make_unique<CFootPrint>(&library);
    two->name = "R0603";
    std::vector<CPin> pins(2);
    for (size_t i = 0; i < pins.size(); ++i) {
        pins[i].name = StringId(std::to_string(i + 1));
        pins[i].location = TPt<int>(static_cast<int>(i) * 150000, 0);
        pins[i].aperture = pins[i].placedAperture = kPadD;
    }
    two->SetPins(std::move(pins));
    two->selected = 1;
    library.AddFootPrint(std::move(two));
    // Each pair is 150000 apart, the distance between the pins, while pads of different pairs are
    // at least 250000 apart. All three pairs lie in one design and are searched in a single run,
    // so a pad joined to a neighbour's would spoil the count.
    struct Case {
        const char* what;
        TPt<int> a, b;
        int dcode;
    } cases[] = {{"pads in x order", {100000, 100000}, {250000, 100000}, kPadD},
                 {"second pad first in the layer", {650000, 100000}, {500000, 100000}, kPadD},
                 {"upright", {900000, 100000}, {900000, 250000}, kPadTurnedD}};
    for (const Case& c : cases) {
        Flash(kTop, c.a, c.dcode);
        Flash(kTop, c.b, c.dcode);
    }
    EXPECT_EQ(IdentifyPartsFromLibrary(*m_table, NoPrompt()).found, 3);
    EXPECT_EQ(Parts().size(), 3u);
}

// The report of the pads left free runs once at the end of a run that asked for it, after the parts
// are made, for the sides searched; a run cancelled or not asking makes none.
TEST_F(PartIdentificationTest, TheUnidentifiedPadsReportRunsOnlyWhenAskedAndNotCancelled)
{
    // The last two fields are expectations: how often the report runs and which value it gets for
    // the bottom side. The bottom flag is checked only in rows where the report ran.
    struct Case {
        const char* what;
        bool report;
        bool bottomLayers;
        PartAnswer answer;
        int calls;
        bool bottom;
    } cases[] = {
        {"not asked", false, true, PartAnswer::Ok, 0, false},
        {"asked, both sides", true, true, PartAnswer::Ok, 1, true},
        {"asked, top side only", true, false, PartAnswer::Ok, 1, false},
        {"asked, cancelled at the part question", true, true, PartAnswer::Cancel, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Place(kTop, TPt<int>(500000, 500000), 0, false);
        // A single pad far from the placement, which no three-pin pattern can include, so one pad
        // stays free after the part is made.
        PlacePads(kTop, {TPt<int>(0, 0)}, TPt<int>(3000000, 3000000), 0, false, kPadD, kPadTurnedD);
        int calls = 0;
        bool sawTop = false, sawBottom = false;
        size_t partsAtReport = 0;
        // The function captures locals of this pass by reference, so it must be taken out again
        // before the pass ends; the empty install after the run does that.
        InstallUnidentifiedPadsReport([&](CLayerTable& design, bool top, bool bottom) {
            ++calls;
            EXPECT_EQ(&design, m_table.get());
            sawTop = top, sawBottom = bottom;
            // Counts the parts at the moment of the call. The value 1 expected below proves that
            // the report comes after the part is made, which a count after the run could not show.
            partsAtReport = Parts().size();
        });
        CPartIdDlg settings;
        settings.reportUnidentifiedPads = c.report;
        settings.bottomLayers = c.bottomLayers;
        IdentifyPartsFromLibrary(*m_table, settings,
                                 [&](const std::vector<CDbFlash*>&, int&, CDevice*&, std::string&) { return c.answer; });
        InstallUnidentifiedPadsReport({});
        EXPECT_EQ(calls, c.calls);
        if (calls == 1) {
            EXPECT_TRUE(sawTop);
            EXPECT_EQ(sawBottom, c.bottom);
            EXPECT_EQ(partsAtReport, 1u);
        }
    }
}

// A run's list of part errors joins the analysis results only when it holds errors, as a copy.
TEST_F(PartIdentificationTest, TheFinishFilesAPartErrorListOnlyWhenItHoldsErrors)
{
    for (const int count : {0, 1}) {
        SCOPED_TRACE(count);
        // The results outlive a single pass, so they are emptied first; a list of the same name
        // left from earlier would otherwise be found by the search below.
        ClearResults(AnalysisResults());
        CAnalysisErrorList errors;
        errors.name = StringId("Footprint Id Part Errors");
        for (int k = 0; k < count; ++k)
            errors.Append(new CAREMissingPadDrlError());
        RememberPartCount(*m_table);
        FinishPartIdentification(*m_table, "Part Identification", false, &errors, PartIdFinish{});
        CAnalysisErrorList* filed = FindErrorList(AnalysisResults(), "Footprint Id Part Errors");
        if (count == 0) {
            EXPECT_EQ(filed, nullptr);
            continue;
        }
        ASSERT_NE(filed, nullptr);
        // The filed list must be a separate object, because the local one is destroyed at the end
        // of the pass while the results stay.
        EXPECT_NE(filed, &errors);
        EXPECT_EQ(filed->GetCount(), count);
        EXPECT_EQ(errors.GetCount(), count) << "the run keeps its own list";
    }
}

// With "Generate Paste" the finish runs paste generation with the options handed over, a side
// kept only where a part needs its paste, and its result follows the count in the summary.
TEST_F(PartIdentificationTest, GeneratePasteKeepsTheSidesThatHavePartsAndAddsItsResult)
{
    // The top and bottom flags are what the generator must be given. A surface part keeps its own
    // side, a through-hole part keeps both although it sits on the bottom, and with no part
    // neither is kept, yet the generator is still called. In the row with generation off the two
    // flags are not looked at.
    struct Case {
        const char* what;
        bool generate;
        int side;  // the one placement's side, -1 none
        bool through;
        bool top, bottom;  // paste asked on each side
        const char* text;
    } cases[] = {
        {"off", false, kTop, false, true, true, "Found 1 part instances."},
        {"a top part", true, kTop, false, true, false,
         "Found 1 part instances.\n\nStencil generation completed successfully."},
        {"a bottom part", true, kBottom, false, false, true,
         "Found 1 part instances.\n\nStencil generation completed successfully."},
        {"a through-hole part on the bottom", true, kBottom, true, true, true,
         "Found 1 part instances.\n\nStencil generation completed successfully."},
        {"no part", true, -1, false, false, false,
         "Found no part instances.\n\nStencil generation completed successfully."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // The mount type is set on the footprint's pins before the run, since it decides which
        // sides need paste.
        for (CPin& pin : m_fp->pins)
            pin.mountType = c.through ? PIN_MOUNT_THROUGH : PIN_MOUNT_SURFACE;
        if (c.side >= 0)
            Place(c.side, TPt<int>(700000, 300000), 0, c.side == kBottom);
        // Save layers are given for both sides in each row, so a -1 seen by the generator shows
        // that the run dropped that side.
        tagPASTEGENERATION handed;
        handed.ShapeSet = StringId("Set");
        handed.TopSaveLayer = 2;
        handed.BottomSaveLayer = 3;
        SetPartIdPasteOptions(handed);
        int calls = 0;
        tagPASTEGENERATION seen;
        InstallPartIdPasteGeneration([&](CLayerTable& design, const tagPASTEGENERATION& options) {
            ++calls;
            EXPECT_EQ(&design, m_table.get());
            // Copied out, because the options are checked only after the run has returned.
            seen = options;
            return std::string("Stencil generation completed successfully.");
        });
        CPartIdDlg settings = NoPrompt();
        settings.generatePaste = c.generate;
        const PartIdSummary summary = IdentifyPartsFromLibrary(*m_table, settings);
        // Removed at the end of each row, as the function refers to locals of the row. This also
        // leaves no generator installed for the last check of the test.
        InstallPartIdPasteGeneration({});
        EXPECT_EQ(summary.text, c.text);
        EXPECT_EQ(calls, c.generate ? 1 : 0);
        if (!c.generate)
            continue;
        EXPECT_EQ(seen.ShapeSet, StringId("Set"));
        EXPECT_EQ(seen.PasteTop, c.top);
        // A kept side passes its save layer through unchanged, 2 for the top and 3 for the bottom;
        // a dropped side has it replaced by -1.
        EXPECT_EQ(seen.TopSaveLayer, c.top ? 2 : -1);
        EXPECT_EQ(seen.PasteBot, c.bottom);
        EXPECT_EQ(seen.BottomSaveLayer, c.bottom ? 3 : -1);
    }
    // Without paste generation in the program the count is all, and the log says why.
    CPartIdDlg settings = NoPrompt();
    // The design is still that of the last row, which placed nothing, so the text is the plain
    // sentence for no parts with no stencil result after it.
    settings.generatePaste = true;
    EXPECT_EQ(IdentifyPartsFromLibrary(*m_table, settings).text, "Found no part instances.");
}

}  // namespace partid_test
