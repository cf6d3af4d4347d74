// The test-point setup, generation, probe setup and probe table dialogs over their models, and
// the generation setup check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NetlistDesignFixture.h"
#include "appsvc/CommandSettings.h"
#include "appsvc/DefaultRecords.h"
#include "appsvc/Units.h"
#include "layers/LayerTable.h"
#include "layers/TestPointItems.h"
#include "netlist/testpoints/TestPointDialogs.h"

namespace {

// Drives the dialogs without a window: a test fills in a dialog's fields, calls Ok, then reads
// back the shared records and the message texts the headless port collected. The test-point
// settings and the probe table are reached through global accessors, so the fixture saves both
// before a test changes them and restores them afterwards. Layer targets are zero-based in the
// settings but one-based in the dialog's text, so target 5 reads "6". Many tests build on the
// state their earlier steps left behind, so the order of statements matters.
class TestPointDialogsTest : public NetlistDesignTest {
protected:
    void SetUp() override
    {
        // The base fixture comes up first here and goes down last in TearDown, so the saved
        // records are put back while it is still up.
        NetlistDesignTest::SetUp();
        m_savedTp = DefaultRecords().TestPoints;
        m_savedProbes = CommandSettingsRecords().Probes;
        // Tests rely on both sides being active after this reset; several set only the target
        // layers and expect the sides to count.
        DefaultRecords().TestPoints.ResetSides();
        DefaultRecords().TestPoints.ProbeMap.clear();
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        DefaultRecords().TestPoints = m_savedTp;
        CommandSettingsRecords().Probes = m_savedProbes;
        NetlistDesignTest::TearDown();
    }
    // Gives the texts of all boxes since the last Clear, in order. Comparing the whole vector
    // therefore also proves that no extra box came up.
    std::vector<std::string> Warnings() const
    {
        std::vector<std::string> out;
        for (const HeadlessMessageRecord& m : HeadlessUiPort().Messages())
            out.push_back(m.request.text);
        return out;
    }
    // Returns the live record by reference, so tests and dialogs see each other's changes at once.
    tagTESTPOINTSETTINGS& Tp() { return DefaultRecords().TestPoints; }

    tagTESTPOINTSETTINGS m_savedTp;
    CProbeTable m_savedProbes;
};

TEST_F(TestPointDialogsTest, GenerationSetupCheckGivesTheFirstFailingReason)
{
    struct Case {
        bool topActive, bottomActive;
        int topLayer, bottomLayer;
        bool removeTop, removeBottom;
        const char* reason;  // null: passes
    };
    // An inactive side's target is not examined: {true, false, 5, -1} passes although the bottom
    // has none. With both sides active, one missing target is enough to fail, as in the row with
    // -1 and 6.
    const Case cases[] = {
        {true, true, -1, -1, false, false,
         "Neither Top nor Bottom test point layers are specified,\ncorrect in Test Point Setup."},
        {true, true, 5, 6, true, true,
         "Test point generation for Top and Bottom layers, Top and Bottom layers do not exist,\n"
         "assign layer types in Layer Setup."},
        {true, false, 5, -1, true, false,
         "Test point generation for Top layer, Top layer does not exist,\ncorrect in Test Point Setup."},
        {true, true, -1, 6, false, false, "Top test point layer must be set\ncorrect in Test Point Setup."},
        {true, false, 5, -1, false, false, nullptr},
        {false, false, 5, 6, false, false,
         "Neither Top nor Bottom side generation is active,\ncorrect in Test Point Setup."},
        {false, true, 5, 6, false, true,
         "Test point generation for Bottom layer, Bottom layer does not exist,\ncorrect in Test Point Setup."},
        {false, true, 5, -1, false, false, "Bottom test point layer must be set\ncorrect in Test Point Setup."},
        {true, true, 5, 6, false, false, nullptr},
    };
    for (const Case& c : cases) {
        // Giving the layer another type makes the board lack a Top layer for this row; the other
        // rows set the type back, so no row inherits the change.
        m_top->Type = c.removeTop ? LT_DRAWING : LT_TOP;
        m_bottom->Type = c.removeBottom ? LT_DRAWING : LT_BOTTOM;
        Tp().Top.Active = c.topActive;
        Tp().Bottom.Active = c.bottomActive;
        Tp().Top.SetTargetLayer(c.topLayer);
        Tp().Bottom.SetTargetLayer(c.bottomLayer);
        HeadlessUiPort().Clear();
        EXPECT_EQ(CheckGenerationSetup(*m_table, Tp(), true), c.reason == nullptr) << (c.reason ? c.reason : "pass");
        EXPECT_EQ(Warnings(), c.reason ? std::vector<std::string>{c.reason} : std::vector<std::string>{});
        // Without messages the verdict must be the same; the flag decides only whether a box is
        // shown.
        EXPECT_TRUE(CheckGenerationSetup(*m_table, Tp(), false) == (c.reason == nullptr));
    }
    // The last row left both sides active, so clearing both targets makes the check fail again for
    // the two calls that follow.
    Tp().Top.SetTargetLayer(-1);
    Tp().Bottom.SetTargetLayer(-1);
    HeadlessUiPort().Clear();
    EXPECT_FALSE(CheckGenerationSetup(*m_table, Tp(), false));
    EXPECT_TRUE(Warnings().empty()) << "no box without messages";
    // The targets are still -1, so a pass here can come only from the macro flag.
    GetDesignEnv().MacroRunning = 1;
    EXPECT_TRUE(CheckGenerationSetup(*m_table, Tp(), true)) << "a macro run is not checked";
    GetDesignEnv().MacroRunning = 0;
}

TEST_F(TestPointDialogsTest, SetupOpensWithTheSidesAndEnables)
{
    Tp().Top.SetTargetLayer(5);
    Tp().Top.UseSolderMask = true;
    Tp().Bottom.SetTargetLayer(-1);
    // Both mask options are on in the settings, yet the boxes open unticked until the board has a
    // matching mask layer.
    Tp().Bottom.UseSolderMask = true;
    Tp().FlyingProbe = true;
    CTestSetupDialog d(*m_table, Tp());
    EXPECT_TRUE(d.flyingProbe);
    EXPECT_TRUE(d.top);
    EXPECT_EQ(d.topLayerText, "6");
    EXPECT_FALSE(d.bottom) << "a side without a valid layer shows None, unticked";
    EXPECT_EQ(d.bottomLayerText, "None");
    EXPECT_FALSE(d.topMask) << "no mask layer";
    EXPECT_EQ(d.gridText, FormatCoord(254000));
    CTestSetupDialog::Enables e = d.GetEnables();
    EXPECT_TRUE(e.topLayer);
    EXPECT_FALSE(e.topMask);
    EXPECT_FALSE(e.bottomLayer);
    EXPECT_FALSE(e.fixture) << "flying probe";
    m_table->GetLayer(8)->Type = LT_MASK_TOP;
    // A second dialog is needed because the mask tick is worked out on opening; the first one was
    // built before the mask layer existed.
    CTestSetupDialog withMask(*m_table, Tp());
    EXPECT_TRUE(withMask.topMask);
    withMask.flyingProbe = false;
    e = withMask.GetEnables();
    EXPECT_TRUE(e.topMask);
    EXPECT_TRUE(e.fixture);
    // The arrow: the edit's layer preselected; a number that is no layer is refused.
    EXPECT_EQ(withMask.PickPreselect(true), 5);
    // The preselection is a zero-based index, 5 for the text "6", and -1 for "None".
    // TakePickedLayer takes the one-based number instead, so 7 becomes the text "7" and 0 is
    // refused.
    EXPECT_EQ(withMask.PickPreselect(false), -1);
    EXPECT_TRUE(withMask.TakePickedLayer(false, 7));
    EXPECT_EQ(withMask.bottomLayerText, "7");
    EXPECT_FALSE(withMask.TakePickedLayer(false, 0));
    EXPECT_EQ(withMask.bottomLayerText, "7");
}

TEST_F(TestPointDialogsTest, SetupOkRefusalsAndWhatTheyKeep)
{
    Pad(m_table->GetLayer(7), 0, 0);  // a drawing layer holding an item
    m_table->GetLayer(7)->Type = LT_DRAWING;
    struct Case {
        bool top, bottom;
        const char* topText;
        const char* bottomText;
        const char* refusal;
    };
    // Texts are one-based: "1" is layer 0, which is conductive, and "8" is layer 7, which holds
    // the pad. "abc" is refused like a missing layer, while "999" is a number without a layer and
    // gets its own message.
    const Case cases[] = {
        {false, false, "5", "6", "At least one side, top or bottom, must be set active."},
        {true, false, "None", "", "The top target layer must be specified when top side is active."},
        {true, true, "6", "abc", "The bottom target layer must be specified when bottom side is active."},
        {true, false, "999", "", "Invalid target layer."},
        {true, false, "1", "", "The test point target layer cannot be a conductive layer."},
        {false, true, "", "8", "The test point target layer must be empty."},
    };
    for (const Case& c : cases) {
        // Needed for each row because a refused Ok can already have stored part of the setup, such
        // as the top side in the row with "abc".
        Tp().ResetSides();
        HeadlessUiPort().Clear();
        CTestSetupDialog d(*m_table, Tp());
        d.top = c.top;
        d.bottom = c.bottom;
        d.topLayerText = c.topText;
        d.bottomLayerText = c.bottomText;
        d.flyingProbe = true;
        EXPECT_FALSE(d.Ok()) << c.refusal;
        EXPECT_EQ(d.Refusal(), c.refusal);
        EXPECT_EQ(Warnings(), std::vector<std::string>{c.refusal});
    }
    // The refused bottom side left the test type and the top side stored.
    Tp().ResetSides();
    CTestSetupDialog d(*m_table, Tp());
    d.flyingProbe = true;
    d.top = d.bottom = true;
    d.topLayerText = "6";
    d.bottomLayerText = "8";
    EXPECT_FALSE(d.Ok());
    EXPECT_TRUE(Tp().FlyingProbe);
    EXPECT_TRUE(Tp().Top.Active);
    EXPECT_EQ(Tp().Top.GetTargetLayer(), 5);
}

TEST_F(TestPointDialogsTest, SetupOkStoresTheSidesGridAndProbeMap)
{
    // Puts D11 in use on the board, which is how it gets into the rebuilt probe map below; SetUp
    // emptied that map.
    Pad(m_top, 0, 0, 11);
    Tp().Top.SetTargetLayer(7);
    Pad(m_table->GetLayer(7), 0, 0, 12);  // the current target already holds test points
    m_table->GetLayer(7)->Type = LT_DRAWING;
    m_table->GetLayer(9)->Type = LT_MASK_BOT;
    CTestSetupDialog d(*m_table, Tp());
    d.flyingProbe = false;
    d.top = d.bottom = true;
    d.topLayerText = "8";
    d.bottomLayerText = "7";
    // Both masks are ticked but only a bottom mask layer exists, so just the bottom's tick is
    // stored.
    d.topMask = d.bottomMask = true;
    d.gridText = FormatCoord(127000);
    ASSERT_TRUE(d.Ok()) << d.Refusal();
    EXPECT_EQ(Tp().Top.GetTargetLayer(), 7) << "the current layer skips the target check";
    EXPECT_EQ(Tp().Bottom.GetTargetLayer(), 6);
    EXPECT_FALSE(Tp().Top.UseSolderMask) << "no Mask Top layer";
    EXPECT_TRUE(Tp().Bottom.UseSolderMask);
    // With both sides active the current layer is the top's target.
    EXPECT_EQ(Tp().Layer, 7);
    EXPECT_EQ(Tp().GridSize, 127000);
    EXPECT_EQ(Tp().ProbeMap.count(11), 1u) << "an empty map is rebuilt";
    // Only the bottom ticked: the bottom's layer is the current one, the top inactive.
    CTestSetupDialog b(*m_table, Tp());
    b.top = false;
    ASSERT_TRUE(b.Ok());
    EXPECT_FALSE(Tp().Top.Active);
    EXPECT_EQ(Tp().Layer, 6);
}

TEST_F(TestPointDialogsTest, GenerationOptionsFollowTheFilter)
{
    Tp().Top.SetTargetLayer(5);
    Tp().Bottom.SetTargetLayer(6);
    Tp().Options = kTestPointEnds | kTestPointDoubleSided | kTestPointThroughBarrel;
    CTPGenerateDlg d(*m_table, Tp());
    EXPECT_TRUE(d.endsOnly);
    EXPECT_TRUE(d.doubleSided);
    EXPECT_TRUE(d.SideOptionsEnabled());
    // Switching to All disables the side options without unticking them: doubleSided stays true in
    // the dialog, yet Ok leaves its bit out.
    d.endsOnly = false;
    EXPECT_FALSE(d.SideOptionsEnabled());
    d.ignoreIsolated = true;
    d.drillOffset = true;
    ASSERT_TRUE(d.Ok());
    EXPECT_EQ(Tp().Options, kTestPointThroughBarrel | kTestPointExcludeIsolated | kTestPointDrillOffset)
        << "Probe Through Barrels stays set with All";
    d.endsOnly = true;
    d.doubleSided = true;
    d.throughBarrels = false;
    ASSERT_TRUE(d.Ok());
    // The isolated and drill offset ticks are still set from the first Ok, so their bits return;
    // the barrel bit goes because Ends lets its box count again.
    EXPECT_EQ(Tp().Options, kTestPointEnds | kTestPointDoubleSided | kTestPointExcludeIsolated | kTestPointDrillOffset);
    // One side only: both side options shown unchecked and disabled.
    Tp().Bottom.Active = false;
    CTPGenerateDlg one(*m_table, Tp());
    // The stored options still carry the double-sided bit, so the unticked box comes from the
    // inactive bottom side.
    EXPECT_FALSE(one.doubleSided);
    EXPECT_FALSE(one.SideOptionsEnabled());
    // A failing setup check keeps the dialog open and the options.
    Tp().Top.SetTargetLayer(-1);
    Tp().Bottom.SetTargetLayer(-1);
    // Had the refused Ok stored anything, this change would have cleared the Ends bit tested
    // below.
    one.endsOnly = false;
    EXPECT_FALSE(one.Ok());
    EXPECT_TRUE(Tp().Options & kTestPointEnds);
}

TEST_F(TestPointDialogsTest, ProbeSetupMapsUsedDcodes)
{
    Pad(m_top, 0, 0, 11);
    Pad(m_top, 100000, 0, 12);
    EXPECT_EQ(GetProbeCode(11), 1) << "a D-code never set";
    {
        CProbeSetupDialog cancelled(Apertures());
        ASSERT_EQ(cancelled.rows.size(), 2u);
        EXPECT_EQ(CProbeSetupDialog::DcodeText(cancelled.rows[0].dcode), "D11");
        EXPECT_EQ(cancelled.rows[0].probe, "1");
    }
    EXPECT_EQ(Tp().ProbeMap.size(), 2u) << "opening enters the new D-codes even when cancelled";
    CProbeSetupDialog d(Apertures());
    // Ok stores row by row and stops at the first bad one: 4 goes in for D11, then 13 is refused
    // and D12 keeps 1.
    d.rows[0].probe = "4";
    d.rows[1].probe = "13";
    EXPECT_FALSE(d.Ok());
    EXPECT_EQ(Warnings(), std::vector<std::string>{"Legal values are 1-12"});
    EXPECT_EQ(GetProbeCode(11), 4) << "rows before the refused one are stored";
    EXPECT_EQ(GetProbeCode(12), 1);
    for (const char* bad : {"0", "-2", "x"}) {
        d.rows[1].probe = bad;
        EXPECT_FALSE(d.Ok()) << bad;
    }
    d.rows[1].probe = "12";
    EXPECT_TRUE(d.Ok());
    EXPECT_EQ(GetProbeCode(12), 12);
    // Codes outside 1-12 never enter the map.
    EXPECT_FALSE(SetProbeCode(12, 13));
    EXPECT_FALSE(SetProbeCode(12, 0));
    EXPECT_EQ(GetProbeCode(12), 12);
    // Resetting returns the codes to 1 but keeps an entry for each of the two D-codes in use.
    ResetProbeCodes(Apertures());
    EXPECT_EQ(GetProbeCode(11), 1);
    EXPECT_EQ(Tp().ProbeMap.size(), 2u);
}

TEST_F(TestPointDialogsTest, ProbeTableEntriesAndDialog)
{
    tagPROBEENTRY e;
    // Entry numbers run from 0 to 12; both neighbours of that range are refused for reading and
    // for writing.
    for (int n : {-1, 13, 100}) {
        EXPECT_FALSE(GetProbeEntry(n, e)) << n;
        EXPECT_FALSE(SetProbeEntry(n, e)) << n;
    }
    CommandSettingsRecords().Probes = {};
    ASSERT_TRUE(GetProbeEntry(0, e));
    EXPECT_EQ(e.Diameter, 58420);
    EXPECT_EQ(e.MaxDeflection, 330200);
    EXPECT_EQ(e.Length, 7620000);
    // The text holds diameter, deflection and length in that order, as the row checks below
    // confirm.
    ASSERT_TRUE(ReadProbeEntry("58420 330200 7620000", e));
    ASSERT_TRUE(SetProbeEntry(3, e));
    tagPROBEENTRY undefined;
    // A diameter of -1 marks an undefined probe, which the dialog shows as "<undefined>".
    undefined.Diameter = -1;
    ASSERT_TRUE(SetProbeEntry(5, undefined));
    CProbeTableDlg d;
    // The rows cover codes 1 to 12, so row i shows entry i + 1 and entry 0 has no row.
    ASSERT_EQ(d.rows.size(), 12u);
    EXPECT_EQ(d.rows[2].code, 3);
    EXPECT_EQ(d.rows[2].diameter, FormatCoord(58420));
    EXPECT_EQ(d.rows[2].deflection, FormatCoord(330200));
    EXPECT_EQ(d.rows[2].length, FormatCoord(7620000));
    EXPECT_EQ(d.rows[4].diameter, "<undefined>");
    d.rows[0].length = FormatCoord(2540000);
    ASSERT_TRUE(d.Ok());
    // Ok writes back the untouched rows too, so entry 5 changes from -1 to 0 although nobody
    // edited it.
    ASSERT_TRUE(GetProbeEntry(5, e));
    EXPECT_EQ(e.Diameter, 0) << "<undefined> is no number";
    ASSERT_TRUE(GetProbeEntry(1, e));
    EXPECT_EQ(e.Length, 2540000);
    EXPECT_TRUE(e.Defined);
    ASSERT_TRUE(GetProbeEntry(3, e));
    EXPECT_EQ(e.Diameter, 58420);
}

TEST_F(TestPointDialogsTest, SidesByLayerAndTheGeneratedLayersCheck)
{
    Tp().Top.SetTargetLayer(5);
    Tp().Bottom.SetTargetLayer(6);
    EXPECT_EQ(GetSide(Tp(), 5), &Tp().Top);
    EXPECT_EQ(GetSide(Tp(), 6), &Tp().Bottom);
    EXPECT_EQ(GetSide(Tp(), 7), nullptr);
    // Finding the side also makes its target the current layer, hence the check of Layer after
    // each successful call.
    EXPECT_EQ(FirstActiveSide(*m_table, Tp()), &Tp().Top);
    EXPECT_EQ(Tp().Layer, 5);
    Tp().Top.Active = false;
    EXPECT_EQ(FirstActiveSide(*m_table, Tp()), &Tp().Bottom);
    EXPECT_EQ(Tp().Layer, 6);
    // The bottom is still active, but a side without a target does not count.
    Tp().Bottom.SetTargetLayer(-1);
    EXPECT_EQ(FirstActiveSide(*m_table, Tp()), nullptr);

    Tp().Top.Active = true;
    Tp().Bottom.SetTargetLayer(6);
    // A plain pad is enough to make the layer count as filled.
    Pad(m_table->GetLayer(5), 0, 0, 12);
    EXPECT_FALSE(CheckGeneratedLayers(*m_table, Tp(), false)) << "the bottom layer is empty";
    EXPECT_EQ(Warnings(), std::vector<std::string>{"Test Point layer not previously generated or is empty."});
    EXPECT_TRUE(Tp().Present) << "the top side passed";
    // A deleted item still counts as one.
    Pad(m_table->GetLayer(6), 0, 0, 12);
    CLayer* bottom = m_table->GetLayer(6);
    ASSERT_TRUE(bottom->DeleteItem(bottom->GetItem(0), false, false, true));
    EXPECT_TRUE(CheckGeneratedLayers(*m_table, Tp(), false));
    Tp().Top.SetTargetLayer(-1);
    EXPECT_FALSE(CheckGeneratedLayers(*m_table, Tp(), false));
    EXPECT_FALSE(Tp().Present);
    // The setup is the one that just failed, so only the last argument turns the result into a
    // pass.
    EXPECT_TRUE(CheckGeneratedLayers(*m_table, Tp(), true)) << "record-only mode";
}

}  // namespace
