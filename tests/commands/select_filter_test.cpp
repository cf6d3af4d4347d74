// The select filter as the user sees it: modes restricted to the command's, captions and counts,
// the bar's rows and clicks, and the modal dialog with its OK and Cancel.
#include <gtest/gtest.h>

#include "apertures/ApShapeIcons.h"
#include "apertures/ApShapes.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "commands/edit/SelectFilter.h"
#include "commands/edit/SelectionPick.h"
#include "core/Transform.h"
#include "layers/LayerFixture.h"
#include "layers/LayerTypes.h"
#include "model/Block.h"
#include "model/DbItem.h"
#include "model/PanelBlock.h"
#include "model/PartBlock.h"
#include "model/PolyItem.h"
#include "platform/UiPort.h"

namespace {

// An array indexed by item type, with 1 for the listed types and 0 for the others; both a filter's
// kinds and a command's allowed types have this form.
std::vector<int> Types(std::initializer_list<int> t) { return CSelectFilter::MakeKindArray(t); }

// A filter on a layer table in which only layers 0 and 2 hold an item. The gap is wanted: row 1 of
// a layer list is layer 2, so a mix-up of row and layer index shows. The tests drive the models
// behind the bar and the dialog without any window.
class SelectFilterTest : public LayerTest {
protected:
    void SetUp() override
    {
        // The base class sets up first, as the table is created on top of what it provides.
        LayerTest::SetUp();
        m_table = NewTable();
        // The filter lists the layers of its owner, so it has to be set before a bar or a dialog
        // is bound to the filter.
        m_filter.owner = m_table;
        Mark(0);
        Mark(2);
    }
    // A layer with an item: the mask below lists only such layers.
    void Mark(int n)
    {
        CLayer* l = m_table->GetLayer(n);
        l->LyrName = "L" + std::to_string(n);
        // One flash is enough to make the layer count as non-empty under kMask.
        ASSERT_TRUE(l->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    }
    static constexpr uint32_t kMask = LFM_NON_EMPTY;
    CLayerTable* m_table = nullptr;
    CSelectFilter m_filter;
};

TEST(SelectModes, RestrictedToWhatTheCommandAllows)
{
    // allowed is what the command permits and count the number of items in the group; mode2 and
    // allowed2 are what should be left. In the second row an empty group takes 8 out of 26, which
    // leaves 18, and the lowest bit of that, 2, becomes the mode.
    const struct {
        const char* what;
        uint32_t mode, allowed, count, mode2, allowed2;
    } cases[] = {
        {"Window with Window +Xing keeps Window", 6, 0x7F, 5, 2, 0x7F},
        {"Group with an empty group: the lowest allowed", 8, 8 | 16 | 2, 0, 2, 2 | 16},
        {"Group while the group holds items", 8, 8 | 16, 3, 8, 8 | 16},
        {"nothing allowed left: the lowest bit", 32, 1 | 2, 0, 1, 3},
        {"a mode outside the command's goes", 64 | 16, 16, 0, 16, 16},
    };
    for (const auto& c : cases) {
        // A new filter for each row, since RestrictModes changes the mode in place.
        CSelectFilter f;
        f.mode = c.mode;
        // The result is the allowed set after Group may have been dropped from it; the filter's
        // own mode is corrected as a side effect.
        EXPECT_EQ(RestrictModes(f, c.allowed, c.count), c.allowed2) << c.what;
        EXPECT_EQ(f.mode, c.mode2) << c.what;
    }
    CSelectFilter f;
    f.kinds = Types({ITEM_FLASH, ITEM_DRAW, ITEM_TEXT});
    RestrictItemTypes(f, Types({ITEM_DRAW, ITEM_ARC}));
    EXPECT_EQ(f.kinds[ITEM_DRAW], 1);
    // Restricting only takes types away: an arc is allowed by the command but was not ticked, so
    // it stays off.
    EXPECT_EQ(f.kinds[ITEM_FLASH] + f.kinds[ITEM_TEXT] + f.kinds[ITEM_ARC], 0);
}

TEST(SelectCaptions, CountsNeverRepeat)
{
    EXPECT_EQ(SelectFilterBarCaption(""), "Select Filter");
    EXPECT_EQ(SelectFilterBarCaption("Delete Item"), "Select Filter(Delete Item)");
    EXPECT_EQ(SelectFilterDialogCaption("Group Add"), "Selection Filters (Group Add)");
    std::string caption = CountedCaption("Select Filter(Delete Item)", 12);
    EXPECT_EQ(caption, "Select Filter(Delete Item) - 12 items");
    // The caption that already has a count goes in again. The old count must be replaced, or each
    // update would append another one.
    caption = CountedCaption(caption, 0);
    EXPECT_EQ(caption, "Select Filter(Delete Item) - 0 items");
    EXPECT_EQ(CountedPromptCommand("Delete Item", 12), "Delete Item(12)");
    // At zero the prompt loses its brackets altogether, while the bar's caption above says 0
    // items.
    EXPECT_EQ(CountedPromptCommand("Delete Item(12)", 0), "Delete Item");
    EXPECT_EQ(CountedPromptCommand("Delete Item(12)", 3), "Delete Item(3)");
}

TEST_F(SelectFilterTest, TheBarListsTheCommandsModesTypesAndLayers)
{
    CSelectFilterBarModel bar;
    m_filter.mode = kSelectGroup;
    m_filter.toolText = "";
    // 0x7F allows all seven modes, Group among them; it is the empty group that takes Group out of
    // the list.
    bar.Setup(&m_filter, "Delete Item", 0x7F, Types({ITEM_FLASH, ITEM_DRAW}), kMask);
    // The last argument is the number of items in the group. False means that no layer was added
    // since the filter was set up, so the caller has nothing to apply.
    EXPECT_FALSE(bar.Refresh(m_table, false, 0));
    // No "Group" while the group is empty: the mode falls back to Item.
    std::vector<std::string> modes;
    for (const tagFILTERROW& r : bar.Rows().modes)
        modes.push_back(r.text);
    EXPECT_EQ(modes, (std::vector<std::string>{"Item", "Window", "Window +Xing", "Layer", "Net", "UserData"}));
    EXPECT_TRUE(bar.Rows().modes[0].ticked);
    EXPECT_EQ(m_filter.mode, kSelectItem);
    ASSERT_EQ(bar.Rows().types.size(), 2u);
    EXPECT_EQ(bar.Rows().types[0].text, GetItemTypeName(ITEM_FLASH));
    ASSERT_EQ(bar.Rows().layers.size(), 2u);
    // The number shown is the layer index plus one, followed by the name: layer 2 is listed as 3.
    EXPECT_EQ(bar.Rows().layers[0].text, "1 L0");
    EXPECT_EQ(bar.Rows().layers[1].text, "3 L2");
    // None ticked: all are.
    EXPECT_TRUE(bar.Rows().layers[0].ticked && bar.Rows().layers[1].ticked);
    // An empty tool text stands for no restriction and is shown as a word.
    EXPECT_EQ(bar.Rows().toolText, "All");
    EXPECT_TRUE(bar.Expanded());

    bar.ShowSelectedCount(12);
    EXPECT_EQ(bar.Caption(), "Select Filter(Delete Item) - 12 items");

    // A layer added meanwhile is listed ticked, and the caller applies at once.
    ASSERT_TRUE(bar.ClickLayer(1));
    // A click changes only the row; Read() is what carries the ticks over to the filter. Row 1 is
    // layer 2, hence layers[2] below.
    bar.Read();
    EXPECT_EQ(m_filter.layers[2], 0);
    Mark(5);
    EXPECT_TRUE(bar.Refresh(m_table, false, 0));
    ASSERT_EQ(bar.Rows().layers.size(), 3u);
    EXPECT_TRUE(bar.Rows().layers[2].ticked);
    // Refreshing rebuilds the list but keeps what the user unticked; only the new layer starts out
    // ticked.
    EXPECT_FALSE(bar.Rows().layers[1].ticked);

    // Clicks read back into the filter.
    ASSERT_TRUE(bar.ClickMode(1));
    // Types work on their own: this click takes the tick off flashes and leaves draws as they
    // were.
    ASSERT_TRUE(bar.ClickType(0));
    ASSERT_TRUE(bar.ClickPolarity(false));
    ASSERT_TRUE(bar.EditToolText("t1"));
    bar.Read();
    EXPECT_EQ(m_filter.mode, kSelectWindow);
    EXPECT_EQ(m_filter.kinds[ITEM_FLASH], 0);
    EXPECT_EQ(m_filter.kinds[ITEM_DRAW], 1);
    EXPECT_EQ(m_filter.clearWanted, 0);
    EXPECT_EQ(m_filter.darkWanted, 1);
    // Tool text is turned into upper case on its way into the filter.
    EXPECT_EQ(m_filter.toolText, "T1");

    // With a design still open the bar is only disabled: it drops the command from its caption and
    // keeps its rows.
    bar.Idle(true);
    EXPECT_EQ(bar.Caption(), "Select Filter");
    EXPECT_FALSE(bar.Enabled());
    EXPECT_FALSE(bar.Rows().modes.empty());
    // With no design open the groups are emptied.
    bar.Idle(false);
    EXPECT_TRUE(bar.Rows().modes.empty());
    EXPECT_TRUE(bar.Rows().layers.empty());
    EXPECT_FALSE(bar.Expanded());
}

TEST_F(SelectFilterTest, ASingleLayerFilterMovesItsTick)
{
    // A third layer makes it possible to tell a tick moving on, moving back and jumping apart.
    Mark(4);
    CSelectFilterBarModel bar;
    // Leaves a single tick on the first layer that passes the mask and sets the flag that makes
    // the clicks below move the tick instead of toggling it.
    m_filter.SelectOneLayer(true, kMask);
    ASSERT_EQ(m_filter.oneLayerOnly, 1);
    bar.Setup(&m_filter, "Rotate", 1, Types({ITEM_FLASH}), kMask);
    bar.Refresh(m_table, false, 0);
    ASSERT_EQ(bar.Rows().layers.size(), 3u);
    EXPECT_TRUE(bar.Rows().layers[0].ticked);
    EXPECT_FALSE(bar.Rows().layers[1].ticked);
    // The only ticked layer moves on; the last moves back; an unticked one takes the tick.
    ASSERT_TRUE(bar.ClickLayer(0));
    EXPECT_TRUE(bar.Rows().layers[1].ticked);
    EXPECT_FALSE(bar.Rows().layers[0].ticked);
    ASSERT_TRUE(bar.ClickLayer(2));
    EXPECT_TRUE(bar.Rows().layers[2].ticked);
    // Row 2 is ticked and is the last, so the tick cannot move on and goes back to row 1. A filter
    // of this kind never ends up without a layer.
    ASSERT_TRUE(bar.ClickLayer(2));
    EXPECT_TRUE(bar.Rows().layers[1].ticked);
    // Ticking all layers would break the rule of one layer, so it is refused.
    EXPECT_FALSE(bar.SetAll(CSelectFilterBarModel::Group::Layers, true));
}

TEST_F(SelectFilterTest, TheDialogOffersGroupAndCancelLeavesTheFilter)
{
    m_filter.mode = kSelectGroup;
    m_filter.kinds = Types({ITEM_FLASH, ITEM_DRAW});
    m_filter.SetToolsFromText("T3");
    // A full copy to compare with, since the dialog works on a reference to m_filter.
    const CSelectFilter before = m_filter;
    {
        // ShowSelectFilter opens the dialog with a count of 1, so Group is offered.
        CSelectFilterDialogModel dialog(m_filter, "Group Add", 8 | 16, Types({ITEM_FLASH, ITEM_DRAW}), kMask, m_table,
                                        1);
        EXPECT_EQ(dialog.Caption(), "Selection Filters (Group Add)");
        ASSERT_EQ(dialog.Rows().modes.size(), 2u);
        EXPECT_EQ(dialog.Rows().modes[0].text, "Group");
        // This is the row number, not the mode bit: row 0 is Group, whose bit is 8.
        EXPECT_EQ(dialog.ChosenMode(), 0u);
        // OK is not offered for a dialog in which nothing has been touched yet.
        EXPECT_FALSE(dialog.OkEnabled());
        dialog.ClickMode(1);
        dialog.ToggleTypesHeader();
        dialog.SetToolText("t9");
        EXPECT_TRUE(dialog.OkEnabled());
        // The three changes above live in the dialog only. Cancel drops them, so the filter keeps
        // T3 and never sees t9.
        dialog.Cancel();
    }
    EXPECT_EQ(m_filter.mode, before.mode);
    EXPECT_EQ(m_filter.kinds, before.kinds);
    EXPECT_EQ(m_filter.toolText, "T3");

    CSelectFilterDialogModel dialog(m_filter, "Group Add", 8 | 16, Types({ITEM_FLASH, ITEM_DRAW}), kMask, m_table, 1);
    dialog.ClickMode(1);
    dialog.ToggleType(0);
    // Row 1 again stands for layer 2, so layers[2] is cleared and layers[0] stays set.
    dialog.ToggleLayer(1);
    // OK writes the choices to the filter and stores the position of the dialog, which the two
    // checks at the end read back, first as text and then as numbers.
    dialog.Ok(120, 80);
    EXPECT_EQ(m_filter.mode, kSelectLayer);
    EXPECT_EQ(m_filter.kinds[ITEM_FLASH], 0);
    EXPECT_EQ(m_filter.kinds[ITEM_DRAW], 1);
    EXPECT_EQ(m_filter.layers[0], 1);
    EXPECT_EQ(m_filter.layers[2], 0);
    EXPECT_EQ(ProfileGetString("Settings", "SelectFilterPos"), "120 80");
    EXPECT_EQ(StoredSelectFilterPosition(), std::make_pair(120, 80));
}

// The dialog as the Qt view would run it: a few clicks, then OK.
class CClickingViews : public ISelectFilterViews {
public:
    bool RunDialog(CSelectFilterDialogModel& dialog) override
    {
        caption = dialog.Caption();
        // The last row, so the result differs from the mode the filter came with: for 8 | 16 that
        // is Layer. There must be at least one mode, as size() - 1 wraps around for an empty list.
        dialog.ClickMode(dialog.Rows().modes.size() - 1);
        dialog.Ok(1, 2);
        // True reports that the dialog was closed with OK; ShowSelectFilter passes this on to the
        // command.
        return true;
    }
    void ShowBar(bool show) override { shown = show; }
    void RefreshBar() override { ++refreshes; }
    void EnableBar(bool) override {}
    bool BarVisible() const override { return shown; }
    std::string caption;
    bool shown = false;
    int refreshes = 0;
};

TEST_F(SelectFilterTest, ShowingTheFilterForACommand)
{
    m_filter.mode = kSelectGroup;
    // Headless, the dialog answers Cancel: the filter stays as it was and the command ends.
    EXPECT_FALSE(ShowSelectFilter(m_filter, "Group Add", 8 | 16, Types({ITEM_FLASH}), kMask, true, false));
    EXPECT_EQ(m_filter.mode, kSelectGroup);

    CClickingViews views;
    // The views are a local object, so they are taken out again at the end of the test.
    SetSelectFilterViews(&views);
    EXPECT_TRUE(ShowSelectFilter(m_filter, "Group Add", 8 | 16, Types({ITEM_FLASH}), kMask, true, false));
    EXPECT_EQ(views.caption, "Selection Filters (Group Add)");
    EXPECT_EQ(m_filter.mode, kSelectLayer);

    // Not modal: the bar is bound and shown; the count goes to its caption and the prompt line.
    EXPECT_TRUE(ShowSelectFilter(m_filter, "Delete Item", 0x7F, Types({ITEM_FLASH}), kMask, false, false));
    EXPECT_TRUE(views.shown);
    // The bar keeps a pointer to the command's filter and no copy, so the filter must live as long
    // as it is bound.
    EXPECT_EQ(SelectFilterBar().Filter(), &m_filter);
    EXPECT_EQ(GetDesignEnv().SelectionFilterBar, 1);
    // The prompt is set first because the count is written into the command part of the prompt
    // that is there; the text after it must stay untouched.
    SetPrompt("Delete Item", "pick items...");
    ShowSelectedCount(12);
    EXPECT_EQ(SelectFilterBar().Caption(), "Select Filter(Delete Item) - 12 items");
    EXPECT_EQ(GetPromptCommand(), "Delete Item(12)");
    EXPECT_EQ(GetPrompt(), "pick items...");
    ShowSelectedCount(0);
    EXPECT_EQ(SelectFilterBar().Caption(), "Select Filter(Delete Item) - 0 items");
    EXPECT_EQ(GetPromptCommand(), "Delete Item");
    // The total since the views were set, with the dialog and the opening of the bar included.
    EXPECT_EQ(views.refreshes, 2);
    SetSelectFilterViews(nullptr);
}

TEST(DialogPositions, StoredTextIsReadBounded)
{
    // A position is valid only with two numbers that fit the accepted range. Negative ones are
    // accepted, while a number too large for an int gives no position instead of an error, and so
    // does 200000, which an int could hold.
    const struct {
        const char* text;
        std::optional<std::pair<int, int>> want;
    } cases[] = {
        {"120 80", std::make_pair(120, 80)},
        {"-5 7", std::make_pair(-5, 7)},
        {"120", std::nullopt},
        {"", std::nullopt},
        {"x 4", std::nullopt},
        {"99999999999999999999 1", std::nullopt},
        {"200000 1", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseDialogPosition(c.text), c.want) << c.text;
}

}  // namespace

namespace {

TEST_F(SelectFilterTest, PickRowsOfPanelImagesAndPartsNameTheirFileRefDesAndSide)
{
    auto* panel = new CPanelBlock(m_table);
    // Stored with a folder, but the row is expected to show the file name alone.
    panel->GetImage().FileName = "jobs/board.pxd";
    auto* part = new CPartBlock(m_table);
    part->RefDes = "U7";
    // The side takes the place of the layer in the row of a part: Top false reads Bottom. A panel
    // image has no side and gets n/a.
    part->Top = false;
    CDbInstance* image = m_table->AddInstance(panel, CTransform(), TPt<int>(0, 0));
    CDbInstance* placed = m_table->AddInstance(part, CTransform(), TPt<int>(0, 0));
    ASSERT_TRUE(image && placed);
    CLayer* work = m_table->GetWorkLayer();
    // A selected item refers to its slot in the layer's store, not to the item itself. Instances
    // are found on the work layer, whatever layers their contents are on.
    CDbSelectedList candidates{CDbSelectedItem{0, work->GetSlot(image->GetStoreIndex())},
                               CDbSelectedItem{0, work->GetSlot(placed->GetStoreIndex())}};
    const std::vector<tagPICKROW> rows = SelectionPickRows(candidates);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].properties, "board.pxd");
    EXPECT_EQ(rows[0].type, "Panel Image");
    EXPECT_EQ(rows[0].layer, "n/a");
    EXPECT_EQ(rows[1].properties, "U7");
    EXPECT_EQ(rows[1].type, "Part Instance");
    EXPECT_EQ(rows[1].layer, "Bottom");
    EXPECT_EQ(rows[0].icon, kPickPanelIcon);
    EXPECT_EQ(rows[1].icon, kPickPartIcon);
}

TEST_F(SelectFilterTest, PickRowsNameTheirIconByShapeToolRasterAndExternalNet)
{
    ASSERT_TRUE(Apertures().SetShape(11, ApShapeSquare, 20000, 20000, 0, 0));
    // 10,000 wide and 30,000 high: a rectangle that is taller than wide has an icon of its own, so
    // the shape alone does not decide.
    ASSERT_TRUE(Apertures().SetShape(12, ApShapeRectangle, 10000, 30000, 0, 0));
    ASSERT_TRUE(Apertures().SetShape(13, ApShapeOblong, 30000, 10000, 0, 0));
    CLayer* copper = m_table->GetLayer(1);
    // Code 55 is given no shape here. Its row still names the code, with icon 0.
    for (int d : {11, 12, 13, 55})
        ASSERT_TRUE(copper->AddFlash(TPt<int>(0, 0), d, 0, 0, 0, false));
    CDbPoly raster(0, 0, 20000, 20000);
    raster.SetRaster(true);
    // The raster also carries code 11, yet its row must read Raster: the test for a raster has to
    // come before the one for the aperture.
    raster.SetDCode(11);
    ASSERT_TRUE(copper->AddItem(&raster, 0, false, false));
    CLayer* drills = m_table->GetLayer(3);
    // The layer type decides how an item is named: on this layer it is a tool with a T, not an
    // aperture with a D.
    drills->Type = LT_NC;
    ASSERT_TRUE(drills->AddDrill(TPt<int>(0, 0), 1, 0, 0, 0, 0, false));
    CLayer* points = m_table->GetLayer(4);
    // On this layer even a flash with a known square aperture is shown as a net point, so the
    // layer type goes before the shape.
    points->Type = LT_EXTERNAL_NET;
    ASSERT_TRUE(points->AddFlash(TPt<int>(0, 0), 11, 0, 0, 0, false));

    const struct {
        CLayer* layer;
        int index;
        const char* properties;
        int icon;
    } cases[] = {
        {copper, 0, "D11: ", ApertureShapeIconIndex(ApShapeSquare)},
        {copper, 1, "D12: ", kTallRectangleIcon},
        {copper, 2, "D13: ", ApertureShapeIconIndex(ApShapeOblong)},
        {copper, 3, "D55: ", 0},
        {copper, 4, "Raster", kPickRasterIcon},
        {drills, 0, "T1: ", kPickToolIcon},
        {points, 0, "External Net Point", kPickRasterIcon},
        {nullptr, 0, "", -1},
    };
    CDbSelectedList candidates;
    for (const auto& c : cases) {
        // No item: an empty row.
        const CDbItem* item = c.layer ? c.layer->GetItem(c.index) : nullptr;
        ASSERT_TRUE(item || !c.layer) << c.properties;
        // The empty slot is added as well, so that row i always belongs to cases[i].
        candidates.push_back(CDbSelectedItem{0, item ? c.layer->GetSlot(item->GetStoreIndex()) : nullptr});
    }
    const std::vector<tagPICKROW> rows = SelectionPickRows(candidates);
    ASSERT_EQ(rows.size(), std::size(cases));
    for (size_t i = 0; i < rows.size(); ++i) {
        // rfind with position 0 tests for a prefix. The rest of the text describes the aperture or
        // tool and is left open here.
        EXPECT_EQ(rows[i].properties.rfind(cases[i].properties, 0), 0u) << rows[i].properties;
        EXPECT_EQ(rows[i].icon, cases[i].icon) << rows[i].properties;
    }
}

TEST_F(SelectFilterTest, PickRowsOfOverlappingFlashesAndOkWithoutARow)
{
    ASSERT_TRUE(Apertures().SetShape(10, ApShapeRound, 10000, 10000, 0, 0));
    ASSERT_TRUE(Apertures().SetShape(11, ApShapeSquare, 20000, 20000, 0, 0));
    CLayer* l = m_table->GetLayer(1);
    ASSERT_TRUE(l->AddFlash(TPt<int>(5000, 5000), 10, 0, 0, 0, false));
    // Same point and same layer as the first flash, so only the aperture tells the two rows apart.
    // This is the situation in which the user has to pick.
    ASSERT_TRUE(l->AddFlash(TPt<int>(5000, 5000), 11, 0, 0, 0, false));
    CDbSelectedList candidates;
    for (int i = 0; i < 2; ++i)
        candidates.push_back(CDbSelectedItem{0, l->GetSlot(l->GetItem(i)->GetStoreIndex())});
    CSelectionPickModel pick(candidates);
    ASSERT_EQ(pick.Rows().size(), 2u);
    EXPECT_EQ(pick.Rows()[0].properties.rfind("D10: ", 0), 0u) << pick.Rows()[0].properties;
    EXPECT_EQ(pick.Rows()[1].properties.rfind("D11: ", 0), 0u) << pick.Rows()[1].properties;
    EXPECT_EQ(pick.Rows()[0].type, GetItemTypeName(ITEM_FLASH));
    EXPECT_EQ(pick.Rows()[1].layer, "2");
    // The first row is selected from the start, so OK works without a click.
    EXPECT_EQ(pick.PickedIndex(), 0);
    pick.Select(1);
    EXPECT_TRUE(pick.Ok());
    // Counted beforehand, so that the check below finds exactly one new message.
    const size_t boxes = HeadlessUiPort().Messages().size();
    // -1 means that no row is selected. Ok() must then refuse and tell the user, as there is no
    // item it could return.
    pick.Select(-1);
    EXPECT_FALSE(pick.Ok());
    ASSERT_EQ(HeadlessUiPort().Messages().size(), boxes + 1);
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Please select an item first.");
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.caption, "Note");
}

}  // namespace
