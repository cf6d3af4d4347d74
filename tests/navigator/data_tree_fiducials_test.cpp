// The Data tree's Assembly item and Fiducials branch: the assembly menu's entries enabled only for
// the commands the program has, the fiducials by kind and side in natural order, and renaming one.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "model/GerberItems.h"
#include "model/PartBlock.h"
#include "model/UserProp.h"
#include "navigator/AnalysisTree.h"
#include "navigator/DataTree.h"
#include "navigator/NavItemTree.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Claims that 3190 is the only command in the program, so menu entries that lead to other commands
// have to appear disabled. What is run is kept in order.
struct Host final : IAnalysisTreeHost {
    void RunCommand(int command) override { ran.push_back(command); }
    bool IsDesignOpen() override { return true; }
    bool HasCommand(int command) override { return command == 3190; }
    std::vector<int> ran;
};

class DataTreeFiducialsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order matters: the table is given a raw pointer to the aperture list, so the list is
        // built first, and the table becomes the current one only after its layers are set up.
        // D-code 10 is the round aperture that each fiducial flash uses; layer 0 is the top side
        // and layer 1 the bottom.
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        m_apertures = std::make_unique<CApertureList>(false);
        m_apertures->SetShape(10, ApShapeRound, 1000, 1000, ApTypeThruHole, -1);
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        m_table->GetLayer(0)->Type = LT_TOP;
        m_table->GetLayer(1)->Type = LT_BOTTOM;
        SetCurrentLayerTable(m_table.get());
    }
    void TearDown() override
    {
        ResetSession();
        // The current table is a plain pointer, so it is cleared before the table is destroyed;
        // otherwise it would be left pointing at freed memory.
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        SetDesignLayers(nullptr);
    }
    // A fiducial is an ordinary flash whose part id holds a mark for its kind and whose "Fiducial"
    // property holds its name. Passing -1 as the mark makes a flash that has the name but is no
    // fiducial.
    void Fiducial(int layer, int x, int mark, const char* name)
    {
        CDbFlash flash(TPt<int>(x, 0), 10);
        flash.SetPartId(mark);
        flash.EnsurePropertyList()->SetString(StringId("Fiducial"), StringId(name));
        ASSERT_TRUE(m_table->GetLayer(layer)->AddItem(&flash, 0, false, false));
    }
    std::vector<std::string> Texts(TreeItem parent)
    {
        std::vector<std::string> out;
        for (TreeItem c : m_items.ChildrenOf(parent))
            out.push_back(m_items.TextOf(c));
        return out;
    }
    // Uses at(), so a wrong path through the tree throws and fails the test instead of reading
    // past the children.
    TreeItem Child(TreeItem parent, size_t i) { return m_items.ChildrenOf(parent).at(i); }

    pxtest::TempFolder m_folder{"datatree-fiducials"};
    // Declared before the table, so it is destroyed after it; the table points into this list.
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
    CNavItemTree m_items;
};

TEST_F(DataTreeFiducialsTest, BoardAndPartBySideInNaturalOrder)
{
    // FID10 is added before FID9 and also sorts before it as plain text. Only an order that
    // compares the digits as numbers puts FID9 first.
    Fiducial(0, 0, kBoardFiducialMark, "FID10");
    Fiducial(0, 1000, kBoardFiducialMark, "FID9");
    Fiducial(1, 0, kPartFiducialMark, "U1-F1");
    // Has the name property but not the mark, so the title counts three and not four.
    Fiducial(0, 3000, -1, "not one");
    CNavDataTree t(m_items);
    TreeItem root = t.LoadFiducials(false);
    EXPECT_EQ(m_items.TextOf(root), "Fiducials (3)");
    root = t.LoadFiducials(true);
    EXPECT_EQ(Texts(root), (std::vector<std::string>{"Board", "Part"}));
    EXPECT_EQ(Texts(Child(Child(root, 0), 0)), (std::vector<std::string>{"FID9", "FID10"}));
    // The bottom side of Board is present even though it has no fiducials, so the positions of the
    // sides stay fixed.
    EXPECT_TRUE(Texts(Child(Child(root, 0), 1)).empty());
    EXPECT_EQ(Texts(Child(Child(root, 1), 1)), (std::vector<std::string>{"U1-F1"}));
    // Renaming a fiducial.
    TreeItem fid = Child(Child(Child(root, 0), 0), 0);
    CTreeItemEventHandler* h = m_items.HandlerOf(fid);
    TreeLabelRecord record{fid, std::string("BOARD-A")};
    // Zero lets the edit begin, and 1 at the end accepts the new text.
    EXPECT_EQ(h->OnBeginLabelEdit(record, m_items), 0);
    EXPECT_EQ(h->OnEndLabelEdit(record, m_items), 1);
    // Loading again reads the names from the design, which shows that the rename reached the flash
    // and not just the label. FID9 is the one that became BOARD-A.
    t.LoadFiducials(true);
    EXPECT_EQ(Texts(Child(Child(t.RootItem(CNavDataTree::kRootFiducials), 0), 0)),
              (std::vector<std::string>{"BOARD-A", "FID10"}));
}

TEST_F(DataTreeFiducialsTest, AssemblyMenuOffersOnlyBuiltCommands)
{
    Host host;
    CNavDataTree t(m_items);
    t.SetHost(&host);
    TreeItem assembly = t.LoadAssembly(false);
    TreeHit hit;
    hit.item = assembly;
    // The answer is queued before the menu opens, since the headless port takes it from there
    // instead of waiting for a user. Entry 33246 leads to command 3190, the one the host has.
    HeadlessUiPort().PushMenuAnswer(33246);
    ASSERT_EQ(m_items.HandlerOf(assembly)->OnContextMenu(hit, m_items), 1);
    EXPECT_EQ(host.ran, (std::vector<int>{3190}));
    const auto menus = HeadlessUiPort().PopupMenus();
    ASSERT_FALSE(menus.empty());
    for (const PopupMenuEntry& e : menus.back().entries) {
        if (e.id == 33258 || e.id == 33247) {
            EXPECT_FALSE(e.enabled) << e.text;
        }
    }
    t.SetHost(nullptr);
}

// The tree's items: [0] Board > [0] Top, [1] Bottom; [1] Part > [0] Top, [1] Bottom.
class FiducialMenusTest : public DataTreeFiducialsTest {
protected:
    void SetUp() override
    {
        // Adds one fiducial for each pair of kind and side, so every set in the tree holds exactly
        // one and a name in a result tells which set was touched. The tree itself is left to each
        // test.
        DataTreeFiducialsTest::SetUp();
        Fiducial(0, 0, kBoardFiducialMark, "FID1");
        Fiducial(1, 0, kBoardFiducialMark, "FID2");
        Fiducial(0, 1000, kPartFiducialMark, "U1");
        Fiducial(1, 1000, kPartFiducialMark, "U2");
    }
    // Choices are used up one per menu opened, so a second text answers the menu that the first
    // choice brings up. An empty list opens the menu and picks nothing.
    int Menu(TreeItem item, std::vector<std::string> choices)
    {
        for (const std::string& c : choices)
            HeadlessUiPort().PushMenuAnswer(c);
        TreeHit hit;
        hit.item = item;
        return m_items.HandlerOf(item)->OnContextMenu(hit, m_items);
    }
    // The lit fiducials by name.
    std::vector<std::string> Lit()
    {
        std::vector<std::string> out;
        for (int layer : {0, 1}) {
            CLayer* l = m_table->GetLayer(layer);
            // Browsing continues from where the layer last stopped, so it is reset to cover all
            // items. The names are sorted at the end to make the result independent of the order
            // on the layers.
            l->ResetBrowser(false);
            for (CDbItem* item = l->BrowseNext(); item; item = l->BrowseNext())
                if (item->GetType() == ITEM_FLASH && IsFiducialHighlighted(*item))
                    out.push_back(FiducialName(*item));
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // "Fiducials (" is eleven characters long, so "Fiducials (3)" leaves "3)", and stoi stops at
    // the bracket and gives 3.
    int Count() { return std::stoi(m_items.TextOf(m_tree->RootItem(CNavDataTree::kRootFiducials)).substr(11)); }
    std::unique_ptr<CNavDataTree> m_tree;
};

TEST_F(FiducialMenusTest, DoubleClickOnASideTogglesOnlyItsSet)
{
    m_tree = std::make_unique<CNavDataTree>(m_items);
    TreeItem root = m_tree->LoadFiducials(true);
    TreeItem partTop = Child(Child(root, 1), 0);
    TreeHit hit;
    hit.item = partTop;
    EXPECT_EQ(m_items.HandlerOf(partTop)->OnDblClick(hit, m_items), 1);
    EXPECT_EQ(Lit(), (std::vector<std::string>{"U1"}));
    // The root lights all but U1 too; its Highlight is checked only when all are lit.
    ASSERT_EQ(Menu(root, {"Highlight"}), 1);
    EXPECT_EQ(Lit(), (std::vector<std::string>{"FID1", "FID2", "U1", "U2"}));
    Menu(root, {"Highlight"});
    EXPECT_TRUE(Lit().empty());
    hit.item = Child(Child(Child(root, 0), 1), 0);  // FID2
    EXPECT_EQ(m_items.HandlerOf(hit.item)->OnDblClick(hit, m_items), 1);
    EXPECT_EQ(Lit(), (std::vector<std::string>{"FID2"}));
}

// A set's Delete... asks its own question; one fiducial's Delete... asks nothing.
TEST_F(FiducialMenusTest, DeletingSetsAsksDeletingOneDoesNot)
{
    m_tree = std::make_unique<CNavDataTree>(m_items);
    // The cases build on each other. Of four fiducials, No keeps 4, Yes removes U2 and leaves 3,
    // deleting the board set removes two and leaves 1, and deleting U1 alone leaves 0. A path is a
    // list of child positions: {1, 1} is Part, then Bottom.
    const struct {
        std::vector<size_t> path;  // below the root
        const char* question;  // null: none
        int answer;
        int left;
    } cases[] = {
        {{1, 1}, "Delete all part fiducials on the bottom layer?", IdNo, 4},
        {{1, 1}, "Delete all part fiducials on the bottom layer?", IdYes, 3},
        {{0}, "Delete all board fiducials?", IdYes, 1},
        {{1, 0, 0}, nullptr, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        // Drops the messages of the case before, so the box count below belongs to this case
        // alone.
        HeadlessUiPort().Clear();
        TreeItem item = m_tree->LoadFiducials(true);
        for (size_t i : c.path)
            item = Child(item, i);
        // An answer is queued only where a question is expected, so none is left over for a later
        // case.
        if (c.question)
            HeadlessUiPort().PushAnswer(c.answer);
        ASSERT_EQ(Menu(item, {"Delete..."}), 1);
        const auto boxes = HeadlessUiPort().Messages();
        if (c.question) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].request.text, c.question);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        m_tree->LoadFiducials(true);
        EXPECT_EQ(Count(), c.left);
    }
}

TEST_F(FiducialMenusTest, DeleteAllAsks)
{
    m_tree = std::make_unique<CNavDataTree>(m_items);
    TreeItem root = m_tree->LoadFiducials(true);
    // Answering No comes first, while all four are still there to be counted; Yes then empties the
    // branch.
    HeadlessUiPort().PushAnswer(IdNo);
    ASSERT_EQ(Menu(root, {"Delete All..."}), 1);
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Delete all fiducials?");
    m_tree->LoadFiducials(true);
    EXPECT_EQ(Count(), 4);
    HeadlessUiPort().PushAnswer(IdYes);
    ASSERT_EQ(Menu(m_tree->RootItem(CNavDataTree::kRootFiducials), {"Delete All..."}), 1);
    m_tree->LoadFiducials(true);
    EXPECT_EQ(Count(), 0);
}

// A part fiducial takes the designator of a part on its side (natural order, its own checked);
// choosing the checked one changes nothing. A board fiducial is renamed instead; a flash that lost
// its mark has no menu.
TEST_F(FiducialMenusTest, APartFiducialTakesADesignatorOfItsSide)
{
    // U10 is registered before U9 to test natural order, and U5 is on the bottom, so it must not
    // be offered to a fiducial on the top.
    for (const auto& [id, name, top] : {std::tuple{1, "U10", true}, std::tuple{2, "U9", true}, std::tuple{3, "U1", true},
                                        std::tuple{4, "U5", false}}) {
        auto* part = new CPartBlock(m_table.get());
        part->Id = id;
        part->RefDes = name;
        part->Top = top;
        m_table->RegisterBlock(part);
    }
    m_tree = std::make_unique<CNavDataTree>(m_items);
    TreeItem root = m_tree->LoadFiducials(true);
    TreeItem u1 = Child(Child(Child(root, 1), 0), 0);
    ASSERT_EQ(m_items.TextOf(u1), "U1");
    ASSERT_EQ(Menu(u1, {"Change Reference Designator...", "U1"}), 1);
    const auto menus = HeadlessUiPort().PopupMenus();
    // Two menus were shown: the fiducial's own and then the list of designators, which is the last
    // one and the one examined here.
    ASSERT_GE(menus.size(), 2u);
    std::vector<std::string> offered;
    for (const PopupMenuEntry& e : menus.back().entries)
        offered.push_back(e.text + (e.checked ? " [x]" : ""));
    EXPECT_EQ(offered, (std::vector<std::string>{"U1 [x]", "U9", "U10"}));
    EXPECT_EQ(m_items.TextOf(u1), "U1");
    ASSERT_EQ(Menu(u1, {"Change Reference Designator...", "U9"}), 1);
    EXPECT_EQ(m_items.TextOf(u1), "U9");
    // The label already changed without a reload. Loading again shows that the new designator is
    // stored in the design as well.
    m_tree->LoadFiducials(true);
    EXPECT_EQ(Texts(Child(Child(m_tree->RootItem(CNavDataTree::kRootFiducials), 1), 0)),
              (std::vector<std::string>{"U9"}));
    // A board fiducial's menu renames.
    root = m_tree->RootItem(CNavDataTree::kRootFiducials);
    TreeItem fid1 = Child(Child(Child(root, 0), 0), 0);
    Menu(fid1, {});
    std::vector<std::string> texts;
    const auto shown = HeadlessUiPort().PopupMenus();
    for (const PopupMenuEntry& e : shown.back().entries)
        texts.push_back(e.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Highlight", "Rename...", "Delete..."}));
    // Its mark gone, the flash shows no menu.
    CDbItem* flash = static_cast<CFiducialEventHandler*>(m_items.HandlerOf(fid1))->GetFlash();
    ASSERT_NE(flash, nullptr);
    // The tree is not reloaded after the mark is removed, so the item and its handler still exist.
    // The handler has to check the flash itself and returns 0 when it is no longer a fiducial.
    static_cast<CDbFlash*>(flash)->SetPartId(-1);
    TreeHit hit;
    hit.item = fid1;
    EXPECT_EQ(m_items.HandlerOf(fid1)->OnContextMenu(hit, m_items), 0);
}

}  // namespace
