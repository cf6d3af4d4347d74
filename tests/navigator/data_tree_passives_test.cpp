// The Embedded Passives branch's menus and edits: which entries each node offers, the value and
// designator edits, the conductive-layer menu, the highlight switches, the single-item actions in
// their undo frames, the main-menu commands the entries run, and a branch whose layer went.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "analysis/passives/PassiveHighlights.h"
#include "apertures/ApertureList.h"
#include "commands/edit/Undo.h"
#include "commands/edit/UndoItems.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/PassiveLinks.h"
#include "model/DesignLayers.h"
#include "model/GerberItems.h"
#include "model/UserProp.h"
#include "appsvc/Env.h"
#include "navigator/AnalysisTree.h"
#include "navigator/DataTree.h"
#include "navigator/NavItemTree.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Takes the place of the navigator's owner. Commands are collected in the order they arrive
// instead of being run, so a test can compare the whole sequence a menu entry caused.
struct CommandRecorder final : IAnalysisTreeHost {
    void RunCommand(int command) override { commands.push_back(command); }
    bool IsDesignOpen() override { return true; }
    std::vector<int> commands;
};

// Builds one passive layer beside two conductive ones, with exactly one flash for each of the
// three groups: linked, marked without links, and unmarked. The tests rely on these counts of one,
// since Node takes the first child of a group.
class PassiveBranchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        SetUndoRecorder(&m_recorder);
        m_apertures = std::make_unique<CApertureList>(false);
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        // Both switches are set before ResetUndo, whose success is asserted, because the tests
        // below count undo frames and read their captions.
        GetDesignEnv().Undo = 1;
        GetDesignEnv().DesignLoaded = 1;
        ASSERT_TRUE(ResetUndo());
        copper = m_table->GetLayer(0);
        copper->Type = LT_TOP;
        copper->LyrName = "TOP";
        m_table->GetLayer(1)->Type = LT_BOTTOM;
        m_table->GetLayer(1)->LyrName = "BOT";
        sub = m_table->GetLayer(3);
        sub->SetType(LT_PASSIVE_SUB, false);
        sub->LyrName = "RES";
        // Links the passive layer to TOP, which is why the conductive-layer menu later shows "1:
        // TOP" as the checked entry.
        sub->SetPassiveCondLayerFrom(*copper);
        sub->SetPassiveMatConst(100.0);
        ASSERT_TRUE(copper->AddFlash({-2000, 0}, 10, 0, 0, 0, false));
        CDbItem* bar1 = copper->GetLastItem();
        ASSERT_TRUE(copper->AddFlash({2000, 0}, 10, 0, 0, 0, false));
        CDbItem* bar2 = copper->GetLastItem();
        ASSERT_TRUE(sub->AddFlash({0, 0}, 11, 0, 0, 0, false));
        valid = sub->GetLastItem();
        // The two bars left and right of the flash are the resistor's ends. These links put the
        // flash into the valid group, with "R1" as its designator.
        ASSERT_TRUE(LinkResistor(valid, bar1, bar2, "R1"));
        // Carries the embedded-passive flag but gets no links, so it is listed as invalid. The
        // third flash has neither and counts as plain.
        ASSERT_TRUE(sub->AddFlash({0, 10000}, 11, IF_EMBEDDED_PASSIVE, 0, 0, false));
        invalid = sub->GetLastItem();
        ASSERT_TRUE(sub->AddFlash({0, 20000}, 11, 0, 0, 0, false));
        plain = sub->GetLastItem();
        tree = std::make_unique<CNavDataTree>(m_items);
        tree->SetHost(&host);
        Load();
    }
    void TearDown() override
    {
        // The tree goes while the layers and the session still stand. The current-table pointer is
        // cleared before the table itself is destroyed, so no global is left pointing at a dead
        // table.
        tree.reset();
        ResetSession();
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        SetUndoRecorder(nullptr);
        SetDesignLayers(nullptr);
    }
    // Stores the root that Node starts from. Tests call this again after changing the layer behind
    // the tree's back.
    void Load() { root = tree->LoadEmbeddedPassives(); }
    TreeItem Child(TreeItem parent, size_t i) { return m_items.ChildrenOf(parent).at(i); }
    TreeItem Entry() { return Child(root, 0); }
    // The node of a kind below the layer's entry (a group's first child for 5, 7, 9).
    TreeItem Node(int kind)
    {
        switch (kind) {
        case 0: return root;
        case 1: return Entry();
        case 2: return Child(Entry(), 0);
        case 3: return Child(Entry(), 1);
        case kEpValidGroup: return Child(Entry(), 2);
        case kEpInvalidGroup: return Child(Entry(), 3);
        case kEpPlainGroup: return Child(Entry(), 4);
        // A flash's kind is its group's kind plus one, so kEpValidGroup + 1 resolves to the first
        // child of Node(kEpValidGroup). An empty group makes at() throw, which fails the test.
        default: return Child(Node(kind - 1), 0);
        }
    }
    CEPEventHandler* H(TreeItem item) { return dynamic_cast<CEPEventHandler*>(m_items.HandlerOf(item)); }
    std::vector<std::string> MenuTexts(int kind)
    {
        // Asks the handler for its entries directly. No menu pops up, so no queued answer is used
        // up.
        std::vector<std::string> out;
        for (const PopupMenuEntry& e : H(Node(kind))->Menu())
            out.push_back(e.text);
        return out;
    }
    // Right-click on the node with the menu's answer.
    void Choose(TreeItem item, const std::string& entry)
    {
        // The answer has to be queued before the click, because OnContextMenu shows the menu and
        // acts on the answer within the same call.
        HeadlessUiPort().PushMenuAnswer(entry);
        TreeHit hit;
        hit.item = item;
        hit.flags = kTreeHitOnLabel;
        m_items.HandlerOf(item)->OnContextMenu(hit, m_items);
    }
    std::string RefDes(const CDbItem* item)
    {
        const CPropertyList* props = item->GetPropertyList();
        const CUserProp* p = props ? props->Find(StringId("EPRefDes")) : nullptr;
        return p ? StringPtr(p->GetString()) : "<none>";
    }
    std::vector<std::string> Texts(TreeItem parent)
    {
        std::vector<std::string> out;
        for (TreeItem c : m_items.ChildrenOf(parent))
            out.push_back(m_items.TextOf(c));
        return out;
    }

    pxtest::TempFolder m_folder{"passivebranch"};
    CUndoRecorder m_recorder;
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
    CNavItemTree m_items;
    std::unique_ptr<CNavDataTree> tree;
    CommandRecorder host;
    // The pointers from here on own nothing: tree items belong to m_items, layers to the table and
    // flashes to their layer.
    TreeItem root = nullptr;
    CLayer* copper = nullptr;
    CLayer* sub = nullptr;
    CDbItem* valid = nullptr;
    CDbItem* invalid = nullptr;
    CDbItem* plain = nullptr;
};

// Compares the complete list of texts for one node of each kind, so an added, missing or reordered
// entry fails as well as a wrong one.
TEST_F(PassiveBranchTest, EachNodeOffersItsMenu)
{
    using V = std::vector<std::string>;
    struct Case {
        int kind;
        V texts;
    } cases[] = {
        {0, V{"Expand", "Show Ohms Symbols", "Show Outlines", "Destroy All"}},
        {1, V{"Show Ohms Symbols", "Show Outlines", "Destroy All"}},
        {2, V{}},  // the layer holds embedded passives: no conductive-layer menu
        {3, V{}},
        {kEpValidGroup, V{"Highlight", "Make All Invalid", "Destroy All"}},
        {kEpValidGroup + 1,
         V{"Zoom to", "Change Reference Designator...", "Etch Compensate", "Make Invalid", "Destroy"}},
        {kEpInvalidGroup, V{"Highlight", "Destroy All"}},
        {kEpInvalidGroup + 1, V{"Zoom to", "Construct Embedded Passive", "Destroy"}},
        {kEpPlainGroup, V{"Highlight", "Mark all as Embedded Passive"}},
        {kEpPlainGroup + 1, V{"Zoom to", "Mark as Resistor", "Construct Embedded Passive"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MenuTexts(c.kind), c.texts) << c.kind;
}

TEST_F(PassiveBranchTest, EtchCompensateIsOfferedOnlyOnPassiveSubAndRunsTheCommand)
{
    Choose(Node(kEpValidGroup + 1), "Etch Compensate");
    EXPECT_EQ(host.commands, (std::vector<int>{2674}));
    // Only the layer's type changes and the links stay, so the flash is still in the valid group
    // after the reload and its menu can be read again.
    sub->SetType(LT_PASSIVE_ADD, false);
    Load();
    const std::vector<std::string> texts = MenuTexts(kEpValidGroup + 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Etch Compensate"), 0);
    // Construct zooms to the flash and runs Build.
    Choose(Node(kEpPlainGroup + 1), "Construct Embedded Passive");
    // The recorder was not cleared, so the first command is still at the front of the list.
    EXPECT_EQ(host.commands, (std::vector<int>{2674, 2673}));
}

TEST_F(PassiveBranchTest, TheConductiveLayerMenuSetsTheLinkWhileTheLayerHasNoPassives)
{
    // Without these two the layer holds no embedded passive any more, and that is the condition
    // for the menu. In the fixture's state the same node offers nothing.
    for (CDbItem* f : {valid, invalid})
        UnlinkPassiveItem(f);
    Load();
    const std::vector<PopupMenuEntry> menu = H(Node(2))->Menu();
    ASSERT_EQ(menu.size(), 3u);
    EXPECT_EQ(menu[0].text, "None");
    EXPECT_FALSE(menu[0].checked);
    EXPECT_EQ(menu[1].text, "1: TOP");
    EXPECT_TRUE(menu[1].checked);
    EXPECT_EQ(menu[2].text, "2: BOT");
    EXPECT_EQ(menu[2].id, 40008);

    Choose(Node(2), "2: BOT");
    // The link holds the chosen layer's ID, not its position in the table. Zero stands for no
    // link, as the choice of "None" shows further down.
    EXPECT_EQ(sub->GetPassiveInfo()->EPCondLyr, m_table->GetLayer(1)->ID);
    EXPECT_EQ(m_items.TextOf(Node(2)), "2: BOT");
    Choose(Node(2), "None");
    EXPECT_EQ(sub->GetPassiveInfo()->EPCondLyr, 0u);
    EXPECT_EQ(m_items.TextOf(Node(2)), "Conductive Layer: None");
}

// The cases run one after another on the same layer, so each expected value is what the cases so
// far have left: 250.5 survives the refused "-3", and 0 survives the refused "ohms".
TEST_F(PassiveBranchTest, TheValueTakesNumbersNotBelowZero)
{
    struct Case {
        const char* typed;
        int result;
        double value;
        const char* label;
    } cases[] = {
        {"250.5", 1, 250.5, "250.500"},
        {"-3", 0, 250.5, "250.500"},  // refused: the old value shows again
        {"0", 1, 0.0, "0.000"},
        {"ohms", 0, 0.0, "0.000"},
    };
    // A result of 0 lets the edit begin, and 1 vetoes it.
    EXPECT_EQ(H(Node(3))->OnBeginLabelEdit({Node(3), std::nullopt}, m_items), 0);
    for (const Case& c : cases) {
        TreeItem value = Node(3);
        EXPECT_EQ(H(value)->OnEndLabelEdit({value, std::string(c.typed)}, m_items), c.result) << c.typed;
        EXPECT_DOUBLE_EQ(sub->GetPassiveInfo()->EPMatConst, c.value) << c.typed;
        EXPECT_EQ(m_items.TextOf(Node(3)), c.label) << c.typed;
    }
}

TEST_F(PassiveBranchTest, ADesignatorEditIsOneUndoStep)
{
    TreeItem item = Node(kEpValidGroup + 1);
    EXPECT_EQ(H(item)->OnBeginLabelEdit({item, std::nullopt}, m_items), 0);
    // A plain flash has no designator to edit, so its label refuses the edit.
    EXPECT_EQ(H(Node(kEpPlainGroup + 1))->OnBeginLabelEdit({nullptr, std::nullopt}, m_items), 1);
    const int frames = GetUndoCount();
    ASSERT_EQ(H(item)->OnEndLabelEdit({item, std::string("R42")}, m_items), 1);
    EXPECT_EQ(RefDes(valid), "R42");
    EXPECT_EQ(m_items.TextOf(item), "R42");
    // The whole edit must add exactly one frame, so that a single undo brings back "R1".
    ASSERT_EQ(GetUndoCount(), frames + 1);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Change Reference Designator");
    // Still linked.
    EXPECT_TRUE(PassiveLinksExist(valid));
    UndoLast(false);
    EXPECT_EQ(RefDes(valid), "R1");
}

// Each group starts with one flash, and in every row the three counts add up to three: "Destroy"
// takes away the mark and the links but leaves the flash, which then turns up among the plain
// ones.
TEST_F(PassiveBranchTest, SingleItemActionsMoveTheirEntryAndUndoAsOne)
{
    struct Case {
        int kind;
        const char* entry;
        const char* caption;
        CDbItem** item;
        int validAfter, invalidAfter, plainAfter;
    } cases[] = {
        {kEpValidGroup + 1, "Make Invalid", "Remove Embedded Passive", &valid, 0, 2, 1},
        {kEpValidGroup + 1, "Destroy", "Destroy Embedded Passive", &valid, 0, 1, 2},
        {kEpInvalidGroup + 1, "Destroy", "Destroy Embedded Passive", &invalid, 1, 0, 2},
        {kEpPlainGroup + 1, "Mark as Resistor", "Mark As Embedded Passive", &plain, 1, 2, 0},
    };
    for (const Case& c : cases) {
        // The undo at the end of each round put the items back, so the branch is loaded afresh to
        // start again from one flash per group.
        Load();
        const int frames = GetUndoCount();
        Choose(Node(c.kind), c.entry);
        EXPECT_EQ(m_items.ChildrenOf(Node(kEpValidGroup)).size(), static_cast<size_t>(c.validAfter)) << c.entry;
        EXPECT_EQ(m_items.ChildrenOf(Node(kEpInvalidGroup)).size(), static_cast<size_t>(c.invalidAfter)) << c.entry;
        EXPECT_EQ(m_items.ChildrenOf(Node(kEpPlainGroup)).size(), static_cast<size_t>(c.plainAfter)) << c.entry;
        ASSERT_EQ(GetUndoCount(), frames + 1) << c.entry;
        EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), c.caption) << c.entry;
        UndoLast(false);
    }
    // Undone, the resistor is linked again.
    EXPECT_TRUE(PassiveLinksExist(valid));
    EXPECT_TRUE(invalid->HasFlag(IF_EMBEDDED_PASSIVE));
    EXPECT_FALSE(plain->HasFlag(IF_EMBEDDED_PASSIVE));
}

TEST_F(PassiveBranchTest, GroupActionsTakeTheirGroupInOneFrame)
{
    struct Case {
        int kind;
        const char* entry;
        bool validLinked, invalidMarked, plainMarked;
    } cases[] = {
        {kEpValidGroup, "Make All Invalid", false, true, false},
        {kEpValidGroup, "Destroy All", false, true, false},
        {kEpInvalidGroup, "Destroy All", true, false, false},
        {kEpPlainGroup, "Mark all as Embedded Passive", true, true, true},
        {1, "Destroy All", false, false, false},
        {0, "Destroy All", false, false, false},
    };
    for (const Case& c : cases) {
        Load();
        const int frames = GetUndoCount();
        Choose(Node(c.kind), c.entry);
        EXPECT_EQ(PassiveLinksExist(valid), c.validLinked) << c.kind << " " << c.entry;
        EXPECT_EQ(invalid->HasFlag(IF_EMBEDDED_PASSIVE), c.invalidMarked) << c.kind << " " << c.entry;
        EXPECT_EQ(plain->HasFlag(IF_EMBEDDED_PASSIVE), c.plainMarked) << c.kind << " " << c.entry;
        EXPECT_EQ(GetUndoCount(), frames + 1) << c.kind << " " << c.entry;
        UndoLast(false);
        // A failed undo would give the next case a wrong start, so the test stops here instead of
        // going on.
        ASSERT_TRUE(PassiveLinksExist(valid));
    }
}

TEST_F(PassiveBranchTest, HighlightEntriesSwitchTheirListsAndShowChecked)
{
    struct Case {
        int kind;
        PassiveList list;
    } cases[] = {{kEpValidGroup, PassiveList::Valid},
                 {kEpInvalidGroup, PassiveList::Invalid},
                 {kEpPlainGroup, PassiveList::NonPassive}};
    // Choosing the entry twice switches the list on and off again. The branch's menu has to show
    // the same state as the highlight itself at each step.
    for (const Case& c : cases) {
        EXPECT_FALSE(H(Node(c.kind))->Menu().front().checked) << c.kind;
        Choose(Node(c.kind), "Highlight");
        EXPECT_TRUE(IsPassivesHighlighted(*sub, c.list)) << c.kind;
        EXPECT_TRUE(H(Node(c.kind))->Menu().front().checked) << c.kind;
        Choose(Node(c.kind), "Highlight");
        EXPECT_FALSE(IsPassivesHighlighted(*sub, c.list)) << c.kind;
    }
}

TEST_F(PassiveBranchTest, TheShowSwitchesOfALayerAndOfTheDesign)
{
    Choose(Node(1), "Show Ohms Symbols");
    EXPECT_EQ(sub->GetPassiveInfo()->EPShowMark, 0);
    EXPECT_FALSE(H(Node(1))->Menu()[0].checked);
    // The root's menu has "Expand" in front, so its switches sit one place further down than in
    // the layer's menu. It shows unchecked here because the one passive layer has its symbols off.
    EXPECT_FALSE(H(Node(0))->Menu()[1].checked);
    Choose(Node(0), "Show Ohms Symbols");
    EXPECT_EQ(sub->GetPassiveInfo()->EPShowMark, 1);
    Choose(Node(0), "Show Outlines");
    EXPECT_EQ(sub->GetPassiveInfo()->EPShowOutline, 0);
    EXPECT_FALSE(H(Node(1))->Menu()[1].checked);
}

TEST_F(PassiveBranchTest, AnEntryWhoseLayerWentRebuildsTheBranch)
{
    TreeHit hit;
    // Keeps the item from before the layer is emptied, so the click reaches a handler whose layer
    // no longer fits.
    hit.item = Node(kEpValidGroup + 1);
    const size_t menus = HeadlessUiPort().PopupMenus().size();
    // The layer is emptied and no passive layer any more, the branch not told.
    sub->Clear(false);
    sub->Init(false);
    sub->SetType(LT_UNDEFINED, false);
    EXPECT_EQ(m_items.HandlerOf(hit.item)->OnContextMenu(hit, m_items), 0);
    // No popup was counted, so the stale handler noticed the change before showing a menu.
    EXPECT_EQ(HeadlessUiPort().PopupMenus().size(), menus);
    // Built again: no passive layer is left under the root.
    EXPECT_TRUE(m_items.ChildrenOf(root).empty());
}

TEST_F(PassiveBranchTest, AClickOnAFlashZoomsAndADoubleClickEditsADesignator)
{
    TreeHit hit;
    hit.item = Node(kEpValidGroup + 1);
    EXPECT_EQ(H(hit.item)->OnClick(hit, m_items), 1);
    hit.item = Node(kEpValidGroup);
    // A group is no single place to zoom to, so its click reports 0.
    EXPECT_EQ(H(hit.item)->OnClick(hit, m_items), 0);
    hit.item = Node(kEpPlainGroup + 1);
    EXPECT_EQ(H(hit.item)->OnDblClick(hit, m_items), 0);
    hit.item = Node(kEpInvalidGroup + 1);
    // An invalid flash can have its designator edited too, while the plain one above refuses.
    EXPECT_EQ(H(hit.item)->OnDblClick(hit, m_items), 1);
}

}  // namespace
