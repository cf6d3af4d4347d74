// The Data tree's Parts branch: its count and lazy load, the nested group headers with their
// counts, the filter a group puts on its parts, renaming a part, and the rotation entries.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "model/DesignLayers.h"
#include "model/PartBlock.h"
#include "navigator/DataTree.h"
#include "navigator/NavItemTree.h"
#include "navigator/PartGroups.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

class DataTreePartsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        m_apertures = std::make_unique<CApertureList>(false);
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
    }
    void TearDown() override
    {
        ResetSession();
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        SetDesignLayers(nullptr);
    }
    CPartBlock* Part(int id, const std::string& name, bool top, bool populated)
    {
        auto* part = new CPartBlock(m_table.get());
        const std::vector<std::string> lines = {"Id " + std::to_string(id), "RefDes " + name,
                                                std::string("Top ") + (top ? "Y" : "N"), "$End"};
        std::size_t next = 0;
        EXPECT_TRUE(part->Read([&](std::string& line) {
            if (next == lines.size())
                return false;
            line = lines[next++];
            return true;
        }));
        part->Top = top;
        part->Populate = populated;
        m_table->RegisterBlock(part);
        return part;
    }
    std::vector<std::string> Texts(TreeItem parent)
    {
        std::vector<std::string> out;
        for (TreeItem c : m_items.ChildrenOf(parent))
            out.push_back(m_items.TextOf(c));
        return out;
    }
    TreeItem Child(TreeItem parent, size_t i) { return m_items.ChildrenOf(parent).at(i); }

    pxtest::TempFolder m_folder{"datatree-parts"};
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
    CNavItemTree m_items;
};

TEST_F(DataTreePartsTest, SummaryCountsAndExpandLoads)
{
    Part(1, "R10", true, true);
    Part(2, "R9", true, true);
    CNavDataTree t(m_items);
    TreeItem root = t.LoadParts(false);
    EXPECT_EQ(m_items.TextOf(root), "Parts (2)");
    EXPECT_EQ(Texts(root), (std::vector<std::string>{"<placeholder>"}));
    TreeViewRecord record;
    record.action = kTreeExpand;
    record.newItem = root;
    ASSERT_NE(m_items.HandlerOf(root), nullptr);
    EXPECT_EQ(m_items.HandlerOf(root)->OnItemExpanding(record, m_items), 0);
    // Natural order, no groups: the parts straight under "Parts", each with its rows.
    EXPECT_EQ(Texts(root), (std::vector<std::string>{"R9", "R10"}));
    EXPECT_EQ(Texts(Child(root, 0)).size(), 3u);
    EXPECT_EQ(Texts(Child(root, 0))[2], "true");
}

TEST_F(DataTreePartsTest, TopBottomWithPopulatedNestsFourCountedGroups)
{
    Part(1, "C1", true, true);
    Part(2, "C2", true, false);
    Part(3, "C3", false, true);
    Part(4, "C4", true, true);
    CNavDataTree t(m_items);
    t.groupTopBottom = true;
    t.groupPopulated = true;
    TreeItem root = t.LoadParts(true);
    EXPECT_EQ(Texts(root), (std::vector<std::string>{"Top (3)", "Bottom (1)"}));
    EXPECT_EQ(Texts(Child(root, 0)), (std::vector<std::string>{"Populated (2)", "UnPopulated (1)"}));
    EXPECT_EQ(Texts(Child(root, 1)), (std::vector<std::string>{"Populated (1)", "UnPopulated (0)"}));
    EXPECT_EQ(Texts(Child(Child(root, 0), 0)), (std::vector<std::string>{"C1", "C4"}));
    // The filter of the top populated group.
    const uint32_t filter = PartGroupFilter(m_items, Child(Child(root, 0), 0));
    EXPECT_EQ(filter, kPgfAll & ~kPgfBottom & ~kPgfUnpopulated);
    EXPECT_EQ(PartGroupFilter(m_items, root), kPgfAll);
}

TEST_F(DataTreePartsTest, GroupFilterTable)
{
    tagPARTGROUPKEY top{true, true, true, 2};
    tagPARTGROUPKEY bottomSome{false, false, true, 1};
    tagPARTGROUPKEY noFootprint{true, true, true, -1};
    const struct {
        uint32_t filter;
        const tagPARTGROUPKEY* part;
        bool passes;
    } cases[] = {
        {kPgfAll, &noFootprint, true},  // the full set lets everything through
        {kPgfAll & ~kPgfBottom, &noFootprint, false},  // else a part needs a footprint
        {kPgfAll & ~kPgfBottom, &top, true},
        {kPgfAll & ~kPgfBottom, &bottomSome, false},
        {kPgfAll & ~kPgfAssociated, &bottomSome, true},
        {kPgfAll & ~(kPgfAllPaste | kPgfNoPaste), &bottomSome, true},
        {kPgfAll & ~(kPgfSomePaste | kPgfNoPaste), &bottomSome, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PartPassesGroupFilter(c.filter, *c.part), c.passes) << std::hex << c.filter;
}

TEST_F(DataTreePartsTest, RenamingToAUsedDesignatorIsRefused)
{
    CPartBlock* r1 = Part(1, "R1", true, true);
    Part(2, "R2", true, true);
    CNavDataTree t(m_items);
    TreeItem root = t.LoadParts(true);
    TreeItem item = Child(root, 0);
    CTreeItemEventHandler* h = m_items.HandlerOf(item);
    ASSERT_NE(h, nullptr);
    TreeLabelRecord record{item, std::string("R2")};
    EXPECT_EQ(h->OnBeginLabelEdit(record, m_items), 0);
    EXPECT_EQ(h->OnEndLabelEdit(record, m_items), 0);
    EXPECT_EQ(r1->RefDes, "R1");
    const auto boxes = HeadlessUiPort().Messages();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().request.text, "Reference Designators must be unique: R2 is already used.");
    record.text = "R3";
    EXPECT_EQ(h->OnEndLabelEdit(record, m_items), 1);
    EXPECT_EQ(r1->RefDes, "R3");
    // A device row cannot be edited.
    EXPECT_NE(m_items.HandlerOf(Child(item, 0))->OnBeginLabelEdit(record, m_items), 0);
}

TEST_F(DataTreePartsTest, RotationEntriesBySymmetry)
{
    EXPECT_TRUE(PartRotationEntries(0, 0).empty());  // no symmetry: no "Rotate"
    EXPECT_TRUE(PartRotationEntries(0, 45000).empty());
    const auto quarter = PartRotationEntries(270000, 90000);
    ASSERT_EQ(quarter.size(), 4u);
    EXPECT_EQ(quarter[0].angle, 0);
    EXPECT_EQ(quarter[0].quarterTurns, 1);
    EXPECT_EQ(quarter[3].label, "270.0");
    EXPECT_EQ(quarter[3].quarterTurns, 0);
    const auto half = PartRotationEntries(-90000, 180000);
    ASSERT_EQ(half.size(), 2u);
    EXPECT_EQ(half[0].angle, 90000);
    EXPECT_EQ(half[0].quarterTurns, 2);
    EXPECT_EQ(half[1].angle, 270000);
}

bool HasEntry(const std::vector<PopupMenuEntry>& menu, const std::string& text)
{
    for (const PopupMenuEntry& e : menu)
        if (e.text == text || HasEntry(e.subMenu, text))
            return true;
    return false;
}

TEST_F(DataTreePartsTest, MenusGroupFromTheRootAndHaveNoRotateWithoutSymmetry)
{
    Part(1, "U1", true, true);
    Part(2, "U2", false, true);
    CNavDataTree t(m_items);
    TreeItem root = t.LoadParts(true);
    TreeHit hit;
    hit.item = root;
    HeadlessUiPort().PushMenuAnswer(std::string("Top/Bottom"));
    ASSERT_EQ(m_items.HandlerOf(root)->OnContextMenu(hit, m_items), 1);
    EXPECT_TRUE(t.groupTopBottom);
    EXPECT_EQ(Texts(root), (std::vector<std::string>{"Top (1)", "Bottom (1)"}));
    // A part without footprint: no symmetry, no "Rotate".
    TreeItem part = Child(Child(root, 0), 0);
    hit.item = part;
    ASSERT_EQ(m_items.HandlerOf(part)->OnContextMenu(hit, m_items), 1);
    const auto menus = HeadlessUiPort().PopupMenus();
    ASSERT_FALSE(menus.empty());
    EXPECT_TRUE(HasEntry(menus.back().entries, "Rename..."));
    EXPECT_FALSE(HasEntry(menus.back().entries, "Rotate"));
    // The populated row switches the flag.
    TreeItem populated = Child(part, 2);
    hit.item = populated;
    HeadlessUiPort().PushMenuAnswer(std::string("false"));
    ASSERT_EQ(m_items.HandlerOf(populated)->OnContextMenu(hit, m_items), 1);
    EXPECT_FALSE(m_table->FindPartBlock(1)->Populate);
    EXPECT_EQ(m_items.TextOf(populated), "false");
}

}  // namespace
