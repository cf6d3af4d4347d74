// The drawing view's right-button menus: the entries each item kind gets, the empty-space menu
// from the hot-key entries (temporary ones after a separator), the part menu's rotations, and
// whole runs through the headless menu: pick, show, choose, and what the choice did, also while a
// command that added its own keys runs and on a V-cut.
#include "ShellFixture.h"

#include <algorithm>
#include <functional>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/Graphic.h"
#include "appsvc/FakePorts.h"
#include "appsvc/HotKeys.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "commands/add/VCutPropertiesDialog.h"
#include "commands/edit/Erase.h"
#include "commands/edit/Undo.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "model/Block.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "model/PolyItem.h"
#include "model/UserProp.h"
#include "platform/Clock.h"
#include "shell/AddChainCommand.h"
#include "shell/CommandState.h"
#include "shell/ViewContextMenu.h"
#include "shell/WindowDialogs.h"
#include "view/ItemQuery.h"
#include "view/ViewWindow.h"

namespace {

using shelltest::ShellTest;

// Wraps the entries in a request so that the program's own Texts() flattens the menu. The result
// has one string per entry, "-" for a separator, and a submenu's entries follow their parent
// indented by two spaces, as in "Change Break Tab", "  Round", "  Square".
std::vector<std::string> MenuTexts(const std::vector<PopupMenuEntry>& entries)
{
    PopupMenuRequest r;
    r.entries = entries;
    return r.Texts();
}

// Compares whole strings of the flattened menu, case and dots included. An entry inside a submenu
// matches with its indent: "  Round" is found where "Round" is not.
bool MenuHas(const std::vector<PopupMenuEntry>& entries, const std::string& text)
{
    const auto t = MenuTexts(entries);
    return std::find(t.begin(), t.end(), text) != t.end();
}

// Looks at the top level and does not descend into submenus; the first match wins. The pointer
// leads into the caller's vector, so that vector must be a named one that outlives it and stays
// unchanged. Returns nullptr when no entry has the text.
const PopupMenuEntry* FindEntry(const std::vector<PopupMenuEntry>& entries, const std::string& text)
{
    for (const PopupMenuEntry& e : entries)
        if (e.text == text)
            return &e;
    return nullptr;
}

// Item facts whose numbers differ from the current ones on purpose: D-code 11 against 10 and tool
// 3 against 1. "D11 Active" or "T3 Active" is therefore offered by default, and a case that wants
// the entry gone makes the two numbers equal.
tagITEMMENUFACTS MenuFacts(int kind)
{
    tagITEMMENUFACTS f;
    f.kind = kind;
    f.dcode = 11;
    f.currentDcode = 10;
    f.tool = 3;
    f.currentTool = 1;
    return f;
}

}  // namespace

// Checks a table of item facts against entries that must and must not appear. Entries named in
// neither list are not looked at, and neither is the order; the next test holds the order for a
// closed mill path.
TEST(ViewContextMenuItems, EntriesFollowTheItemAndItsState)
{
    struct Case {
        const char* what;
        tagITEMMENUFACTS facts;
        std::vector<std::string> present, absent;
    };
    // The item's D-code is 11, so a current D-code of 11 leaves nothing to activate and "D11
    // Active" drops out.
    tagITEMMENUFACTS currentFlash = MenuFacts(ITEM_FLASH);
    currentFlash.currentDcode = 11;
    tagITEMMENUFACTS otherFlash = MenuFacts(ITEM_FLASH);
    otherFlash.customAperture = true;
    tagITEMMENUFACTS closedPath = MenuFacts(ITEM_MILL_PATH);
    closedPath.closedPath = true;
    closedPath.compensation = true;
    tagITEMMENUFACTS openPath = MenuFacts(ITEM_MILL_PATH);
    tagITEMMENUFACTS editOff = MenuFacts(ITEM_DRAW);
    // The same setting is tried on two kinds: a drill gets "Edit Item...", an instance does not,
    // so the setting alone does not decide.
    tagITEMMENUFACTS editOn = MenuFacts(ITEM_DRILL);
    editOn.editItemCommand = true;
    tagITEMMENUFACTS editOnInstance = MenuFacts(ITEM_INSTANCE);
    editOnInstance.editItemCommand = true;
    tagITEMMENUFACTS queried = MenuFacts(ITEM_TEXT);
    queried.queryBarVisible = true;
    queried.inSelectGroup = true;
    // A V-cut is a draw with one more fact set. It loses "Convert to Polyline", which the plain
    // draw of the edit-off case keeps, and gains the V-cut entries.
    tagITEMMENUFACTS vcut = MenuFacts(ITEM_DRAW);
    vcut.vcut = true;
    tagITEMMENUFACTS stepArea = MenuFacts(ITEM_POLY);
    // All three facts are needed to tell this case from the plain polyline below, which is on the
    // paste layer too but gets "Close and Fill" instead of "Set Step Area".
    stepArea.filledPolygon = stepArea.pasteLayer = stepArea.stepArea = true;
    // Three parts select the plural wording, "Copy Step Area by Parts"; the singular text must
    // then be missing.
    stepArea.stepAreaParts = 3;
    tagITEMMENUFACTS polyline = MenuFacts(ITEM_POLY);
    polyline.pasteLayer = true;
    tagITEMMENUFACTS marked = MenuFacts(ITEM_DRILL);
    // Equal to the current tool of 1, so "T1 Active" is not offered.
    marked.tool = 1;
    // With a message on both sides of the item there is no free side to add one, so the menu
    // offers change and delete but no add. The stop is set on one side, which leaves room for both
    // adding and deleting.
    marked.messageBefore = marked.messageAfter = true;
    marked.stopAfter = true;
    tagITEMMENUFACTS probed = MenuFacts(ITEM_ARC);
    probed.crossProbe = probed.hasNet = true;
    const Case cases[] = {
        {"flash of the current D-code",
         currentFlash,
         {"Properties...", "Add to Select Group", "Quick Convert..."},
         {"D11 Active", "Explode...", "Edit Item..."}},
        {"flash of another custom D-code", otherFlash, {"D11 Active", "Explode...", "Convert to Polygon"}, {}},
        {"closed mill path", closedPath, {"Double Path", "Apply Compensation", "T3 Active", "Add Break Tab..."}, {}},
        {"open mill path", openPath, {"Set Plunge Point"}, {"Double Path", "Apply Compensation", "Move Break Tab..."}},
        {"edit setting off", editOff, {"Convert to Polyline"}, {"Edit Item...", "Extend V-Cut..."}},
        {"edit setting on, NC item", editOn, {"Edit Item..."}, {"Explode..."}},
        {"edit setting on, instance", editOnInstance, {"Copy"}, {"Edit Item...", "Bring To Front"}},
        {"query bar shown, in group",
         queried,
         {"Remove from Select Group", "Edit Text..."},
         {"Properties...", "Add to Select Group"}},
        {"V-cut", vcut, {"Edit Properties...", "Extend V-Cut...", "Trim V-Cut..."}, {"Convert to Polyline"}},
        {"step area of several parts",
         stepArea,
         {"Set Step Area", "Modify Corner Radius", "Copy Step Area by Parts", "Create Step Outlines"},
         {"Copy Step Area by Part", "Close and Fill"}},
        {"polyline on paste", polyline, {"Close and Fill", "Convert to Draws", "Copy Edge"}, {"Set Step Area"}},
        {"drill with both messages and one stop",
         marked,
         {"Change Operator Message...", "Delete Operator Message...", "Add Optional Stop...",
          "Delete Optional Stop..."},
         {"Add Operator Message...", "T1 Active"}},
        {"cross-probed arc", probed, {"Cross-Probe Net", "Cross-Probe", "Bring To Front"}, {}},
    };
    // The checks are EXPECTs, so one wrong entry does not hide the rest; the streamed case name
    // and text tell which row failed.
    for (const Case& c : cases) {
        const auto menu = BuildItemMenu(c.facts);
        for (const std::string& t : c.present)
            EXPECT_TRUE(MenuHas(menu, t)) << c.what << ": " << t;
        for (const std::string& t : c.absent)
            EXPECT_FALSE(MenuHas(menu, t)) << c.what << ": " << t;
    }
}

TEST(ViewContextMenuItems, PolarityIsARadioPairAndTheClosedPathOrderHolds)
{
    tagITEMMENUFACTS clear = MenuFacts(ITEM_FLASH);
    clear.clear = true;
    const auto menu = BuildItemMenu(clear);
    // Stops the test before the next lines dereference the entry.
    ASSERT_NE(FindEntry(menu, "Dark"), nullptr);
    EXPECT_TRUE(FindEntry(menu, "Dark")->radio);
    EXPECT_FALSE(FindEntry(menu, "Dark")->checked);
    EXPECT_TRUE(FindEntry(menu, "Clear")->checked);
    // The pair closes the menu, with "Dark" before "Clear"; an entry added after it breaks this
    // check.
    EXPECT_EQ(MenuTexts(menu).back(), "Clear");

    tagITEMMENUFACTS path = MenuFacts(ITEM_MILL_PATH);
    path.closedPath = true;
    path.tabAtPoint = true;
    path.tabStyles = {"Round", "Square"};
    // An index into tabStyles counted from 0, so 1 is "Square" and the second submenu entry is the
    // checked one.
    path.tabStyle = 1;
    // The full flattened menu, so an added, dropped or moved entry fails here. "T3 Active" is in
    // it because MenuFacts gives tool 3 against a current tool of 1.
    const std::vector<std::string> expected = {"Properties...",
                                               "Add to Select Group",
                                               "Copy",
                                               "Move",
                                               "Delete...",
                                               "Rotate...",
                                               "Mirror...",
                                               "Change Tool...",
                                               "Edit Tool...",
                                               "T3 Active",
                                               "-",
                                               "Edit Properties...",
                                               "Reverse Direction...",
                                               "Explode...",
                                               "Double Path",
                                               "Set Plunge Point",
                                               "Convert to Drill...",
                                               "-",
                                               "Add Break Tab...",
                                               "Change Break Tab",
                                               "  Round",
                                               "  Square",
                                               "Move Break Tab...",
                                               "Delete Break Tab...",
                                               "-",
                                               "Add Operator Message...",
                                               "Add Optional Stop..."};
    const auto pathMenu = BuildItemMenu(path);
    EXPECT_EQ(MenuTexts(pathMenu), expected);
    EXPECT_TRUE(FindEntry(pathMenu, "Change Break Tab")->subMenu[1].checked);
}

TEST(ViewContextMenuParts, RotationsOfASymmetricFootprintAscendWithTheCurrentChecked)
{
    // The symmetry is the step and the current rotation the starting point, taken round the circle
    // and sorted. With 180 and 270 the angles are 270 and 270 + 180 = 450, which is 90, so the
    // list is 90, 270. A symmetry of 0 gives no list at all.
    EXPECT_EQ(PartMenuRotations(90, 270), (std::vector<double>{0, 90, 180, 270}));
    EXPECT_EQ(PartMenuRotations(180, 270), (std::vector<double>{90, 270}));
    EXPECT_TRUE(PartMenuRotations(0, 45).empty());

    tagPARTMENUFACTS f;
    f.symmetry = 90;
    f.rotation = 270;
    const auto menu = BuildPartMenu(f);
    const PopupMenuEntry* rotate = FindEntry(menu, "Rotate");
    ASSERT_NE(rotate, nullptr);
    ASSERT_EQ(rotate->subMenu.size(), 4u);
    const char* labels[] = {"0.0", "90.0", "180.0", "270.0"};
    // Labels carry one decimal, and index 3 is 270, the rotation set above; the other three must
    // be unchecked.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(rotate->subMenu[i].text, labels[i]);
        EXPECT_EQ(rotate->subMenu[i].checked, i == 3);
    }
    // Neither a device nor other instances have been set in the facts yet, so their entries are
    // left out, not shown empty.
    EXPECT_FALSE(MenuHas(menu, "Device"));
    EXPECT_FALSE(MenuHas(menu, "Next Instance"));

    f.hasFootprint = f.hasDevice = f.otherInstances = true;
    f.devices = {"R0603", "R0603-HD"};
    f.device = 1;
    f.footprintName = "RES0603";
    f.deviceName = "R0603-HD";
    f.refDes = "R7";
    f.stepThicknesses = {"0.10mm", "0.15mm"};
    const auto full = BuildPartMenu(f);
    // "<New>" takes the first place in the submenu, which shifts the devices by one: device 1,
    // "R0603-HD", is at index 1 + 1 = 2.
    EXPECT_TRUE(FindEntry(full, "Device")->subMenu[2].checked);
    EXPECT_EQ(FindEntry(full, "Device")->subMenu[0].text, "<New>");
    const PopupMenuEntry* step = FindEntry(full, "Define Step Area");
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->subMenu[2].text, "By Instance (R7)");
    // The first way of defining a step area has a submenu of its own with the thicknesses in the
    // order given, and "..." is added to each of the two texts.
    EXPECT_EQ(step->subMenu[0].subMenu[1].text, "0.15mm...");
    EXPECT_TRUE(MenuHas(full, "Previous Instance"));
}

// Puts one flash of D-code 10 at the origin of layer 0 and shows the area from -100000 to 100000
// both ways. A click at (0, 0) thus meets the flash, and one at (60000, 60000) meets empty space
// unless a test adds something there.
class ViewContextMenuTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        CLayer* top = m_table->GetLayer(0);
        top->Visibility = 1;
        ASSERT_TRUE(top->AddFlash({0, 0}, 10, 0, 0, 0, false));
        SetViewWindowRect(TRct<int>(-100000, -100000, 100000, 100000));
        // Matches the flash's D-code, so "D10 Active" is absent until a test changes the current
        // one.
        GetDesignEnv().CurrentDcode = 10;
        // A fine grid: snapping keeps the clicked points where they are.
        GetDesignEnv().Grid.GridX = GetDesignEnv().Grid.GridY = 1000;
        // The delete test queues a menu answer and nothing for a question, so erasing must not
        // ask.
        ErasePrompts().prompts = false;
        // Several tests read undo captions and step back, which needs recording switched on before
        // they change anything.
        ASSERT_TRUE(SetUndoEnabled(true));
    }
    void TearDown() override
    {
        // The hot-key table belongs to the program and not to the fixture. Keys left in it would
        // show up in the menus of the tests that follow.
        RemoveTemporaryHotKeys(ProgramHotKeys());
        ShellTest::TearDown();
    }
    // Looks the item up on each call instead of keeping a pointer, so a test sees whatever object
    // holds the place after a change or an undo.
    CDbItem* Flash() const { return m_table->GetLayer(0)->GetItem(0); }
    // Returns a copy of the latest menu, or an empty request when none was shown. Keep the copy in
    // a variable before using a pointer found in it; a pointer into the temporary may just be
    // compared with nullptr in the same expression.
    static PopupMenuRequest LastMenu()
    {
        const auto menus = HeadlessUiPort().PopupMenus();
        return menus.empty() ? PopupMenuRequest{} : menus.back();
    }
    // The menu takes pixels, so the world point is converted with the current view. Showing,
    // choosing and running the choice all happen within this call, which is why an answer must be
    // queued before it. Tests that just read the menu queue none.
    static void RightClick(int x, int y) { ShowViewContextMenu(WorldToPixel(TPt<int>(x, y))); }
};

TEST_F(ViewContextMenuTest, AFlashOfTheCurrentDcodeOffersNoDcodeActiveAndAddsToTheGroup)
{
    HeadlessUiPort().PushMenuAnswer(std::string("Add to Select Group"));
    RightClick(0, 0);
    const PopupMenuRequest menu = LastMenu();
    ASSERT_NE(menu.FindText("Properties..."), nullptr);
    EXPECT_EQ(menu.FindText("D10 Active"), nullptr);
    EXPECT_NE(menu.FindText("Quick Convert..."), nullptr);
    // Group membership is a bit in the slot's state, not in the item.
    EXPECT_TRUE(m_table->GetLayer(0)->GetSlot(0)->state & SLOT_SELECTED);

    // Offered because the first click put the flash in the group; the two halves of the test
    // depend on this order.
    HeadlessUiPort().PushMenuAnswer(std::string("Remove from Select Group"));
    RightClick(0, 0);
    EXPECT_FALSE(m_table->GetLayer(0)->GetSlot(0)->state & SLOT_SELECTED);
}

TEST_F(ViewContextMenuTest, ClearSetsThePolarityInOneUndoFrameAndDeleteRemovesTheItem)
{
    HeadlessUiPort().PushMenuAnswer(std::string("Clear"));
    RightClick(0, 0);
    ASSERT_NE(Flash(), nullptr);
    EXPECT_TRUE(Flash()->IsClear());
    ASSERT_GT(GetUndoCount(), 0);
    // The newest frame has the highest index, count - 1. The single UndoLast that follows must
    // bring the dark polarity back, which shows that the change took one frame.
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Polarity Change Item");
    UndoLast(false);
    EXPECT_FALSE(Flash()->IsClear());

    // Makes the flash's D-code differ from the current one; with 10 still current the entry
    // answered next would not be in the menu.
    GetDesignEnv().CurrentDcode = 11;
    HeadlessUiPort().PushMenuAnswer(std::string("D10 Active"));
    RightClick(0, 0);
    EXPECT_EQ(GetDesignEnv().CurrentDcode, 10);

    HeadlessUiPort().PushMenuAnswer(std::string("Delete..."));
    RightClick(0, 0);
    // Deleting marks the slot and leaves it in the layer, so the check goes to the slot and not to
    // the item.
    EXPECT_TRUE(m_table->GetLayer(0)->GetSlot(0)->IsDeleted());
}

// A conversion entry runs its conversion in its own undo frame.
TEST_F(ViewContextMenuTest, ConvertToPolygonConvertsThePickedFlash)
{
    CLayer* top = m_table->GetLayer(0);
    // Counts the live items of a type over all slots. Slots of deleted items remain in the layer,
    // so HasLiveItem must come first: it keeps the item pointer from being read where there is
    // none. The condition counts as 1 or 0.
    const auto count = [&](int type) {
        int n = 0;
        for (int64_t i = 0; i < top->GetSlotCount(); ++i)
            n += top->GetSlot(i)->HasLiveItem() && top->GetSlot(i)->item->GetType() == type;
        return n;
    };
    HeadlessUiPort().PushMenuAnswer(std::string("Convert to Polygon"));
    RightClick(0, 0);
    EXPECT_EQ(count(ITEM_FLASH), 0);
    EXPECT_EQ(count(ITEM_POLY), 1);
    ASSERT_GT(GetUndoCount(), 0);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Convert Flash to Polygon");
    UndoLast(false);
    EXPECT_EQ(count(ITEM_FLASH), 1);
    EXPECT_EQ(count(ITEM_POLY), 0);

    // This text in the log would mean that the entry was chosen but had no action to run.
    EXPECT_FALSE(LogHas("Context menu entry \"Convert to Polygon\" is not available."));
}

// "Explode..." on a custom flash puts the items of its primitives in its place, one undo step.
TEST_F(ViewContextMenuTest, ExplodeMakesACustomFlashItsPrimitivesItems)
{
    CApertureList& list = *m_table->GetApertureList();
    CGraphic two;
    // Two circles of diameter 20000 centred at x 0 and 40000. The first reaches to x 10000 and the
    // second begins at 30000, so they are separate, and a click at the origin is inside the first.
    for (int x : {0, 40000}) {
        auto* c = new tagADCIRCLE;
        c->diameter = 20000;
        c->x = x;
        two.Append(c);
    }
    const int def = list.AddCustomAp("TWO", two);
    ASSERT_GE(def, 0);
    // The fixture's flash already uses D-code 10. Redefining that aperture turns the flash into
    // the two-circle shape without touching the item itself.
    ASSERT_TRUE(list.SetAperture(10, new CApCustom(def, ApTypeThruHole, &list, 0)));
    CLayer* top = m_table->GetLayer(0);
    // Collects the D-codes of the live flashes in slot order, so one comparison checks both how
    // many there are and which aperture they use.
    const auto flashes = [&] {
        std::vector<int> out;
        for (int64_t i = 0; i < top->GetSlotCount(); ++i)
            if (top->GetSlot(i)->HasLiveItem() && top->GetSlot(i)->item->GetType() == ITEM_FLASH)
                out.push_back(top->GetSlot(i)->item->GetDCodeValue());
        return out;
    };
    HeadlessUiPort().PushMenuAnswer(std::string("Explode..."));
    RightClick(0, 0);
    const std::vector<int> exploded = flashes();
    ASSERT_EQ(exploded.size(), 2u);
    // The exploded flash refers to a plain round aperture now, no longer to the custom one.
    EXPECT_EQ(list.GetAt(exploded[0])->GetShapeType(), ApShapeRound);
    ASSERT_GT(GetUndoCount(), 0);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Explode Custom");
    UndoLast(false);
    // One undo must take both new flashes away and bring the old one back, which leaves exactly
    // one D-code, 10.
    EXPECT_EQ(flashes(), std::vector<int>{10});
    EXPECT_FALSE(LogHas("Context menu entry \"Explode...\" is not available."));
}

// A filled polygon's "Convert to Polyline" draws its outline inside it with the current D-code.
TEST_F(ViewContextMenuTest, ConvertToPolylineOfAFilledPolygonDrawsItsOutline)
{
    CLayer* top = m_table->GetLayer(0);
    CDbPoly poly(40000, 40000, 80000, 80000);
    poly.SetOwner(m_table.get());
    // Makes the polygon a filled one; the conversion is expected to leave a stroked one.
    poly.SetRaster(true);
    ASSERT_TRUE(top->AddItem(&poly, 2, false, false));
    HeadlessUiPort().PushMenuAnswer(std::string("Convert to Polyline"));
    // A point on the polygon's edge at y 40000, well away from the flash at the origin.
    RightClick(60000, 40000);
    std::vector<CDbItem*> polys;
    for (int64_t i = 0; i < top->GetSlotCount(); ++i)
        if (top->GetSlot(i)->HasLiveItem() && top->GetSlot(i)->item->GetType() == ITEM_POLY)
            polys.push_back(top->GetSlot(i)->item);
    // Exactly one live polygon means that the outline took the filled one's place and was not
    // added beside it.
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_TRUE(polys[0]->IsStroked());
    EXPECT_EQ(polys[0]->GetDCodeValue(), 10);
    ASSERT_GT(GetUndoCount(), 0);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Raster to Polyline");
    EXPECT_FALSE(LogHas("Context menu entry \"Convert to Polyline\" is not available."));
}

TEST_F(ViewContextMenuTest, PropertiesShowsTheItemAndAShownQueryBarTakesItsPlace)
{
    HeadlessUiPort().PushMenuAnswer(std::string("Properties..."));
    RightClick(0, 0);
    EXPECT_TRUE(PropertiesBar().Shown());
    EXPECT_TRUE(PropertiesBar().Value("Type").has_value());
    // The bar opened by the first choice is still shown, so this menu has to leave the entry out.
    // No answer is queued, as the menu is just read.
    RightClick(0, 0);
    EXPECT_EQ(LastMenu().FindText("Properties..."), nullptr);
}

TEST_F(ViewContextMenuTest, EditItemFollowsTheGeneralSetting)
{
    RightClick(0, 0);
    EXPECT_EQ(LastMenu().FindText("Edit Item..."), nullptr);
    // The setting is changed between clicks with nothing else done, so it has to be read anew when
    // a menu is built, not once at the start.
    ProfilePutInt("General", "ContextMenuHasEditItemCmd", 1);
    RightClick(0, 0);
    EXPECT_NE(LastMenu().FindText("Edit Item..."), nullptr);
    ProfilePutInt("General", "ContextMenuHasEditItemCmd", 0);
    RightClick(0, 0);
    EXPECT_EQ(LastMenu().FindText("Edit Item..."), nullptr);
}

TEST_F(ViewContextMenuTest, EmptySpaceShowsTheCommandsKeysAfterASeparator)
{
    RightClick(60000, 60000);
    const PopupMenuRequest plain = LastMenu();
    ASSERT_FALSE(plain.entries.empty());
    EXPECT_EQ(plain.entries.back().text, "Clear Saved Dialog Positions");
    EXPECT_EQ(plain.FindText("Cross-Probe Window"), nullptr);
    EXPECT_EQ(plain.FindText("Properties..."), nullptr);
    // The size of the menu without temporary keys or cross-probing, from which the positions below
    // are derived.
    const size_t builtIn = plain.entries.size();

    AddTemporaryHotKey(ProgramHotKeys(), "Finish Chain", 1, 'F', 0);
    AddTemporaryHotKey(ProgramHotKeys(), "Undo Segment", 2, 'U', 0);
    GetDesignEnv().CrossProbe.Enabled = 1;
    RightClick(60000, 60000);
    const PopupMenuRequest during = LastMenu();
    // Four entries more: a separator, two temporary keys and "Cross-Probe Window". They go in
    // before the last entry, so the separator takes its old index. With 10 entries at first, the
    // separator is at 9, the keys at 10 and 11, the cross-probe entry at 12 and "Clear Saved
    // Dialog Positions" at 13.
    ASSERT_EQ(during.entries.size(), builtIn + 4);
    const size_t first = builtIn - 1;
    EXPECT_TRUE(during.entries[first].IsSeparator());
    EXPECT_EQ(during.entries[first + 1].text, "Finish Chain");
    EXPECT_EQ(during.entries[first + 2].text, "Undo Segment");
    EXPECT_EQ(during.entries[first + 3].text, "Cross-Probe Window");
    EXPECT_EQ(during.entries.back().text, "Clear Saved Dialog Positions");
}

TEST_F(ViewContextMenuTest, EmptySpaceChoicesRunTheirActions)
{
    // The action whose command switches GridSnap. Its command id is read from the hot-key table,
    // not written here, and has to be above 0 to serve as a menu answer.
    const CHotKeyMap* snap = FindHotKeyByAction(ProgramHotKeys(), 24);
    ASSERT_NE(snap, nullptr);
    ASSERT_GT(snap->commandId, 0);
    const int before = GetDesignEnv().Grid.GridSnap;
    // An answer can be given as a command id as well as by the entry's text.
    HeadlessUiPort().PushMenuAnswer(snap->commandId);
    RightClick(60000, 60000);
    EXPECT_NE(GetDesignEnv().Grid.GridSnap, before);
    // The toggle's check mark follows the design record.
    RightClick(60000, 60000);
    const PopupMenuRequest menu = LastMenu();
    const PopupMenuEntry* shown = menu.Find(snap->commandId);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->checked, GetDesignEnv().Grid.GridSnap != 0);

    HeadlessUiPort().PushMenuAnswer(std::string("Clear Saved Dialog Positions"));
    RightClick(60000, 60000);
    EXPECT_TRUE(LogHas("Cleared Saved Dialog Positions"));

    // An id that belongs to no command is refused with false.
    EXPECT_FALSE(RunContextMenuCommand(123456));
}

TEST_F(ViewContextMenuTest, NoDesignShowsNoMenu)
{
    // Without a loaded design the click returns before a menu is shown, even over the flash. The
    // list of menus is checked directly, since LastMenu gives an empty request in that case.
    GetDesignEnv().DesignLoaded = 0;
    RightClick(0, 0);
    EXPECT_TRUE(HeadlessUiPort().PopupMenus().empty());
}

TEST_F(ViewContextMenuTest, RenameKeepsReferenceDesignatorsUniqueAndInstancesStepAround)
{
    auto* r1 = new CPartBlock(m_table.get());
    r1->RefDes = "R1";
    auto* r2 = new CPartBlock(m_table.get());
    r2->RefDes = "R2";
    // This block is registered but has no instance placed, so the search for a used designator has
    // to cover the blocks and not just the placed parts.
    m_table->RegisterBlock(r2);
    CDbInstance* first = m_table->AddInstance(r1, CTransform(), TPt<int>(20000, 20000));
    ASSERT_NE(first, nullptr);
    // Cleared after the setup so that the later checks see what renaming does to it.
    GetDesignEnv().Modified = 0;

    // The blanks are trimmed before the comparison: " R2 " clashes with "R2", the name stays and a
    // warning box names the trimmed text.
    HeadlessUiPort().PushStringAnswer(std::string(" R2 "));
    EXPECT_FALSE(RenamePartInstance(*first));
    EXPECT_EQ(r1->RefDes, "R1");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].request.caption, "Warning");
    EXPECT_EQ(Boxes()[0].request.text,
              "Reference designator \"R2\" is already used, reference designators must be unique.");
    // Entering the present name is no change: the call returns false and the design is not marked
    // modified.
    HeadlessUiPort().PushStringAnswer(std::string("R1"));
    EXPECT_FALSE(RenamePartInstance(*first));
    EXPECT_EQ(GetDesignEnv().Modified, 0);
    // Blanks and tabs are both trimmed, so the name stored is "R9".
    HeadlessUiPort().PushStringAnswer(std::string("  R9\t"));
    EXPECT_TRUE(RenamePartInstance(*first));
    EXPECT_EQ(r1->RefDes, "R9");
    EXPECT_EQ(GetDesignEnv().Modified, 1);
    ASSERT_FALSE(HeadlessUiPort().StringDialogs().empty());
    EXPECT_EQ(HeadlessUiPort().StringDialogs().back().prompt, "Reference Designator");
    EXPECT_EQ(HeadlessUiPort().StringDialogs().back().maxLength, 63u);

    // One instance: no neighbour; a second one is next and previous alike.
    EXPECT_EQ(NeighbourInstance(*first, true), nullptr);
    EXPECT_FALSE(ReadPartMenuFacts(*first).otherInstances);
    // A second placement of the same block. The designator is kept in the block, so the two
    // instances share "R9".
    CDbInstance* second = m_table->AddInstance(r1, CTransform(), TPt<int>(40000, 20000));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(NeighbourInstance(*first, true), second);
    EXPECT_EQ(NeighbourInstance(*first, false), second);
    EXPECT_EQ(NeighbourInstance(*second, true), first);
    EXPECT_TRUE(ReadPartMenuFacts(*first).otherInstances);
    EXPECT_EQ(ReadPartMenuFacts(*first).refDes, "R9");
}

namespace {

// The V-Cut Properties dialog answered OK after an optional edit.
struct MenuVCutDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowVCutProperties(CVCutPropertiesDialog& dialog) override
    {
        ++shown;
        // Taken before the edit runs, so it holds what the dialog opened with and not what the
        // test typed.
        shownAngle = dialog.AngleText;
        // Calling an empty std::function throws, and a test may leave the edit unset to answer OK
        // without a change.
        if (edit)
            edit(dialog);
        dialog.OnOK({0, 0, 300, 150});
        return true;
    }
    int shown = 0;
    std::string shownAngle;
    std::function<void(CVCutPropertiesDialog&)> edit;
};

class ViewContextMenuCommandTest : public ViewContextMenuTest {
protected:
    void SetUp() override
    {
        ViewContextMenuTest::SetUp();
        RegisterAddChainCommands();
        SetClock(&clock);
        SetWindowDialogs(&dialogs);
        side.drawingWindow = true;
        GetDesignEnv().ActiveLayer = 0;
        // Drops what setting up may have left in the headless port, so that the test's own answers
        // and menus are the first ones.
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        // A command still running is ended while the clock and dialogs are in place; these are
        // withdrawn after it, and the base class cleans up last.
        if (IsCommandActive())
            EndActiveCommand();
        SetWindowDialogs(nullptr);
        SetClock(nullptr);
        ViewContextMenuTest::TearDown();
    }
    // Reads the V-cut's stored text. An item without a property list or without this property
    // gives an empty string, so a lost property shows up as a failed comparison and not as a
    // crash.
    static std::string MenuVCutText(const CDbItem& item)
    {
        const CPropertyList* props = item.GetPropertyList();
        const CUserProp* prop = props ? props->Find(StringId("^VCUT")) : nullptr;
        return prop ? StringPtr(prop->GetString()) : "";
    }

    CFixedClock clock{CFixedClock::MakeTime(2026, 12, 31), 1000};
    apptest::FakeWindowSide side;
    MenuVCutDialogs dialogs;
};

TEST_F(ViewContextMenuCommandTest, TheRunningCommandsKeysAreOfferedAndChoosingOneReachesTheCommand)
{
    ASSERT_TRUE(StartAddDraw());
    // Kept for the second choice below, which has to bring the prompt back to this text.
    const std::string idle = GetPrompt();

    // Empty space: the chain's keys after a separator; "Add Arc" switches the chain's arc mode.
    HeadlessUiPort().PushMenuAnswer(std::string("Add Arc\tA"));
    RightClick(60000, 60000);
    const PopupMenuRequest empty = LastMenu();
    const auto arc = std::find_if(empty.entries.begin(), empty.entries.end(),
                                  [](const PopupMenuEntry& e) { return e.text == "Add Arc\tA"; });
    ASSERT_NE(arc, empty.entries.end());
    // The next check looks at the entry before this one, which must therefore exist.
    ASSERT_NE(arc, empty.entries.begin());
    EXPECT_TRUE((arc - 1)->IsSeparator());
    EXPECT_EQ((arc + 1)->text, "Tangential\tT");
    EXPECT_TRUE(IsCommandActive());
    // The prompt offers what the key would do next, so "(A)rc Off" shows that arc mode is now on.
    EXPECT_EQ("enter next point...(A)rc Off, (T)angential On", GetPrompt());

    // On an item the keys follow the item's entries; the choice goes to the command, not the item.
    HeadlessUiPort().PushMenuAnswer(std::string("Add Arc\tA"));
    RightClick(0, 0);
    const PopupMenuRequest onItem = LastMenu();
    EXPECT_NE(onItem.FindText("Quick Convert..."), nullptr);
    ASSERT_FALSE(onItem.entries.empty());
    EXPECT_EQ(onItem.entries.back().text, "Tangential\tT");
    // Choosing the key a second time switches arc mode off again, so the prompt is back at its
    // first text. This shows that the choice reached the command although the click was on a
    // flash.
    EXPECT_EQ(idle, GetPrompt());
    EXPECT_FALSE(m_table->GetLayer(0)->GetSlot(0)->IsDeleted());

    // The command's end takes its keys out of both menus.
    EndActiveCommand();
    RightClick(60000, 60000);
    EXPECT_EQ(LastMenu().FindText("Add Arc\tA"), nullptr);
    RightClick(0, 0);
    EXPECT_EQ(LastMenu().FindText("Tangential\tT"), nullptr);
}

TEST_F(ViewContextMenuCommandTest, AVCutsEditPropertiesOpensItsDialogAndOkChangesItsText)
{
    CLayer* layer = m_table->GetLayer(0);
    layer->Type = LT_VSCORE;
    // The V-cut runs from x -50000 to 50000 at y 50000, so the clicks at (0, 50000) hit its middle
    // and stay clear of the flash.
    ASSERT_TRUE(layer->AddDraw(TPt<int>(-50000, 50000), TPt<int>(50000, 50000), 10, IF_VSCORE, 0, 0, false));
    CDbItem* vcut = layer->GetLastItem();
    vcut->EnsurePropertyList()->SetText(StringId("^VCUT"), "60000 1.00 1.00 4f60 13d8 13d8 0 13d8 13d8");

    // Changes the first web value and keeps the other two, so a single field of the stored text
    // should differ.
    dialogs.edit = [](CVCutPropertiesDialog& d) { d.WebText = "0.01, 0.002, 0.002"; };
    HeadlessUiPort().PushMenuAnswer(std::string("Edit Properties..."));
    RightClick(0, 50000);
    EXPECT_NE(LastMenu().FindText("Trim V-Cut..."), nullptr);
    EXPECT_EQ(dialogs.shown, 1);
    // The first stored number is the angle in thousandths of a degree: 60000 is shown as 60.
    EXPECT_EQ("Degrees: 60, +01.00, -01.00, Percent: NO", dialogs.shownAngle);
    // The fourth field is the first web value in hexadecimal: 0.01 becomes 6338, which is 25400,
    // in place of 4f60, which is 20320 or 0.008. The value 0.002 is 13d8, or 5080, on the same
    // scale, so the fields after it stay as they were.
    EXPECT_EQ("60000 1.00 1.00 6338 13d8 13d8 0 13d8 13d8", MenuVCutText(*vcut));
    EXPECT_FALSE(IsCommandActive());

    // Extending goes to its dialog; cancelled, the V-cut stays and no Add V-Cut starts in its place.
    HeadlessUiPort().PushMenuAnswer(std::string("Extend V-Cut..."));
    RightClick(0, 50000);
    EXPECT_FALSE(LogHas("Context menu entry \"Extend V-Cut...\" is not available."));
    EXPECT_EQ(vcut->GetSegment().p2, TPt<int>(50000, 50000));
    // Still 1: extending does not go through the V-Cut Properties dialog.
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_FALSE(IsCommandActive());
}

}  // namespace
