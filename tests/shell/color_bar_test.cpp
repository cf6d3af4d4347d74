// The layer colour bar's rows and clicks over a small design: layer 1 Top, layer 2 NC, the rest of
// undefined type.
#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "appsvc/Options.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "model/DbItem.h"
#include "netlist/external/ExternalNets.h"
#include "shell/ColorBar.h"
#include "shell/MacroShellPort.h"

namespace {

// Exercises CColorBarModel, which turns the layer table into display rows and turns clicks on rows
// into layer changes. A test sets up layers and profile values, builds the model, clicks or
// refreshes, and then looks at the layers, the rows and the redraws recorded by the shell fixture.
// Row numbers differ from layer numbers once unused layers are left out, so RowOfLayer translates
// and gives -1 for a layer without a row. Rows may move or vanish after a refresh, so they have to
// be looked up again.
class ColorBarTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        shelltest::ShellTest::SetUp();
        for (int i = 0; i < m_table->GetCount(); ++i) {
            // Names count from 1: layer index 2 is "L3".
            m_table->GetLayer(i)->SetLyrName(("L" + std::to_string(i + 1)).c_str());
            m_table->GetLayer(i)->Visibility = 1;
        }
        GetDesignEnv().ActiveLayer = 0;
        GetDesignEnv().ColorBarAutoRedraw = 1;
        GetDesignEnv().ColorBarControlsLayerSets = 1;
    }
    void Flash(int layer, uint32_t flags = 0)
    {
        // A failed ASSERT in this helper ends just the helper, not the test that called it.
        ASSERT_TRUE(m_table->GetLayer(layer)->AddFlash({0, 0}, 10, flags, 0, 0, false));
    }
    // Counts over everything recorded so far, so a test that checks several clicks clears views in
    // between.
    int Redraws() const { return static_cast<int>(std::count(views.begin(), views.end(), ViewOp::Redraw)); }
};

TEST_F(ColorBarTest, WithoutUnusedAnEmptyOtherLayerHasARowOnlyWhileActive)
{
    // The profile value goes in before the model is made, since the constructor already reads it.
    ProfilePutInt("Settings", "ColorBar ShowUnused", 0);
    CColorBarModel bar;
    EXPECT_FALSE(bar.ShowUnused());
    bar.Rebuild();
    // Layer index 2 has no type and no items, so it gets no row while unused layers are left out.
    EXPECT_EQ(bar.RowOfLayer(2), -1);
    EXPECT_GE(bar.RowOfLayer(0), 0);
    EXPECT_GE(bar.RowOfLayer(1), 0);  // a typed layer keeps its row while empty

    GetEnvironment().SetActiveLayer(2, false);
    // Changing the active layer does not by itself update the model here; this call adds the row
    // for the new active layer and drops it again once another layer is active.
    bar.RefreshActiveRow();
    ASSERT_GE(bar.RowOfLayer(2), 0);
    const tagCOLORBARROW& row = bar.Rows()[static_cast<size_t>(bar.RowOfLayer(2))];
    EXPECT_EQ(row.number, "3");
    EXPECT_EQ(row.icon, kColorBarUnusedIcon);
    EXPECT_EQ(row.textColor, kColorBarActiveText);

    GetEnvironment().SetActiveLayer(0, false);
    bar.RefreshActiveRow();
    EXPECT_EQ(bar.RowOfLayer(2), -1);
}

TEST_F(ColorBarTest, ToggleShowUnusedRebuildsAndIsStored)
{
    CColorBarModel bar;
    bar.Rebuild();
    // With nothing stored in the profile unused layers are shown, so there is a row for every
    // layer.
    EXPECT_EQ(static_cast<int>(bar.Rows().size()), m_table->GetCount());
    bar.ToggleShowUnused();
    // The two left are the layers with a type, Top and NC, although both are empty.
    EXPECT_EQ(bar.Rows().size(), 2u);
    EXPECT_EQ(ProfileGetInt("Settings", "ColorBar ShowUnused", 1), 0);
}

TEST_F(ColorBarTest, TheMacroShellSwitchesUnusedLayersOfTheShownBar)
{
    CProgramMacroShell shell;
    EXPECT_EQ(shell.ShowUnusedLayers(false), -1);  // no bar
    ProfilePutInt("Settings", "ColorBar ShowUnused", 1);
    CColorBarModel bar;
    bar.Rebuild();
    // The macro shell has no reference to the model; it reaches the bar through ShownColorBar,
    // which knows it by now.
    EXPECT_EQ(ShownColorBar(), &bar);
    // The result is the former state, 1 for shown, not the new one.
    EXPECT_EQ(shell.ShowUnusedLayers(false), 1);
    EXPECT_FALSE(bar.ShowUnused());
    EXPECT_EQ(bar.Rows().size(), 2u);
    EXPECT_EQ(ProfileGetInt("Settings", "ColorBar ShowUnused", 1), 0);
    // The same value again leaves the profile as it is.
    ProfilePutInt("Settings", "ColorBar ShowUnused", 7);
    EXPECT_EQ(shell.ShowUnusedLayers(false), 0);
    EXPECT_EQ(ProfileGetInt("Settings", "ColorBar ShowUnused", 1), 7);
    EXPECT_EQ(shell.ShowUnusedLayers(true), 0);
    EXPECT_EQ(static_cast<int>(bar.Rows().size()), m_table->GetCount());
}

TEST_F(ColorBarTest, ACheckClickOnASelectedRowSwitchesEverySelectedRow)
{
    Flash(0);
    CColorBarModel bar;
    bar.Rebuild();
    // The selection is given as row numbers, so the layers are translated first.
    const int r0 = bar.RowOfLayer(0), r2 = bar.RowOfLayer(2), r3 = bar.RowOfLayer(3);
    // Layer index 0 is the one here with an item, so switching the group changes the picture and
    // the call reports a redraw.
    EXPECT_TRUE(bar.ClickCheck(r2, {r0, r2, r3}, false));
    for (int layer : {0, 2, 3})
        EXPECT_EQ(m_table->GetLayer(layer)->Visibility, 0) << layer;
    EXPECT_FALSE(bar.Rows()[static_cast<size_t>(r3)].checked);
    // Three layers were switched but the views are redrawn once.
    EXPECT_EQ(Redraws(), 1);

    // An unselected row clicked: only it.
    bar.ClickCheck(bar.RowOfLayer(4), {r0, r2}, false);
    EXPECT_EQ(m_table->GetLayer(4)->Visibility, 0);
    // Still hidden from the first click. Had the selection been applied, this layer would have
    // been switched back on.
    EXPECT_EQ(m_table->GetLayer(0)->Visibility, 0);
    EXPECT_EQ(m_table->GetLayer(5)->Visibility, 1);
}

TEST_F(ColorBarTest, CtrlInvertsAutoRedrawForCheckClicks)
{
    Flash(0);
    CColorBarModel bar;
    bar.Rebuild();
    const int r0 = bar.RowOfLayer(0);
    struct Case {
        int autoRedraw;
        bool ctrl;
        bool redraws;
    };
    // A redraw happens when exactly one of the two holds, automatic redraw or Ctrl: 1 without Ctrl
    // redraws, 1 with Ctrl does not, and 0 is the reverse.
    for (const Case& c : {Case{1, false, true}, Case{1, true, false}, Case{0, false, false}, Case{0, true, true}}) {
        views.clear();
        GetDesignEnv().ColorBarAutoRedraw = c.autoRedraw;
        EXPECT_EQ(bar.ClickCheck(r0, {}, c.ctrl), c.redraws) << c.autoRedraw << c.ctrl;
        EXPECT_EQ(Redraws(), c.redraws ? 1 : 0);
    }
    // An empty layer alone never redraws.
    views.clear();
    EXPECT_FALSE(bar.ClickCheck(bar.RowOfLayer(3), {}, false));
    EXPECT_EQ(Redraws(), 0);
}

TEST_F(ColorBarTest, AClearLayerOrClearItemsShowTheDot)
{
    Flash(0);
    Flash(3, IF_CLEAR);
    // A clear polarity on the layer itself is enough for the dot, even without items.
    m_table->GetLayer(4)->Polarity = 0;
    CColorBarModel bar;
    bar.Rebuild();
    EXPECT_FALSE(bar.Rows()[static_cast<size_t>(bar.RowOfLayer(0))].dot);
    EXPECT_TRUE(bar.Rows()[static_cast<size_t>(bar.RowOfLayer(3))].dot);
    EXPECT_TRUE(bar.Rows()[static_cast<size_t>(bar.RowOfLayer(4))].dot);
    // The text colour follows the items and not the dot: a layer with a clear flash has the normal
    // colour, an empty clear layer the empty one.
    EXPECT_EQ(bar.Rows()[static_cast<size_t>(bar.RowOfLayer(3))].textColor, kColorBarNormalText);
    EXPECT_EQ(bar.Rows()[static_cast<size_t>(bar.RowOfLayer(4))].textColor, kColorBarEmptyText);
}

TEST_F(ColorBarTest, AChangedLayerCountRebuildsAndNewItemsReachTheRows)
{
    ProfilePutInt("Settings", "ColorBar ShowUnused", 0);
    CColorBarModel bar;
    bar.Rebuild();
    const size_t before = bar.Rows().size();
    Flash(3);
    bar.Refresh();  // items came: the layer gets a row
    EXPECT_GE(bar.RowOfLayer(3), 0);
    EXPECT_EQ(bar.Rows().size(), before + 1);

    // The new layer takes index 1 and pushes the later ones up, so the flash on index 3 is now
    // found at index 4.
    ASSERT_NE(m_table->InsertLayer(1, false), nullptr);
    m_table->GetLayer(1)->Type = LT_TOP;
    bar.Refresh();
    EXPECT_GE(bar.RowOfLayer(4), 0);  // the layer with items moved up one
    // Index 3 now holds the former index 2, which is untyped and empty and therefore has no row.
    EXPECT_EQ(bar.RowOfLayer(3), -1);
}

TEST_F(ColorBarTest, LabelsNameTheFirstNormalSetAndComposites)
{
    CLayerSet* a = m_table->GetLayerSets()->Create(LSK_NORMAL, "Outer");
    a->AddLayer(2);
    a->AddLayer(3);
    CLayerSet* b = m_table->GetLayerSets()->Create(LSK_NORMAL, "Other");
    b->AddLayer(3);
    EXPECT_EQ(CColorBarModel::LayerLabel(*m_table, *m_table->GetLayer(2)), "L3 <Outer>");
    // A layer in more than one set is labelled with the set created first, and the star tells that
    // there are others.
    EXPECT_EQ(CColorBarModel::LayerLabel(*m_table, *m_table->GetLayer(3)), "L4 <Outer*>");
    GetDesignEnv().ColorBarControlsLayerSets = 0;
    EXPECT_EQ(CColorBarModel::LayerLabel(*m_table, *m_table->GetLayer(3)), "L4");

    m_table->GetLayer(4)->Type = LT_COMPOSITE;
    m_table->GetLayer(4)->Key = 4;
    GetDesignEnv().ViewComposites = 1;
    // The key counts from 0 and the label from 1, so key 4 reads as Composite-5.
    EXPECT_EQ(CColorBarModel::LayerLabel(*m_table, *m_table->GetLayer(4)), "L5 <Composite-5>");
}

TEST_F(ColorBarTest, ASetSpreadsItsVisibility)
{
    CLayerSet* set = m_table->GetLayerSets()->Create(LSK_NORMAL, "Outer");
    set->AddLayer(2);
    set->AddLayer(4);
    CColorBarModel bar;
    bar.Rebuild();
    // One row is clicked with no selection, yet the other layer of the set follows; layer index 3
    // lies between them but is outside the set and keeps its state.
    bar.ClickCheck(bar.RowOfLayer(2), {}, false);
    EXPECT_EQ(m_table->GetLayer(4)->Visibility, 0);
    EXPECT_FALSE(bar.Rows()[static_cast<size_t>(bar.RowOfLayer(4))].checked);
    EXPECT_EQ(m_table->GetLayer(3)->Visibility, 1);
}

TEST_F(ColorBarTest, AllOnShowsTheLayersWithItemsAndKeepsTheActiveOne)
{
    Flash(3);
    // The active layer is an empty one on purpose, so that it stays visible for being active and
    // not for its items.
    GetEnvironment().SetActiveLayer(5, false);
    CColorBarModel bar;
    bar.Rebuild();
    bar.AllVisible(true);
    EXPECT_EQ(m_table->GetLayer(3)->Visibility, 1);
    // Turning all on also hides the empty layers, so this one goes from visible to hidden.
    EXPECT_EQ(m_table->GetLayer(2)->Visibility, 0);
    EXPECT_EQ(m_table->GetLayer(5)->Visibility, 1);
    bar.AllVisible(false);
    EXPECT_EQ(m_table->GetLayer(3)->Visibility, 0);
    EXPECT_EQ(m_table->GetLayer(5)->Visibility, 1);
    EXPECT_TRUE(bar.Rows()[static_cast<size_t>(bar.RowOfLayer(5))].checked);
}

TEST_F(ColorBarTest, ColoursGoToEverySelectedRow)
{
    CColorBarModel bar;
    bar.Rebuild();
    const int r2 = bar.RowOfLayer(2), r3 = bar.RowOfLayer(3);
    // The third argument chooses the colour: true sets the draw colour, false the flash colour.
    EXPECT_TRUE(bar.SetColor(r2, {r2, r3}, true, 7));
    EXPECT_EQ(m_table->GetLayer(2)->DrawColor, 7u);
    EXPECT_EQ(m_table->GetLayer(3)->DrawColor, 7u);
    EXPECT_EQ(bar.Rows()[static_cast<size_t>(r3)].drawColor, 7);
    // The clicked row is not in the selection, so it alone gets colour 9, just as with check
    // clicks.
    EXPECT_TRUE(bar.SetColor(r2, {r3, 4}, false, 9));
    EXPECT_EQ(m_table->GetLayer(2)->FlashColor, 9u);
    EXPECT_NE(m_table->GetLayer(3)->FlashColor, 9u);
}

TEST_F(ColorBarTest, ColumnsRoundTripThroughTheSettings)
{
    EXPECT_FALSE(CColorBarModel::LoadColumns().has_value());
    ColorBarColumns columns;
    columns.order = {3, 0, 1, 2};
    columns.width = {40, 16, 16, 120};
    CColorBarModel::SaveColumns(columns);
    // Stored as pairs of order and width, column by column: "3 40" is the first column, in place 3
    // and 40 wide.
    EXPECT_EQ(ProfileGetString("Settings", "ColorBar Columns"), "3 40 0 16 1 16 2 120 ");
    ASSERT_TRUE(CColorBarModel::LoadColumns().has_value());
    EXPECT_EQ(*CColorBarModel::LoadColumns(), columns);
    // The four places must all differ. Here 0 occurs twice, so the whole text is refused and no
    // columns come back.
    ProfilePutString("Settings", "ColorBar Columns", "0 10 0 10 1 10 2 10");  // an order twice
    EXPECT_FALSE(CColorBarModel::LoadColumns().has_value());
}

}  // namespace

namespace {

TEST_F(ColorBarTest, TheCellPickerOpensBesideTheCellWithTheLayersColour)
{
    m_table->GetLayer(2)->FlashColor = 3;
    CColorBarModel bar;
    bar.Rebuild();
    HeadlessUiPort().PushColorAnswer(5);
    EXPECT_TRUE(bar.PickColor(bar.RowOfLayer(2), {}, false, CRect(10, 20, 30, 40), true));
    ASSERT_EQ(HeadlessUiPort().ColorPicks().size(), 1u);
    // The picker starts from the flash colour the layer has now, because the third argument above
    // is false.
    EXPECT_EQ(HeadlessUiPort().ColorPicks()[0].current, 3);
    EXPECT_EQ(HeadlessUiPort().ColorPicks()[0].placement, 1);
    EXPECT_EQ(m_table->GetLayer(2)->FlashColor, 5u);
    HeadlessUiPort().PushColorAnswer(std::nullopt);  // cancelled
    EXPECT_FALSE(bar.PickColor(bar.RowOfLayer(2), {}, true, CRect(10, 20, 30, 40), false));
}

TEST_F(ColorBarTest, ShowingALayerRebuildsTheExternalNetHighlight)
{
    m_table->GetLayer(3)->Type = LT_BOTTOM;
    // The bottom layer starts hidden, so the first highlight can take in just the point on the top
    // side.
    m_table->GetLayer(3)->Visibility = 0;
    Flash(0);
    Flash(3);
    InstallExternalNets(std::make_unique<CExternalNets>(m_table.get()));
    CExternalNets* nets = GetExternalNets();
    // One point per side, both on net "A", so the number of highlighted items tells which sides
    // are shown.
    for (int side : {ExNetTop, ExNetBottom}) {
        auto point = std::make_unique<CExternalNetPt>();
        point->side = side;
        point->padWidth = 1000;
        nets->AddPt(std::move(point), StringId("A"));
    }
    CLayer* netLayer = m_table->GetFreeLayer(true);
    ASSERT_NE(netLayer, nullptr);
    netLayer->Type = LT_EXTERNAL_NET;
    ASSERT_TRUE(BuildExternalNetLayer(*nets, *netLayer));
    CExternalNet& net = *nets->FindNet(StringId("A"));
    nets->Highlight(net);
    EXPECT_EQ(net.highlightItems.size(), 1u);

    CColorBarModel bar;
    bar.Rebuild();
    // The click makes the bottom layer visible, and the highlight is rebuilt without another call
    // to Highlight: one item becomes two.
    bar.ClickCheck(bar.RowOfLayer(3), {}, false);
    EXPECT_EQ(net.highlightItems.size(), 2u);
    bar.AllVisible(false);
    EXPECT_EQ(net.highlightItems.size(), 1u);  // the active top layer stays shown
    // The nets were made with a pointer to the fixture's table, so they are removed while that
    // table still exists.
    DeleteExternalNets();
}

}  // namespace
