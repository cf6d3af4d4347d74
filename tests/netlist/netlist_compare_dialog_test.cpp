// "External Netlist Comparison" over the compare settings: what opening shows, how the test-point
// options follow the proposal and 2199, the layer buttons, and what Run stores.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>

#include "NetlistDesignFixture.h"
#include "appsvc/CommandSettings.h"
#include "layers/LayerSelect.h"
#include "layers/LayerTable.h"
#include "netlist/external/NetlistCompareDialog.h"
#include "platform/Settings.h"

namespace {

// Checks the comparison dialog's logic without a real window: a scripted layer selector stands in
// for the one the layer buttons open, and the fixture registers it for the length of each test.
// The tests build the dialog from settings, an optional pair of proposed layers and an access data
// flag, change its controls, then read back its state. Layers are zero-based in the proposal and
// the settings but one-based in the edit texts, so proposal (0, 3) shows as "1" and "4". Run
// writes through to the fixture's settings object and to the "NLC" section.
struct ScriptedLayerSelect final : ILayerSelectWindow {
    bool ShowLayerSelect(CLayerSelectModel& dialog) override
    {
        ++shown;
        // Taken before the script runs, so it holds what the dialog passed in and not what the
        // script clicked.
        preset = dialog.Result();
        if (script)
            script(dialog);
        return ok;
    }
    int shown = 0;
    std::vector<int> preset;
    std::function<void(CLayerSelectModel&)> script;
    bool ok = true;
};

class NetlistCompareDialogTest : public NetlistDesignTest {
protected:
    void SetUp() override
    {
        NetlistDesignTest::SetUp();
        SetLayerSelectWindow(&window);
    }
    void TearDown() override
    {
        // Unregistered here because the window is a member and goes away with the fixture.
        SetLayerSelectWindow(nullptr);
        NetlistDesignTest::TearDown();
    }
    ScriptedLayerSelect window;
    tagNLCSETTINGS settings;
};

TEST_F(NetlistCompareDialogTest, OpeningShowsTheSettingsAndTheProposedLayers)
{
    settings.Opens = false;
    settings.PadSizeDifference = false;
    settings.AssignUserData = false;
    // Zero-based, so this would read "2"; the cases expect the proposal's layers, or empty text,
    // instead.
    settings.TopLayer = 1;
    settings.BottomLayer = 999;  // not a layer: stays empty
    // Stored as on, yet the case without a proposal expects the option to open unticked.
    settings.AddTestPoints = true;
    struct Case {
        const char* what;
        std::optional<std::pair<int, int>> proposal;
        bool access;
        const char *top, *bottom;
        bool addTp, use099, available;
    };
    const Case cases[] = {
        {"proposal with access data", std::make_pair(0, 3), true, "1", "4", true, true, true},
        {"proposal without access data", std::make_pair(2, 1), false, "3", "2", true, false, true},
        {"no proposal", std::nullopt, true, "", "", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CNetlistCompareDialog d(settings, m_table, c.proposal, c.access);
        EXPECT_TRUE(d.shorts);
        EXPECT_FALSE(d.opens);
        EXPECT_TRUE(d.noCopper);
        EXPECT_FALSE(d.padSizes);
        EXPECT_TRUE(d.assignNetNames);
        EXPECT_FALSE(d.assignUserData);
        EXPECT_EQ(d.topLayerText, c.top);
        EXPECT_EQ(d.bottomLayerText, c.bottom);
        EXPECT_EQ(d.addTestPoints, c.addTp);
        EXPECT_EQ(d.use099, c.use099);
        EXPECT_EQ(d.TestLayersAvailable(), c.available);
    }
}

TEST_F(NetlistCompareDialogTest, TickingAddTestPointsEnablesTheLayerControlsOnlyWithLayers)
{
    struct Case {
        std::optional<std::pair<int, int>> proposal;
        bool access;
        bool ticked;
        bool edits, use099;
    };
    // The layer edits need both the tick and a proposal, and the 099 option needs access data as
    // well. In the fourth case the tick itself is kept although nothing is enabled by it.
    const Case cases[] = {
        {std::make_pair(0, 1), true, true, true, true},   {std::make_pair(0, 1), true, false, false, false},
        {std::make_pair(0, 1), false, true, true, false}, {std::nullopt, true, true, false, false},
        {std::nullopt, true, false, false, false},
    };
    for (const Case& c : cases) {
        CNetlistCompareDialog d(settings, m_table, c.proposal, c.access);
        d.SetAddTestPoints(c.ticked);
        EXPECT_EQ(d.addTestPoints, c.ticked);
        EXPECT_EQ(d.LayerEditsEnabled(), c.edits);
        EXPECT_EQ(d.Use099Enabled(), c.use099);
    }
}

TEST_F(NetlistCompareDialogTest, LayerButtonsPresetTheEditsLayersAndWriteRangeText)
{
    CNetlistCompareDialog d(settings, m_table, std::make_pair(0, 1), true);
    d.SetAddTestPoints(true);
    d.topLayerText = "1,3:4";
    window.script = [](CLayerSelectModel& m) {
        // Only a top-level row of layer 0 that is set gets clicked, whatever its position in the
        // list.
        for (size_t r = 0; r < m.Rows().size(); ++r)
            if (m.Rows()[r].parent < 0 && !m.Rows()[r].isSet && m.Rows()[r].layer == 0)
                m.ClickCheck(static_cast<int>(r));  // layer 1 off
    };
    EXPECT_TRUE(d.PickLayers(true));
    // "1,3:4" expands to layers 1, 3 and 4, zero-based 0, 2 and 3; without layer 1 the rest is
    // written back as the range "3:4".
    EXPECT_EQ(window.preset, (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(d.topLayerText, "3:4");
    EXPECT_EQ(d.bottomLayerText, "2");

    // Cancel keeps the text; with the controls disabled the dialog is not opened.
    window.ok = false;
    EXPECT_FALSE(d.PickLayers(false));
    EXPECT_EQ(d.bottomLayerText, "2");
    d.SetAddTestPoints(false);
    // Reset because the two earlier picks were counted as well.
    window.shown = 0;
    EXPECT_FALSE(d.PickLayers(true));
    EXPECT_EQ(window.shown, 0);
}

TEST_F(NetlistCompareDialogTest, RunStoresTheControlsAndWritesTheSection)
{
    CNetlistCompareDialog d(settings, m_table, std::make_pair(0, 1), true);
    d.shorts = false;
    d.use099 = false;
    d.SetAddTestPoints(true);
    // Only the first layer of a text is stored, less one: "1,3:5" gives 0 and "12" gives 11. A
    // leading blank is skipped, and text without a layer number gives -1.
    const std::pair<const char*, int> edits[] = {{"", -1}, {"1,3:5", 0}, {"12", 11}, {" 7", 6}, {"None", -1}};
    for (const auto& [text, stored] : edits) {
        SCOPED_TRACE(text);
        d.topLayerText = text;
        d.bottomLayerText = "2";
        EXPECT_TRUE(d.Run());
        EXPECT_EQ(settings.TopLayer, stored);
        EXPECT_EQ(settings.BottomLayer, 1);
        // The default -7 matches no expected value, so a missing entry cannot pass for a stored
        // one.
        EXPECT_EQ(AppSettings().GetInt("NLC", "Top Layer", -7), stored);
    }
    EXPECT_FALSE(settings.Shorts);
    // Stays off although add test points was ticked after it was cleared.
    EXPECT_FALSE(settings.Use099);
    EXPECT_TRUE(settings.AddTestPoints);
    EXPECT_EQ(AppSettings().GetInt("NLC", "Shorts", 7), 0);
    EXPECT_EQ(AppSettings().GetInt("NLC", "Use 099", 7), 0);
}

}  // namespace
