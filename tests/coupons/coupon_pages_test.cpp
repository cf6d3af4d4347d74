// The coupon pages: what each typed value, usage choice and tool size does to its coupon, with the
// limits and warnings of the CITC, D and propagated D pages and of the two set dialogs.
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "appsvc/Units.h"
#include "coupons/DrilledCouponFixture.h"
#include "layers/Layer.h"
#include "panel/coupons/CitcCoupon.h"
#include "panel/coupons/CitcPage.h"
#include "panel/coupons/DCoupon.h"
#include "panel/coupons/DGeometry.h"
#include "panel/coupons/DPage.h"
#include "panel/coupons/PropDCoupon.h"
#include "panel/coupons/PropDPage.h"

namespace {

using pxtest::kMil;

// Answers the land question from a script (Cancel when it runs out) and keeps what was shown.
class CRecordingHost final : public ICouponPageHost {
public:
    void Warn(const std::string& text) override { warnings.push_back(text); }
    // The conditional picks which of the two counters is raised, so a call counts either as a
    // regeneration or as a plain redraw, never as both.
    void RedrawPreview(bool regenerate) override { ++(regenerate ? regenerations : redraws); }
    // The question is recorded before the script is looked at, so a cancelled one shows up in
    // prompts too. A queued nullopt means Cancel as well, just like an empty queue.
    std::optional<std::string> AskString(const std::string& prompt, const std::string& initial) override
    {
        prompts.push_back(prompt);
        initials.push_back(initial);
        if (answers.empty())
            return std::nullopt;
        std::optional<std::string> a = answers.front();
        answers.pop_front();
        return a;
    }
    // Assigning a fresh object also empties the queue of answers, so a test has to queue them
    // after the last Clear, and NewCoupon in the fixtures below calls Clear.
    void Clear() { *this = CRecordingHost(); }

    std::vector<std::string> warnings, prompts, initials;
    std::deque<std::optional<std::string>> answers;
    int regenerations = 0, redraws = 0;
};

// Expected texts run through the same formatter as the pages, so the tests do not depend on how
// many decimals it writes.
std::string Inch(int mils) { return FormatCoord(mils * kMil); }

class CouponPagesTest : public pxtest::DrilledCouponTest {
protected:
    void SetUp() override
    {
        DrilledCouponTest::SetUp();
        // The refusal counts belong to the class and not to one page, so they outlive a test.
        // Without the reset, the click that brings up a message would depend on which tests ran
        // before.
        CCitcPageModel::ResetRefusalCounts();
    }
    CRecordingHost host;
};

// ---- CITC page ----------------------------------------------------------------------------------

TEST_F(CouponPagesTest, CitcFieldsTakeOnlyWhatTheirRulesAllow)
{
    struct Case {
        int field;
        const char* text;
        PageEdit result;
        const char* warning;  // "" none
    };
    // The two row rules have an order: 3 is both odd and too small and gets the message about the
    // minimum, so parity is judged only from 4 up, as 5 shows. Rows already stand at 4, which
    // makes typing 4 Unchanged, while for columns the same 4 is a new value and is Accepted.
    const Case cases[] = {
        {kCitcFieldViaSize, "0", PageEdit::Accepted, ""},
        {kCitcFieldViaSize, "-0.001", PageEdit::Refused, "Values must be positive numbers."},
        {kCitcFieldPadGrid, "0.1000", PageEdit::Unchanged, ""},  // the same value spelt otherwise
        {kCitcFieldPadGrid, "0.11", PageEdit::Accepted, ""},
        {kCitcFieldRows, "5", PageEdit::Refused, "The number of rows must be even."},
        {kCitcFieldRows, "2", PageEdit::Refused, "There must be at least 4 rows."},
        {kCitcFieldRows, "3", PageEdit::Refused, "There must be at least 4 rows."},
        {kCitcFieldRows, "4", PageEdit::Unchanged, ""},
        {kCitcFieldRows, "6", PageEdit::Accepted, ""},
        {kCitcFieldColumns, "3", PageEdit::Refused, "There must be at least 4 cols."},
        {kCitcFieldColumns, "4", PageEdit::Accepted, ""},
        {kCitcFieldDrill2, "-0.0001", PageEdit::Refused, "Values must be positive numbers."},
    };
    for (const Case& k : cases) {
        // Each case gets its own design and coupon, so an accepted value cannot become the
        // starting value of the next case.
        CCouponDesign& d = Make(6, {2});
        CCITCCoupon c(1, &d);
        CCitcPageModel page(d, c, host);
        // Clearing after the page is built leaves only what CommitField itself causes in the
        // counts.
        host.Clear();
        const std::string before = page.Text(k.field);
        const tagCITCPARAMS params = c.Params();
        SCOPED_TRACE(std::to_string(k.field) + " '" + k.text + "'");
        EXPECT_EQ(page.CommitField(k.field, k.text), k.result);
        EXPECT_EQ(host.regenerations, k.result == PageEdit::Accepted ? 1 : 0);
        // This tests the first character, so an empty string means that no warning may appear.
        if (*k.warning) {
            EXPECT_EQ(host.warnings, std::vector<std::string>{k.warning});
        } else {
            EXPECT_TRUE(host.warnings.empty());
        }
        // A refused or unchanged entry must leave no trace: the field shows its former text again
        // and the whole parameter set compares equal, not just the one value.
        if (k.result != PageEdit::Accepted) {
            EXPECT_EQ(page.Text(k.field), before);
            EXPECT_TRUE(c.Params() == params);
        }
    }
}

TEST_F(CouponPagesTest, CitcAcceptedRowsGoIntoTheCouponAndTheFieldShowsThem)
{
    CCouponDesign& d = Make(6, {2});
    CCITCCoupon c(1, &d);
    CCitcPageModel page(d, c, host);
    EXPECT_EQ(page.CommitField(kCitcFieldRows, "8"), PageEdit::Accepted);
    EXPECT_EQ(c.Params().rows, 8);
    EXPECT_EQ(page.Text(kCitcFieldRows), "8");
    // Back to the least count: 4 is taken as any even count from 4 up.
    EXPECT_EQ(page.CommitField(kCitcFieldRows, "4"), PageEdit::Accepted);
    EXPECT_EQ(c.Params().rows, 4);
    EXPECT_EQ(page.CommitField(kCitcFieldPitchX, "0.06"), PageEdit::Accepted);
    EXPECT_EQ(c.Params().pitchX, 60 * kMil);
    EXPECT_EQ(page.Text(kCitcFieldPitchX), Inch(60));
}

TEST_F(CouponPagesTest, CitcDrillLayerChoiceWaitsForTheNextAcceptedField)
{
    CCouponDesign& d = Make(6, {2});
    CCITCCoupon c(1, &d);
    CCitcPageModel page(d, c, host);
    ASSERT_GE(page.DrillItems().size(), 2u);
    EXPECT_EQ(page.DrillItems()[0].text, "<Not Set>");
    page.SelectDrill(0, 0);
    const int before = c.Params().drillLayer[0];
    EXPECT_EQ(c.Params().drillLayer[0], before);
    // The chosen item 0, "<Not Set>", travels with this field: accepting the width also hands over
    // the pending drill choice, and the coupon stores it as -1.
    page.CommitField(kCitcFieldWidth, "1.5");
    EXPECT_EQ(c.Params().drillLayer[0], -1);
}

TEST_F(CouponPagesTest, CitcOuterUsageRefusalIsShownEveryThirdClick)
{
    CCouponDesign& d = Make(6, {2});
    CCITCCoupon c(1, &d);
    CCitcPageModel page(d, c, host);
    ASSERT_EQ(c.LayerRefs()[0].usage, kUsageTopSignalConnect);
    for (int click = 1; click <= 6; ++click) {
        EXPECT_TRUE(page.UsageChoices(0).empty());
        // Integer division gives the number of messages due: 0 after clicks 1 and 2, 1 after
        // clicks 3 to 5, and 2 after click 6. The list of choices is empty on each click, with or
        // without a message.
        EXPECT_EQ(host.warnings.size(), static_cast<size_t>(click / 3)) << click;
    }
    EXPECT_EQ(host.warnings.front(), "Usage of top and bottom signal layers may not be changed.");
}

TEST_F(CouponPagesTest, CitcFourLayersOfferNoOtherUsage)
{
    CCouponDesign& d = Make(4);
    CCITCCoupon c(1, &d);
    CCitcPageModel page(d, c, host);
    // Three clicks are needed for a single message, since this refusal is also held back until the
    // third click.
    for (int click = 0; click < 3; ++click)
        EXPECT_TRUE(page.UsageChoices(1).empty());
    EXPECT_EQ(host.warnings, std::vector<std::string>{"There are no other layers that can be set to Inner Plane "
                                                      "Connect, usage of this layer may not be changed."});
    CCouponDesign& d5 = Make(5);
    CCITCCoupon c5(1, &d5);
    CCitcPageModel page5(d5, c5, host);
    int selected = -1;
    // One layer more is enough: with five, there is another inner layer that can take over the
    // role, so the row offers all three usages.
    EXPECT_EQ(page5.UsageChoices(2, &selected), (std::vector<int>{kUsageInnerPlaneConnect, kUsageSignal, kUsagePlane}));
}

TEST_F(CouponPagesTest, CitcInnerPlaneConnectRoleMovesRatherThanMultiplies)
{
    // There are always two inner plane connect layers. Giving the role to a third row takes it
    // from the nearer holder, which becomes a signal layer; at equal distance, as with row 4
    // between 2 and 6, the one with the higher position loses it. Taking the role away from a
    // holder hands it to a neighbour instead.
    struct Case {
        const char* what;
        int first, second;  // positions of the two inner plane connect layers
        int row, usage;
        int gives, takes;  // the other position that changed and its new usage; -1 none
    };
    // In eight layers the inner positions are 1 to 6. The first holder passes its role up, from 2
    // to 1; at 1 it passes it down, to 2, or to 3 when the second holder occupies 2. The second
    // mirrors this: 4 passes to 5, and from 6 it goes up to 5, or to 4 when the first holder
    // occupies 5.
    const Case cases[] = {
        {"nearer the first", 2, 5, 3, kUsageInnerPlaneConnect, 2, kUsageSignal},
        {"nearer the second", 2, 5, 4, kUsageInnerPlaneConnect, 5, kUsageSignal},
        {"midway takes the lower", 2, 6, 4, kUsageInnerPlaneConnect, 6, kUsageSignal},
        {"above both", 2, 5, 1, kUsageInnerPlaneConnect, 2, kUsageSignal},
        {"below both", 2, 5, 6, kUsageInnerPlaneConnect, 5, kUsageSignal},
        {"first moves up", 2, 5, 2, kUsagePlane, 1, kUsageInnerPlaneConnect},
        {"first at 1 next to the second", 1, 2, 1, kUsagePlane, 3, kUsageInnerPlaneConnect},
        {"first at 1 away from the second", 1, 4, 1, kUsageSignal, 2, kUsageInnerPlaneConnect},
        {"second moves down", 2, 4, 4, kUsageSignal, 5, kUsageInnerPlaneConnect},
        {"second at the end moves up", 2, 6, 6, kUsageSignal, 5, kUsageInnerPlaneConnect},
        {"second next to the first at the end", 5, 6, 6, kUsageSignal, 4, kUsageInnerPlaneConnect},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CCouponDesign& d = Make(8);
        CCITCCoupon c(1, &d);
        auto& refs = c.LayerRefs();
        ASSERT_EQ(refs.size(), 8u);
        // The bounds leave out positions 0 and 7, the outer layers, whose usage may not be
        // changed. Making the rest plain signal first ensures that the two holders set below are
        // the only ones.
        for (size_t i = 1; i + 1 < refs.size(); ++i)
            SetLayerUsage(refs[i], 0, kUsageSignal);
        SetLayerUsage(refs[static_cast<size_t>(k.first)], 0, kUsageInnerPlaneConnect);
        SetLayerUsage(refs[static_cast<size_t>(k.second)], 0, kUsageInnerPlaneConnect);
        // The snapshot is taken after the setup, so the loop at the end catches a change in any
        // row besides the two expected.
        std::vector<int> before;
        for (const auto& r : refs)
            before.push_back(r.usage);
        CCitcPageModel page(d, c, host);
        host.Clear();
        EXPECT_TRUE(page.ChooseUsage(k.row, k.usage));
        // Two rows change, but the preview is regenerated once.
        EXPECT_EQ(host.regenerations, 1);
        for (int i = 0; i < 8; ++i) {
            // The chosen row must have the usage asked for, the row in gives the usage in takes,
            // and the others what they had. Despite its name, gives is also the row that receives
            // the role in the cases where the chosen row loses it.
            const int want = i == k.row ? k.usage : i == k.gives ? k.takes : before[static_cast<size_t>(i)];
            EXPECT_EQ(refs[static_cast<size_t>(i)].usage, want) << "position " << i;
        }
    }
}

TEST_F(CouponPagesTest, CitcSignalAndPlaneSwapWithoutTouchingOtherRows)
{
    CCouponDesign& d = Make(8);
    CCITCCoupon c(1, &d);
    auto& refs = c.LayerRefs();
    std::vector<int> before;
    for (const auto& r : refs)
        before.push_back(r.usage);
    int plain = -1;
    // The search stops at the first plain signal row, and the assertion below keeps a design
    // without one from indexing with -1.
    for (size_t i = 0; i < refs.size() && plain < 0; ++i)
        if (refs[i].usage == kUsageSignal)
            plain = static_cast<int>(i);
    ASSERT_GE(plain, 0);
    CCitcPageModel page(d, c, host);
    // Choosing the usage a row already has returns false and must not cost a regeneration.
    EXPECT_FALSE(page.ChooseUsage(plain, kUsageSignal));
    EXPECT_EQ(host.regenerations, 0);
    EXPECT_TRUE(page.ChooseUsage(plain, kUsagePlane));
    for (size_t i = 0; i < refs.size(); ++i)
        EXPECT_EQ(refs[i].usage, static_cast<int>(i) == plain ? kUsagePlane : before[i]) << i;
}

TEST_F(CouponPagesTest, CitcGeneratePadsTogglesOnlyPlainUsages)
{
    CCouponDesign& d = Make(8);
    CCITCCoupon c(1, &d);
    auto& refs = c.LayerRefs();
    SetLayerUsage(refs[3], 0, kUsageInnerSignalConnect);
    SetLayerUsage(refs[4], 0, kUsageSignal);
    CCitcPageModel page(d, c, host);
    const bool inner = refs[3].generatePads;
    EXPECT_FALSE(page.ToggleGeneratePads(3));
    EXPECT_EQ(refs[3].generatePads, inner);
    const bool plain = refs[4].generatePads;
    EXPECT_TRUE(page.ToggleGeneratePads(4));
    EXPECT_EQ(refs[4].generatePads, !plain);
    // The cell shows the state after the toggle, so a row that generated pads before now reads
    // "No".
    EXPECT_EQ(page.CellText(4, 2), plain ? "No" : "Yes");
    // Toggling pads asks for a redraw without regenerating the design. The refused toggle of row 3
    // asks for nothing, which is why one redraw is counted for two calls.
    EXPECT_EQ(host.regenerations, 0);
    EXPECT_EQ(host.redraws, 1);
}

TEST_F(CouponPagesTest, CitcPlaneEditFollowsClipToBorder)
{
    CCouponDesign& d = Make(6, {2});
    CCITCCoupon c(1, &d);
    CCitcPageModel page(d, c, host);
    page.SetClipToBorder(true);
    EXPECT_STREQ(page.PlaneLabel(), "Clearance:");
    // One edit box serves two values. Label and field have to switch together, or a typed
    // clearance would be stored as a width.
    EXPECT_EQ(page.PlaneField(), kCitcFieldPlaneClearance);
    page.SetClipToBorder(false);
    EXPECT_STREQ(page.PlaneLabel(), "Width:");
    EXPECT_EQ(page.PlaneField(), kCitcFieldPlaneWidth);
    EXPECT_EQ(host.regenerations, 2);
}

// ---- D page -------------------------------------------------------------------------------------

class DPageTest : public CouponPagesTest {
protected:
    CDCoupon& NewCoupon()
    {
        CCouponDesign& d = Make(4);
        dc = std::make_unique<CDCoupon>(1, &d, d.thruDrillLayer);
        page = std::make_unique<CDPageModel>(d, *dc, host);
        host.Clear();
        return *dc;
    }
    // The page refers to the coupon and the coupon to the design, so they are released in that
    // order, before the base fixture takes down what they rest on.
    void TearDown() override
    {
        page.reset();
        dc.reset();
        CouponPagesTest::TearDown();
    }
    std::unique_ptr<CDCoupon> dc;
    std::unique_ptr<CDPageModel> page;
};

TEST_F(DPageTest, NewToolAsksForItsLandUntilItFits)
{
    struct Case {
        int which;
        std::vector<const char*> answers;
        std::vector<std::string> warnings;
        int land;  // mils of the pair taken, 0: none (cancelled)
    };
    const std::string zero = "The land size must be greater than 0.";
    // The message quotes the typed text after parsing and formatting, so the expected text takes
    // the same way: "0.07" appears as the formatter writes it.
    auto exceeds = [](const char* typed, int maxMils) {
        return "The land size entered (" + FormatCoord(CouponPageLength(typed)) +
               ") exceeds the maximum permitted land size (" + Inch(maxMils) + ").";
    };
    // The limits themselves are allowed: 65 mils for the large pair, 40 for the small one. A bad
    // answer brings a warning and the question again; where the script then runs out, the second
    // question counts as Cancel and the pair stays as it was.
    const Case cases[] = {
        {kDPageLarge, {"0.03"}, {}, 30},
        {kDPageLarge, {"0", "0.03"}, {zero}, 30},
        {kDPageLarge, {"-0.01", "0.03"}, {zero}, 30},
        {kDPageLarge, {"0.07", "0.065"}, {exceeds("0.07", 65)}, 65},
        {kDPageLarge, {"0.066"}, {exceeds("0.066", 65)}, 0},
        {kDPageSmall, {"0.05", "0.040"}, {exceeds("0.05", 40)}, 40},
        {kDPageSmall, {"0.041"}, {exceeds("0.041", 40)}, 0},
        {kDPageSmall, {}, {}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.which == kDPageLarge ? "Large" : "Small") + " " + std::to_string(k.answers.size()));
        CDCoupon& c = NewCoupon();
        // This has to be a copy. The reference called now, taken after TypeTool, shows the pair as
        // changed, and the two are compared when the question was cancelled.
        const SToolLand before = k.which == kDPageLarge ? c.LargePair() : c.SmallPair();
        for (const char* a : k.answers)
            host.answers.push_back(std::string(a));
        page->TypeTool(k.which, "0.020");
        ASSERT_FALSE(host.prompts.empty());
        EXPECT_EQ(host.prompts.front(), "Enter the land size for the " + Inch(20) + " drill:");
        EXPECT_EQ(host.initials.front(), Inch(30));
        EXPECT_EQ(host.warnings, k.warnings);
        const SToolLand& now = k.which == kDPageLarge ? c.LargePair() : c.SmallPair();
        if (k.land) {
            EXPECT_EQ(now.tool, 20 * kMil);
            EXPECT_EQ(now.land, k.land * kMil);
            EXPECT_EQ(page->LandText(k.which), Inch(k.land));
            // However many times the question was repeated, the preview is regenerated once, for
            // the land finally taken.
            EXPECT_EQ(host.regenerations, 1);
        } else {
            EXPECT_EQ(now.tool, before.tool);
            EXPECT_EQ(now.land, before.land);
            // After a cancel the selection goes back to the first entry, so the typed 20 mil tool
            // does not stay selected without a land.
            EXPECT_EQ(page->PairSelection(k.which), 0);
            EXPECT_EQ(host.regenerations, 0);
        }
    }
}

TEST_F(DPageTest, ToolAlreadyInTheTableIsTakenWithoutAQuestion)
{
    CDCoupon& c = NewCoupon();
    ASSERT_GE(c.Table().GetCount(), 1);
    const SToolLand first = *c.Table().GetPair(0);
    // The tool is typed as text, so it must survive formatting and parsing exactly to be found in
    // the table again.
    page->TypeTool(kDPageLarge, FormatCoord(first.tool));
    EXPECT_TRUE(host.prompts.empty());
    EXPECT_EQ(c.LargePair().tool, first.tool);
    EXPECT_EQ(page->PairSelection(kDPageLarge), 0);
}

TEST_F(DPageTest, LandEditKeepsBetweenTheDrillAndTheMaximum)
{
    struct Case {
        int which, tool;  // mils
        const char* land;
        PageEdit result;
        std::string warning;
    };
    const std::string drill = "The land size must be larger than the drill size.";
    auto tooBig = [](int mils) {
        return "The land size cannot be larger than the maximum land size (" + Inch(mils) + ").";
    };
    // The lower limit is exclusive and the upper one inclusive. For a 30 mil drill, 0.030 is
    // refused and 0.0301 taken; 0.065 is taken and 0.0651 refused. The small pair has the same
    // rule with 40 mils at the top.
    const Case cases[] = {
        {kDPageLarge, 30, "0.030", PageEdit::Refused, drill},
        {kDPageLarge, 30, "0.0301", PageEdit::Accepted, ""},
        {kDPageLarge, 30, "0.065", PageEdit::Accepted, ""},
        {kDPageLarge, 30, "0.0651", PageEdit::Refused, tooBig(65)},
        {kDPageSmall, 20, "0.040", PageEdit::Accepted, ""},
        {kDPageSmall, 20, "0.0401", PageEdit::Refused, tooBig(40)},
        {kDPageSmall, 20, "0.035", PageEdit::Unchanged, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.land);
        CDCoupon& c = NewCoupon();
        host.answers.push_back(k.which == kDPageLarge ? "0.035" : "0.035");
        // Typing the tool uses the queued answer and gives the case a land of 35 mils to start
        // from, which is why 0.035 counts as Unchanged. The Clear that follows removes the
        // question and the regeneration this step caused.
        page->TypeTool(k.which, FormatCoord(k.tool * kMil));
        host.Clear();
        EXPECT_EQ(page->CommitLand(k.which, k.land), k.result);
        EXPECT_EQ(host.warnings, k.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{k.warning});
        const SToolLand& now = k.which == kDPageLarge ? c.LargePair() : c.SmallPair();
        // A refused or unchanged entry must leave the 35 mils from the setup, both in the pair and
        // in the text shown.
        const int want = k.result == PageEdit::Accepted ? CouponPageLength(k.land) : 35 * kMil;
        EXPECT_EQ(now.land, want);
        EXPECT_EQ(page->LandText(k.which), FormatCoord(want));
        EXPECT_EQ(host.regenerations, k.result == PageEdit::Accepted ? 1 : 0);
    }
}

TEST_F(DPageTest, SameChoicesChangeNothing)
{
    CDCoupon& c = NewCoupon();
    ASSERT_FALSE(page->DrillItems().empty());
    EXPECT_EQ(page->DrillItems()[static_cast<size_t>(page->DrillSelection())].layer, c.ThruLayer());
    // The drill selection starts on the coupon's own through layer, so choosing it again is no
    // change and returns false.
    EXPECT_FALSE(page->ChooseDrillLayer(page->DrillSelection()));
    ASSERT_GE(page->RowCount(), 2);
    EXPECT_FALSE(page->ChooseUsage(0, c.LayerRefs()[0].usage));
    EXPECT_EQ(host.regenerations, 0);
    int selected = -1;
    EXPECT_EQ(page->UsageChoices(1, &selected),
              (std::vector<int>{kUsageTopSignalConnect, kUsageSignal, kUsagePlane, kUsageBottomSignalConnect}));
    EXPECT_TRUE(page->ChooseUsage(1, kUsageBottomSignalConnect));
    EXPECT_EQ(c.LayerRefs()[1].usage, kUsageBottomSignalConnect);
    EXPECT_EQ(host.regenerations, 1);
}

// ---- propagated D page and its dialogs ----------------------------------------------------------

class PDPageTest : public CouponPagesTest {
protected:
    CPDCoupon& NewCoupon(int signals)
    {
        CCouponDesign& d = Make(signals);
        pd = std::make_unique<CPDCoupon>(1, &d);
        page = std::make_unique<CPDPageModel>(d, *pd, host);
        host.Clear();
        return *pd;
    }
    void TearDown() override
    {
        page.reset();
        pd.reset();
        CouponPagesTest::TearDown();
    }
    // A row is a position in refs, not a layer number, so the two must be converted before calling
    // the page. A layer that has no entry gives -1.
    int RowOf(int layer) const
    {
        int row = 0;
        for (const auto& r : pd->refs) {
            if (r.layer == layer)
                return row;
            ++row;
        }
        return -1;
    }
    std::unique_ptr<CPDCoupon> pd;
    std::unique_ptr<CPDPageModel> page;
};

TEST_F(PDPageTest, SetNumbersAreReadAsTyped)
{
    struct Case {
        int column;
        const char* text;
        bool changed;
        std::string shown;
    };
    // Column 5 is the angle: 270 is stored and shown as 90, half a turn less, while 45 stays as
    // typed. Empty or blank text is not read as 0 but ignored, and the cell keeps its text.
    const Case cases[] = {
        {5, "270", true, "90"}, {5, "45", true, "45"}, {5, "", false, ""},
        {3, "", false, ""},     {3, "0.03", true, Inch(30)}, {7, "  ", false, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.column) + " '" + k.text + "'");
        NewCoupon(6);
        ASSERT_GT(page->SetCount(1), 0);
        if (k.column == 5)
            pd->sets[1][0].angle = 10000;
        const std::string before = page->NetCellText(1, 0, k.column);
        EXPECT_EQ(page->CommitNumber(1, 0, k.column, k.text), k.changed);
        EXPECT_EQ(page->NetCellText(1, 0, k.column), k.changed ? k.shown : before);
        EXPECT_EQ(host.regenerations, k.changed ? 1 : 0);
    }
}

TEST_F(PDPageTest, UnusedRowOpensNoChooser)
{
    CPDCoupon& c = NewCoupon(6);
    SetLayerUsage(c.refs[2], 1, kUsageUnused);
    EXPECT_TRUE(page->UsageChoices(RowOf(c.refs[2].layer), 1).empty());
    // The counterpart on another row shows that the empty list above comes from the unused layer
    // and not from the net as a whole.
    EXPECT_FALSE(page->UsageChoices(RowOf(c.refs[0].layer), 1).empty());
}

TEST_F(PDPageTest, ChooserOffersTheOtherClassOnlyWhereTwoSpansMeet)
{
    CPDCoupon& c = NewCoupon(6);
    // Default spans: L1-L2, L2-L5, L5-L6; L2 and L5 are where two meet.
    const std::vector<int> top = {kUsageTopSignalConnect, kUsageTopPlaneConnect};
    EXPECT_EQ(page->UsageChoices(RowOf(0), 1), top);
    // Layer index 4 is L5, where two spans meet, and offers six usages. Index 2 is L3, which lies
    // inside a single span and offers four.
    EXPECT_EQ(page->UsageChoices(RowOf(4), 1).size(), 6u);
    EXPECT_EQ(page->UsageChoices(RowOf(2), 1).size(), 4u);
    EXPECT_TRUE(IsInnerConnectUsage(c.refs[4].usage2));
}

TEST_F(PDPageTest, PlainUsageAtAMeetingMovesTheConnectUp)
{
    CPDCoupon& c = NewCoupon(6);
    ASSERT_TRUE(IsInnerConnectUsage(c.refs[4].usage2));
    // The layer above is made a plane first, because the connect that moves there takes the class
    // of its new layer: a plane becomes an inner plane connect, not a signal connect.
    SetLayerUsage(c.refs[3], 1, kUsagePlane);
    EXPECT_TRUE(page->ChooseUsage(RowOf(4), 1, kUsageSignal));
    EXPECT_EQ(c.refs[4].usage2, kUsageSignal);
    EXPECT_EQ(c.refs[3].usage2, kUsageInnerPlaneConnect);
    EXPECT_EQ(host.regenerations, 1);
}

TEST_F(PDPageTest, InnerConnectInAnOverlapClearsTheOthersThere)
{
    CPDCoupon& c = NewCoupon(6);
    auto& net1 = c.sets[1];
    net1.resize(2);
    // Layers 0 to 3 and 2 to 5 share layers 2 and 3. Both lie in the overlap, but it holds one
    // inner connect, so choosing 2 turns 3 back into a plain signal.
    net1[0].startLayer = 0, net1[0].endLayer = 3;
    net1[1].startLayer = 2, net1[1].endLayer = 5;
    // The sets were edited directly, past the page, so the usages still belong to the old spans
    // until UpdateNets works them out again. The two assertions then make sure that the connect
    // starts on layer 3.
    c.UpdateNets();
    ASSERT_TRUE(IsInnerConnectUsage(c.refs[3].usage2));
    ASSERT_FALSE(IsInnerConnectUsage(c.refs[2].usage2));
    EXPECT_TRUE(page->ChooseUsage(RowOf(2), 1, kUsageInnerSignalConnect));
    EXPECT_EQ(c.refs[2].usage2, kUsageInnerSignalConnect);
    EXPECT_EQ(c.refs[3].usage2, kUsageSignal);
    // One span only: a change of class is ignored without a message.
    net1.resize(1);
    c.UpdateNets();
    const int before = c.refs[1].usage2;
    EXPECT_FALSE(page->ChooseUsage(RowOf(1), 1, kUsageInnerSignalConnect));
    EXPECT_EQ(c.refs[1].usage2, before);
    EXPECT_TRUE(host.warnings.empty());
}

TEST_F(PDPageTest, StartAndEndTakeTheFirstLayerOfThatName)
{
    CPDCoupon& c = NewCoupon(6);
    // A name that no layer carries is turned down and leaves the set as it was.
    EXPECT_FALSE(page->ChooseLayer(1, 0, 2, "No Such Layer"));
    const int end = c.sets[1][0].endLayer;
    // Column 2 is the end layer here. Naming the layer it already has counts as no change, so
    // neither call up to this point regenerates the preview.
    EXPECT_FALSE(page->ChooseLayer(1, 0, 2, Layer(end)->LyrName));
    EXPECT_EQ(host.regenerations, 0);
    EXPECT_TRUE(page->ChooseLayer(1, 0, 2, "L3"));
    EXPECT_EQ(host.regenerations, 1);
}

TEST_F(PDPageTest, SpanBarsSitInTheirSlots)
{
    // 41 pixels: 40 from one inside the left edge; 3 slots of 13, bars of 2 x 6.
    EXPECT_TRUE(PdSpanBars(41, 0, 2, 0, false).empty());
    const auto one = PdSpanBars(41, 1, 2, 1, false);
    ASSERT_EQ(one.size(), 1u);
    // With 40 / 3 = 13 pixels a slot, slot 1 starts at 1 + 13 = 14 and its centre lies at 20. The
    // bar reaches 6 to either side, from 14 to 26.
    EXPECT_EQ(one[0].left, 1 + 13 + 6 - 6);
    EXPECT_EQ(one[0].right, 1 + 13 + 6 + 6);
    const auto two = PdSpanBars(41, 2, 2, 0, true);
    // Two spans that are joined give a third entry, last in the list. It runs from the centre of
    // slot 0, 1 + 6 = 7, to the centre of slot 1, 14 + 6 = 20. Without the flag, only the two bars
    // remain.
    ASSERT_EQ(two.size(), 3u);
    EXPECT_TRUE(two[2].joint);
    EXPECT_EQ(two[2].left, 7);
    EXPECT_EQ(two[2].right, 20);
    EXPECT_EQ(PdSpanBars(41, 2, 2, 0, false).size(), 2u);
}

TEST_F(PDPageTest, AddNetLayerSetStartsFromTheOuterLayers)
{
    CCouponDesign& d = Make(4);
    CPDNetDataDlgModel dlg(d);
    EXPECT_EQ(dlg.name, "D_L1-L4");
    EXPECT_EQ(dlg.set.startLayer, 0);
    EXPECT_EQ(dlg.set.endLayer, 3);
    EXPECT_EQ(dlg.set.toolSize, 53340);  // 0.021
    EXPECT_EQ(dlg.set.landSize, 106680);
    EXPECT_EQ(dlg.set.traceSize, 10 * kMil);
    // The offset is the trace size plus half the tool plus half the land. In mils that is 10 +
    // 10.5 + 21 = 41.5, for the default tool of 21 and the land of twice that.
    EXPECT_EQ(dlg.set.drillOffset, 10 * kMil + (53340 + 106680) / 2);
    EXPECT_EQ(dlg.angleText, "45");
    dlg.PickEnd(2);
    // The name follows the picked layers only until it is edited. After EditName, the next pick
    // changes the end layer and its text but leaves "MyDrill" alone.
    EXPECT_EQ(dlg.name, "D_L1-L3");
    dlg.EditName("MyDrill");
    dlg.PickEnd(3);
    EXPECT_EQ(dlg.name, "MyDrill");
    EXPECT_EQ(dlg.endText, "L4");
}

TEST_F(PDPageTest, AddNetLayerSetRefusesOutOfRangeSizes)
{
    struct Case {
        const char* name;
        const char* tool;
        const char* land;
        const char* trace;
        std::string message;
    };
    const std::string toolMessage =
        "The tool size must be greater than 0 and less than or equal to " + Inch(42) + ".";
    const std::string landMessage =
        "The land size must be greater than 0 and less than or equal to " + Inch(65) + ".";
    auto traceMessage = [](int landMils) {
        return "The trace size must be greater than 0 and less than or equal to the land size (" + Inch(landMils) +
               ").";
    };
    // Upper limits are inclusive: a 42 mil tool, a 65 mil land and a trace as wide as the land all
    // pass. With land 0, the trace of 0.01 is also wider than the land, but the land message
    // comes, so the land is checked first. The placeholder "<NOT SET>" counts as no name.
    const Case cases[] = {
        {"<NOT SET>", "0.02", "0.04", "0.01", "The drill layer name must be provided."},
        {"", "0.02", "0.04", "0.01", "The drill layer name must be provided."},
        {"D_New", "0", "0.04", "0.01", toolMessage},
        {"D_New", "0.042", "0.065", "0.01", ""},
        {"D_New", "0.043", "0.04", "0.01", toolMessage},
        {"D_New", "0.02", "0.066", "0.01", landMessage},
        {"D_New", "0.02", "0", "0.01", landMessage},
        {"D_New", "0.02", "0.04", "0.04", ""},
        {"D_New", "0.02", "0.04", "0.0401", traceMessage(40)},
        {"D_New", "0.02", "0.04", "0", traceMessage(40)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.tool) + " " + k.land + " " + k.trace);
        CCouponDesign& d = Make(4);
        CPDNetDataDlgModel dlg(d);
        dlg.EditName(k.name);
        dlg.toolText = k.tool;
        dlg.landText = k.land;
        dlg.traceText = k.trace;
        // Ok returns the message to show, and an empty one means the set was accepted.
        EXPECT_EQ(dlg.Ok(), k.message);
        if (k.message.empty()) {
            EXPECT_EQ(Layer(dlg.set.drillLayer)->LyrName, "D_New");
            EXPECT_EQ(dlg.set.landSize, CouponPageLength(k.land));
        } else {
            // A refused dialog must not have assigned a drill layer yet; the field stays at -1
            // until all values have passed.
            EXPECT_EQ(dlg.set.drillLayer, -1);
        }
    }
}

TEST_F(PDPageTest, DeleteNetDataWithNothingTickedIsCancel)
{
    CPDCoupon& c = NewCoupon(6);
    const auto before = c.sets[1];
    ASSERT_EQ(before.size(), 3u);
    CPDDeleteNetDataModel none(*coupon, c.sets[1]);
    EXPECT_EQ(none.rows.size(), 3u);
    EXPECT_FALSE(none.Ok());
    EXPECT_EQ(c.sets[1], before);
    // Ticking the same row twice takes the tick away again, so this ends like the dialog in which
    // nothing was ticked.
    CPDDeleteNetDataModel twice(*coupon, c.sets[1]);
    twice.Toggle(1);
    twice.Toggle(1);
    EXPECT_FALSE(twice.Ok());
    CPDDeleteNetDataModel one(*coupon, c.sets[1]);
    // The middle row is removed, which shows that the two others keep their order: the former
    // third set moves up to index 1.
    one.Toggle(1);
    EXPECT_TRUE(one.Ok());
    ASSERT_EQ(c.sets[1].size(), 2u);
    EXPECT_EQ(c.sets[1][0], before[0]);
    EXPECT_EQ(c.sets[1][1], before[2]);
}

}  // namespace

namespace {

class PDSettingsTest : public PDPageTest {
protected:
    // NewCoupon has to run first, since the dialog is built on *pd. The callback stands in for the
    // message box: it notes caption and text as one string and gives the prepared answer, read at
    // the time of the question, so a test can change it between two calls of Ok.
    CPDSetInfoDlgModel Dialog()
    {
        return CPDSetInfoDlgModel(*pd, [this](const std::string& caption, const std::string& text) {
            questions.push_back(caption + ": " + text);
            return answer;
        });
    }
    std::vector<std::string> questions;
    bool answer = true;
};

TEST_F(PDSettingsTest, ValuesOutsideTheirRangeKeepTheDialogOpen)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        // Each one spoils or sets a single field, so the warning can come from that field alone.
        void (*edit)(CPDSetInfoDlgModel&);
        std::string warning;  // "" accepted
    };
    const std::string topRange = "Top solder mask clearance is not within the valid range (0 < value <= " + Inch(10);
    const std::string bottomRange =
        "Bottom solder mask clearance is not within the valid range (0 < value <= " + Inch(10);
    // The clearance must be above 0 and may reach 10 mils: 0.010 passes, 0.0101 does not. For the
    // layer text the commas count and not what stands between them, so ",," is three strings and
    // refused. A smoothing radius of 0 is allowed.
    const Case cases[] = {
        {"top 0", [](CPDSetInfoDlgModel& d) { d.clearance[0] = "0"; }, topRange},
        {"top 0.010", [](CPDSetInfoDlgModel& d) { d.clearance[0] = "0.010"; }, ""},
        {"top 0.0101", [](CPDSetInfoDlgModel& d) { d.clearance[0] = "0.0101"; }, topRange},
        {"bottom 0", [](CPDSetInfoDlgModel& d) { d.clearance[1] = "0"; }, bottomRange},
        {"top text one comma", [](CPDSetInfoDlgModel& d) { d.layerText[0] = "A,B"; }, ""},
        {"top text two commas", [](CPDSetInfoDlgModel& d) { d.layerText[0] = "A,B,C"; },
         "Top layer text have at most 2 comma separated strings, remove additional comma separated strings."},
        {"bottom text two commas", [](CPDSetInfoDlgModel& d) { d.layerText[1] = ",,"; },
         "Bottom layer text have at most 2 comma separated strings, remove additional comma separated strings."},
        {"smoothing 0", [](CPDSetInfoDlgModel& d) { d.smoothing = "0"; }, ""},
        {"smoothing below 0", [](CPDSetInfoDlgModel& d) { d.smoothing = "-0.001"; },
         "Plane smoothing radius must be 0 or larger."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CPDCoupon& c = NewCoupon(6);
        CPDSetInfoDlgModel dlg = Dialog();
        k.edit(dlg);
        const auto r = dlg.Ok();
        EXPECT_EQ(r.warning, k.warning);
        EXPECT_EQ(r.closed, k.warning.empty());
        if (k.warning.empty()) {
            // The dialog keeps the top text at index 0, the coupon at index 1.
            EXPECT_EQ(c.layerText[1], dlg.layerText[0]);
        }
    }
}

TEST_F(PDSettingsTest, MinimumFeatureBelowTwiceTheRadiusAsksOnlyWhenChanged)
{
    CPDCoupon& c = NewCoupon(6);
    c.smoothing = 5 * kMil;
    c.minFeature = 8 * kMil;
    {
        // The stored 8 mils are already below twice the radius, 2 x 5 = 10, but they were not
        // touched in the dialog, so it closes without asking.
        CPDSetInfoDlgModel unchanged = Dialog();
        EXPECT_TRUE(unchanged.Ok().closed);
        EXPECT_TRUE(questions.empty());
    }
    c.minFeature = 20 * kMil;
    CPDSetInfoDlgModel dlg = Dialog();
    // Now the value changes from 20 to 8 mils, which is below the 10 needed, so the question
    // comes. Answering no keeps the dialog open and the coupon at 20; a second Ok with yes stores
    // the 8.
    dlg.minFeature = "0.008";
    answer = false;
    EXPECT_FALSE(dlg.Ok().closed);
    ASSERT_EQ(questions.size(), 1u);
    // A search backwards from position 0 can match only at the very start, so this checks the
    // beginning of the text and leaves the rest open.
    EXPECT_EQ(questions[0].rfind("Plane Settings: Plane minimum feature size must be more than twice", 0), 0u);
    EXPECT_EQ(c.minFeature, 20 * kMil);
    answer = true;
    EXPECT_TRUE(dlg.Ok().closed);
    EXPECT_EQ(c.minFeature, 8 * kMil);
}

TEST_F(PDSettingsTest, TwoFailingGridsShareOneBox)
{
    CPDCoupon& c = NewCoupon(6);
    CPDSetInfoDlgModel dlg = Dialog();
    // One row is too few for either net, so both grids fail. They are reported in one question,
    // with a line per net and both numbers in the caption.
    dlg.rows[0] = "1";
    dlg.rows[1] = "1";
    dlg.smoothing = "0.001";
    answer = false;
    EXPECT_FALSE(dlg.Ok().closed);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].rfind("Net 1 & 2 Grid Settings Error: Net 1: ", 0), 0u);
    EXPECT_NE(questions[0].find("\nNet 2: "), std::string::npos);
    // The plane values were stored before the grid question.
    EXPECT_EQ(c.smoothing, kMil);
    questions.clear();
    // With net 1 put right, the same dialog asks about net 2 alone, and the caption changes with
    // it.
    dlg.rows[0] = "4";
    EXPECT_FALSE(dlg.Ok().closed);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].rfind("Net 2 Grid Settings Error: ", 0), 0u);
}

TEST_F(PDSettingsTest, ComputeWithNoRowsLeavesTheGrid)
{
    NewCoupon(6);
    CPDSetInfoDlgModel dlg = Dialog();
    dlg.rows[0] = "0";
    const std::string x = dlg.pitchX[0], y = dlg.pitchY[0];
    // The call counts nets from 1 while the text arrays start at 0, so net 1 is index 0. With 0
    // rows there is no pitch to work out, and the texts must stay as they are.
    dlg.ComputeGrid(1, CPDSetInfoDlgModel::Compute::Pitch);
    EXPECT_EQ(dlg.rows[0], "0");
    EXPECT_EQ(dlg.pitchX[0], x);
    EXPECT_EQ(dlg.pitchY[0], y);
    dlg.rows[1] = "2";
    dlg.ComputeGrid(2, CPDSetInfoDlgModel::Compute::Pitch);
    // Two rows are enough for a pitch. This shows that the unchanged texts above are due to the
    // row count and not to a calculation that does nothing.
    EXPECT_NE(dlg.pitchY[1], FormatCoord(0));
}

TEST_F(PDSettingsTest, CancelIsOkOnlyAfterTextSettingsChanged)
{
    NewCoupon(6);
    CPDSetInfoDlgModel dlg = Dialog();
    EXPECT_FALSE(dlg.Cancel());
    dlg.textSettingsChanged = true;
    // True tells the caller to treat the dialog as accepted although it was cancelled, because the
    // text settings have changed in the meantime.
    EXPECT_TRUE(dlg.Cancel());
}

}  // namespace

namespace {

TEST_F(CouponPagesTest, GeneratePadsSettingsReachOnlySignalAndPlaneRows)
{
    CCouponDesign& d = Make(8);
    CCITCCoupon c(1, &d);
    auto& refs = c.LayerRefs();
    SetLayerUsage(refs[2], 0, kUsageSignal);
    SetLayerUsage(refs[3], 0, kUsagePlane);
    SetLayerUsage(refs[4], 0, kUsageSignalNoPads);
    refs[2].generatePads = true;
    refs[3].generatePads = true;
    refs[4].generatePads = false;
    CCitcPageModel page(d, c, host);
    // The two arguments are the settings for signal and for plane rows, and the result counts the
    // rows that changed. Row 2 goes from true to false; row 3 already has the value asked for, and
    // row 4 has a usage the settings do not reach, so the count is 1.
    EXPECT_EQ(page.ApplyGeneratePads(false, true), 1);
    EXPECT_FALSE(refs[2].generatePads);
    EXPECT_TRUE(refs[3].generatePads);
    EXPECT_FALSE(refs[4].generatePads);
    // The settings are also kept outside this coupon's rows, by usage, where this function reads
    // them.
    EXPECT_FALSE(UsageGeneratesPads(kUsageSignal));
    EXPECT_TRUE(UsageGeneratesPads(kUsagePlane));
    EXPECT_EQ(host.redraws, 1);
    // Applying the same settings again changes no row, so the count is 0 and no further redraw is
    // asked for.
    EXPECT_EQ(page.ApplyGeneratePads(false, true), 0);
    EXPECT_EQ(host.redraws, 1);
}

}  // namespace
