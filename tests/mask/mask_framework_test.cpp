// The mask framework: which pads and openings a run collects, where a generation puts its layer,
// how openings are paired with pads, the error list and its report.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "MaskFixture.h"
#include "analysis/AnalysisResults.h"
#include "analysis/ErrorClasses.h"
#include "analysis/ErrorTypes.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "fab/mask/Mask.h"
#include "layers/LayerSet.h"

namespace {

// The framework with the plain association: exact positions, then the nearest pass.
class PlainMask : public CMask {
public:
    explicit PlainMask(const CMaskBase& settings) : CMask(settings) {}
    // The type is written even when the answer is false: an inner layer gets LT_MASK_BOT along
    // with false. Callers have to test the return value before they use the type.
    bool GetMaskLayerType(const CLayer& electrical, int& type) const override
    {
        type = electrical.Type == LT_TOP ? LT_MASK_TOP : LT_MASK_BOT;
        return electrical.Type == LT_TOP || electrical.Type == LT_BOTTOM;
    }
    void AssociateOpenings() override
    {
        // Without both indexes there is nothing to search, so marks are left as they are.
        // Otherwise old marks are cleared first, since a pad still marked from an earlier run
        // would not be offered again.
        if (!electricalPads.index || !maskPads.index)
            return;
        ClearMatches(electricalPads);
        ClearMatches(maskPads);
        if (!MatchExact())
            MatchNearest();
    }
};

// Switches off the options that drop pads, join them into rows or repair errors, so that each test
// turns on just the one it examines.
CMaskBase PlainSettings()
{
    CMaskBase s;
    s.DetectFinePitch = false;
    s.IgnoreSmallPads = false;
    s.FixErrors = false;
    return s;
}

class MaskFrameworkTest : public MaskTest {
protected:
    // Collects both lists of layer 0 against mask layer 3 and associates them.
    void Run(PlainMask& mask)
    {
        // The layers must be set before the lists are collected from them, and pairing needs both
        // lists complete.
        mask.electricalLayer = Layer(0);
        mask.maskLayer = Layer(3);
        mask.CollectElectricalPads();
        mask.CollectMaskPads();
        mask.AssociateOpenings();
    }
};

TEST_F(MaskFrameworkTest, SmallPadsStayOutUpToTheirLimit)
{
    // The limit itself still counts as small: with IgnoreSize 63,500 a pad of 63,500 is left out
    // and one of 63,501 stays.
    const struct {
        int size;
        int records;
    } cases[] = {{63500, 0}, {63501, 1}};
    for (const auto& c : cases) {
        NewDesign();
        Flash(0, 0, 0, Round(c.size));
        CMaskBase s = PlainSettings();
        s.IgnoreSmallPads = true;
        s.IgnoreSize = 63500;
        PlainMask mask(s);
        mask.electricalLayer = Layer(0);
        mask.CollectElectricalPads();
        EXPECT_EQ(mask.electricalPads.Count(), c.records) << c.size;
    }
}

TEST_F(MaskFrameworkTest, NonPlatedDrillsJoinThePadsThroughTheDrillLayerAndItsSets)
{
    Flash(0, 0, 0, Round(50000));
    // The last argument is the plating: 0 here makes this the hit that needs an opening of its
    // own.
    CDbItem* free = Drill(500000, 0, 30000, 0);
    Drill(900000, 0, 30000, 1);  // plated: the pad's own opening covers it
    PlainMask mask(PlainSettings());
    mask.electricalLayer = Layer(0);

    // Not named anywhere: only the pad.
    mask.CollectElectricalPads();
    EXPECT_EQ(mask.electricalPads.Count(), 1);

    GetEnvironment().Design().Netlists[0].DrillLayer = 2;
    mask.CollectElectricalPads();
    // Two and not three: the pad and the unplated hit, which comes after the pads in the list. The
    // plated hit stays out.
    ASSERT_EQ(mask.electricalPads.Count(), 2);
    EXPECT_EQ(mask.electricalPads.At(1).item, free);

    // Through a drill set that holds the layer.
    GetEnvironment().Design().Netlists[0].DrillLayer = -1;
    // The netlist no longer names the drill layer, so this set is the only link left between drill
    // layer 2 and copper layer 0.
    auto* set = new CDrillLayerSet(m_table.get());
    set->drillLayer = 2;
    set->members = {0};
    m_table->GetLayerSets()->Add(set);
    mask.CollectElectricalPads();
    ASSERT_EQ(mask.electricalPads.Count(), 2);
    EXPECT_EQ(mask.electricalPads.At(1).item, free);
}

TEST_F(MaskFrameworkTest, PastePadsLeaveOutPadsAtDrillsOrElseThroughHolePads)
{
    const int smt = Apertures().FindOrAddShape(ApShapeRectangle, 40000, 20000, ApTypeSMT, 0, true);
    const int thru = Apertures().FindOrAddShape(ApShapeRound, 60000, 0, ApTypeThruHole, 0, true);
    CDbItem* surface = Flash(0, 0, 0, smt);
    CDbItem* drilled = Flash(0, 500000, 0, smt);
    Flash(0, 900000, 0, thru);
    PlainMask mask(PlainSettings());
    mask.electricalLayer = Layer(0);

    // No drill layer: the through-hole pad goes.
    mask.CollectPastePads(-1);
    ASSERT_EQ(mask.electricalPads.Count(), 2);
    EXPECT_EQ(mask.electricalPads.At(0).item, surface);
    EXPECT_EQ(mask.electricalPads.At(1).item, drilled);

    // With drill hits: the pads at a hit go, whatever their usage.
    Drill(500000, 0, 30000, 1);
    mask.CollectPastePads(2);
    ASSERT_EQ(mask.electricalPads.Count(), 2);
    EXPECT_EQ(mask.electricalPads.At(0).item, surface);
    // The second record is now the through-hole pad at 900,000. No hit lies there, and once drill
    // hits exist the position decides and not the aperture's usage.
    EXPECT_NE(mask.electricalPads.At(1).item, drilled);
}

TEST_F(MaskFrameworkTest, AFinePitchRowStandsInTheListOnceByItsCentrePad)
{
    // The pads stand 30,000 apart, exactly the FinePitchSpacing set below, so a pitch equal to the
    // limit still makes a row.
    const int pad = Rect(15000, 60000);
    std::vector<CDbFlash*> row;
    for (int i = 0; i < 5; ++i)
        row.push_back(Flash(0, i * 30000, 0, pad));
    Flash(0, 2 * kMaskInch, 0, Round(60000));
    CMaskBase s = PlainSettings();
    s.DetectFinePitch = true;
    s.FinePitchSpacing = 30000;
    PlainMask mask(s);
    mask.electricalLayer = Layer(0);
    mask.CollectElectricalPads();
    ASSERT_EQ(mask.electricalPads.Count(), 2);
    // Of five pads, index 2 is the centre and stands for the row; the other four are reached
    // through RowAt. The round pad two inches away belongs to no row, so its RowAt is null.
    EXPECT_EQ(mask.electricalPads.At(0).item, row[2]);
    ASSERT_NE(mask.electricalPads.RowAt(0), nullptr);
    EXPECT_EQ(mask.electricalPads.RowAt(0)->pads.size(), 5u);
    EXPECT_EQ(mask.electricalPads.RowAt(1), nullptr);
}

TEST_F(MaskFrameworkTest, GenerationTakesTheFirstEmptyOtherLayerAndNamesIt)
{
    Layer(5)->Type = LT_UNDEFINED;
    Layer(6)->Type = LT_UNDEFINED;
    PlainMask mask(PlainSettings());
    // Starts as true so that the check for false proves the call wrote it.
    bool cleared = true;
    const struct {
        int type;
        int layer;
        const char* name;
    } cases[] = {{LT_MASK_TOP, 5, "GenTopSolderMask"}, {LT_MASK_BOT, 6, "GenBotSolderMask"}};
    // The first request turns layer 5 into a mask layer, so it no longer counts as Other and the
    // second request has to go on to layer 6.
    for (const auto& c : cases) {
        CLayer* layer = mask.FindOrCreateMaskLayer(c.type, cleared);
        ASSERT_EQ(layer, Layer(c.layer)) << c.name;
        EXPECT_FALSE(cleared);
        EXPECT_EQ(layer->Type, c.type);
        EXPECT_EQ(layer->LyrName, c.name);
        EXPECT_EQ(layer->File, std::string(c.name) + ".gbr");
        EXPECT_NE(layer->Visibility, 0);
    }
    // The empty mask layer is taken as it is.
    EXPECT_EQ(mask.FindOrCreateMaskLayer(LT_MASK_TOP, cleared), Layer(5));
    // No empty Other layer and no mask layer of the type: nothing, and nobody is asked.
    EXPECT_EQ(mask.FindOrCreateMaskLayer(LT_PASTE_TOP, cleared), nullptr);
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
}

TEST_F(MaskFrameworkTest, ANonEmptyMaskLayerIsClearedOnlyAfterYesAndOneUndoRestoresIt)
{
    Layer(4)->Type = LT_MASK_TOP;
    Flash(4, 0, 0, Round(50000));
    Flash(4, 100000, 0, Round(50000));
    PlainMask mask(PlainSettings());
    bool cleared = false;

    // Answers are queued before the call that asks, because the headless port replies at once from
    // its queue.
    HeadlessUiPort().PushAnswer(IdNo);
    EXPECT_EQ(mask.FindOrCreateMaskLayer(LT_MASK_TOP, cleared), nullptr);
    EXPECT_FALSE(cleared);
    EXPECT_EQ(LiveItems(4), 2);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "Confirm: The Top Solder mask layer already exists and is not empty.\nAll data will be "
                          "deleted before generating the mask layer!\n\nContinue?");

    HeadlessUiPort().PushAnswer(IdYes);
    ASSERT_EQ(mask.FindOrCreateMaskLayer(LT_MASK_TOP, cleared), Layer(4));
    // True also tells the caller that the old items were deleted in an undo frame that is still
    // open. The caller adds its openings to that frame and must close it.
    EXPECT_TRUE(cleared);
    EXPECT_EQ(LiveItems(4), 0);
    // The generation adds its openings in the same frame and closes it.
    Flash(4, 500000, 0, Round(70000));
    EndUndoFrame("Solder Mask Generation");
    EXPECT_EQ(LiveItems(4), 1);
    UndoLast(false);
    EXPECT_EQ(LiveItems(4), 2);
}

TEST_F(MaskFrameworkTest, AnOpeningFartherThanBothSizesHasNoPad)
{
    // Pad 50,000 and opening 70,000 across: paired while the centres are closer than 120,000.
    const struct {
        int distance;
        bool paired;
    } cases[] = {{119999, true}, {120000, false}};
    for (const auto& c : cases) {
        // Each case needs a fresh design, or the flashes of the first would still be there as
        // partners for the second.
        NewDesign();
        Flash(0, 0, 0, Round(50000));
        Flash(3, c.distance, 0, Round(70000));
        PlainMask mask(PlainSettings());
        Run(mask);
        // PartnerOf takes an opening's index and gives the index of its pad, so 0 means the only
        // pad and a negative value means none.
        EXPECT_EQ(mask.PartnerOf(0) == 0, c.paired) << c.distance;
        int errors = 0;
        mask.CheckMissingElectricalPads(errors, "Solder");
        EXPECT_EQ(errors, c.paired ? 0 : 1) << c.distance;
        if (!c.paired) {
            ASSERT_NE(mask.errorList, nullptr);
            EXPECT_EQ(mask.errorList->GetAt(0)->GetType(), 122);
            EXPECT_EQ(ErrorTypeName(mask.errorList->GetAt(0)->GetType()), "Missing Electrical Pad");
        }
        // ReportErrors is not called here, so nobody else takes the list over. The pointer is
        // reset so that the mask does not keep the address of a deleted list.
        delete mask.errorList;
        mask.errorList = nullptr;
    }
}

TEST_F(MaskFrameworkTest, OnEqualDistancesTheEarlierOpeningAndTheEarlierPadWin)
{
    // Openings at x -10,000 and +10,000 of one pad: the earlier (left) one takes it.
    const int ap = Round(50000);
    CDbItem* pad = Flash(0, 0, 0, ap);
    CDbItem* left = Flash(3, -10000, 0, ap);
    Flash(3, 10000, 0, ap);
    PlainMask mask(PlainSettings());
    Run(mask);
    // The tie rule depends on list order, so the test first makes sure that the left opening
    // really is record 0.
    ASSERT_EQ(mask.maskPads.At(0).item, left);
    EXPECT_EQ(mask.PartnerOf(0), 0);
    EXPECT_EQ(mask.PartnerOf(1), -1);
    EXPECT_EQ(mask.electricalPads.At(0).item, pad);

    // Two pads equally near one opening: the earlier pad.
    NewDesign();
    CDbItem* first = Flash(0, -10000, 0, ap);
    Flash(0, 10000, 0, ap);
    Flash(3, 0, 0, ap);
    PlainMask again(PlainSettings());
    Run(again);
    // Stops here when nothing was paired, since the next line uses the partner as an index.
    ASSERT_GE(again.PartnerOf(0), 0);
    EXPECT_EQ(again.electricalPads.At(again.PartnerOf(0)).item, first);
}

// The nearest pass as its rule reads: the first unmatched opening, replaced by any later one whose
// nearest pad is strictly nearer; paired within reach, else tried.
std::vector<int32_t> ReferenceNearest(CMask& mask)
{
    CMaskPadList& m = mask.maskPads;
    CMaskPadList& e = mask.electricalPads;
    int a = CMask::NextUnmatched(m, 0);
    bool tried = false;
    while (a >= 0) {
        double d = 0;
        int p = CMask::NearestUnmatched(e, m.At(a), d);
        // No free pad is left for this opening, hence none for any other, so the pass ends and the
        // remaining openings stay unmatched.
        if (p < 0)
            break;
        // Going on from b after a switch of a is enough, because the openings before b have
        // already lost to the former, larger distance.
        for (int b = a + 1; b < m.Count(); ++b) {
            if (m.match[static_cast<size_t>(b)] != MASK_UNMATCHED)
                continue;
            double db = 0;
            const int pb = CMask::NearestUnmatched(e, m.At(b), db);
            // Strictly nearer is needed to replace the choice, so on equal distances the opening
            // that comes first in the list keeps its turn.
            if (pb >= 0 && db < d) {
                a = b;
                p = pb;
                d = db;
            }
        }
        // The reach is the sum of both sizes and the limit is outside it: for sizes 50,000 and
        // 70,000 a distance of 119,999 pairs and 120,000 does not.
        if (d < static_cast<double>(CMask::ItemSize(m.At(a).item)) + CMask::ItemSize(e.At(p).item)) {
            m.match[static_cast<size_t>(a)] = p;
            e.match[static_cast<size_t>(p)] = a;
        } else {
            // The mark takes the opening out of the search. Each round marks one opening as paired
            // or tried, and that is what makes the loop end.
            m.match[static_cast<size_t>(a)] = MASK_TRIED;
            tried = true;
        }
        // Starts from the front again, because an opening passed over for a nearer one is still
        // unmatched and may come before a.
        a = CMask::NextUnmatched(m, 0);
    }
    if (tried)
        mask.ReleaseTriedMarks();
    return m.match;
}

TEST_F(MaskFrameworkTest, TheNearestPassPairsAsItsRuleReads)
{
    // Scattered pads and openings on a coarse grid (many equal distances), some far apart.
    for (uint32_t seed : {1u, 7u, 42u, 1234u}) {
        NewDesign();
        // A small linear congruential generator; its unsigned arithmetic wraps by definition. The
        // lowest bits of such a sequence repeat quickly, so they are shifted out before the
        // remainder is taken.
        uint32_t state = seed;
        const auto next = [&state](int range) {
            state = state * 1103515245u + 12345u;
            return static_cast<int>((state >> 8) % static_cast<uint32_t>(range));
        };
        const int small = Round(20000), large = Round(60000);
        for (int i = 0; i < 80; ++i)
            Flash(0, next(40) * 10000, next(40) * 10000, next(2) ? small : large);
        // The shift of 5,000 puts every opening halfway between grid columns, so none lies exactly
        // on a pad and left and right neighbours are often equally near.
        for (int i = 0; i < 70; ++i)
            Flash(3, next(40) * 10000 + 5000, next(40) * 10000, next(2) ? small : large);
        PlainMask fast(PlainSettings());
        fast.electricalLayer = Layer(0);
        fast.maskLayer = Layer(3);
        fast.CollectElectricalPads();
        fast.CollectMaskPads();
        // AssociateOpenings is not used here, since its exact pass could hide the one under test.
        // Its clearing of the marks therefore has to be done by hand.
        CMask::ClearMatches(fast.electricalPads);
        CMask::ClearMatches(fast.maskPads);
        // The marks live in the mask's own lists, so the reference needs a second mask collected
        // from the same design.
        PlainMask slow(PlainSettings());
        slow.electricalLayer = Layer(0);
        slow.maskLayer = Layer(3);
        slow.CollectElectricalPads();
        slow.CollectMaskPads();
        CMask::ClearMatches(slow.electricalPads);
        CMask::ClearMatches(slow.maskPads);
        fast.MatchNearest();
        EXPECT_EQ(fast.maskPads.match, ReferenceNearest(slow)) << seed;
        EXPECT_EQ(fast.electricalPads.match, slow.electricalPads.match) << seed;
    }
}

TEST_F(MaskFrameworkTest, TwoPadsAtOnePointShareOneOpeningInListOrder)
{
    const int ap = Round(50000);
    Flash(0, 0, 0, ap);
    Flash(0, 0, 0, Round(40000));
    Flash(3, 0, 0, ap);
    PlainMask mask(PlainSettings());
    Run(mask);
    // The redundancy pass keeps the larger pad only: one pad, one opening.
    ASSERT_EQ(mask.electricalPads.Count(), 1);
    EXPECT_EQ(mask.PartnerOf(0), 0);
}

TEST_F(MaskFrameworkTest, TheFirstErrorPastTheMaximumStopsTheCheck)
{
    for (int i = 0; i < 3; ++i)
        Flash(3, i * kMaskInch, 0, Round(50000));
    CMaskBase s = PlainSettings();
    // With a maximum of 0 the first error already exceeds it. That error is still listed before
    // the check stops, so three lone openings give a count of 1.
    s.MaximumErrors = 0;
    PlainMask mask(s);
    Run(mask);
    int errors = 0;
    mask.CheckMissingElectricalPads(errors, "Solder");
    EXPECT_EQ(errors, 1);
    ASSERT_NE(mask.errorList, nullptr);
    EXPECT_EQ(mask.errorList->GetCount(), 1);
    // The count must be above the maximum, not equal to it: 0 against 0 passes silently, 1 against
    // 0 brings the box.
    EXPECT_FALSE(mask.MaxErrorsExceeded(0, "Solder Mask Optimization"));
    EXPECT_TRUE(mask.MaxErrorsExceeded(errors, "Solder Mask Optimization"));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "Solder Mask Optimization: The maximum error count of 0 has been exceeded!"}));
}

TEST_F(MaskFrameworkTest, TheWalkOfPairedOpeningsSkipsLoneOnesAndStopsPastTheMaximum)
{
    // Openings 0 and 2 have pads; 1 stands alone.
    for (int i = 0; i < 3; ++i)
        Flash(3, i * kMaskInch, 0, Round(50000));
    Flash(0, 0, 0, Round(50000));
    Flash(0, 2 * kMaskInch, 0, Round(50000));
    const struct {
        int maximum;
        bool addErrors;
        std::vector<int> visited;
        int errors;
    } cases[] = {
        {0, true, {0}, 1},  // the first error takes the count past 0
        {1, true, {0, 2}, 2},  // past 1 only at the last
        {5, true, {0, 2}, 2},
        {0, false, {0, 2}, 0},  // visits without an error never stop the walk
    };
    for (const auto& c : cases) {
        CMaskBase s = PlainSettings();
        s.MaximumErrors = c.maximum;
        PlainMask mask(s);
        Run(mask);
        int errors = 0;
        std::vector<int> visited;
        // The counter is passed by reference and the callback raises the same variable, so the
        // walk can see after each visit whether the maximum is exceeded.
        mask.ForEachPairedOpening("walking...", errors, [&](int i, int e) {
            EXPECT_EQ(mask.PartnerOf(i), e);
            visited.push_back(i);
            if (c.addErrors)
                ++errors;
        });
        EXPECT_EQ(visited, c.visited) << c.maximum;
        EXPECT_EQ(errors, c.errors) << c.maximum;
        EXPECT_EQ(GetPrompt(), "walking...");
    }
}

TEST_F(MaskFrameworkTest, TheReportHandsTheListOnOrDropsAnEmptyOne)
{
    Layer(3)->Type = LT_MASK_TOP;
    PlainMask mask(PlainSettings());
    mask.maskLayer = Layer(3);
    CAnalysisErrorList* list = mask.GetErrorList("Solder");
    const std::string name = list->GetName();
    EXPECT_EQ(name.rfind("Top Solder Mask: ", 0), 0u) << name;
    // The prefix "Top Solder Mask: " is 17 characters long. Only as much of the time text is
    // compared as the name holds, so a name that cuts the time short still passes.
    EXPECT_EQ(name.substr(17), MaskTimeText().substr(0, name.size() - 17));
    EXPECT_EQ(name.back() == '\n' || name.back() == ' ', false);
    // The list is made at the first request, and later requests give the same one, so all checks
    // of a run add to one list.
    EXPECT_EQ(mask.GetErrorList("Solder"), list);

    // Empty: deleted, nothing reported.
    EXPECT_FALSE(mask.ReportErrors());
    // The pointer is reset along with the list, so the next GetErrorList starts a new one.
    EXPECT_EQ(mask.errorList, nullptr);
    EXPECT_TRUE(AnalysisResults().lists.empty());

    // Two errors, one fixed: numbered into the results, the count shown.
    mask.maskLayer = nullptr;
    auto* open = new CMaskMissingElecPadError(Flash(3, 0, 0, Round(50000)));
    auto* fixed = new CMaskMissingElecPadError(Flash(3, kMaskInch, 0, Round(50000)));
    fixed->SetFixState(2);
    mask.GetErrorList("Solder")->Append(open);
    mask.errorList->Append(fixed);
    // Without a mask layer there is no side to name, so the list's name starts with the kind
    // alone.
    EXPECT_EQ(std::string(mask.errorList->GetName()).rfind("Solder Mask: ", 0), 0u);
    EXPECT_TRUE(mask.ReportErrors());
    EXPECT_EQ(mask.errorList, nullptr);
    ASSERT_EQ(AnalysisResults().lists.size(), 1u);
    EXPECT_NE(AnalysisResults().lists[0]->stopTime, 0);
    EXPECT_EQ(Boxes().back(), "Note: 2 error(s) found.\n\nUse Navigator to View errors.");

    // In a macro nothing is shown.
    GetDesignEnv().MacroRunning = 1;
    mask.GetErrorList("Solder")->Append(new CMaskMissingElecPadError(Flash(3, 0, kMaskInch, Round(50000))));
    // The box count is taken just before the report, since boxes shown earlier in the test are
    // still recorded.
    const size_t shown = Boxes().size();
    EXPECT_FALSE(mask.ReportErrors());
    EXPECT_EQ(Boxes().size(), shown);
}

TEST_F(MaskFrameworkTest, DistancesOfOpeningsAndDrawBoxes)
{
    const int ap = Round(20000);
    CDbItem* h = Draw(0, TPt<int>(0, 0), TPt<int>(100000, 0), ap);
    CPadRec seg;
    seg.x = 0;
    seg.y = 0;
    // For a segment record these two fields hold the end point and not a layer or a tool: layer is
    // the end's x, 100,000, and tool its y, 0.
    seg.layer = 100000;
    seg.tool = 0;
    seg.kind = PADREC_SEGMENT;
    seg.item = h;
    // The stroke is 20,000 wide, so its box runs from -10,000 to 110,000 in x and from -10,000 to
    // 10,000 in y. The corners are square: -13,000, 14,000 lies 3,000 and 4,000 outside, which
    // gives 5,000.
    const struct {
        TPt<int> p;
        int distance;
    } cases[] = {
        {{50000, 5000}, 0},  // inside the box
        {{50000, 30000}, 20000},  // beside its long side
        {{-30000, 0}, 20000},  // beyond its end
        {{-13000, 14000}, 5000},  // off a corner: 3,000 by 4,000
    };
    for (const auto& c : cases)
        EXPECT_EQ(CMask::PointToDrawBoxDistance(c.p, seg), c.distance) << c.p.x << "," << c.p.y;

    // Openings: the limit whenever the centres show they are not closer.
    CDbItem* a = Flash(3, 0, 0, Round(50000));
    CDbItem* b = Flash(3, 60000, 0, Round(50000));
    CPadRec ra, rb;
    ra.item = a;
    rb.item = b;
    // Only the second record needs a position, as the first one stands at 0,0. The centre distance
    // is taken from these coordinates, so they must agree with the flashes.
    rb.x = 60000;
    EXPECT_EQ(CMask::OpeningSpacing(ra, rb, 10000), 10000);  // 60,000 >= 25,000 + 25,000 + 10,000
    EXPECT_EQ(CMask::OpeningSpacing(ra, rb, 10001), 10000);  // measured: 10,000 apart
    EXPECT_EQ(CMask::CentreDistance(ra, rb), 60000);
    EXPECT_STREQ(CMask::SideWord(LT_MASK_TOP), "Top");
    EXPECT_STREQ(CMask::SideWord(LT_PASTE_BOT), "Bot");
    EXPECT_STREQ(CMask::KindWord(LT_MASK_BOT), "Solder");
    EXPECT_STREQ(CMask::KindWord(LT_PASTE_TOP), "Paste");
}

TEST_F(MaskFrameworkTest, ADrawnMaskLayerHasFewFlashesAndManyStrokes)
{
    for (int i = 0; i < 10; ++i)
        Flash(0, i * 100000, 0, Round(50000));
    const int stroke = Round(5000);
    // 1 flash of 10 and 19 strokes: 19 / 9 > 2; one more flash: 19 / 8 > 2 still; 18 of 9: 2.0 is not.
    Flash(3, 0, 0, Round(70000));
    for (int i = 0; i < 18; ++i)
        Draw(3, TPt<int>(i * 10000, 0), TPt<int>(i * 10000, 5000), stroke);
    // The divisor is the copper's 10 flashes less the 1 on the mask layer. So 18 strokes over 9
    // missing flashes is exactly 2, which is not enough; the stroke added next makes it 19 over 9.
    EXPECT_FALSE(CMask::IsDrawnMaskLayer(Layer(3), Layer(0)));
    Draw(3, TPt<int>(0, 9000), TPt<int>(5000, 9000), stroke);
    EXPECT_TRUE(CMask::IsDrawnMaskLayer(Layer(3), Layer(0)));
    EXPECT_FALSE(CMask::IsDrawnMaskLayer(nullptr, Layer(0)));
    EXPECT_FALSE(CMask::IsDrawnMaskLayer(Layer(3), Layer(1)));  // no flash on the copper
}

// A run whose steps note the prompt they see and can fail.
class ScriptedMask : public PlainMask {
public:
    using PlainMask::PlainMask;
    // No step passes kNone to Note, so with the default failAt the run goes through to its end.
    enum Step : int { kCollect, kAdd, kChecks, kAfter, kNone };
    Step failAt = kNone;
    std::vector<std::string> seen;  // "<step>: <prompt>"

protected:
    void Note(Step step, const char* name)
    {
        // The step is recorded before it may throw, so a failing step still appears as the last
        // entry of seen.
        seen.push_back(std::string(name) + ": " + GetPrompt());
        if (step == failAt)
            throw std::runtime_error(name);
    }
    void CollectRunPads() override
    {
        CollectElectricalPads();
        Note(kCollect, "collect");
    }
    void AddGeneratedOpenings() override
    {
        // Adds real flashes, each with its pad's own aperture code, so the tests can count what a
        // run left on the mask layer. They are added before Note, so a failure in this step leaves
        // them there.
        for (int i = 0; i < electricalPads.Count(); ++i)
            maskLayer->AddFlash(TPt<int>(electricalPads.At(i).x, electricalPads.At(i).y), electricalPads.At(i).code, 0,
                                0, 0, true);
        Note(kAdd, "add");
    }
    void RunMaskChecks() override { Note(kChecks, "checks"); }
    void AfterGeneratedChecks(CLayer&, CLayer&) override { Note(kAfter, "after"); }
};

// The two optional texts become null when switched off. A null text shows nothing new, so the
// prompt of the step before stays up and the checks are seen under "generating".
CMaskRunTexts ScriptedTexts(bool optional)
{
    CMaskRunTexts t;
    t.generateCaption = "Gen";
    t.generatePreparing = "preparing";
    t.generating = "generating";
    t.undoCaption = "Gen Undo";
    t.beforeChecks = optional ? "working" : nullptr;
    t.optimizeCaption = "Opt";
    t.optimizePreparing = "checking";
    t.converting = optional ? "converting" : nullptr;
    return t;
}

TEST_F(MaskFrameworkTest, AGenerationShowsItsStepsAndEndsTheRunOnEveryWayOut)
{
    const struct {
        ScriptedMask::Step failAt;
        bool optional;
        std::vector<std::string> seen;
        // A failure while collecting leaves 0 because the old openings are cleared before the pads
        // are collected. From the add step on, the one new opening is there.
        int liveAfterRun;  // on the mask layer: 2 old openings, 1 new
    } cases[] = {
        {ScriptedMask::kNone, true, {"collect: preparing", "add: generating", "checks: working", "after: working"}, 1},
        {ScriptedMask::kNone, false, {"collect: preparing", "add: generating", "checks: generating", "after: generating"}, 1},
        {ScriptedMask::kCollect, true, {"collect: preparing"}, 0},
        {ScriptedMask::kAdd, true, {"collect: preparing", "add: generating"}, 1},
        {ScriptedMask::kChecks, true, {"collect: preparing", "add: generating", "checks: working"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "fail at " << c.failAt << (c.optional ? " with" : " without") << " texts");
        NewDesign();
        // Empties the undo history, so that the single undo at the end cannot reach into a former
        // case.
        ASSERT_TRUE(ResetUndo());
        Layer(4)->Type = LT_MASK_TOP;
        Flash(4, 0, 0, Round(50000));
        Flash(4, 100000, 0, Round(50000));
        Flash(0, 500000, 0, Round(70000));
        ScriptedMask mask(PlainSettings());
        mask.failAt = c.failAt;
        // Layer 4 is not empty, so each run asks before it clears it and needs an answer waiting.
        HeadlessUiPort().PushAnswer(IdYes);
        if (c.failAt == ScriptedMask::kNone)
            mask.RunGenerateSide(*Layer(0), ScriptedTexts(c.optional));
        else
            EXPECT_THROW(mask.RunGenerateSide(*Layer(0), ScriptedTexts(c.optional)), std::runtime_error);
        EXPECT_EQ(mask.seen, c.seen);
        // These checks hold after an exception too. A layer pointer, pad list or busy state left
        // behind would carry over into the next run on the same mask.
        EXPECT_FALSE(IsBusy());
        EXPECT_EQ(GetPrompt(), "");
        EXPECT_EQ(mask.electricalLayer, nullptr);
        EXPECT_EQ(mask.maskLayer, nullptr);
        EXPECT_EQ(mask.electricalPads.Count(), 0);
        EXPECT_EQ(LiveItems(4), c.liveAfterRun);
        // The frame is closed whatever happened: one undo gives back the old layer.
        UndoLast(false);
        EXPECT_EQ(LiveItems(4), 2);
    }
}

TEST_F(MaskFrameworkTest, AGenerationWithoutADestinationDoesNothing)
{
    Layer(4)->Type = LT_MASK_TOP;
    Flash(4, 0, 0, Round(50000));
    Flash(0, 0, 0, Round(50000));
    ScriptedMask mask(PlainSettings());
    HeadlessUiPort().PushAnswer(IdNo);
    mask.RunGenerateSide(*Layer(0), ScriptedTexts(true));
    // Declining the question ends the run before the first step, so no step saw a prompt and no
    // opening was lost.
    EXPECT_TRUE(mask.seen.empty());
    EXPECT_FALSE(IsBusy());
    EXPECT_EQ(GetPrompt(), "");
    EXPECT_EQ(LiveItems(4), 1);
    // A layer of neither side is not asked about.
    mask.RunGenerateSide(*Layer(3), ScriptedTexts(true));
    EXPECT_TRUE(mask.seen.empty());
}

TEST_F(MaskFrameworkTest, ACheckRunsOnTheSidesMaskLayerAndEndsTheRunOnEveryWayOut)
{
    Flash(0, 0, 0, Round(50000));
    ScriptedMask mask(PlainSettings());
    // No mask layer of the side: nothing.
    mask.RunOptimizeSide(*Layer(0), ScriptedTexts(true));
    EXPECT_TRUE(mask.seen.empty());
    // The layer has to be unset even when the run finds no mask layer to check.
    EXPECT_EQ(mask.electricalLayer, nullptr);

    Layer(4)->Type = LT_MASK_TOP;
    Flash(4, 0, 0, Round(60000));
    mask.RunOptimizeSide(*Layer(0), ScriptedTexts(true));
    // A check uses neither the generation texts nor its extra steps: "add" and "after" do not
    // occur, and both steps run under "checking".
    EXPECT_EQ(mask.seen, (std::vector<std::string>{"collect: checking", "checks: checking"}));
    EXPECT_FALSE(IsBusy());
    EXPECT_EQ(GetPrompt(), "");

    // The same mask is used again on purpose: a finished run must leave it ready for another one.
    mask.seen.clear();
    mask.failAt = ScriptedMask::kChecks;
    EXPECT_THROW(mask.RunOptimizeSide(*Layer(0), ScriptedTexts(true)), std::runtime_error);
    EXPECT_EQ(mask.seen, (std::vector<std::string>{"collect: checking", "checks: checking"}));
    EXPECT_FALSE(IsBusy());
    EXPECT_EQ(GetPrompt(), "");
    EXPECT_EQ(mask.maskLayer, nullptr);
    // A check that fails leaves the mask layer's opening in place, with none added or deleted.
    EXPECT_EQ(LiveItems(4), 1);
}

}  // namespace
