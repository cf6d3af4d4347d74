// Association of parts with their pads: the command's words, the choice of a pin's flash by
// reference and by position, the candidate pads of free slots, the tolerance square and the pin
// alignment check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assembly/parts/AssociationReport.h"
#include "assembly/parts/PadSearch.h"
#include "assembly/parts/PinFlashMatch.h"

namespace {

TEST(AssociationReport, NothingToDo)
{
    EXPECT_EQ(AssociateNothingToDoText(false, false), "No parts exist.");
    EXPECT_EQ(AssociateNothingToDoText(false, true), "No parts exist.");
    EXPECT_EQ(AssociateNothingToDoText(true, false), "No unassociated parts exist.");
    EXPECT_EQ(AssociateNothingToDoText(true, true), "");
}

TEST(AssociationReport, CommandReportByCounts)
{
    struct Case {
        int associated, remaining, additional;
        const char* text;
    };
    const Case cases[] = {
        {0, 2, 0, "No unassociated parts were associated with layer data, 2 parts remain unassociated."},
        {0, 0, 0, "No unassociated parts were associated with layer data, 0 parts remain unassociated."},
        {1, 1, 0, "Associated 1 of 2 unassociated parts, 1 parts remain unassociated with layer data."},
        {1, 1, 3,
         "Associated 1 of 2 unassociated parts, 1 parts remain unassociated with layer data, 3 additional errors were "
         "found when associating parts."},
        {2, 0, 0, "Associated 2 parts, all parts are now associated with layer data."},
        {2, 0, 1, "Associated 2 parts, all parts are now associated with layer data, 1 errors were found when "
                  "associating parts."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AssociatePartsReportText(c.associated, c.remaining, c.additional), c.text)
            << c.associated << " " << c.remaining << " " << c.additional;
}

TEST(AssociationReport, ImportLogLineAndAdditionalErrors)
{
    EXPECT_EQ(ImportAssociationLogText(0), "All parts successfully associated with layer pads(flashes).");
    EXPECT_EQ(ImportAssociationLogText(1), "1 parts could not be associated with layer pads(flashes), one or more "
                                           "part pins did not match layer pads.");
    // One error per failed part is counted as the failure itself.
    EXPECT_EQ(AdditionalAssociationErrors(2, 1, 1), 2);
    EXPECT_EQ(AdditionalAssociationErrors(1, 0, 1), 0);
}

PinMatchFlash Flash(int x, int y, int half, const char* ref = nullptr, const char* pin = nullptr)
{
    PinMatchFlash f;
    f.centre = TPt<int>(x, y);
    f.extents = TRct<int>(x - half, y - half, x + half, y + half);
    f.apertureArea = 4.0 * half * half;
    if (ref) {
        f.hasPinRef = true;
        f.refDes = ref;
        f.pinName = pin;
    }
    return f;
}

PinMatchPin Pin(const char* name, int x, int y) { return {name, true, TPt<int>(x, y)}; }

TEST(PinFlashMatch, NearerOfTwoClaimsOfOnePinBinds)
{
    const std::vector<PinMatchPin> pins = {Pin("A1", 0, 0)};
    // Either order of the claims: the nearer one wins.
    std::vector<PinMatchFlash> flashes = {Flash(5000, 0, 500, "U1", "A1"), Flash(100, 0, 500, "U1", "A1")};
    PinMatchResult r = MatchPinsToCandidates("U1", pins, flashes);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.flashOfPin, std::vector<int>{1});
    std::swap(flashes[0], flashes[1]);
    EXPECT_EQ(MatchPinsToCandidates("U1", pins, flashes).flashOfPin, std::vector<int>{0});
}

TEST(PinFlashMatch, ClaimsOfOneNameShareOutAmongItsPins)
{
    // Two pins named "G" (pad pairs): each takes the claim nearest to it.
    const std::vector<PinMatchPin> pins = {Pin("G", 0, 0), Pin("G", 10000, 0), Pin("1", 20000, 0)};
    const std::vector<PinMatchFlash> flashes = {Flash(10000, 0, 500, "U1", "G"), Flash(0, 0, 500, "U1", "G"),
                                                Flash(20000, 0, 500, "U1", "1")};
    EXPECT_EQ(MatchPinsToCandidates("U1", pins, flashes).flashOfPin, (std::vector<int>{1, 0, 2}));
}

TEST(PinFlashMatch, ReferenceOfOtherLetterCaseIsNotTaken)
{
    const std::vector<PinMatchPin> pins = {Pin("1", 0, 0)};
    const std::vector<PinMatchFlash> flashes = {Flash(0, 0, 500, "u1", "1")};
    // Not by reference (case counts) and not by position (it carries a reference).
    EXPECT_EQ(MatchPinsToCandidates("U1", pins, flashes).flashOfPin, std::vector<int>{kPinFlashNotFound});
    // A pin name that names no pin is ignored.
    const std::vector<PinMatchFlash> other = {Flash(0, 0, 500, "U1", "9")};
    EXPECT_EQ(MatchPinsToCandidates("U1", pins, other).flashOfPin, std::vector<int>{kPinFlashNotFound});
}

TEST(PinFlashMatch, NestedFlashesGiveTheLargerAperture)
{
    const std::vector<PinMatchPin> pins = {Pin("1", 0, 0)};
    const std::vector<PinMatchFlash> flashes = {Flash(0, 0, 200), Flash(0, 0, 800)};
    EXPECT_EQ(MatchPinsToCandidates("U1", pins, flashes).flashOfPin, std::vector<int>{1});
    // Only one contains the position: that one, however small.
    const std::vector<PinMatchFlash> apart = {Flash(0, 0, 200), Flash(3000, 0, 800)};
    EXPECT_EQ(MatchPinsToCandidates("U1", pins, apart).flashOfPin, std::vector<int>{0});
    // Equal areas: the strictly nearer centre.
    const std::vector<PinMatchFlash> equal = {Flash(300, 0, 500), Flash(100, 0, 500)};
    EXPECT_EQ(MatchPinsToCandidates("U1", pins, equal).flashOfPin, std::vector<int>{1});
}

TEST(PinFlashMatch, ReachAroundThePin)
{
    const std::vector<PinMatchPin> pins = {Pin("1", 0, 0)};
    struct Case {
        int edge;  // the flash's nearest edge from the pin
        int expected;
    };
    const Case cases[] = {{kPinMatchReach, 0}, {kPinMatchReach + 1, kPinFlashNotFound}};
    for (const Case& c : cases) {
        const std::vector<PinMatchFlash> flashes = {Flash(c.edge + 100, 0, 100)};
        EXPECT_EQ(MatchPinsToCandidates("U1", pins, flashes).flashOfPin, std::vector<int>{c.expected}) << c.edge;
    }
}

TEST(PinFlashMatch, PinWithoutPositionFailsThePart)
{
    std::vector<PinMatchPin> pins = {Pin("1", 0, 0), Pin("2", 0, 0)};
    pins[1].hasPosition = false;
    const std::vector<PinMatchFlash> flashes = {Flash(0, 0, 500)};
    PinMatchResult r = MatchPinsToCandidates("U1", pins, flashes);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.flashOfPin, (std::vector<int>{0, kPinPositionMissing}));
    // A referenced pin needs no position.
    const std::vector<PinMatchFlash> referenced = {Flash(0, 0, 500), Flash(9, 9, 5, "U1", "2")};
    r = MatchPinsToCandidates("U1", pins, referenced);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.flashOfPin, (std::vector<int>{0, 1}));
}

PadCandidate Cand(int x, int y, int half, int item) { return {TPt<int>(x, y), TRct<int>(x - half, y - half, x + half, y + half), item}; }

TEST(PadCandidates, OnePerPositionWithinTheTolerance)
{
    const int t = 100;
    CPadCandidateList list(t);
    EXPECT_TRUE(list.Add(Cand(0, 0, 50, 1)));
    EXPECT_FALSE(list.Add(Cand(t, -t, 80, 2)));  // within the tolerance both ways: the first stays
    EXPECT_TRUE(list.Add(Cand(t + 1, 0, 50, 3)));
    EXPECT_TRUE(list.Add(Cand(0, t + 1, 50, 4)));
    EXPECT_TRUE(list.Add(Cand(-5000, 0, 50, 5)));
    std::vector<int> order;
    for (const PadCandidate& c : list.Items())
        order.push_back(c.item);
    // By x, and by y where x is within the tolerance.
    EXPECT_EQ(order, (std::vector<int>{5, 1, 4, 3}));
}

TEST(PadCandidates, TakeAtPrefersTheLargerAndFallsBackToContainment)
{
    CPadCandidateList list(100);
    list.Add(Cand(0, 0, 50, 1));
    list.Add(Cand(150, 0, 300, 2));  // also within 100 of (60, 0), larger
    list.Add(Cand(5000, 0, 1000, 3));
    EXPECT_EQ(list.TakeAt(TPt<int>(60, 0)), 2);
    EXPECT_EQ(list.Items().size(), 1u);  // both near ones left the list
    // No centre near: the one whose extents hold the point.
    EXPECT_EQ(list.TakeAt(TPt<int>(5800, 0)), 3);
    EXPECT_EQ(list.TakeAt(TPt<int>(5800, 0)), -1);
}

TEST(PadCandidates, FlashesOnACopperPadAreTakenTogether)
{
    CPadCandidateList list(10);
    list.Add(Cand(-300, 0, 100, 1));
    list.Add(Cand(0, 0, 100, 2));
    list.Add(Cand(300, 0, 100, 3));
    list.Add(Cand(2000, 0, 100, 4));
    const std::vector<PadCandidate> taken = list.TakeOnPad(TRct<int>(-400, -100, 400, 100));
    ASSERT_EQ(taken.size(), 3u);
    TRct<int> united = taken[0].extents;
    for (const PadCandidate& c : taken)
        united.Union(c.extents);
    EXPECT_EQ(CompoundFlashCentre(united), TPt<int>(0, 0));
    EXPECT_EQ(list.Items().size(), 1u);
}

TEST(PadCandidates, CompoundCentreIsTheIntegerHalf)
{
    EXPECT_EQ(CompoundFlashCentre(TRct<int>(0, 0, 101, 51)), TPt<int>(50, 25));
    EXPECT_EQ(CompoundFlashCentre(TRct<int>(-101, -3, 0, 0)), TPt<int>(-50, -1));
}

TEST(PadSearch, ToleranceSquareReachesHalfEachWay)
{
    const TPt<int> pad(0, 0);
    struct Case {
        int distance, half;
        int expected;
    };
    // Tolerance 2540: 1270 each way from the pad's centre.
    const Case cases[] = {
        {2000, 100, -1},  // a small hit 2000 away is missed
        {2000, 800, 0},   // a large one whose hole crosses the square is found
        {2000, 730, 0},   // its edge on the square
        {2000, 729, -1},
    };
    for (const Case& c : cases) {
        const std::vector<PadCandidate> hits = {Cand(c.distance, 0, c.half, 7)};
        EXPECT_EQ(NearestInSquare(pad, 2540, hits), c.expected) << c.half;
    }
    const std::vector<PadCandidate> two = {Cand(500, 0, 100, 1), Cand(-200, 0, 100, 2), Cand(200, 0, 100, 3)};
    EXPECT_EQ(NearestInSquare(pad, 2540, two), 1);  // the first of the nearest
}

TEST(PadSearch, AlignmentBeyondTheToleranceNeverForPinOne)
{
    const int t = 2540;
    const std::vector<TPt<int>> expected = {{0, 0}, {10000, 0}, {20000, 0}, {30000, 0}};
    const TPt<int> p0(t + 1, 0), p1(10000 + t, 0), p2(20000, t + 1);
    const std::vector<const TPt<int>*> pads = {&p0, &p1, &p2, nullptr};
    EXPECT_EQ(MisalignedPins(expected, pads, t), std::vector<int>{2});
}

}  // namespace
