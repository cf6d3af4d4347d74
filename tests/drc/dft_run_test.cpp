// The test-point run: which points a side's run probes, the spacing checks between test points and
// to the border and exposed copper, and nets without a usable test point.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/ErrorClasses.h"
#include "analysis/drc/DftParts.h"
#include "analysis/drc/DftRun.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/LogList.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "netlist/external/ExternalNets.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// The side passed to IsProbeable is the run's own code, 1 for the top and 3 for the bottom, not a
// layer's Side. Exposure 1 can be probed with codes 0, 1 and 3; exposure 3 is added for the top
// and exposure 2 for the bottom. Code 2 allows nothing, the same as -1, so passing a raw bottom
// Side of 2 by mistake would silently exclude every point.
TEST(DftRun, ProbeableExposuresPerSide)
{
    struct Case {
        int side;
        bool probeable[6];  // exposures 0..5
    } cases[] = {
        {0, {false, true, false, false, false, false}},
        {1, {false, true, false, true, false, false}},
        {3, {false, true, true, false, false, false}},
        {2, {false, false, false, false, false, false}},
        {-1, {false, false, false, false, false, false}},
    };
    // Walks the full grid of five codes and six exposures and streams both values, so a failure
    // names the pair that broke.
    for (const Case& c : cases)
        for (int exposure = 0; exposure < 6; ++exposure)
            EXPECT_EQ(IsProbeable(exposure, c.side), c.probeable[exposure]) << c.side << " " << exposure;
}

// Layer Side 2 becomes run code 3, while Side values outside 1 and 2 become 0. This is the
// translation that keeps IsProbeable and the side stored in the errors on the same codes.
TEST(DftRun, SideCodeOfTheOuterLayer)
{
    CLayer layer(0, nullptr, 0);
    for (const auto& [side, code] : {std::pair{1, 1}, {2, 3}, {0, 0}, {3, 0}, {-4, 0}}) {
        layer.Side = side;
        EXPECT_EQ(DftRunSideCode(layer), code) << side;
    }
}

// Builds a two-layer board with one pass and an empty set of external nets. A test selects checks
// with Enable, places pads with Point, calls Run and reads the result from the pass's error list.
// The setup lives for the whole test, so a check stays selected through later runs of the same
// test.
class DftRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before the installs below, so they go into a fresh session.
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        SetNcTools(&m_tools);
        SetNcItems(&ProgramNcItemKinds());
        SetMillRouts(&ProgramMillRouts());
        m_apertures = std::make_unique<CApertureList>(false);
        // Sizes are chosen against the 1000 wide pad that Point makes: code 10 equals the pad, 11
        // fits well inside it, and 12 extends 200 beyond it on each side, (1400 - 1000) / 2.
        m_apertures->SetAperture(10, new CApRound(1000));
        m_apertures->SetAperture(11, new CApRound(200));
        m_apertures->SetAperture(12, new CApRound(1400));
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        // Wipes the types given by InitAllLayers, so that a border, mask or drill layer exists for
        // the run just when a test types one.
        for (int n = 0; n < m_table->GetCount(); ++n)
            m_table->GetLayer(n)->Type = LT_UNDEFINED;
        m_table->GetLayer(0)->Type = LT_TOP;
        // Sides 1 and 2 reach the errors as run codes 1 and 3.
        m_table->GetLayer(0)->Side = 1;
        m_table->GetLayer(1)->Type = LT_BOTTOM;
        m_table->GetLayer(1)->Side = 2;
        HeadlessUiPort().Clear();
        m_setup.AddPass("P");
        m_setup.currentPass = 0;
        // Layer indices, not types: the top and bottom layers typed above.
        Pass().layers = {0, 1};
        // The pointer is borrowed; DeleteExternalNets releases the nets. Tests with a case table
        // call this again per case to begin with an empty set, since their expected count of one
        // error would not hold with the pads of an earlier case still present.
        m_nets = CreateExternalNets();
    }
    void TearDown() override
    {
        DeleteExternalNets();
        ResetSession();
        // The current-table pointer is cleared before the table is destroyed, so nothing global is
        // left pointing at a dead object.
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        SetMillRouts(nullptr);
        SetNcItems(nullptr);
        SetNcTools(nullptr);
        SetDesignLayers(nullptr);
    }
    CAnalysisPass& Pass() { return *m_setup.GetPass(0); }
    // The ASSERT in this helper returns from the helper alone, so the calling test carries on
    // after a failed lookup. Calling it again for the same check replaces the rule, as the case
    // loops do.
    void Enable(int checkType, int rule = 0)
    {
        auto* c = dynamic_cast<CDrcCheck*>(Pass().FindCheck(checkType));
        ASSERT_NE(c, nullptr) << checkType;
        c->selected = 1;
        c->spacing = rule;
    }
    // A round test point of 1000 on the side, exposed unless told.
    CExternalNetPt* Point(const char* net, int x, int y, int side = ExNetTop, int exposure = 1, bool testable = true)
    {
        // A pad of 1000 reaches 500 from its centre; the distances in the tests are worked out
        // from that. Ownership passes to the net set, and the returned pointer is for reading ids.
        // Calls with the same name add further points to one net.
        auto p = std::make_unique<CExternalNetPt>();
        p->location = {x, y};
        p->side = side;
        p->padShape = ApShapeRound;
        p->padWidth = 1000;
        p->numberA = exposure;
        p->accessFlag1 = testable;
        return m_nets->AddPt(std::move(p), StringId(net));
    }
    bool Run()
    {
        // The answer is queued before the run starts, so a question asked through the headless
        // port finds a No waiting.
        HeadlessUiPort().PushAnswer(IdNo);
        return RunDft(m_setup);
    }
    // Keeps the order of the error list, so a comparison with an expected vector also checks the
    // sequence in which the checks reported.
    std::vector<int> ErrorTypes()
    {
        std::vector<int> out;
        for (int i = 0; i < Pass().Errors().GetCount(); ++i)
            out.push_back(Pass().Errors().GetAt(i)->GetType());
        return out;
    }
    // Gives null when the error at that index is of another class, which is why callers assert the
    // pointer before reading fields.
    template <class E>
    E* ErrorAt(int i)
    {
        return dynamic_cast<E*>(Pass().Errors().GetAt(i));
    }

    pxtest::TempFolder m_folder{"dft"};
    CNcToolLibrary m_tools;
    // Declared before the table, which is built on this list, so the list is destroyed after it.
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
    CAnalysisSetup m_setup;
    CExternalNets* m_nets = nullptr;
};

// An error needs a gap below the rule less 10. With a rule of 5000 the limit is 4990: a gap of
// 4989 is reported and 4990 is not.
TEST_F(DftRunTest, TestPointsNearerThanTheRuleLessTenAreReported)
{
    constexpr int rule = 5000;
    struct Case {
        int gap;
        bool reported;
    } cases[] = {{rule - 11, true}, {rule - 10, false}, {rule, false}, {0, true}};
    for (const Case& c : cases) {
        // Drops the previous case's errors, so the count below belongs to this case alone.
        Pass().Errors().DeleteErrors();
        m_nets = CreateExternalNets();
        Enable(95, rule);
        CExternalNetPt* a = Point("A", 10000, 0);
        // Two half pads of 500 lie between the centres, so a centre distance of 1000 + gap leaves
        // exactly the gap between the pad edges.
        CExternalNetPt* b = Point("B", 10000 + 1000 + c.gap, 0);
        ASSERT_TRUE(Run());
        ASSERT_EQ(Pass().Errors().GetCount(), c.reported ? 1 : 0) << c.gap;
        if (!c.reported)
            continue;
        auto* e = ErrorAt<CDftTp2TpError>(0);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->required, rule - 10);
        EXPECT_EQ(e->actual, c.gap);
        // Once, the point of the first pad in index order (by x) as item 1.
        EXPECT_EQ(e->testPointId, a->GetUniqueId());
        EXPECT_EQ(e->otherTestPointId, b->GetUniqueId());
        EXPECT_EQ(e->side, 1);
    }
}

// Pads of 1000 at 0, 2000 and 4000 leave gaps of 1000 for A-B and B-C and 3000 for A-C, each below
// the limit of 4990. The errors are expected grouped by the first point, then by its partner from
// near to far.
TEST_F(DftRunTest, EveryPairOfARowIsReportedOnce)
{
    Enable(95, 5000);
    Point("A", 0, 0);
    Point("B", 2000, 0);
    Point("C", 4000, 0);
    ASSERT_TRUE(Run());
    std::vector<std::pair<int, int>> pairs;
    for (int i = 0; i < Pass().Errors().GetCount(); ++i)
        pairs.emplace_back(ErrorAt<CDftTp2TpError>(i)->actual, ErrorAt<CDftTp2TpError>(i)->testPointId);
    const int a = m_nets->FindNet(StringId("A"))->points[0]->GetUniqueId();
    const int b = m_nets->FindNet(StringId("B"))->points[0]->GetUniqueId();
    EXPECT_EQ(pairs, (std::vector<std::pair<int, int>>{{1000, a}, {3000, a}, {1000, b}}));
}

// The two pads are 1000 apart, well under the limit, so whether an error appears depends on B
// taking part. Exposure 2 counts from the bottom and exposure 3 does not; a through or inner point
// is left out even with exposure 1, and so is one not flagged testable.
TEST_F(DftRunTest, OnlyTestablePointsOfTheRunsSideAndExposureTakePart)
{
    Enable(95, 5000);
    struct Case {
        int side, exposure;
        bool testable;
        int expected;  // errors against a bottom point at the same place
    } cases[] = {
        {ExNetBottom, 1, true, 1},   {ExNetThrough, 1, true, 0}, {ExNetBottom, 2, true, 1},
        {ExNetBottom, 3, true, 0},   {ExNetBottom, 1, false, 0}, {ExNetInner, 1, true, 0},
    };
    for (const Case& c : cases) {
        Pass().Errors().DeleteErrors();
        m_nets = CreateExternalNets();
        Point("A", 0, 0, ExNetBottom);
        Point("B", 2000, 0, c.side, c.exposure, c.testable);
        ASSERT_TRUE(Run());
        ASSERT_EQ(Pass().Errors().GetCount(), c.expected) << c.side << " " << c.exposure << " " << c.testable;
        if (c.expected) {
            // The side in the error is the run code, so a bottom pair carries 3 and not the
            // layer's Side of 2.
            EXPECT_EQ(ErrorAt<CDftTpError>(0)->side, 3);
        }
    }
}

// Shows that the TP Border check also controls what follows it: without a border layer the side
// stops there and TP Missing, although selected, reports nothing. An empty error list therefore
// does not mean that every selected check ran.
TEST_F(DftRunTest, NoBorderLayerEndsTheSidesChecksAtTpBorder)
{
    Enable(98, 1000);
    auto* missing = Pass().FindCheck(101);
    missing->selected = 1;
    // A net with two covered points: TP Missing would report it on both sides.
    Point("N", 0, 0, ExNetTop, 4);
    Point("N", 5000, 0, ExNetTop, 4);
    ASSERT_TRUE(Run());
    EXPECT_TRUE(ErrorTypes().empty());

    // With a border the side's checks go on: the point 400 from the border line is reported.
    m_table->GetLayer(5)->Type = LT_BORDER;
    // The line's centre is at y 1000 and aperture 11 reaches 100 to each side, so its near edge is
    // at 900. A pad at the origin ends at 500, which leaves the gap of 400.
    ASSERT_TRUE(m_table->GetLayer(5)->AddDraw(TPt<int>(-100000, 0 + 500 + 400 + 100), TPt<int>(100000, 1000), 11, 0,
                                              0, 0, false));
    // No border index is set here, yet the error is expected to name layer 5, the one just typed
    // as border.
    m_setup.borderLayer = -1;
    // The points of net N have exposure 4 and cannot be probed, so this pad is the one that can
    // give the border error. As the single point of its net it adds nothing to TP Missing.
    Point("B", 0, 0);
    ASSERT_TRUE(Run());
    // The top gives its border error and then the missing net; the bottom adds the missing net
    // once more.
    EXPECT_EQ(ErrorTypes(), (std::vector<int>{98, 101, 101}));
    auto* border = ErrorAt<CDftTp2BorderError>(0);
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(border->actual, 400);
    EXPECT_EQ(border->required, 990);
    EXPECT_EQ(border->otherLayer.index, 5);
    EXPECT_EQ(ErrorAt<CDftTpError>(1)->side, 1);
    EXPECT_EQ(ErrorAt<CDftTpError>(2)->side, 3);
}

// A net with at least two points is reported for each side on which none of them can be probed.
// TOP is reachable from the top and so is missing just on side 3. COV fails on the top because of
// exposure 2, and on the bottom because its points lie on the top.
TEST_F(DftRunTest, TpMissingNeedsAProbeablePointOnTheSide)
{
    Pass().FindCheck(101)->selected = 1;
    Point("ONE", 0, 0, ExNetTop, 4);                                   // one point: never missing
    Point("TOP", 0, 10000, ExNetTop, 1);                                // testable on the top only
    Point("TOP", 0, 20000, ExNetTop, 1);
    Point("COV", 0, 30000, ExNetTop, 2);                                // covered primary: not from the top
    Point("COV", 0, 40000, ExNetTop, 2, false);
    ASSERT_TRUE(Run());
    const CExternalNet* top = m_nets->FindNet(StringId("TOP"));
    const CExternalNet* cov = m_nets->FindNet(StringId("COV"));
    ASSERT_TRUE(top && cov);
    std::vector<std::pair<int, int>> got;
    for (int i = 0; i < Pass().Errors().GetCount(); ++i) {
        auto* e = ErrorAt<CDftTpMissingError>(i);
        ASSERT_NE(e, nullptr);
        // For this error class testPointId holds the id of the net, not of a point, as the
        // comparison with GetId below shows.
        got.emplace_back(e->testPointId, e->side);
    }
    const int topId = const_cast<CExternalNet*>(top)->GetId(), covId = const_cast<CExternalNet*>(cov)->GetId();
    // The order is side by side, top first, and within side 3 the nets follow in the order they
    // were added.
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{covId, 1}, {topId, 3}, {covId, 3}}));
}

// Goes through three states of the board: no mask layer, a mask whose opening misses the foreign
// copper, and a mask whose opening lies over it.
TEST_F(DftRunTest, ExposedCopperOfOtherNetsOutsideTheMask)
{
    Enable(96, 0);
    CLayer* top = m_table->GetLayer(0);
    // Own net overlapping, and another net's small pad overlapping the pad's edge.
    ASSERT_TRUE(top->AddFlash(TPt<int>(0, 0), 10, 0, StringId("A"), 0, false));
    // The flash covers x 20300 to 20500 and B's pad 19500 to 20500, so they overlap. That is an
    // error even with a rule of 0, and required stays 0 here instead of becoming -10.
    ASSERT_TRUE(top->AddFlash(TPt<int>(20400, 0), 11, 0, StringId("X"), 0, false));
    Point("A", 0, 0);
    Point("B", 20000, 0);
    ASSERT_TRUE(Run());
    ASSERT_EQ(ErrorTypes(), std::vector<int>{96});
    auto* e = ErrorAt<CDftTp2ExposedCopperError>(0);
    EXPECT_EQ(e->required, 0);  // the rule itself
    EXPECT_EQ(e->otherLayer.index, 0);

    // A mask of the side with an opening beside the copper covers it.
    Pass().Errors().DeleteErrors();
    CLayer* mask = m_table->GetLayer(4);
    mask->Type = LT_MASK_TOP;
    // This opening spans 19600 to 19800 and the copper starts at 20300, so the copper now lies
    // under the mask and no longer counts.
    ASSERT_TRUE(mask->AddFlash(TPt<int>(19700, 0), 11, 0, 0, 0, false));
    ASSERT_TRUE(Run());
    EXPECT_TRUE(ErrorTypes().empty());

    // Copper under the opening counts again, and a rule above the gap reports it.
    Pass().Errors().DeleteErrors();
    // A 1000 wide opening at 20400 reaches from 19900 to 20900 and takes in the whole flash.
    ASSERT_TRUE(mask->AddFlash(TPt<int>(20400, 0), 10, 0, 0, 0, false));
    Enable(96, 100);
    ASSERT_TRUE(Run());
    ASSERT_EQ(ErrorTypes(), std::vector<int>{96});
    EXPECT_EQ(ErrorAt<CDftTp2ExposedCopperError>(0)->required, 100);
}

// Having no nets counts as a successful run with nothing to report, not as a failure. After the
// delete m_nets must not be used, so this test adds no points.
TEST_F(DftRunTest, WithoutExternalNetsTheRunDoesNothing)
{
    DeleteExternalNets();
    Enable(95, 5000);
    Pass().FindCheck(101)->selected = 1;
    EXPECT_TRUE(Run());
    EXPECT_TRUE(ErrorTypes().empty());
}

// The actual value is how far the opening extends beyond the pad, negative when it is smaller:
// (1400 - 1000) / 2 = 200 for code 12 and (200 - 1000) / 2 = -400 for code 11. It is reported when
// it is below the rule less 10, so with a rule of 10 the limit is 0 and touching passes.
TEST_F(DftRunTest, TpMaskMeasuresThePadInTheOpenings)
{
    CLayer* mask = m_table->GetLayer(4);
    mask->Type = LT_MASK_TOP;
    struct Case {
        int dcode, x, rule;
        bool reported;
        int actual;
    } cases[] = {
        {10, 0, 1000, true, 0},       // the opening's edge on the pad's: touching
        {10, 0, 10, false, 0},        // touching is no error with a rule of 10 or less
        {12, 0, 1000, true, 200},     // in an opening 200 larger all round
        {12, 0, 200, false, 0},       // ... which the limit of 190 allows
        {11, 0, 1000, true, -400},    // an opening smaller than the pad inside it
        {10, 1200, 1000, true, 0},    // crossing the pad's edge
        {11, 3000, 1000, false, 0},   // none in reach
    };
    // One pad serves all cases, because the loop changes nothing but the mask and the rule.
    Point("A", 0, 0);
    for (const Case& c : cases) {
        Pass().Errors().DeleteErrors();
        // Removes the opening of the previous case; the type is then set again so that the layer
        // still counts as top mask.
        mask->Clear(false);
        mask->Type = LT_MASK_TOP;
        // The 1200 case is placed at 700, where the opening spans 200 to 1200 and crosses the
        // pad's edge at 500. The other cases use their x as it stands.
        ASSERT_TRUE(mask->AddFlash(TPt<int>(c.x == 1200 ? 700 : c.x, 0), c.dcode, 0, 0, 0, false));
        Enable(100, c.rule);
        ASSERT_TRUE(Run());
        ASSERT_EQ(Pass().Errors().GetCount(), c.reported ? 1 : 0) << c.dcode << " " << c.rule;
        if (!c.reported)
            continue;
        auto* e = ErrorAt<CDftTp2SolderMaskError>(0);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->actual, c.actual) << c.dcode << " " << c.rule;
        EXPECT_EQ(e->required, c.rule - 10);
        EXPECT_EQ(e->otherLayer.index, 4);
    }
}

// The hole spans 800 to 1800. A's pad ends at 500, a gap of 300 against the limit of 990; B's pad
// begins at 4800, a gap of 3000, and stays unreported.
TEST_F(DftRunTest, TpMillPathReportsHolesNearTheTestPoint)
{
    CLayer* nc = m_table->GetLayer(6);
    nc->Type = LT_NC;
    // The tool must have its size before the drill below refers to it by number, since the hole's
    // edge comes from that 1000.
    nc->GetNCToolTable()->AddSimpleTool(1, NC_TOOL_DRILL, 1000, NC_USAGE_BOTH, 0);
    // The pass names its drill layer by index, apart from the copper layers listed in layers.
    Pass().drillLayer = 6;
    // Drill of 1000: 300 from the first point's pad, 3000 from the second's.
    ASSERT_TRUE(nc->AddDrill(TPt<int>(1000 + 300, 0), 1, 1, 0, 0, 0, false));
    Point("A", 0, 0);
    Point("B", 1300 + 500 + 3000 + 500, 0);
    Enable(97, 1000);
    ASSERT_TRUE(Run());
    ASSERT_EQ(ErrorTypes(), std::vector<int>{97});
    auto* e = ErrorAt<CDftTp2RoutError>(0);
    EXPECT_EQ(e->actual, 300);
    EXPECT_EQ(e->required, 990);
    EXPECT_EQ(e->millPath.layerIndex, 6);
    EXPECT_EQ(e->testPointId, m_nets->FindNet(StringId("A"))->points[0]->GetUniqueId());
}

// The part bodies the parts subsystem would give: per side, in instance order.
struct FakePartBodies final : IDftPartBodies {
    // Records each side asked for, so a test can check both the codes and how often the run asks.
    // A code other than 1 gets the bottom list.
    std::vector<tagDFTPARTBODY> PartBodies(CLayerTable&, int side) override
    {
        sides.push_back(side);
        return side == 1 ? top : bottom;
    }
    // The outline is closed by repeating the first corner, so a box has five points.
    static tagDFTPARTBODY Box(const char* name, int x1, int y1, int x2, int y2)
    {
        return {name, {{{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}}}};
    }
    std::vector<tagDFTPARTBODY> top, bottom;
    std::vector<int> sides;
};

// Adds part bodies to the base fixture, which installs none. They are withdrawn before the base is
// torn down, while m_parts still exists.
class DftComponentTest : public DftRunTest {
protected:
    void SetUp() override
    {
        DftRunTest::SetUp();
        SetDftPartBodies(&m_parts);
    }
    void TearDown() override
    {
        SetDftPartBodies(nullptr);
        DftRunTest::TearDown();
    }
    FakePartBodies m_parts;
};

// The limit is 990 again. With a gap of -2000 the body begins at x -1500 and covers the whole pad;
// the exact depth is left open and just has to be no more than 0.
TEST_F(DftComponentTest, BodiesNearerThanTheRuleLessTenAreReported)
{
    constexpr int rule = 1000;
    struct Case {
        int gap;  // from the pad's edge (x 500) to the body
        bool reported;
    } cases[] = {{rule - 11, true}, {rule - 10, false}, {0, true}, {-2000, true}};
    for (const Case& c : cases) {
        Pass().Errors().DeleteErrors();
        m_nets = CreateExternalNets();
        m_parts.top = {FakePartBodies::Box("U1", 500 + c.gap, -2000, 6000, 2000)};
        Enable(99, rule);
        CExternalNetPt* a = Point("A", 0, 0);
        ASSERT_TRUE(Run());
        ASSERT_EQ(Pass().Errors().GetCount(), c.reported ? 1 : 0) << c.gap;
        if (!c.reported)
            continue;
        auto* e = ErrorAt<CDftTp2ComponentError>(0);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->required, rule - 10);
        if (c.gap >= 0)
            EXPECT_EQ(e->actual, c.gap);
        else
            EXPECT_LE(e->actual, 0);
        EXPECT_EQ(e->componentName, "U1");
        EXPECT_EQ(e->testPointId, a->GetUniqueId());
        EXPECT_EQ(e->side, 1);
    }
}

// R1 ends at 100 and R2 begins at 0, so both overlap the pad from -500 to 500, but the first in
// instance order alone is reported. B lies 20000 up, far from U7, so the bottom gives no error;
// the parts are still requested once for each side, top first.
TEST_F(DftComponentTest, OnePartPerPointAndOnlyTheSidesParts)
{
    Enable(99, 1000);
    // Both top bodies touch the top point; the bottom one covers it but is of the other side.
    m_parts.top = {FakePartBodies::Box("R1", -3000, -3000, 100, 3000), FakePartBodies::Box("R2", 0, -3000, 3000, 3000)};
    m_parts.bottom = {FakePartBodies::Box("U7", -5000, -5000, 5000, 5000)};
    Point("A", 0, 0);
    Point("B", 0, 20000, ExNetBottom);
    ASSERT_TRUE(Run());
    std::vector<std::pair<std::string, int>> got;
    for (int i = 0; i < Pass().Errors().GetCount(); ++i)
        got.emplace_back(ErrorAt<CDftTp2ComponentError>(i)->componentName, ErrorAt<CDftTpError>(i)->side);
    EXPECT_EQ(got, (std::vector<std::pair<std::string, int>>{{"R1", 1}}));
    EXPECT_EQ(m_parts.sides, (std::vector<int>{1, 3}));
}

TEST_F(DftComponentTest, AReportedBodyIsMarkedAsAnOutline)
{
    CLayer* hili = m_table->GetLayer(7);
    hili->Visibility = 1;
    m_setup.highlightLayer = 7;
    // Has to follow the choice of layer 7; the assertion below confirms that the setup resolved it
    // to this layer before the run draws markers there.
    m_setup.PrepareHighlightLayer();
    ASSERT_EQ(m_setup.HighlightLayerRecord(), hili);
    Enable(99, 1000);
    // The body starts 100 from the pad's edge at 500, near enough to be reported without
    // overlapping it.
    m_parts.top = {FakePartBodies::Box("U1", 600, -2000, 6000, 2000)};
    Point("A", 0, 0);
    ASSERT_TRUE(Run());
    ASSERT_EQ(ErrorTypes(), std::vector<int>{99});
    std::vector<int> types;
    const CDbPoly* marker = nullptr;
    // Slots can be empty or hold an item that is no longer live, so both are skipped before the
    // item is read. One error leaves two markers in order: a flash, then the body as a polygon.
    for (int64_t k = 0; k < hili->GetSlotCount(); ++k)
        if (CItemSlot* slot = hili->GetSlot(k); slot && slot->HasLiveItem()) {
            types.push_back(slot->item->GetType());
            if (slot->item->GetType() == ITEM_POLY)
                marker = static_cast<const CDbPoly*>(slot->item);
        }
    EXPECT_EQ(types, (std::vector<int>{ITEM_FLASH, ITEM_POLY}));
    ASSERT_NE(marker, nullptr);
    EXPECT_FALSE(marker->IsRaster());
    // The body is drawn as an outline, not filled, with a round pen of 100, and its extents have
    // to take in the body from 600 to 6000.
    const int code = marker->GetDCode();
    EXPECT_EQ(m_apertures->GetShape(code), ApShapeRound);
    EXPECT_EQ(m_apertures->GetWidth(code), 100);
    EXPECT_EQ(marker->GetExtents().x1 <= 600 && marker->GetExtents().x2 >= 6000, true);
    // With errors found the highlight layer is hidden at the end, while it is still of the
    // highlight layers' type.
    EXPECT_EQ(hili->Visibility, 0);
    hili->Visibility = 1;
    // Retyping the layer takes it out of the highlight role, so the second run finds the same
    // error but must leave the visibility at 1.
    hili->Type = LT_BORDER;
    Pass().Errors().DeleteErrors();
    ASSERT_TRUE(Run());
    ASSERT_EQ(ErrorTypes(), std::vector<int>{99});
    EXPECT_EQ(hili->Visibility, 1);
}

// The base fixture installs no part bodies, so check 99 cannot be carried out. RunDft then returns
// false and leaves a log entry, so the lack of errors cannot be mistaken for a good result.
TEST_F(DftRunTest, UnbuiltChecksFailTheRun)
{
    Pass().FindCheck(99)->selected = 1;
    Point("A", 0, 0);
    EXPECT_FALSE(Run());
    bool logged = false;
    for (const tagBXLOG& l : LogEntries())
        logged = logged || l.text.find("is not available in this version.") != std::string::npos;
    EXPECT_TRUE(logged);
}

}  // namespace
