// The Data tree's Parts branch: its count and lazy load, the nested group headers with their
// counts, the filter a group puts on its parts, renaming a part, and the rotation entries.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "assembly/devices/DeviceDialogs.h"
#include "assembly/footprints/FootPrintCatalog.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "layers/PartCatalog.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "model/DesignLayers.h"
#include "model/PartBlock.h"
#include "navigator/AnalysisTree.h"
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
    // Natural order, no groups: the parts straight under "Parts", each with its rows (a part
    // without footprint or device: unknown ones).
    EXPECT_EQ(Texts(root), (std::vector<std::string>{"R9", "R10"}));
    EXPECT_EQ(Texts(Child(root, 0)), (std::vector<std::string>{"<Unknown>", "<Unknown>", "0", "0.0", "Top", "<Unknown>",
                                                                "<Unknown>", "0.000000", "0.000000", "0.000000",
                                                                "UNDEF", "true"}));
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
    TreeItem populated = Child(part, 11);
    hit.item = populated;
    HeadlessUiPort().PushMenuAnswer(std::string("false"));
    ASSERT_EQ(m_items.HandlerOf(populated)->OnContextMenu(hit, m_items), 1);
    EXPECT_FALSE(m_table->FindPartBlock(1)->Populate);
    EXPECT_EQ(m_items.TextOf(populated), "false");
}

// Parts of footprints and devices, with a catalogue that keeps the highlights it is asked for.
class PartGroupsTest : public DataTreePartsTest {
protected:
    class CLitCatalog : public CFootPrintCatalog {
    public:
        void ShowInView(CPartBlock& part, bool) override { lit.insert(part.Id); }
        int Highlight(CPartBlock& part) override
        {
            lit.insert(part.Id);
            return part.Id;
        }
        void Unhighlight(CPartBlock& part, bool) override { lit.erase(part.Id); }
        bool IsHighlighted(const CPartBlock& part) override { return lit.count(part.Id) != 0; }
        std::set<int> lit;
    };
    void SetUp() override
    {
        DataTreePartsTest::SetUp();
        SetPartCatalog(&m_catalog);
    }
    void TearDown() override
    {
        SetPartCatalog(nullptr);
        SetDeviceChoiceWindows(nullptr);
        DataTreePartsTest::TearDown();
    }
    CFootPrint* Footprint(const std::string& name, const std::vector<std::string>& devices)
    {
        CFootPrintLibrary& library = GetFootPrintLibrary(*m_table);
        auto fp = std::make_unique<CFootPrint>(&library);
        fp->name = name;
        for (const std::string& d : devices)
            fp->NewDevice(d)->partNumber = "PN-" + d;
        return library.AddFootPrint(std::move(fp));
    }
    CPartBlock* Placed(int id, const std::string& name, bool top, const CDevice* device)
    {
        CPartBlock* part = Part(id, name, top, true);
        part->FootPrintId = static_cast<uint32_t>(device->footprint->number);
        part->DeviceId = static_cast<uint32_t>(device->number);
        return part;
    }
    TreeItem Find(TreeItem parent, const std::string& text)
    {
        for (TreeItem c : m_items.ChildrenOf(parent))
            if (m_items.TextOf(c) == text)
                return c;
        ADD_FAILURE() << "no item " << text;
        return nullptr;
    }
    int DoubleClick(TreeItem item)
    {
        TreeHit hit;
        hit.item = item;
        return m_items.HandlerOf(item)->OnDblClick(hit, m_items);
    }
    int Menu(TreeItem item, const std::string& choice)
    {
        TreeHit hit;
        hit.item = item;
        HeadlessUiPort().PushMenuAnswer(choice);
        return m_items.HandlerOf(item)->OnContextMenu(hit, m_items);
    }
    std::vector<std::string> LastMenu()
    {
        const auto menus = HeadlessUiPort().PopupMenus();
        std::vector<std::string> out;
        if (!menus.empty())
            for (const PopupMenuEntry& e : menus.back().entries)
                out.push_back(e.text + (e.checked ? " [x]" : ""));
        return out;
    }
    std::string LastNote()
    {
        const auto boxes = HeadlessUiPort().Messages();
        return boxes.empty() ? std::string() : boxes.back().request.text;
    }
    CLitCatalog m_catalog;
};

// Sorting by device, footprint or part number puts the parts under one group item per run of the
// same device or footprint below each header: a device on both sides shows under "Top" and under
// "Bottom".
TEST_F(PartGroupsTest, SortFieldsGroupUnderTheSideHeaders)
{
    CFootPrint* r0805 = Footprint("R0805", {"RES", "RES_HI"});
    CFootPrint* sot = Footprint("SOT23", {"NPN"});
    Placed(1, "R1", true, r0805->devices[0].get());
    Placed(2, "R2", false, r0805->devices[0].get());
    Placed(3, "R3", true, r0805->devices[1].get());
    Placed(4, "Q1", true, sot->devices[0].get());
    Part(5, "X1", true, true);  // neither footprint nor device
    CNavDataTree t(m_items);
    t.BuildDataTreeRoots();  // making the roots sets the sort field back
    t.groupTopBottom = true;
    const struct {
        int field;
        std::vector<std::string> top, bottom;
    } cases[] = {
        {2, {"NPN", "RES", "RES_HI", "Unknown"}, {"RES"}},
        {1, {"<Unknown>", "R0805", "SOT23"}, {"R0805"}},
        {3, {"PN-NPN", "PN-RES", "PN-RES_HI", "Unknown"}, {"PN-RES"}},
    };
    for (const auto& c : cases) {
        t.partSortField = c.field;
        TreeItem root = t.LoadParts(true);
        EXPECT_EQ(Texts(Child(root, 0)), c.top) << c.field;
        EXPECT_EQ(Texts(Child(root, 1)), c.bottom) << c.field;
    }
    t.partSortField = 1;
    TreeItem root = t.LoadParts(true);
    EXPECT_EQ(Texts(Find(Child(root, 0), "R0805")), (std::vector<std::string>{"R1", "R3"}));
}

// A group's double-click (and its "Highlight") lights all its parts that the headers above let
// through; when more than half are lit it puts them all out.
TEST_F(PartGroupsTest, DoubleClickingAGroupTogglesItsPartsInsideItsHeader)
{
    CFootPrint* fp = Footprint("R0805", {"RES"});
    const CDevice* res = fp->devices[0].get();
    for (int i = 1; i <= 4; ++i)
        Placed(i, "R" + std::to_string(i), i != 4, res);  // R4 on the bottom
    CNavDataTree t(m_items);
    t.BuildDataTreeRoots();  // making the roots sets the sort field back
    t.groupTopBottom = true;
    t.partSortField = 2;
    TreeItem root = t.LoadParts(true);
    TreeItem topRes = Find(Child(root, 0), "RES");
    const struct {
        std::set<int> before, after;
    } cases[] = {
        {{}, {1, 2, 3}},  // only the top ones
        {{1}, {1, 2, 3}},  // one of three lit: all lit
        {{1, 2}, {}},  // two of three: all out
        {{1, 2, 4}, {4}},  // the bottom part is not the group's
    };
    for (const auto& c : cases) {
        m_catalog.lit = c.before;
        EXPECT_EQ(DoubleClick(topRes), 1);
        EXPECT_EQ(m_catalog.lit, c.after);
    }
    // The menu's Highlight is checked when more than half are lit, and does the same.
    m_catalog.lit = {1, 2};
    ASSERT_EQ(Menu(topRes, "Highlight"), 1);
    EXPECT_EQ(LastMenu(), (std::vector<std::string>{"Highlight [x]", "Change Device Color...", "Delete Device..."}));
    EXPECT_TRUE(m_catalog.lit.empty());
    // A part's row toggles the part alone.
    TreeItem r1 = Find(topRes, "R1");
    EXPECT_EQ(DoubleClick(r1), 1);
    EXPECT_EQ(m_catalog.lit, (std::set<int>{1}));
    EXPECT_EQ(DoubleClick(Child(r1, 1)), 1);  // its device row
    EXPECT_TRUE(m_catalog.lit.empty());
    // Its footprint row stands for the footprint: all its parts inside "Top".
    EXPECT_EQ(DoubleClick(Child(r1, 0)), 1);
    EXPECT_EQ(m_catalog.lit, (std::set<int>{1, 2, 3}));
}

// "&Find..." asks by the sort field, starting from its last answer; a miss is noted and asked
// again (for footprints only an unknown name), Cancel ends.
TEST_F(PartGroupsTest, FindAsksBySortFieldAndAgainAfterAMiss)
{
    CFootPrint* fp = Footprint("R0805", {"RES"});
    Footprint("UNUSED", {"NONE"});
    Placed(1, "R1", true, fp->devices[0].get());
    Placed(2, "R2", true, fp->devices[0].get());
    CNavDataTree t(m_items);
    t.BuildDataTreeRoots();  // making the roots sets the sort field back
    const struct {
        int field;
        std::vector<std::string> answers;  // then Cancel
        const char* prompt;
        std::string note;  // the last note, "" for none
        std::set<int> lit;
        int asked;
    } cases[] = {
        {0, {"R2"}, "Reference Designator", "", {2}, 1},
        {0, {"R9"}, "Reference Designator", "Part \"R9\" not found", {}, 2},
        {1, {"NOPE"}, "Footprint Name", "FootPrint \"NOPE\" does not exist", {}, 2},
        {1, {"UNUSED"}, "Footprint Name", "No parts using FootPrint \"UNUSED\" were found", {}, 1},
        {1, {"R0805"}, "Footprint Name", "", {1, 2}, 1},
        {2, {"res", "RES"}, "Device Name", "No parts using Device \"res\" were found", {1, 2}, 2},
        {3, {"PN-X"}, "Part Number", "No parts using Part Number \"PN-X\" were found", {}, 2},
        {3, {"PN-RES"}, "Part Number", "", {1, 2}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answers.front());
        t.partSortField = c.field;
        TreeItem root = t.LoadParts(true);
        m_catalog.lit.clear();
        HeadlessUiPort().Clear();
        for (const std::string& a : c.answers)
            HeadlessUiPort().PushStringAnswer(a);
        ASSERT_EQ(Menu(root, "&Find..."), 1);
        const auto asked = HeadlessUiPort().StringDialogs();
        ASSERT_EQ(static_cast<int>(asked.size()), c.asked);
        EXPECT_EQ(asked[0].prompt, c.prompt);
        EXPECT_EQ(asked[0].maxLength, 80u);
        if (asked.size() > 1) {
            EXPECT_EQ(asked[1].initial, c.answers.front());  // the last answer comes back
        EXPECT_EQ(c.note.empty() ? std::string() : LastNote(), c.note);
        }
        if (c.note.empty()) {
            EXPECT_TRUE(HeadlessUiPort().Messages().empty());
        }
        EXPECT_EQ(m_catalog.lit, c.lit);
    }
}

// "Delete Footprint..." asks, then takes the footprint and its parts; a device that is its
// footprint's only one takes the footprint with it; another device's parts move to the
// replacement chosen.
TEST_F(PartGroupsTest, DeletingAFootprintOrADevice)
{
    CFootPrint* r0805 = Footprint("R0805", {"RES"});
    CFootPrint* sot = Footprint("SOT23", {"NPN", "PNP"});
    Placed(1, "R1", true, r0805->devices[0].get());
    Placed(2, "Q1", true, sot->devices[0].get());
    Placed(3, "Q2", true, sot->devices[1].get());
    const int pnp = sot->devices[1]->number;
    CNavDataTree t(m_items);
    t.BuildDataTreeRoots();  // making the roots sets the sort field back
    t.partSortField = 1;
    TreeItem root = t.LoadParts(true);
    HeadlessUiPort().PushAnswer(IdNo);
    ASSERT_EQ(Menu(Find(root, "R0805"), "Delete Footprint..."), 1);
    EXPECT_EQ(LastNote(), "Delete footprint \"R0805\" and all parts using it?");
    EXPECT_NE(m_table->FindPartBlock(1), nullptr);
    HeadlessUiPort().PushAnswer(IdYes);
    ASSERT_EQ(Menu(Find(root, "R0805"), "Delete Footprint..."), 1);
    EXPECT_EQ(m_table->FindPartBlock(1), nullptr);
    EXPECT_EQ(GetFootPrintLibrary(*m_table).FindFootPrintByName("R0805"), nullptr);
    root = t.RootItem(CNavDataTree::kRootParts);
    EXPECT_EQ(Texts(root), (std::vector<std::string>{"SOT23"}));

    // NPN has a sibling: its parts go to the replacement the dialog gives.
    struct CChoose : IDeviceChoiceWindows {
        bool ShowSelectDevice(CDeviceSelectDlg&) override { return false; }
        bool ShowDeviceReplacement(CDeviceReplacementDlg& d) override
        {
            d.selected = 1;  // the first other device
            d.OnOK();
            return true;
        }
    } choose;
    SetDeviceChoiceWindows(&choose);
    t.partSortField = 2;
    root = t.LoadParts(true);
    ASSERT_EQ(Menu(Find(root, "NPN"), "Delete Device..."), 1);
    ASSERT_NE(m_table->FindPartBlock(2), nullptr);
    EXPECT_EQ(m_table->FindPartBlock(2)->DeviceId, static_cast<uint32_t>(pnp));
    EXPECT_EQ(sot->FindDeviceByName("NPN"), nullptr);
    root = t.RootItem(CNavDataTree::kRootParts);
    EXPECT_EQ(Texts(root), (std::vector<std::string>{"PNP"}));
    // PNP is now the only one: the footprint goes with it after a Yes.
    HeadlessUiPort().PushAnswer(IdYes);
    ASSERT_EQ(Menu(Find(root, "PNP"), "Delete Device..."), 1);
    EXPECT_EQ(LastNote(),
              "The selected device is the only device associated with the footprint.\nIf deleted, the footprint will be "
              "deleted.\n\nDelete footprint \"SOT23\"?");
    EXPECT_TRUE(m_table->GetPartBlocks().empty());
    EXPECT_EQ(GetFootPrintLibrary(*m_table).FindFootPrintByName("SOT23"), nullptr);
}

// A part's device row offers its footprint's devices, the part's checked; another one becomes the
// part's. A group's colour comes from the picker.
TEST_F(PartGroupsTest, DeviceRowChangesThePartsDeviceAndGroupsTakeAColour)
{
    CFootPrint* sot = Footprint("SOT23", {"NPN", "PNP"});
    Placed(1, "Q1", true, sot->devices[0].get());
    CNavDataTree t(m_items);
    t.BuildDataTreeRoots();  // making the roots sets the sort field back
    TreeItem root = t.LoadParts(true);
    const std::vector<std::string> rows = Texts(Find(root, "Q1"));
    EXPECT_EQ(rows, (std::vector<std::string>{"SOT23", "NPN", "0", "0.0", "Top", "PN-NPN", "", "0.000000", "0.000000",
                                              "0.000000", "UNDEF", "true"}));
    TreeItem deviceRow = Child(Find(root, "Q1"), 1);
    ASSERT_EQ(m_items.TextOf(deviceRow), "NPN");
    ASSERT_EQ(Menu(deviceRow, "PNP"), 1);
    EXPECT_EQ(LastMenu(), (std::vector<std::string>{"NPN [x]", "PNP"}));
    EXPECT_EQ(m_table->FindPartBlock(1)->DeviceId, static_cast<uint32_t>(sot->devices[1]->number));
    EXPECT_EQ(m_items.TextOf(deviceRow), "PNP");

    t.partSortField = 2;
    root = t.LoadParts(true);
    HeadlessUiPort().PushColorAnswer(5);
    ASSERT_EQ(Menu(Find(root, "PNP"), "Change Device Color..."), 1);
    EXPECT_EQ(sot->devices[1]->colour, 5);
    HeadlessUiPort().PushColorAnswer(std::nullopt);
    ASSERT_EQ(Menu(Find(root, "PNP"), "Change Device Color..."), 1);
    EXPECT_EQ(sot->devices[1]->colour, 5);
}

// A part chosen by mouse or keyboard shows in the properties pane, as a designator found does.
TEST_F(PartGroupsTest, AChosenOrFoundPartShowsItsProperties)
{
    struct CHost : IAnalysisTreeHost {
        void RunCommand(int) override {}
        bool IsDesignOpen() override { return true; }
        void ShowPartProperties(int32_t id) override { shown.push_back(id); }
        std::vector<int32_t> shown;
    } host;
    CFootPrint* fp = Footprint("R0805", {"RES"});
    Placed(4, "R4", true, fp->devices[0].get());
    CNavDataTree t(m_items);
    t.SetHost(&host);
    TreeItem root = t.LoadParts(true);
    TreeItem r4 = Find(root, "R4");
    const struct {
        TreeItem item;
        int action;
        int result;
        std::vector<int32_t> shown;
    } cases[] = {
        {r4, kTreeActionByMouse, 1, {4}},
        {r4, kTreeActionByKeyboard, 1, {4}},
        {r4, kTreeActionUnknown, 1, {}},  // a selection the program made
        {Child(r4, 0), kTreeActionByMouse, 0, {}},  // a row of the part
    };
    for (const auto& c : cases) {
        host.shown.clear();
        TreeViewRecord record;
        record.action = c.action;
        record.newItem = c.item;
        EXPECT_EQ(m_items.HandlerOf(c.item)->OnSelChanged(record, m_items), c.result) << c.action;
        EXPECT_EQ(host.shown, c.shown) << c.action;
    }
    host.shown.clear();
    HeadlessUiPort().PushStringAnswer(std::string("R4"));
    ASSERT_EQ(Menu(root, "&Find..."), 1);
    EXPECT_EQ(host.shown, (std::vector<int32_t>{4}));
}

// The root's command entries are enabled only for the commands the program has and run them;
// "View Top" is checked while the top parts are shown; a double-click on "Parts" switches both
// views. A part's "Id Fiducials" is enabled when the program offers the pick and starts it for
// that part.
TEST_F(PartGroupsTest, RootCommandsRunOnlyWhatTheProgramHas)
{
    struct CHost : IAnalysisTreeHost {
        void RunCommand(int command) override { ran.push_back(command); }
        bool IsDesignOpen() override { return true; }
        bool HasCommand(int command) override { return command != 3120; }
        bool CanIdentifyPartFiducials() override { return fiducials; }
        void IdentifyPartFiducials(int32_t partId) override { picked.push_back(partId); }
        std::vector<int> ran;
        bool fiducials = false;
        std::vector<int32_t> picked;
    } host;
    Part(1, "U1", true, true);
    CNavDataTree t(m_items);
    t.SetHost(&host);
    TreeItem root = t.LoadParts(true);
    GetDesignEnv().ViewTopParts = 1;
    const struct {
        const char* entry;
        std::vector<int> ran;
    } cases[] = {
        {"&Footprint Library...", {3110}}, {"&IPC-D-356 Data...", {}},  // disabled: not built
        {"&Select Footprint...", {3150}},  {"Associate Parts", {3175}},
        {"BOM Report...", {3195}},         {"View Bottom", {2746}},
    };
    for (const auto& c : cases) {
        host.ran.clear();
        ASSERT_EQ(Menu(root, c.entry), 1) << c.entry;
        EXPECT_EQ(host.ran, c.ran) << c.entry;
    }
    const auto menus = HeadlessUiPort().PopupMenus();
    ASSERT_FALSE(menus.empty());
    const auto& entries = menus.back().entries;
    const auto named = [&](const std::string& text) {
        for (const PopupMenuEntry& e : entries)
            if (e.text == text)
                return e;
        ADD_FAILURE() << text;
        return PopupMenuEntry{};
    };
    EXPECT_TRUE(named("View Top").checked);
    EXPECT_FALSE(named("View Bottom").checked);
    const PopupMenuEntry identify = named("Indentify Using");
    ASSERT_EQ(identify.subMenu.size(), 6u);
    EXPECT_FALSE(identify.subMenu[2].enabled);
    EXPECT_TRUE(identify.subMenu[0].enabled);

    host.ran.clear();
    EXPECT_EQ(DoubleClick(root), 1);
    EXPECT_EQ(host.ran, (std::vector<int>{2745, 2746}));

    TreeItem part = Find(root, "U1");
    ASSERT_EQ(Menu(part, "Id Fiducials"), 1);
    const auto partMenu = HeadlessUiPort().PopupMenus().back().entries;
    ASSERT_FALSE(partMenu.empty());
    EXPECT_EQ(partMenu.back().text, "Id Fiducials");
    EXPECT_FALSE(partMenu.back().enabled);
    EXPECT_TRUE(host.picked.empty());
    host.fiducials = true;
    ASSERT_EQ(Menu(part, "Id Fiducials"), 1);
    EXPECT_TRUE(HeadlessUiPort().PopupMenus().back().entries.back().enabled);
    ASSERT_EQ(host.picked.size(), 1u);
    EXPECT_EQ(m_table->FindPartBlock(host.picked[0])->RefDes, "U1");
}

// A summary reload of an open branch (after a part was deleted, say) loads it whole again and
// opens the parts that were open; a closed one stays a summary.
TEST_F(DataTreePartsTest, ASummaryReloadOfAnOpenBranchKeepsItOpen)
{
    Part(1, "R1", true, true);
    Part(2, "R2", true, true);
    CNavDataTree t(m_items);
    TreeItem root = t.LoadParts(true);
    m_items.SetExpanded(root, true);
    m_items.SetExpanded(Child(root, 1), true);
    root = t.LoadParts(false);
    EXPECT_EQ(Texts(root), (std::vector<std::string>{"R1", "R2"}));
    EXPECT_TRUE(m_items.IsExpanded(root));
    EXPECT_FALSE(m_items.IsExpanded(Child(root, 0)));
    EXPECT_TRUE(m_items.IsExpanded(Child(root, 1)));
    m_items.SetExpanded(root, false);
    root = t.LoadParts(false);
    EXPECT_EQ(Texts(root), (std::vector<std::string>{"<placeholder>"}));
}

// The rotation row of a part whose footprint turns into itself offers its equivalent rotations and
// turns the part; without symmetry it has the part's general menu.
TEST_F(PartGroupsTest, TheRotationRowTurnsASymmetricPart)
{
    CFootPrint* chip = Footprint("R0805", {"RES"});
    chip->symmetryAngle = 180000;
    CFootPrint* sot = Footprint("SOT23", {"NPN"});
    sot->symmetryAngle = 0;
    CPartBlock* r1 = Placed(1, "R1", true, chip->devices[0].get());
    r1->Unassociated = true;
    Placed(2, "Q1", true, sot->devices[0].get());
    CNavDataTree t(m_items);
    TreeItem root = t.LoadParts(true);
    TreeItem rotation = Child(Find(root, "R1"), 3);
    ASSERT_EQ(m_items.TextOf(rotation), "0.0");
    ASSERT_EQ(Menu(rotation, "180.0"), 1);
    EXPECT_EQ(LastMenu(), (std::vector<std::string>{"0.0 [x]", "180.0"}));
    EXPECT_EQ(r1->GetAngle(), 180000);
    EXPECT_EQ(m_items.TextOf(rotation), "180.0");
    TreeItem other = Child(Find(root, "Q1"), 3);
    ASSERT_EQ(Menu(other, ""), 1);
    EXPECT_EQ(LastMenu(), (std::vector<std::string>{"Highlight", "Delete...", "", "Id Fiducials"}));
}

// With the replacement dialog's "only with Shift" box left ticked, deleting a device asks for
// no replacement (no Shift here) and its parts go; the box as the dialog leaves it is kept.
TEST_F(PartGroupsTest, ASkippedReplacementDeletesTheDevicesPartsWithoutTheDialog)
{
    CFootPrint* sot = Footprint("SOT23", {"NPN", "PNP", "FET"});
    Placed(2, "Q1", true, sot->FindDeviceByName("NPN"));
    Placed(3, "Q2", true, sot->FindDeviceByName("PNP"));
    struct CChoose : IDeviceChoiceWindows {
        bool ShowSelectDevice(CDeviceSelectDlg&) override { return false; }
        bool ShowDeviceReplacement(CDeviceReplacementDlg& d) override
        {
            ++shown;
            EXPECT_FALSE(d.shiftOnly);
            d.shiftOnly = true;  // ticked by the user
            d.selected = 0;  // "None"
            d.OnOK();
            return true;
        }
        int shown = 0;
    } choose;
    SetDeviceChoiceWindows(&choose);
    CNavDataTree t(m_items);
    t.BuildDataTreeRoots();
    t.partSortField = 2;
    TreeItem root = t.LoadParts(true);
    ASSERT_EQ(Menu(Find(root, "NPN"), "Delete Device..."), 1);
    EXPECT_EQ(choose.shown, 1);
    EXPECT_TRUE(DeviceReplacementShiftOnly());
    EXPECT_EQ(m_table->FindPartBlock(2), nullptr);
    root = t.RootItem(CNavDataTree::kRootParts);
    ASSERT_EQ(Menu(Find(root, "PNP"), "Delete Device..."), 1);
    EXPECT_EQ(choose.shown, 1) << "no dialog without Shift once the box is ticked";
    EXPECT_EQ(m_table->FindPartBlock(3), nullptr);
    EXPECT_EQ(sot->FindDeviceByName("PNP"), nullptr);
    SetDeviceChoiceWindows(nullptr);
}

// While the cross-probe link is on, a part's double-click also sends it to the CAD side.
TEST_F(PartGroupsTest, ADoubleClickedPartGoesToTheCadSideWhileTheLinkIsOn)
{
    struct CHost : IAnalysisTreeHost {
        void RunCommand(int) override {}
        bool IsDesignOpen() override { return true; }
        bool CrossProbeActive() override { return active; }
        void CrossProbeSendPart(int32_t id) override { sent.push_back(id); }
        bool active = false;
        std::vector<int32_t> sent;
    } host;
    Part(3, "U3", true, true);
    CNavDataTree t(m_items);
    t.SetHost(&host);
    TreeItem u3 = Find(t.LoadParts(true), "U3");
    EXPECT_EQ(DoubleClick(u3), 1);
    EXPECT_TRUE(host.sent.empty());
    host.active = true;
    EXPECT_EQ(DoubleClick(u3), 1);
    EXPECT_EQ(host.sent, (std::vector<int32_t>{3}));
}

}  // namespace
