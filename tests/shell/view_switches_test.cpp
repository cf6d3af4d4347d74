// Stepping the current tool, stencil step, mill tab, D-code and layer, and the fill-mode cycle.
#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "apertures/ApShapeIcons.h"
#include "apertures/Aperture.h"
#include "layers/Layer.h"
#include "layers/StackupEditorData.h"
#include "nc/tools/NCToolTable.h"
#include "shell/Dispatcher.h"
#include "shell/ViewSwitches.h"

namespace {

using shelltest::ShellTest;

TEST(ViewStepTest, Tools)
{
    struct Case {
        std::vector<int> tools;
        int current;
        int next;
        int previous;
    };
    // The list wraps at both ends. A current tool that is not listed steps to its neighbours by
    // number: from 5 in 1, 3, 7 the next is 7 and the previous 3. An empty list leaves the current
    // tool as it is.
    const Case cases[] = {
        {{1, 3, 7}, 7, 1, 3}, {{1, 3, 7}, 1, 3, 7}, {{1, 3, 7}, 3, 7, 1},
        {{1, 3, 7}, 5, 7, 3}, {{4}, 4, 4, 4},       {{}, 2, 2, 2},
    };
    for (const Case& c : cases) {
        // The trace names the current value of the failing row, since the checks themselves share
        // the same lines for the whole table.
        SCOPED_TRACE(c.current);
        EXPECT_EQ(NextTool(c.tools, c.current), c.next);
        EXPECT_EQ(PreviousTool(c.tools, c.current), c.previous);
    }
}

TEST(ViewStepTest, StencilStepsAndMillTabs)
{
    struct Case {
        std::vector<int> list;
        int current;
        int next;
        int previous;
    };
    // Unlike tools, an empty list gives 0 and not the current value. A sole step is chosen
    // whatever the current one is, and an unlisted 9 among several goes to the first step forwards
    // but to 0 backwards.
    const Case steps[] = {
        {{}, 5, 0, 0},        {{5}, 9, 5, 5},       {{4, 5, 6}, 5, 6, 4},
        {{4, 5, 6}, 6, 4, 5}, {{4, 5, 6}, 4, 5, 6}, {{4, 5, 6}, 9, 4, 0},
    };
    for (const Case& c : steps) {
        SCOPED_TRACE(c.current);
        EXPECT_EQ(NextStencilStep(c.list, c.current), c.next);
        EXPECT_EQ(PreviousStencilStep(c.list, c.current), c.previous);
    }
    // Mill tabs differ from stencil steps when the current value is not listed: 0 goes to the
    // first tab in either direction, while an unknown 9 gives 0 both ways.
    const Case tabs[] = {
        {{}, 5, 0, 0},        {{5}, 0, 5, 5},       {{4, 5, 6}, 0, 4, 4}, {{4, 5, 6}, 5, 6, 4},
        {{4, 5, 6}, 6, 4, 5}, {{4, 5, 6}, 4, 5, 6}, {{4, 5, 6}, 9, 0, 0},
    };
    for (const Case& c : tabs) {
        SCOPED_TRACE(c.current);
        // The mill tab functions take 64-bit values, so the list is widened here and one Case
        // struct can serve both tables.
        std::vector<std::int64_t> list(c.list.begin(), c.list.end());
        EXPECT_EQ(NextMillTab(list, c.current), c.next);
        EXPECT_EQ(PreviousMillTab(list, c.current), c.previous);
    }
}

using ViewSwitchTest = ShellTest;

TEST_F(ViewSwitchTest, LayersWrapRound)
{
    const int last = m_table->GetCount() - 1;
    struct Case {
        int from;
        bool forward;
        int to;
    };
    const Case cases[] = {{last, true, 0}, {0, false, last}, {3, true, 4}, {3, false, 2}};
    for (const Case& c : cases) {
        // Set afresh for each row, so no case depends on where the one before it ended.
        GetDesignEnv().ActiveLayer = c.from;
        c.forward ? NextLayer() : PreviousLayer();
        EXPECT_EQ(GetDesignEnv().ActiveLayer, c.to);
    }
    GetDesignEnv().DesignLoaded = 0;
    NextLayer();
    // The last row stepped from layer 3 back to 2, and without a loaded design NextLayer leaves it
    // there.
    EXPECT_EQ(GetDesignEnv().ActiveLayer, 2);
}

TEST_F(ViewSwitchTest, ItemSteppingFollowsTheLayerKind)
{
    GetDesignEnv().ActiveLayer = 0;
    GetDesignEnv().CurrentDcode = 11;
    NextCurrentItem();
    // The defined D-codes are 10, 11 and 20, so stepping skips the undefined numbers between 11
    // and 20 and then wraps from 20 to 10.
    EXPECT_EQ(GetDesignEnv().CurrentDcode, 20);
    NextCurrentItem();
    EXPECT_EQ(GetDesignEnv().CurrentDcode, 10);
    PreviousCurrentItem();
    EXPECT_EQ(GetDesignEnv().CurrentDcode, 20);

    // Without a design nothing steps.
    GetDesignEnv().DesignLoaded = 0;
    NextCurrentItem();
    EXPECT_EQ(GetDesignEnv().CurrentDcode, 20);
}

TEST_F(ViewSwitchTest, LayerBarChoiceGoesToTheDcode)
{
    GetDesignEnv().ActiveLayer = 0;
    SelectFromLayerBar(11);
    EXPECT_EQ(GetDesignEnv().CurrentDcode, 11);
    SelectFromLayerBar(12);  // not defined
    // Choosing an undefined D-code is ignored, so the earlier choice of 11 stays.
    EXPECT_EQ(GetDesignEnv().CurrentDcode, 11);
}

TEST_F(ViewSwitchTest, TheLayerBarListsLayersAndDcodesAndTakesAChoice)
{
    GetDesignEnv().ActiveLayer = 0;
    GetDesignEnv().CurrentDcode = 11;
    const tagLAYERBARLIST layers = LayerBarLayers();
    ASSERT_EQ(layers.values.size(), static_cast<std::size_t>(m_table->GetCount()));
    EXPECT_EQ(layers.selected, 0);
    EXPECT_EQ(layers.labels[0], m_table->GetLayer(0)->GetLabel());
    // rfind from position 0 compares equal to 0 just when the label starts with this text. Labels
    // count layers from one, so index 0 reads "L1:".
    EXPECT_EQ(layers.labels[0].rfind("L1:", 0), 0u);
    const tagLAYERBARLIST items = LayerBarItems();
    EXPECT_EQ(items.values, (std::vector<std::int64_t>{10, 11, 20}));
    ASSERT_EQ(items.labels.size(), 3u);
    EXPECT_EQ(items.labels[0].rfind("D10: Round ", 0), 0u) << items.labels[0];
    EXPECT_EQ(items.labels[2].rfind("D20: Round ", 0), 0u) << items.labels[2];
    // The prefix "D11: Round " is 11 characters long, so the search starts at the first character
    // of the size.
    EXPECT_EQ(items.labels[1].find_first_of(" \t", 11), std::string::npos) << "no space inside the size";
    // The selection is a row number and not a D-code: 11 is the second of 10, 11, 20. The choose
    // functions below take the value instead.
    EXPECT_EQ(items.selected, 1);

    ChooseItemFromLayerBar(20);
    EXPECT_EQ(GetDesignEnv().CurrentDcode, 20);
    ChooseLayerFromLayerBar(3);
    EXPECT_EQ(GetDesignEnv().ActiveLayer, 3);
    EXPECT_EQ(LayerBarLayers().selected, 3);
    ChooseLayerFromLayerBar(m_table->GetCount() + 50);
    EXPECT_EQ(GetDesignEnv().ActiveLayer, 3) << "an invalid layer changes nothing";

    GetDesignEnv().DesignLoaded = 0;
    EXPECT_TRUE(LayerBarLayers().labels.empty());
    EXPECT_TRUE(LayerBarItems().labels.empty());
}

TEST_F(ViewSwitchTest, NewDesignDropsTheCommand)
{
    // The callback fails the test if it runs, so this shows that the command is dropped silently
    // as well as ended.
    SetActiveCommand([](std::intptr_t) { FAIL() << "no call back"; }, 0, nullptr, 0);
    StartNewDesign();
    EXPECT_EQ(IsCommandActive(), 0);
}

}  // namespace

TEST_F(ViewSwitchTest, AnEmptyApertureListOffersUndefinedD10AndAnNcLayerItsTools)
{
    GetDesignEnv().ActiveLayer = 0;
    m_apertures->Clear(false);
    tagLAYERBARLIST items = LayerBarItems();
    EXPECT_EQ(items.values, (std::vector<std::int64_t>{10}));
    // With no apertures the bar still offers one row, and that row is selected. The space at the
    // end of the label is part of the expected text.
    EXPECT_EQ(items.labels, (std::vector<std::string>{"D10: Undefined "}));
    EXPECT_EQ(items.selected, 0);

    CNCToolTable* tools = m_table->GetLayer(1)->GetNCToolTable();
    ASSERT_NE(tools, nullptr);
    tools->AddSimpleTool(3, NC_TOOL_DRILL, 2540, NC_USAGE_BOTH, 0);
    GetDesignEnv().ActiveLayer = 1;
    items = LayerBarItems();
    // On an NC layer the values are tool numbers from that layer's own table, not D-codes. Tool 3
    // is shown padded to two digits, as "T03".
    ASSERT_EQ(items.values, (std::vector<std::int64_t>{3}));
    EXPECT_EQ(items.labels[0].rfind("T03 ", 0), 0u) << items.labels[0];
    EXPECT_EQ(items.labels[0], tools->FindTool(3)->GetListText());
}

TEST(LayerBarIconsTest, ShapesToolsAndTallRectanglesGetTheirIcons)
{
    struct Case {
        int shape, width, height, icon;
    };
    // Rectangles and oblongs have a second icon when taller than wide: 20 by 10 gives 3 or 4, and
    // 10 by 20 gives 16 or 17. An ellipse of 10 by 20 still gets 14, and an unknown shape such as
    // 99 falls back to the undefined icon 0.
    const Case cases[] = {
        {ApShapeUndef, 0, 0, 0},        {ApShapeRound, 10, 10, 1},       {ApShapeSquare, 10, 10, 2},
        {ApShapeRectangle, 20, 10, 3},  {ApShapeRectangle, 10, 20, 16},  {ApShapeOblong, 20, 10, 4},
        {ApShapeOblong, 10, 20, 17},    {ApShapeEllipse, 10, 20, 14},    {ApShapeCustom, 10, 10, 15},
        {99, 10, 10, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DcodeIconIndex(c.shape, c.width, c.height), c.icon) << c.shape << " " << c.width << "x" << c.height;
    EXPECT_EQ(NCToolIconIndex(NC_TOOL_DRILL), 1);
    EXPECT_EQ(NCToolIconIndex(NC_TOOL_MILL), 2);
    // A tool for both uses has no icon of its own and shares 0 with values outside the known
    // types.
    EXPECT_EQ(NCToolIconIndex(NC_TOOL_BOTH), 0);
    EXPECT_EQ(NCToolIconIndex(7), 0);
}

TEST_F(ViewSwitchTest, LayerRowsShowTheirTypeOrUnusedAndCopperToCopperKeepsTheDcodeRows)
{
    m_table->GetLayer(2)->Type = LT_UNDEFINED;
    m_table->GetLayer(3)->Type = LT_UNDEFINED;
    // This single flash is what separates layers 2 and 3. Both are undefined, but the empty one
    // gets the unused icon and the one with data keeps the icon of its type.
    ASSERT_TRUE(m_table->GetLayer(3)->AddFlash({0, 0}, 10, 0, 0, 0, false));
    m_table->GetLayer(4)->Type = LT_BOTTOM;
    const tagLAYERBARLIST layers = LayerBarLayers();
    // Guards the reads up to icons[4] below.
    ASSERT_GE(layers.icons.size(), 5u);
    EXPECT_EQ(layers.icons.size(), layers.labels.size());
    EXPECT_EQ(layers.iconSet, tagLAYERBARLIST::IconSet::Layers);
    EXPECT_EQ(layers.icons[0], LayerTypeIconIndex(LT_TOP));
    EXPECT_EQ(layers.icons[1], LayerTypeIconIndex(LT_NC));
    EXPECT_EQ(layers.icons[2], kUnusedLayerIcon);
    EXPECT_EQ(layers.icons[3], LayerTypeIconIndex(LT_UNDEFINED)) << "an undefined layer with data";
    EXPECT_EQ(layers.icons[4], LayerTypeIconIndex(LT_BOTTOM));

    m_apertures->SetShape(30, ApShapeRectangle, 1000, 3000, 0, -1);
    GetDesignEnv().ActiveLayer = 0;
    const tagLAYERBARLIST onTop = LayerBarItems();
    EXPECT_EQ(onTop.iconSet, tagLAYERBARLIST::IconSet::Dcodes);
    // D30 is 1000 wide and 3000 high, so it takes the tall rectangle icon 16 after the three round
    // D-codes.
    EXPECT_EQ(onTop.icons, (std::vector<int>{1, 1, 1, 16}));
    // The same rows on another copper layer: the bar has nothing to refill.
    GetDesignEnv().ActiveLayer = 4;
    EXPECT_EQ(LayerBarItems(), onTop);
    GetDesignEnv().ActiveLayer = 1;
    EXPECT_EQ(LayerBarItems().iconSet, tagLAYERBARLIST::IconSet::Tools);
}
