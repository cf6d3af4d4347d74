// Two-pin parts from pads alone: the pair test, the candidate set and its resolutions (greedy, best
// footprint, silkscreen, the question), the review's groups and picks, and the three-phase run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "PartDesignFixture.h"
#include "analysis/AnalysisView.h"
#include "apertures/Aperture.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "appsvc/WindowPlacement.h"
#include "assembly/footprints/FootPrintCatalog.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/identify/FootprintFit.h"
#include "assembly/identify/PackageDefs.h"
#include "assembly/identify/PadPairFit.h"
#include "assembly/identify/PartIdentification.h"
#include "assembly/identify/SilkscreenChecks.h"
#include "assembly/identify/TwoPinIdentification.h"
#include "assembly/identify/TwoPinReview.h"
#include "assembly/parts/FlashIndex.h"
#include "assembly/parts/PartRecord.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "core/TPt.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/PartCatalog.h"
#include "model/Block.h"
#include "model/DesignLayers.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "model/PolyItem.h"
#include "platform/UiPort.h"

namespace twopin_test {

constexpr int kPad = 21;  // 0.6 x 0.7 mm
constexpr int kPadUp = 22;  // the same a quarter turned
constexpr int kRound = 23;  // round 0.3 mm
constexpr int kSilkLine = 24;  // round 0.1 mm
constexpr int kTop = 0, kBottom = 1, kSilkTop = 2;
constexpr int kPitch = 150000;

class TwoPinTest : public assemblytest::PartDesignTest {
protected:
    TwoPinTest() : PartDesignTest("two_pin_identification") {}
    void SetUp() override
    {
        PartDesignTest::SetUp();
        HeadlessUiPort().Clear();
        ASSERT_TRUE(m_apertures.SetShape(kPad, ApShapeRectangle, 60000, 70000, 0, 0));
        ASSERT_TRUE(m_apertures.SetShape(kPadUp, ApShapeRectangle, 70000, 60000, 0, 0));
        ASSERT_TRUE(m_apertures.SetShape(kRound, ApShapeRound, 30000, 30000, 0, 0));
        ASSERT_TRUE(m_apertures.SetShape(kSilkLine, ApShapeRound, 10000, 10000, 0, 0));
        TypeLayers({LT_TOP, LT_BOTTOM, LT_SILK_TOP});
        for (CLayer* layer : m_layers)
            layer->Visibility = 1;
        m_fp = AddTwoPin("R0603", kPitch);
    }
    void TearDown() override
    {
        HeadlessUiPort().Clear();
        PartDesignTest::TearDown();
    }
    CFootPrint* AddTwoPin(const char* name, int distance, int dcode = kPad)
    {
        return AddFootprint(name, {{0, 0}, {distance, 0}}, {dcode}, true);
    }
    CDbFlash* Flash(int layer, const TPt<int>& at, int dcode = kPad) { return PartDesignTest::Flash(layer, at, dcode); }
    void SilkLine(const TPt<int>& a, const TPt<int>& b)
    {
        EXPECT_TRUE(m_layers[kSilkTop]->AddDraw(a, b, kSilkLine, 0, 0, 0, false));
    }
    void SilkBox(const TRct<int>& r)
    {
        // A stroked outline: a filled area is no outline.
        CDbPoly poly(r.x1, r.y1, r.x2, r.y2);
        poly.SetRaster(false);
        poly.SetDCode(kSilkLine);
        EXPECT_TRUE(m_layers[kSilkTop]->AddItem(&poly, 0, false, false));
    }
    CFP2PinsSet CollectOnTop(CFootPrint& fp, int tolerance = 2540, bool silk = false)
    {
        CFP2PinsSet set;
        CFlashIndex index(m_layers[kTop], true);
        CollectTwoPinCandidatesOnLayer(fp, index, tolerance, set, silk);
        return set;
    }
    int Answers(const char* caption) const
    {
        int n = 0;
        for (const HeadlessMessageRecord& m : HeadlessUiPort().Messages())
            n += m.request.caption == caption;
        return n;
    }

    CFootPrint* m_fp = nullptr;
};

CPartIdDlg Settings(bool twoPin, bool silk = false)
{
    CPartIdDlg s;
    s.doNotPrompt = true;
    s.twoPinCheck = twoPin;
    s.silkCheck = silk;
    return s;
}

TEST_F(TwoPinTest, PairDistanceToleranceSitsOnBothSides)
{
    CDbFlash* a = Flash(kTop, {0, 0});
    CDbFlash* b = Flash(kTop, {kPitch + 100, 0});
    CFlashIndex index(m_layers[kTop], true);
    struct Case {
        int tolerance;
        bool fits;
    } cases[] = {{100, true}, {99, false}};
    for (const Case& c : cases) {
        int angle = -1;
        EXPECT_EQ(MatchesPadPair(*m_fp, index, *a, *b, kPitch, 0, c.tolerance, angle), c.fits) << c.tolerance;
        if (c.fits) {
            EXPECT_EQ(angle, 0);
        }
    }
}

TEST_F(TwoPinTest, BothOrdersOfAPairAreOneCandidate)
{
    CDbFlash* left = Flash(kTop, {300000, 100000});
    CDbFlash* right = Flash(kTop, {300000 - kPitch, 100000});
    const CFP2PinsSet set = CollectOnTop(*m_fp);
    ASSERT_EQ(set.top.size(), 1u);
    EXPECT_TRUE(set.bottom.empty());
    // The pins are alike: pad A is the left one.
    EXPECT_EQ(set.top[0].padA, RefOfFlash(right));
    EXPECT_EQ(set.top[0].padB, RefOfFlash(left));
}

TEST_F(TwoPinTest, TheRotationTurnsInItsVerticalRangesOnly)
{
    CDbFlash* a = Flash(kTop, {500000, 0});
    CDbFlash* b = Flash(kTop, {0, 0});  // left of a: the pair is exchanged
    struct Case {
        int given, expected;
    } cases[] = {{44999, 44999},   {45000, 225000}, {90000, 270000},  {135000, 315000}, {135001, 135001},
                 {224999, 224999}, {225000, 45000}, {315000, 135000}, {315001, 315001}, {0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(MakeTwoPinCandidate(*m_fp, a, b, c.given, false).rotation, c.expected) << c.given;
    // Not exchanged on the top side: left as given.
    EXPECT_EQ(MakeTwoPinCandidate(*m_fp, b, a, 90000, false).rotation, 90000);
    // On the bottom side the rule turns round: the pair not exchanged turns.
    CDbFlash* c = Flash(kBottom, {0, 0});
    CDbFlash* d = Flash(kBottom, {500000, 0});
    const CFP2Pins bottom = MakeTwoPinCandidate(*m_fp, c, d, 90000, true);
    EXPECT_FALSE(bottom.top);
    EXPECT_EQ(bottom.rotation, 270000);
}

TEST_F(TwoPinTest, ThreePadsInARowAreAmbiguousAndTheFirstPairWins)
{
    CDbFlash* p[3];
    for (int i = 0; i < 3; ++i)
        p[i] = Flash(kTop, {i * kPitch, 0});
    CFP2PinsSet set = CollectOnTop(*m_fp);
    ASSERT_EQ(set.top.size(), 2u);
    EXPECT_EQ(MakeUnambiguousTwoPinParts(set, *m_table, nullptr), 0);
    EXPECT_EQ(set.top.size(), 2u);
    EXPECT_EQ(ResolveTwoPinCandidates(set, *m_table, nullptr), 1);
    EXPECT_TRUE(set.Empty());
    const std::vector<CPartBlock*> parts = Parts();
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(p[0]->GetPartId(), parts[0]->Id);
    EXPECT_EQ(p[1]->GetPartId(), parts[0]->Id);
    EXPECT_LT(p[2]->GetPartId(), 0);
}

TEST_F(TwoPinTest, ANonRoundPadOnTheWayBlocksThePair)
{
    struct Case {
        const char* what;
        int third;  // 0: none
        TPt<int> at;
        size_t candidates;
    } cases[] = {
        {"nothing between", 0, {}, 1},
        {"a round pad between", kRound, {200000, 0}, 1},
        {"a rectangle between", kPadUp, {200000, 0}, 0},
        // The same pad flashed twice is still one pad.
        {"a rectangle stacked on an end", kPad, {400000, 0}, 1},
        // Two alternative footprints sharing a land: a pad of the other, 50 um off an end, is no
        // stacked copy of it and crosses the segment.
        {"a rectangle overlapping an end", kPad, {395000, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // Far enough apart for the 0.3 mm pads between to fit no pin.
        CFootPrint* wide = AddTwoPin("WIDE", 400000);
        m_fp->selected = 0;
        Flash(kTop, {0, 0});
        Flash(kTop, {400000, 0});
        if (c.third)
            Flash(kTop, c.at, c.third);
        EXPECT_EQ(CollectOnTop(*wide).top.size(), c.candidates);
    }
}

TEST_F(TwoPinTest, TheBestFootprintForAPadPairIsTheNearestPinDistance)
{
    // 1.00 mm and 1.27 mm footprints on pads 1.25 mm apart; both fit at 0.3 mm.
    m_fp->selected = 0;
    CFootPrint* small = AddTwoPin("C1000", 100000);
    CFootPrint* large = AddTwoPin("C1270", 127000);
    Flash(kTop, {0, 0});
    Flash(kTop, {125000, 0});
    CPartIdDlg settings = Settings(true);
    settings.tolerance = 30000;
    const PartIdSummary summary = IdentifyPartsFromLibrary(*m_table, settings);
    EXPECT_EQ(summary.text, "Found 1 part instances.");
    const std::vector<CPartBlock*> parts = Parts();
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0]->FootPrintId, static_cast<uint32_t>(large->number));
    EXPECT_NE(parts[0]->FootPrintId, static_cast<uint32_t>(small->number));
}

TEST_F(TwoPinTest, TiedPinDistancesAreDecidedByPadSizes)
{
    m_fp->selected = 0;
    ASSERT_TRUE(m_apertures.SetShape(31, ApShapeRectangle, 62000, 72000, 0, 0));
    CFootPrint* first = AddTwoPin("NEAR", kPitch, 31);
    CFootPrint* exact = AddTwoPin("EXACT", kPitch, kPad);
    Flash(kTop, {0, 0});
    Flash(kTop, {kPitch, 0});
    CFP2PinsSet set = CollectOnTop(*first, 5000);
    const CFP2PinsSet more = CollectOnTop(*exact, 5000);
    set.top.insert(set.top.end(), more.top.begin(), more.top.end());
    ASSERT_EQ(set.top.size(), 2u);
    EXPECT_EQ(TwoPinPhase2(set, *m_table, nullptr), 0);
    ASSERT_EQ(set.top.size(), 1u);
    EXPECT_EQ(set.top[0].footprint, exact->number);
}

TEST_F(TwoPinTest, OnAFullTieTheEarlierFootprintStays)
{
    m_fp->selected = 0;
    CFootPrint* first = AddTwoPin("FIRST", kPitch);
    CFootPrint* second = AddTwoPin("SECOND", kPitch);
    Flash(kTop, {0, 0});
    Flash(kTop, {kPitch, 0});
    CFP2PinsSet set = CollectOnTop(*first);
    const CFP2PinsSet more = CollectOnTop(*second);
    set.top.insert(set.top.end(), more.top.begin(), more.top.end());
    ASSERT_EQ(set.top.size(), 2u);
    TwoPinPhase2(set, *m_table, nullptr);
    ASSERT_EQ(set.top.size(), 1u);
    EXPECT_EQ(set.top[0].footprint, first->number);
}

TEST_F(TwoPinTest, ASilkConfirmedPairWinsOverItsRival)
{
    // Pads 0, 1, 2 in a row, a silk outline round 1 and 2: phase 2 makes (1, 2) and drops (0, 1),
    // so nothing is left to ask about.
    CDbFlash* p[3];
    for (int i = 0; i < 3; ++i)
        p[i] = Flash(kTop, {i * kPitch, 0});
    SilkBox(TRct<int>(kPitch - 60000, -60000, 2 * kPitch + 60000, 60000));
    const PartIdSummary summary = IdentifyPartsFromLibrary(*m_table, Settings(true, true));
    EXPECT_EQ(summary.found, 1);
    EXPECT_EQ(Answers("Ambiguous Part Orientation"), 0);
    ASSERT_EQ(Parts().size(), 1u);
    EXPECT_LT(p[0]->GetPartId(), 0);
    EXPECT_EQ(p[1]->GetPartId(), Parts()[0]->Id);
    EXPECT_EQ(p[2]->GetPartId(), Parts()[0]->Id);
    EXPECT_EQ(m_layers[kSilkTop]->GetSlotCount(), 1);
}

TEST_F(TwoPinTest, IdenticalRunsMakeIdenticalParts)
{
    struct Made {
        std::string refDes;
        int angle;
        std::vector<TPt<int>> pads;
        bool operator==(const Made& o) const { return refDes == o.refDes && angle == o.angle && pads == o.pads; }
    };
    auto run = [&](bool phases) {
        TearDown();
        SetUp();
        // A row of five pads, a column of three and a lone pair: ambiguous and plain pairs mixed.
        for (int i = 0; i < 5; ++i)
            Flash(kTop, {i * kPitch, 0});
        for (int i = 0; i < 3; ++i)
            Flash(kTop, {2000000, i * kPitch}, kPadUp);
        Flash(kTop, {0, 2000000});
        Flash(kTop, {kPitch, 2000000});
        for (int i = 0; i < 8; ++i)
            HeadlessUiPort().PushAnswer(IdYes);
        IdentifyPartsFromLibrary(*m_table, Settings(phases));
        std::vector<Made> made;
        for (CPartBlock* part : Parts()) {
            Made m{part->RefDes, NormalisePartAngle(part->GetAngle()), {}};
            for (int pin = 0; pin < 2; ++pin)
                m.pads.push_back(PartPinItem(*part, pin)->GetLocation());
            made.push_back(m);
        }
        return made;
    };
    for (bool phases : {false, true}) {
        const std::vector<Made> once = run(phases), again = run(phases);
        EXPECT_EQ(once.size(), 4u) << phases;
        EXPECT_TRUE(once == again) << phases;
    }
}

TEST_F(TwoPinTest, TheAmbiguityQuestionDecidesOnlyWhatItWasAsked)
{
    // Pads 0, 1, 2 in a row: (0, 1) is asked about, (1, 2) follows.
    struct Case {
        const char* what;
        int answer;  // the button pressed; 0 closes the box without one
        size_t parts;
        int leftPad;  // the left pad of the part, -1 none
    } cases[] = {{"Yes", 6, 1, 0}, {"No", 7, 1, 1}, {"closed without a button", 0, 1, 1}, {"Cancel", 2, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        CDbFlash* p[3];
        for (int i = 0; i < 3; ++i)
            p[i] = Flash(kTop, {i * kPitch, 0});
        CFP2PinsSet set = CollectOnTop(*m_fp);
        HeadlessUiPort().PushAnswer(c.answer);
        EXPECT_EQ(TwoPinPhase3(set, *m_table, nullptr), static_cast<int>(c.parts));
        EXPECT_EQ(Answers("Ambiguous Part Orientation"), 1);
        EXPECT_TRUE(set.Empty());
        const std::vector<CPartBlock*> parts = Parts();
        ASSERT_EQ(parts.size(), c.parts);
        if (c.leftPad >= 0) {
            EXPECT_EQ(p[c.leftPad]->GetPartId(), parts[0]->Id);
            EXPECT_EQ(p[c.leftPad + 1]->GetPartId(), parts[0]->Id);
        }
    }
}

TEST_F(TwoPinTest, TheQuestionsComeInTheSortedOrderWhateverTheFlashOrder)
{
    // Each board is flashed in the listed order and reversed; the answers go to the questions in
    // turn, so the parts made show which candidate was asked first.
    struct Case {
        const char* what;
        bool round;  // round pads and a round footprint, so that a pair may stand upright
        std::vector<TPt<int>> pads;
        std::vector<int> answers;
        int asked;
        // Each part's pad locations, lower-left first, the parts in the order of their first pad.
        std::vector<std::vector<TPt<int>>> parts;
    } cases[] = {
        // Two rows of three: the lower row is asked first (Yes), then the upper one (No).
        {"the lower first pad first",
         false,
         {{0, 1000000}, {kPitch, 1000000}, {2 * kPitch, 1000000}, {0, 0}, {kPitch, 0}, {2 * kPitch, 0}},
         {IdYes, IdNo},
         2,
         {{{0, 0}, {kPitch, 0}}, {{kPitch, 1000000}, {2 * kPitch, 1000000}}}},
        // Within a row: the pair on the left pad first.
        {"the left first pad first",
         false,
         {{2 * kPitch, 0}, {kPitch, 0}, {0, 0}},
         {IdYes},
         1,
         {{{0, 0}, {kPitch, 0}}}},
        // Two pairs on one first pad: the upright one (the greater direction) first.
        {"the greater direction first",
         true,
         {{kPitch, 0}, {0, 0}, {0, kPitch}},
         {IdYes},
         1,
         {{{0, 0}, {0, kPitch}}}},
    };
    for (const Case& c : cases)
        for (bool reversed : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (reversed ? ", reversed" : ""));
            TearDown();
            SetUp();
            if (c.round) {
                m_fp->selected = 0;
                AddTwoPin("ROUND", kPitch, kRound);
            }
            std::vector<TPt<int>> order = c.pads;
            if (reversed)
                std::reverse(order.begin(), order.end());
            for (const TPt<int>& at : order)
                Flash(kTop, at, c.round ? kRound : kPad);
            for (int answer : c.answers)
                HeadlessUiPort().PushAnswer(answer);
            IdentifyPartsFromLibrary(*m_table, Settings(true));
            EXPECT_EQ(Answers("Ambiguous Part Orientation"), c.asked);
            std::vector<std::vector<TPt<int>>> made;
            for (CPartBlock* part : Parts()) {
                std::vector<TPt<int>> pads;
                for (int pin = 0; pin < 2; ++pin)
                    pads.push_back(PartPinItem(*part, pin)->GetLocation());
                std::sort(pads.begin(), pads.end(), [](const TPt<int>& a, const TPt<int>& b) {
                    return a.y != b.y ? a.y < b.y : a.x < b.x;
                });
                made.push_back(pads);
            }
            std::sort(made.begin(), made.end(), [](const auto& a, const auto& b) {
                return a[0].y != b[0].y ? a[0].y < b[0].y : a[0].x < b[0].x;
            });
            EXPECT_EQ(made, c.parts);
        }
}

TEST_F(TwoPinTest, InteractiveLeavesTheUndecidedCandidatesForThePick)
{
    // A row of three pads (asked about) and a lone pair after it in list order. Interactive is an
    // answer only where it was offered; elsewhere it counts as No.
    struct Case {
        const char* what;
        bool offer;
        bool wentInteractive;
        int parts;
        size_t left;  // candidates left in the set
    } cases[] = {{"offered", true, true, 0, 3}, {"not offered", false, false, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        for (int i = 0; i < 3; ++i)
            Flash(kTop, {i * kPitch, 0});
        Flash(kTop, {0, 1000000});
        Flash(kTop, {kPitch, 1000000});
        CFP2PinsSet set = CollectOnTop(*m_fp);
        ASSERT_EQ(set.top.size(), 3u);
        std::vector<bool> offered;
        const TwoPinQuestion ask = [&](const CFP2Pins&, bool interactive) {
            offered.push_back(interactive);
            return 2;
        };
        bool went = !c.wentInteractive;
        EXPECT_EQ(TwoPinPhase3(set, *m_table, nullptr, ask, c.offer, &went), c.parts);
        EXPECT_EQ(went, c.wentInteractive);
        EXPECT_EQ(offered, std::vector<bool>{c.offer});
        EXPECT_EQ(set.top.size(), c.left);
        EXPECT_EQ(Parts().size(), static_cast<size_t>(c.parts));
    }
}

TEST_F(TwoPinTest, GroupsOfSharedPadsAndTheirNavigation)
{
    for (int i = 0; i < 3; ++i)
        Flash(kTop, {i * kPitch, 0});
    Flash(kTop, {0, 1000000});
    Flash(kTop, {kPitch, 1000000});
    CFP2PinsSet set = CollectOnTop(*m_fp);
    ASSERT_EQ(set.top.size(), 3u);
    EXPECT_EQ(NumberTwoPinGroups(set), 2);
    EXPECT_EQ(set.top[0].group, set.top[1].group);
    EXPECT_NE(set.top[2].group, set.top[0].group);
    struct Case {
        int from;
        bool forward;
        int to;
    } cases[] = {{1, true, 2}, {2, true, 1}, {1, false, 2}, {0, true, 1}, {7, false, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(NextTwoPinGroup(set, c.from, c.forward), c.to) << c.from << (c.forward ? " forward" : " back");
    CFP2PinsSet none;
    EXPECT_EQ(NextTwoPinGroup(none, 5, true), 5);
}

TEST_F(TwoPinTest, EveryThirdMissWarnsAndAHitMakesThePart)
{
    for (int i = 0; i < 3; ++i)
        Flash(kTop, {i * kPitch, 0});
    Flash(kTop, {0, 1000000});
    Flash(kTop, {kPitch, 1000000});
    CFP2PinsSet set = CollectOnTop(*m_fp);
    const char* warning = "Click within the highlighted outline of a candidate part.";
    auto warnings = [&] {
        int n = 0;
        for (const HeadlessMessageRecord& m : HeadlessUiPort().Messages())
            n += m.request.text == warning;
        return n;
    };
    const TPt<int> nowhere(5000000, 5000000);
    EXPECT_FALSE(PickTwoPinCandidate(set, nowhere, *m_table, nullptr));
    EXPECT_FALSE(PickTwoPinCandidate(set, nowhere, *m_table, nullptr));
    EXPECT_EQ(warnings(), 0);
    EXPECT_FALSE(PickTwoPinCandidate(set, nowhere, *m_table, nullptr));
    EXPECT_EQ(warnings(), 1);
    EXPECT_EQ(set.misses, 0);
    // The lone pair: one candidate under the point, taken without a choice.
    EXPECT_TRUE(PickTwoPinCandidate(set, {kPitch / 2, 1000000}, *m_table, nullptr));
    EXPECT_EQ(Parts().size(), 1u);
    // The shared middle pad: two candidates under it; the chooser takes the second.
    int offered = 0;
    EXPECT_TRUE(PickTwoPinCandidate(set, {kPitch, 0}, *m_table, nullptr, [&](const std::vector<const CFP2Pins*>& o) {
        offered = static_cast<int>(o.size());
        return 1;
    }));
    EXPECT_EQ(offered, 2);
    EXPECT_TRUE(set.Empty());
    ASSERT_EQ(Parts().size(), 2u);
    // A hidden side is not picked from.
    for (int i = 0; i < 2; ++i)
        Flash(kTop, {i * kPitch, 3000000});
    set = CollectOnTop(*m_fp);
    m_layers[kTop]->Visibility = 0;
    m_layers[kSilkTop]->Visibility = 0;
    EXPECT_FALSE(PickTwoPinCandidate(set, {kPitch / 2, 3000000}, *m_table, nullptr));
}

TEST_F(TwoPinTest, SilkscreenOutlinesConfirmAndSilkAcrossTheGapRejects)
{
    struct Case {
        const char* what;
        int pads;  // in a row at the pitch, the outline round all of them
        bool outline, lineAcross;
        size_t kept;
        bool confirmed;
    } cases[] = {
        {"an outline round two pads", 2, true, false, 1, true},
        {"an outline round three pads", 3, true, false, 2, false},
        {"a line across the gap", 2, false, true, 0, false},
        {"no silk", 2, false, false, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        for (int i = 0; i < c.pads; ++i)
            Flash(kTop, {i * kPitch, 0});
        if (c.outline)
            SilkBox(TRct<int>(-60000, -60000, (c.pads - 1) * kPitch + 60000, 60000));
        if (c.lineAcross)
            SilkLine({kPitch / 2, -80000}, {kPitch / 2, 80000});
        const size_t silkItems = static_cast<size_t>(m_layers[kSilkTop]->GetSlotCount());
        const CFP2PinsSet set = CollectOnTop(*m_fp, 2540, true);
        ASSERT_EQ(set.top.size(), c.kept);
        for (const CFP2Pins& k : set.top)
            EXPECT_EQ(k.silkOutline, c.confirmed);
        // The check reads the silk layer; it changes nothing there.
        EXPECT_EQ(static_cast<size_t>(m_layers[kSilkTop]->GetSlotCount()), silkItems);
    }
}

TEST_F(TwoPinTest, AnOutlineOfSilkDrawsCountsWithoutJoiningThem)
{
    Flash(kTop, {0, 0});
    Flash(kTop, {kPitch, 0});
    const int x1 = -60000, y1 = -60000, x2 = kPitch + 60000, y2 = 60000;
    SilkLine({x1, y1}, {x2, y1});
    SilkLine({x2, y1}, {x2, y2});
    SilkLine({x2, y2}, {x1, y2});
    SilkLine({x1, y2}, {x1, y1});
    const CSilkIndex index(*m_layers[kSilkTop]);
    EXPECT_EQ(index.OutlineCount(), 1);
    const CFP2PinsSet set = CollectOnTop(*m_fp, 2540, true);
    ASSERT_EQ(set.top.size(), 1u);
    EXPECT_TRUE(set.top[0].silkOutline);
    EXPECT_EQ(m_layers[kSilkTop]->GetSlotCount(), 4);
}

TEST_F(TwoPinTest, ANarrowChannelIsWidenedByHalfTheFirstPad)
{
    const TRct<int> a(0, 0, 60000, 70000), b(61000, 0, 121000, 70000);
    const TRct<int> narrow = ChannelBetween(a, b, 2540);
    EXPECT_EQ(narrow, TRct<int>(60000 - 30000, 0, 61000 + 30000, 70000));
    const TRct<int> wide = ChannelBetween(a, TRct<int>(150000, 0, 210000, 70000), 2540);
    EXPECT_EQ(wide, TRct<int>(60000, 0, 150000, 70000));
}

TEST_F(TwoPinTest, TheThreePhaseRunTakesTwoPinsFirstAndOnePinsLast)
{
    // A one-pin footprint with the same pad would take the pads if it went first.
    CFootPrintLibrary& library = GetFootPrintLibrary(*m_table);
    auto one = std::make_unique<CFootPrint>(&library);
    one->name = "TP";
    std::vector<CPin> pin(1);
    pin[0].name = StringId("1");
    pin[0].aperture = pin[0].placedAperture = kPad;
    one->SetPins(std::move(pin));
    one->selected = 1;
    CFootPrint* testPoint = library.AddFootPrint(std::move(one));
    Flash(kTop, {0, 0});
    Flash(kTop, {kPitch, 0});
    Flash(kTop, {2000000, 0});  // alone: a test point
    Flash(kBottom, {0, 500000});
    Flash(kBottom, {kPitch, 500000});
    const PartIdSummary summary = IdentifyPartsFromLibrary(*m_table, Settings(true));
    EXPECT_EQ(summary.text, "Found 3 part instances.");
    int resistors = 0, points = 0, bottom = 0;
    for (CPartBlock* part : Parts()) {
        resistors += part->FootPrintId == static_cast<uint32_t>(m_fp->number);
        points += part->FootPrintId == static_cast<uint32_t>(testPoint->number);
        bottom += !part->Top;
    }
    EXPECT_EQ(resistors, 2);
    EXPECT_EQ(points, 1);
    EXPECT_EQ(bottom, 1);
    EXPECT_TRUE(TwoPinCandidates().Empty());
    EXPECT_TRUE(DeferredOnePinFootprints().empty());
    EXPECT_EQ(m_fp->mirrored, 0);
}

TEST_F(TwoPinTest, StalePadsAreFreedAndNoQuestionWithoutUnassociatedParts)
{
    CDbFlash* a = Flash(kTop, {0, 0});
    CDbFlash* b = Flash(kTop, {kPitch, 0});
    a->SetPartId(4711);  // a part the design does not hold
    EXPECT_EQ(AskUnassociatedParts(*m_table), 2);
    EXPECT_EQ(Answers("Unassociated Part Processing"), 0);
    EXPECT_EQ(IdentifyPartsFromLibrary(*m_table, Settings(false)).found, 1);
    EXPECT_EQ(a->GetPartId(), b->GetPartId());
}

TEST_F(TwoPinTest, PairsAreFoundByWindowNotByEveryPair)
{
    // A grid of 40 x 40 pads at twice the pitch finds no pair; at the pitch every neighbour pair.
    struct Case {
        int step;
        size_t candidates;
    } cases[] = {{2 * kPitch, 0}, {kPitch, 2 * 40 * 39}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        for (int i = 0; i < 40; ++i)
            for (int j = 0; j < 40; ++j)
                Flash(kTop, {i * c.step, j * c.step}, kRound);
        CFootPrint* round = AddTwoPin("RND", kPitch, kRound);
        m_fp->selected = 0;
        EXPECT_EQ(CollectOnTop(*round).top.size(), c.candidates) << c.step;
    }
}

TEST_F(TwoPinTest, TwoPadsPlaceTheFootprintAndFindItsOtherPins)
{
    // Three pins: pin 3 above the middle; placed at a quarter turn.
    CFootPrintLibrary& library = GetFootPrintLibrary(*m_table);
    auto three = std::make_unique<CFootPrint>(&library);
    three->name = "SOT";
    std::vector<CPin> pins(3);
    const TPt<int> at[] = {{0, 0}, {190000, 0}, {95000, 220000}};
    for (size_t i = 0; i < pins.size(); ++i) {
        pins[i].name = StringId(std::to_string(i + 1));
        pins[i].location = at[i];
        pins[i].aperture = pins[i].placedAperture = kRound;
    }
    three->SetPins(std::move(pins));
    CFootPrint* fp = library.AddFootPrint(std::move(three));
    const int j = fp->FarthestPinFromFirst();
    ASSERT_GT(j, 0);
    std::vector<CDbFlash*> placed;
    for (const TPt<int>& p : at) {
        TPt<int> q = p;
        q.Rotate(90000);
        placed.push_back(Flash(kTop, q + TPt<int>(1000000, 1000000), kRound));
    }
    CFlashIndex index(m_layers[kTop], true);
    std::vector<CDbFlash*> out;
    EXPECT_TRUE(FitsPadPair(*fp, index, *placed[0], *placed[static_cast<size_t>(j)], 2540, out));
    EXPECT_EQ(out, placed);
    // Pin 3's pad missing: no fit, nothing handed out.
    placed[static_cast<size_t>(3 - j)]->SetLocation(TPt<int>(0, 0));
    CFlashIndex moved(m_layers[kTop], true);
    EXPECT_FALSE(FitsPadPair(*fp, moved, *placed[0], *placed[static_cast<size_t>(j)], 2540, out));
    EXPECT_TRUE(out.empty());
    // The library's footprint for a group of flashes; a group of another size leaves the order.
    std::vector<CDbFlash*> group{placed[0], placed[static_cast<size_t>(j)]};
    EXPECT_EQ(FindFootPrintForFlashes(library, group, 2540), nullptr);
    std::vector<CDbItem*> items{placed[0], placed[1], placed[2]};
    EXPECT_TRUE(AssignFlashes(*m_fp, items, 0));
    EXPECT_EQ(items, (std::vector<CDbItem*>{placed[0], placed[1], placed[2]}));
}

// A package's placed pins carry a footprint by pin names, the pin-1-to-farthest distance within
// the tolerance, the other pins turned back by the pair's angle, and a pad of each pin's aperture.
TEST_F(TwoPinTest, APackagesPlacedPinsCarryTheFootprint)
{
    CFootPrintLibrary& library = GetFootPrintLibrary(*m_table);
    auto made = std::make_unique<CFootPrint>(&library);
    made->name = "SOT";
    const TPt<int> at[] = {{0, 0}, {200000, 0}, {100000, 50000}};
    std::vector<CPin> pins(3);
    for (size_t i = 0; i < pins.size(); ++i) {
        pins[i].name = StringId(std::to_string(i + 1));
        pins[i].location = at[i];
        pins[i].aperture = pins[i].placedAperture = kRound;
    }
    made->SetPins(std::move(pins));
    CFootPrint* fp = library.AddFootPrint(std::move(made));
    ASSERT_EQ(fp->FarthestPinFromFirst(), 1);

    // The package turned a quarter, its far pin moved along the pair by some units, pin 3 moved
    // sideways, one pad of another aperture, a name changed or a pin dropped.
    struct Case {
        const char* what;
        int farShift;
        int thirdShift;
        int thirdPad;
        const char* thirdName;
        bool dropThird;
        bool fits;
    } const cases[] = {
        {"in place", 0, 0, kRound, "3", false, true},
        {"far pin at the tolerance", 100, 0, kRound, "3", false, true},
        {"far pin past it", 101, 0, kRound, "3", false, false},
        {"third pin at the tolerance", 0, 100, kRound, "3", false, true},
        {"third pin past it", 0, 101, kRound, "3", false, false},
        {"another aperture", 0, 0, kPad, "3", false, false},
        {"a name the footprint lacks", 0, 0, kRound, "7", false, false},
        {"a pin fewer", 0, 0, kRound, "3", true, false},
    };
    int place = 0;
    for (const Case& c : cases) {
        const TPt<int> origin(3000000 + 1000000 * place++, 3000000);  // each case on its own pads
        CSOTPackage package;
        for (int i = 0; i < 3; ++i) {
            if (i == 2 && c.dropThird)
                continue;
            TPt<int> p = at[i];
            p.Rotate(90000);
            p = p + origin;
            if (i == 1)
                p.y += c.farShift;
            if (i == 2)
                p.y += c.thirdShift;
            PackagePin pin;
            pin.name = i == 2 ? c.thirdName : std::to_string(i + 1);
            pin.position = p;
            pin.pad = Flash(kTop, p, i == 2 ? c.thirdPad : kRound);
            package.pins.push_back(pin);
        }
        EXPECT_EQ(FitsPackage(*fp, package, 100), c.fits) << c.what;
        EXPECT_EQ(FindFootPrintForPackage(library, package, 100), c.fits ? fp : nullptr) << c.what;
    }

    // A pin without its pad does not carry; a package without pins carries nothing.
    CSOTPackage bare;
    for (int i = 0; i < 3; ++i)
        bare.pins.push_back(PackagePin{std::to_string(i + 1), at[i], false, nullptr});
    EXPECT_FALSE(FitsPackage(*fp, bare, 100));
    EXPECT_FALSE(FitsPackage(*fp, CSOTPackage(), 100));
}

// The library's first fitting footprint is taken, a deleted one too.
TEST_F(TwoPinTest, TheFirstFootprintAPackageCarriesDeletedOnesIncluded)
{
    m_fp->deleted = 1;
    CFootPrint* second = AddTwoPin("R0603_B", kPitch);
    C2PinPackage package;
    for (int i = 0; i < 2; ++i) {
        const TPt<int> p(500000 + i * kPitch, 500000);
        package.pins.push_back(PackagePin{std::to_string(i + 1), p, false, Flash(kTop, p)});
    }
    EXPECT_EQ(FindFootPrintForPackage(GetFootPrintLibrary(*m_table), package, 2540), m_fp);
    EXPECT_TRUE(FitsPackage(*second, package, 2540));
}

// Candidates are handed out top list first, each from its head, until none is left.
TEST_F(TwoPinTest, TheNextCandidateComesFromTheTopListFirst)
{
    CFP2PinsSet set;
    const auto candidate = [](int layer, int index, bool top) {
        CFP2Pins c;
        c.padA = PadRef{layer, index};
        c.padB = PadRef{layer, index + 1};
        c.top = top;
        return c;
    };
    set.bottom = {candidate(kBottom, 0, false), candidate(kBottom, 2, false)};
    set.top = {candidate(kTop, 4, true)};
    const int expected[] = {4, 0, 2};
    for (const int index : expected) {
        const std::optional<CFP2Pins> c = TakeNextCandidate(set);
        ASSERT_TRUE(c.has_value());
        EXPECT_EQ(c->padA.index, index);
    }
    EXPECT_TRUE(set.Empty());
    EXPECT_FALSE(TakeNextCandidate(set).has_value());
}

// A free flash by store index: there, not deleted, a flash and of no part.
TEST_F(TwoPinTest, AFreeFlashByItsIndex)
{
    CDbFlash* free = Flash(kTop, {0, 0});
    CDbFlash* taken = Flash(kTop, {kPitch, 0});
    taken->SetPartId(7);
    CDbFlash* gone = Flash(kTop, {2 * kPitch, 0});
    ASSERT_TRUE(m_layers[kTop]->DeleteItem(gone, false, true, true));
    ASSERT_TRUE(m_layers[kTop]->AddDraw({0, 100000}, {kPitch, 100000}, kRound, 0, 0, 0, false));
    struct Case {
        int64_t index;
        CDbFlash* flash;
    } const cases[] = {{0, free}, {1, nullptr}, {2, nullptr}, {3, nullptr}, {4, nullptr}, {-1, nullptr}};
    for (const Case& c : cases) {
        CDbFlash* flash = nullptr;
        const CAperture* aperture = nullptr;
        EXPECT_EQ(GetFreeFlash(*m_layers[kTop], c.index, flash, aperture), c.flash != nullptr) << c.index;
        EXPECT_EQ(flash, c.flash) << c.index;
        EXPECT_EQ(aperture != nullptr, c.flash != nullptr) << c.index;
    }
}

TEST_F(TwoPinTest, TrueShapesOfPads)
{
    ASSERT_TRUE(m_apertures.SetShape(41, ApShapeRectangle, 60000 + 5000, 70000, 0, 0));
    const CAperture& pad = *m_apertures.GetAt(kPad);
    struct Case {
        const char* what;
        int other, angle, tolerance;
        bool same;
    } cases[] = {
        {"itself", kPad, 0, 2540, true},
        {"a quarter turned, compared at a quarter turn", kPadUp, 90000, 2540, true},
        {"a quarter turned, compared straight", kPadUp, 0, 2540, false},
        {"wider by more than the tolerance", 41, 0, 2540, false},
        {"wider by no more than the tolerance", 41, 0, 5000, true},
        {"a round pad", kRound, 0, 2540, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SameTrueShape(pad, *m_apertures.GetAt(c.other), c.angle, c.tolerance), c.same) << c.what;
}

TEST_F(TwoPinTest, SilkAcrossTheGapOfAMultiPinPlacementRejectsIt)
{
    m_fp->selected = 0;
    CFootPrintLibrary& library = GetFootPrintLibrary(*m_table);
    auto three = std::make_unique<CFootPrint>(&library);
    three->name = "SOT";
    std::vector<CPin> pins(3);
    const TPt<int> at[] = {{0, 0}, {kPitch, 0}, {40000, 200000}};
    for (size_t i = 0; i < pins.size(); ++i) {
        pins[i].name = StringId(std::to_string(i + 1));
        pins[i].location = at[i];
        pins[i].aperture = pins[i].placedAperture = kRound;
    }
    three->SetPins(std::move(pins));
    three->selected = 1;
    library.AddFootPrint(std::move(three));
    std::vector<CDbFlash*> group;
    for (const TPt<int>& p : at)
        group.push_back(Flash(kTop, p, kRound));
    SilkLine({kPitch / 2, -20000}, {kPitch / 2, 20000});
    struct Case {
        const char* what;
        bool silkCheck;
        size_t parts;
    } cases[] = {{"without the silk check", false, 1}, {"with it", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (CDbFlash* f : group)
            f->SetPartId(-1);
        m_table->DeleteAllPartBlocks();
        IdentifyPartsFromLibrary(*m_table, Settings(true, c.silkCheck));
        EXPECT_EQ(Parts().size(), c.parts);
    }
    // More pads than the maximum: passed without a look at the silk.
    const CSilkIndex index(*m_layers[kSilkTop]);
    CFootPrint& fp = *library.FindFootPrintByName("SOT");
    EXPECT_FALSE(PassesMultiPinSilkTest(fp, group, index, 2540));
    SilkScreenMaxPinCount() = 2;
    EXPECT_TRUE(PassesMultiPinSilkTest(fp, group, index, 2540));
}

TEST_F(TwoPinTest, TheUnassociatedPartsQuestion)
{
    struct Case {
        const char* what;
        int answer;  // 0: nothing scripted
        int result;
        size_t unassociatedLeft;
        bool searched;
    } cases[] = {{"nobody answers", 0, 2, 1, true},
                 {"Ignore", 2, 2, 1, true},
                 {"Delete", IdNo, 2, 0, true},
                 {"Cancel", 4, 3, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        CDbFlash* a = Flash(kTop, {0, 0});
        CDbFlash* b = Flash(kTop, {kPitch, 0});
        CPartBlock* old = m_table->CreatePartBlock(m_fp, nullptr, {a, b}, 0, std::string(), nullptr);
        ASSERT_NE(old, nullptr);
        old->Unassociated = true;
        a->SetPartId(-1);
        b->SetPartId(-1);
        Flash(kTop, {0, 500000});
        Flash(kTop, {kPitch, 500000});
        if (c.answer)
            HeadlessUiPort().PushAnswer(c.answer);
        const PartIdSummary summary = IdentifyPartsFromLibrary(*m_table, Settings(false));
        EXPECT_EQ(Answers("Unassociated Part Processing"), 1);
        size_t unassociated = 0;
        for (CPartBlock* part : Parts())
            unassociated += part->Unassociated ? 1 : 0;
        EXPECT_EQ(unassociated, c.unassociatedLeft);
        EXPECT_EQ(summary.cancelled, !c.searched);
        // The unassociated part holds no pads: the four are free for two parts.
        EXPECT_EQ(Parts().size(), c.unassociatedLeft + (c.searched ? 2 : 0));
    }
}

TEST_F(TwoPinTest, CoincidentFlashesDoNotHang)
{
    // 10^5 flashes on one spot: one of them can be a pad; the others are passed over with a log line.
    for (int i = 0; i < 100000; ++i)
        ASSERT_TRUE(m_layers[kTop]->AddFlash(TPt<int>(0, 0), kPad, 0, 0, 0, false));
    Flash(kTop, {kPitch, 0});
    const PartIdSummary plain = IdentifyPartsFromLibrary(*m_table, Settings(false));
    EXPECT_EQ(plain.found, 1);
    bool logged = false;
    for (const tagBXLOG& line : LogEntries())
        logged = logged || line.text.find("99999 flashes") != std::string::npos;
    EXPECT_TRUE(logged);
    const PartIdSummary phases = IdentifyPartsFromLibrary(*m_table, Settings(true));
    EXPECT_EQ(phases.found, 0);
}

// What the review asks of the view.
class RecordingView : public CNullAnalysisView {
public:
    TRct<int> GetViewRect() override { return view; }
    void SetViewWindow(const TRct<int>& r) override
    {
        view = r;
        windows.push_back(r);
    }
    int AddHighlightProc(const CDbSelectedList* items, int*) override
    {
        data = items;
        return items ? 7 : -1;
    }
    bool IsHighlightProcData(int slot, const void* d) override { return slot == 7 && d == data && data; }
    void CallHighlightProc(int, int, int, int) override { ++drawn; }
    bool RemoveHighlightProc(int slot) override
    {
        const bool was = slot == 7 && data;
        data = nullptr;
        return was;
    }
    TRct<int> view{0, 0, 0, 0};
    std::vector<TRct<int>> windows;
    const void* data = nullptr;
    int drawn = 0;
};

TEST_F(TwoPinTest, TheReviewShowsTheOpenCandidatesAndGivesEverythingBack)
{
    RecordingView view;
    SetAnalysisView(&view);
    for (int i = 0; i < 3; ++i)
        Flash(kTop, {i * kPitch, 0});
    Flash(kBottom, {0, 1000000});
    Flash(kBottom, {kPitch, 1000000});
    CFP2PinsSet set = CollectOnTop(*m_fp);
    {
        CFlashIndex bottom(m_layers[kBottom], true);
        m_fp->MirrorPins(true);
        CollectTwoPinCandidatesOnLayer(*m_fp, bottom, 2540, set, false);
        m_fp->MirrorPins(false);
    }
    ASSERT_EQ(set.top.size(), 2u);
    ASSERT_EQ(set.bottom.size(), 1u);
    const int groups = NumberTwoPinGroups(set);
    EXPECT_EQ(groups, 2);
    struct Side {
        int group;
        bool top;
    } sides[] = {{0, true}, {1, true}, {2, false}, {3, true}};
    for (const Side& s : sides)
        EXPECT_EQ(IsCandidateOnTop(set, s.group, groups), s.top) << s.group;
    const int apertures = m_apertures.GetFirstDCode(true);
    CTwoPinReview review(*m_table);
    // Only the top side shows: its two outlines, the view to them (they fill none of an empty view).
    m_layers[kBottom]->Visibility = 0;
    ASSERT_TRUE(review.Begin(set));
    EXPECT_EQ(review.OutlineCount(), 2);
    TRct<int> expected = CandidateOutline(set.top[0]);
    expected.Cover(CandidateOutline(set.top[1]));
    EXPECT_EQ(review.Rect(), expected);
    ASSERT_EQ(view.windows.size(), 1u);
    TRct<int> around = expected;
    around.Inflate(254000);
    EXPECT_EQ(view.windows[0], around);
    EXPECT_NE(view.data, nullptr);
    EXPECT_GE(review.DCode(), 0);
    // A second begin while shown changes nothing.
    EXPECT_TRUE(review.Begin(set));
    EXPECT_EQ(review.OutlineCount(), 2);
    // Stepping to group 2 (the bottom pair) puts the view on it.
    EXPECT_EQ(review.ShowCandidate(set, 2, true), 2);
    TRct<int> pair = set.bottom[0].extents;
    pair.Inflate(254000);
    EXPECT_EQ(view.windows.back(), pair);
    EXPECT_EQ(review.ShowCandidate(set, 2, true), 2);
    m_layers[kTop]->Visibility = 0;
    review.End();
    EXPECT_FALSE(review.Shown());
    EXPECT_EQ(view.data, nullptr);
    EXPECT_EQ(review.DCode(), -1);
    EXPECT_EQ(m_apertures.GetFirstDCode(true), apertures);
    // The sides as Begin found them.
    EXPECT_EQ(m_layers[kTop]->Visibility, 1);
    EXPECT_EQ(m_layers[kBottom]->Visibility, 0);
    // Only bottom candidates and no bottom layer shown: nothing drawn, nothing highlighted.
    CFP2PinsSet bottomOnly;
    bottomOnly.bottom = set.bottom;
    CTwoPinReview nothing(*m_table);
    EXPECT_FALSE(nothing.Begin(bottomOnly));
    EXPECT_EQ(nothing.OutlineCount(), 0);
    EXPECT_EQ(view.data, nullptr);
    SetAnalysisView(nullptr);
}

// A pick takes the part's outline and its rivals' off the review; the others stay highlighted.
// While the ambiguity question is open its two pads are highlighted and the view is on them,
// unless the pair already fills 40 % of the view (then only the highlight is drawn); the
// highlight goes when the question is answered.
TEST_F(TwoPinTest, TheQuestionHighlightsItsPairAndTakesTheHighlightAway)
{
    struct Case {
        const char* what;
        double fills;  // the share of the view the pair's box fills
        size_t windows;  // the view moved to the pair
        int drawn;
    } cases[] = {
        {"a large view goes to the pair", 0.0001, 1, 0},
        {"35 % of the view goes to the pair", 0.35, 1, 0},
        {"45 % of the view draws the highlight", 0.45, 0, 1},
        {"the whole view draws the highlight", 1.0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        RecordingView view;
        SetAnalysisView(&view);
        // Only the top shows already: the question changes no side (else the view is redrawn).
        m_layers[kBottom]->Visibility = 0;
        CDbFlash* p[3];
        for (int i = 0; i < 3; ++i)
            p[i] = Flash(kTop, {i * kPitch, 0});
        CFP2PinsSet set = CollectOnTop(*m_fp);
        ASSERT_FALSE(set.top.empty());
        // The pair's box as a pad of 0.6 x 0.7 mm gives it.
        const TRct<int> pair(-30000, -35000, kPitch + 30000, 35000);
        for (CFP2Pins& candidate : set.top)
            candidate.extents = pair;
        // As wide as the pair, taller by the share.
        view.view = TRct<int>(pair.x1, pair.y1, pair.x2,
                              pair.y1 + static_cast<int>(std::lround(pair.Height() / c.fills)));
        std::vector<const CDbFlash*> highlighted;
        int questions = 0;
        const TwoPinQuestion ask = [&](const CFP2Pins&, bool) {
            ++questions;
            if (const auto* list = static_cast<const CDbSelectedList*>(view.data))
                for (const CDbSelectedItem& item : *list)
                    highlighted.push_back(static_cast<const CDbFlash*>(item.slot->item));
            EXPECT_EQ(view.windows.size(), c.windows);
            EXPECT_EQ(view.drawn, c.drawn);
            return 0;
        };
        EXPECT_EQ(TwoPinPhase3(set, *m_table, nullptr, ask), 1);
        EXPECT_EQ(questions, 1);
        EXPECT_EQ(highlighted, (std::vector<const CDbFlash*>{p[0], p[1]}));
        EXPECT_EQ(view.data, nullptr) << "the highlight is gone after the answer";
        SetAnalysisView(nullptr);
    }
}

TEST_F(TwoPinTest, APickTakesItsOutlinesOffTheReview)
{
    RecordingView view;
    SetAnalysisView(&view);
    for (int i = 0; i < 3; ++i)
        Flash(kTop, {i * kPitch, 0});
    Flash(kTop, {0, 1000000});
    Flash(kTop, {kPitch, 1000000});
    CFP2PinsSet set = CollectOnTop(*m_fp);
    ASSERT_EQ(set.top.size(), 3u);
    CTwoPinReview review(*m_table);
    ASSERT_TRUE(review.Begin(set));
    ASSERT_EQ(review.OutlineCount(), 3);
    const auto liveOutlines = [&] {
        int n = 0;
        for (int64_t i = 0; i < review.Layer()->GetSlotCount(); ++i)
            n += !review.Layer()->GetSlot(i)->IsDeleted();
        return n;
    };
    EXPECT_EQ(review.RemoveStaleHighlights(set), 0) << "every candidate is still open";
    // The shared middle pad: the first offered is taken, its rival goes with it.
    ASSERT_TRUE(PickTwoPinCandidate(set, {kPitch, 0}, *m_table, nullptr,
                                    [](const std::vector<const CFP2Pins*>&) { return 0; }));
    ASSERT_EQ(set.top.size(), 1u);
    EXPECT_EQ(review.RemoveStaleHighlights(set), 2);
    EXPECT_EQ(review.OutlineCount(), 1);
    EXPECT_EQ(liveOutlines(), 1);
    EXPECT_NE(view.data, nullptr) << "the remaining outline stays highlighted";
    // A candidate without an outline is left alone; the last one's outline goes on its own.
    CFP2Pins other = set.top[0];
    other.footprint += 1;
    EXPECT_FALSE(review.RemoveCandidateHighlight(other));
    EXPECT_TRUE(review.RemoveCandidateHighlight(set.top[0]));
    EXPECT_EQ(review.OutlineCount(), 0);
    EXPECT_EQ(liveOutlines(), 0);
    review.End();
    SetAnalysisView(nullptr);
}

TEST_F(TwoPinTest, SideLayerVisibilityIsKeptAndRestored)
{
    m_layers[kBottom]->Visibility = 0;
    const SideLayerVisibility saved = SaveSideLayerVisibility(*m_table);
    EXPECT_TRUE(saved.top[0]);
    EXPECT_FALSE(saved.bottom[0]);
    EXPECT_TRUE(saved.top[1]);
    EXPECT_TRUE(saved.either[0]);
    EXPECT_FALSE(saved.either[2]);  // no mask layers
    EXPECT_FALSE(RestoreSideLayerVisibility(*m_table, saved));
    m_layers[kTop]->Visibility = 0;
    m_layers[kBottom]->Visibility = 1;
    EXPECT_TRUE(RestoreSideLayerVisibility(*m_table, saved));
    EXPECT_EQ(m_layers[kTop]->Visibility, 1);
    EXPECT_EQ(m_layers[kBottom]->Visibility, 0);
    EXPECT_TRUE(AnyTopSideLayerVisible(*m_table));
    EXPECT_FALSE(AnyBottomSideLayerVisible(*m_table));
}

TEST_F(TwoPinTest, ShowingABoardSide)
{
    struct Case {
        const char* what;
        bool topVisible, bottomVisible, silkVisible, showTop;
        bool changed;
        int top, bottom, silk;
    } cases[] = {
        {"bottom shown, top asked", false, true, false, true, true, 1, 0, 0},
        {"top shown, top asked", true, false, false, true, false, 1, 0, 0},
        {"both shown, bottom asked", true, true, true, false, true, 0, 1, 0},
        {"nothing shown", false, false, false, true, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_layers[kTop]->Visibility = c.topVisible;
        m_layers[kBottom]->Visibility = c.bottomVisible;
        m_layers[kSilkTop]->Visibility = c.silkVisible;
        EXPECT_EQ(ShowBoardSide(*m_table, c.showTop), c.changed);
        EXPECT_EQ(m_layers[kTop]->Visibility, c.top);
        EXPECT_EQ(m_layers[kBottom]->Visibility, c.bottom);
        // No bottom silk layer: a shown top silk is hidden for the bottom side.
        EXPECT_EQ(m_layers[kSilkTop]->Visibility, c.silk);
    }
}

TEST_F(TwoPinTest, TheQuestionBoxOpensWhereItWasClosed)
{
    for (int i = 0; i < 3; ++i)
        Flash(kTop, {i * kPitch, 0});
    for (int i = 0; i < 3; ++i)
        Flash(kTop, {i * kPitch, 1000000});
    CFP2PinsSet set = CollectOnTop(*m_fp);
    tagPLACEMENT closed;
    closed.left = 100;
    closed.top = 120;
    closed.right = 500;
    closed.bottom = 300;
    ASSERT_TRUE(WriteWindowPlacement("Part Identification", "TwoPinQuestion", closed));
    HeadlessUiPort().PushAnswer(IdNo);
    HeadlessUiPort().PushAnswer(IdNo);
    TwoPinPhase3(set, *m_table, nullptr);
    const auto boxes = HeadlessUiPort().Messages();
    ASSERT_EQ(boxes.size(), 2u);
    for (const HeadlessMessageRecord& box : boxes)
        EXPECT_EQ(box.request.placement, CRect(100, 120, 500, 300));
}

TEST_F(TwoPinTest, PairsOnBothSidesTakeTheirTurnModuloTheHalfTurn)
{
    struct Case {
        const char* what;
        int layer;
        bool upright;
        int angle;  // modulo 180000: the two pins are alike
    } cases[] = {{"top, across", kTop, false, 0},
                 {"top, upright", kTop, true, 90000},
                 {"bottom, across", kBottom, false, 0},
                 {"bottom, upright", kBottom, true, 90000}};
    for (bool phases : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (phases ? ", three phases" : ""));
            TearDown();
            SetUp();
            Flash(c.layer, {500000, 500000}, c.upright ? kPadUp : kPad);
            Flash(c.layer, c.upright ? TPt<int>(500000, 500000 + kPitch) : TPt<int>(500000 + kPitch, 500000),
                  c.upright ? kPadUp : kPad);
            IdentifyPartsFromLibrary(*m_table, Settings(phases));
            const std::vector<CPartBlock*> parts = Parts();
            ASSERT_EQ(parts.size(), 1u);
            EXPECT_EQ(parts[0]->Top, c.layer == kTop);
            EXPECT_EQ(NormalisePartAngle(parts[0]->GetAngle()) % 180000, c.angle);
        }
}

TEST_F(TwoPinTest, WithPromptsEachPairIsAsked)
{
    // Two rows of three: the first question is answered Skip, then OK, then Cancel.
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 3; ++i)
            Flash(kTop, {i * kPitch, row * 1000000});
    std::vector<PartAnswer> answers{PartAnswer::Skip, PartAnswer::Ok, PartAnswer::Cancel};
    size_t asked = 0;
    CPartIdDlg settings = Settings(false);
    settings.doNotPrompt = false;
    const PartIdSummary summary = IdentifyPartsFromLibrary(
        *m_table, settings, [&](const std::vector<CDbFlash*>& flashes, int&, CDevice*&, std::string&) {
            EXPECT_EQ(flashes.size(), 2u);
            return asked < answers.size() ? answers[asked++] : PartAnswer::Cancel;
        });
    EXPECT_EQ(asked, 3u);
    EXPECT_EQ(Parts().size(), 1u);
    EXPECT_TRUE(summary.cancelled);
}

TEST_F(TwoPinTest, OnlyStacksOfAPadShapeAreCounted)
{
    // The pair (0, 0)-(kPitch, 0) with extra flashes on its pads: copies of the pad's D-code are
    // passed over and counted; a round of another D-code no pin can be is neither.
    struct Extra {
        TPt<int> at;
        int dcode;
    };
    struct Case {
        const char* name;
        std::vector<Extra> extras;
        const char* logged;  // the count in the log line, or null for none
    } cases[] = {
        {"a copy of the first pad", {{{0, 0}, kPad}}, "1 flashes"},
        {"a copy of each pad", {{{0, 0}, kPad}, {{kPitch, 0}, kPad}}, "2 flashes"},
        {"a round on the first pad", {{{0, 0}, kRound}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_layers[kTop]->Clear(false);
        const size_t logged = LogEntryCount();
        Flash(kTop, {0, 0});
        Flash(kTop, {kPitch, 0});
        for (const Extra& e : c.extras)
            Flash(kTop, e.at, e.dcode);
        EXPECT_EQ(CollectOnTop(*m_fp).top.size(), 1u);
        bool stackLine = false, counted = false;
        const std::vector<tagBXLOG> lines = LogEntries();
        for (size_t i = logged; i < lines.size(); ++i)
            if (const std::string& text = lines[i].text; text.find("lie on an earlier flash") != std::string::npos) {
                stackLine = true;
                counted = c.logged && text.find(c.logged) != std::string::npos;
            }
        EXPECT_EQ(stackLine, c.logged != nullptr);
        EXPECT_EQ(counted, c.logged != nullptr);
    }
}

TEST_F(TwoPinTest, NothingToSearchLeavesALogLine)
{
    auto logged = [](const char* text) {
        for (const tagBXLOG& line : LogEntries())
            if (line.text.find(text) != std::string::npos)
                return true;
        return false;
    };
    Flash(kTop, {0, 0});
    Flash(kTop, {kPitch, 0});
    // A pin without a pad.
    m_fp->pins[1].aperture = m_fp->pins[1].placedAperture = -1;
    EXPECT_EQ(IdentifyPartsFromLibrary(*m_table, Settings(false)).found, 0);
    EXPECT_TRUE(logged("footprint R0603 has a pin without a pad"));
    // No bottom layer.
    m_layers[kBottom]->Type = LT_SILK_BOT;
    IdentifyPartsFromLibrary(*m_table, Settings(true));
    EXPECT_TRUE(logged("the design has no Bottom layer"));
}

TEST_F(TwoPinTest, APolarisedPairKeepsPinOneOnItsOwnPad)
{
    // Pin 1 a rectangle, pin 2 round: the part's pin 1 lies on the rectangle, on both sides, in
    // every direction.
    struct Case {
        int layer;
        TPt<int> towardsPin2;
    } cases[] = {{kTop, {kPitch, 0}},    {kTop, {0, kPitch}},    {kTop, {-kPitch, 0}},    {kTop, {0, -kPitch}},
                 {kBottom, {kPitch, 0}}, {kBottom, {0, kPitch}}, {kBottom, {-kPitch, 0}}, {kBottom, {0, -kPitch}}};
    for (bool phases : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "layer " << c.layer << " towards (" << c.towardsPin2.x << ", "
                                            << c.towardsPin2.y << ")" << (phases ? ", three phases" : ""));
            TearDown();
            SetUp();
            m_fp->pins[1].aperture = m_fp->pins[1].placedAperture = kRound;
            m_fp->pins[1].ClearExtents();
            const bool across = c.towardsPin2.y == 0;
            CDbFlash* one = Flash(c.layer, {500000, 500000}, across ? kPad : kPadUp);
            CDbFlash* two = Flash(c.layer, TPt<int>(500000, 500000) + c.towardsPin2, kRound);
            IdentifyPartsFromLibrary(*m_table, Settings(phases));
            const std::vector<CPartBlock*> parts = Parts();
            ASSERT_EQ(parts.size(), 1u);
            EXPECT_EQ(PartPinItem(*parts[0], 0), one);
            EXPECT_EQ(PartPinItem(*parts[0], 1), two);
            // The footprint's pin 2 lies along +x: on the top the part turns by the direction to
            // pin 2; on the bottom the turn is mirrored in x after it, so it is a half turn less
            // that direction.
            const int direction = DirectionAngle(one->GetLocation(), two->GetLocation());
            const int expected = c.layer == kTop ? direction : (540000 - direction) % 360000;
            EXPECT_EQ(NormalisePartAngle(parts[0]->GetAngle()), expected);
            EXPECT_EQ(parts[0]->Placement.GetMirrorX(), c.layer == kBottom);
        }
}

}  // namespace twopin_test

namespace twopin_test {

// A pair of pads written as custom shapes, the footprint's rectangles turned by 30 degrees: no
// turn of their own to compare at, so they are paired by distance and their shapes compared at
// the pair's angle (customs against the footprint's rectangles only with "Check Customs Vs
// Intrinsics").
class TurnedCustomPadsTest : public TwoPinTest {
protected:
    void AddTurnedPair(bool customsVsIntrinsics)
    {
        if (customsVsIntrinsics) {
            ASSERT_TRUE(ProfilePutInt("Part Identification", "Check Customs Vs Intrinsics", 1));
        }
        CApRectangle bar(60000, 70000);
        const int def = m_apertures.AddCustomAp("TURNED", *bar.GetGraphic());
        ASSERT_GE(def, 0);
        ASSERT_TRUE(m_apertures.SetAperture(kTurned, new CApCustom(def, ApTypeSMT, &m_apertures, 30000)));
        // 150000 along 30 degrees: (129904, 75000).
        Flash(kTop, {1000000, 1000000}, kTurned);
        Flash(kTop, {1000000 + 129904, 1000000 + 75000}, kTurned);
    }
    static constexpr int kTurned = 30;
};

TEST_F(TurnedCustomPadsTest, ArePairedAtTheirAngle)
{
    AddTurnedPair(true);
    const CFP2PinsSet set = CollectOnTop(*m_fp);
    ASSERT_EQ(set.top.size(), 1u);
    EXPECT_EQ(set.top[0].rotation % 180000, 30000);
}

TEST_F(TurnedCustomPadsTest, StayUnpairedWithoutTheCustomsSetting)
{
    AddTurnedPair(false);
    EXPECT_TRUE(CollectOnTop(*m_fp).top.empty());
}

TEST_F(TurnedCustomPadsTest, AreNotPairedAtAnotherAngle)
{
    AddTurnedPair(true);
    // A third pad at the pitch straight right of the first: its pair runs at 0 degrees, where
    // the 30-degree shapes do not lie on the footprint's rectangles.
    Flash(kTop, {1000000 + kPitch, 1000000}, kTurned);
    const CFP2PinsSet set = CollectOnTop(*m_fp);
    ASSERT_EQ(set.top.size(), 1u);
    EXPECT_EQ(set.top[0].rotation % 180000, 30000);
}

}  // namespace twopin_test
