// The BOM tab's rows: the bill's fields in their order, characteristics by kind, the populate rows
// kept in step, the exact search and the clipboard text.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "analysis/AnalysisResults.h"
#include "apertures/ApertureList.h"
#include "appsvc/ServicePorts.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/LayerTable.h"
#include "model/PartBlock.h"
#include "navigator/AnalysisTree.h"
#include "navigator/NavigatorWindow.h"
#include "navigator/BomRows.h"
#include "platform/UiPort.h"
#include "pxdb/Bom.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

STRID S(const char* text) { return StringId(text); }

pxdb::CBom TwoItemBom()
{
    pxdb::CBom bom(S("Board"));
    bom.SetAssembly(S("A1"));
    bom.SetRevision(S("B"));
    bom.AddStepRef(S("pcb"));
    bom.AddStepRef(S("panel"));
    auto* first = new pxdb::CBomItem(S("OEM1"), S("2"), 2, S("ELECTRICAL"), S("IPN-1"), S("Resistor"), 0);
    first->AddRefDes(new pxdb::CBomItemInstance(S("R1"), S("R0805"), true, S("TOP")));
    first->AddRefDes(new pxdb::CBomItemInstance(S("R2"), S("R0805"), false, S("TOP")));
    first->AddCharacteristic(new pxdb::CBomItemTextualCharacteristic(S("ELECTRICAL"), S("src"), S("Value"), S("10k")));
    first->AddCharacteristic(
        new pxdb::CBomItemRangedCharacteristic(S("ELECTRICAL"), S("src"), S("Temp"), -40, 85, S("C"), 0, 0));
    bom.AddItem(first);
    auto* second = new pxdb::CBomItem(S("OEM2"), S("1"), 8, S("ELECTRICAL"), S("IPN-2"), S("Chip"), 0);
    second->AddRefDes(new pxdb::CBomItemInstance(S("R1"), S("SO8"), true, S("TOP")));
    bom.AddItem(second);
    return bom;
}

TEST(BomRowsTest, RowsInTheirOrder)
{
    pxdb::CBom bom = TwoItemBom();
    const tagBOMROW root = BuildBomRows(bom);
    EXPECT_EQ(root.label, "Bom");
    EXPECT_EQ(root.value, "Board");
    ASSERT_EQ(root.children.size(), 7u);
    EXPECT_EQ(root.children[3].label, "StepRef");
    EXPECT_EQ(root.children[3].value, "pcb");
    EXPECT_EQ(root.children[4].value, "panel");
    const tagBOMROW& item = root.children[5];
    EXPECT_EQ(item.label, "BomItem");
    EXPECT_EQ(item.children[2].label, "pinCount");
    EXPECT_EQ(item.children[2].value, "2");
    const tagBOMROW& chars = item.children.back();
    EXPECT_EQ(chars.label, "Characteristics");
    EXPECT_EQ(chars.value, "ELECTRICAL");
    ASSERT_EQ(chars.children.size(), 2u);
    EXPECT_EQ(chars.children[0].label, "Textual");
    EXPECT_EQ(chars.children[1].children[2].label, "rangedCharacteristicLowerValue");
    EXPECT_EQ(chars.children[1].children[2].value, "-40.000000");
    // No characteristics, no row.
    EXPECT_EQ(root.children[6].children.back().label, "RefDes");
}

TEST(BomRowsTest, PopulateAndFindAreExactAndTakeTheFirst)
{
    pxdb::CBom bom = TwoItemBom();
    tagBOMROW root = BuildBomRows(bom);
    EXPECT_EQ(FindRefDesRow(root, "r1"), nullptr);  // with case
    ASSERT_TRUE(SetBomRowPopulate(root, "R1", false));
    EXPECT_EQ(root.children[5].children[6].children[1].value, "false");
    EXPECT_EQ(root.children[6].children[6].children[1].value, "true");  // the second listing stays
    EXPECT_FALSE(SetBomRowPopulate(root, "U9", true));
}

TEST(BomRowsTest, ClipboardTextOfAnItemRow)
{
    pxdb::CBom bom = TwoItemBom();
    const tagBOMROW root = BuildBomRows(bom);
    const std::string text = BomRowsClipboardText(root.children[6]);
    EXPECT_EQ(text.rfind("BomItem:\r\nOEMDesignNumberRef = OEM2\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("RefDes = R1\r\npackageRef = SO8\r\npopulate = true\r\n"), std::string::npos);
}

TEST(BomRowsTest, TheBomTabFollowsTheDesignsBill)
{
    pxtest::TempFolder folder{"bom-rows"};
    pxtest::StartCleanSession(folder);
    CApertureList apertures(false);
    CLayerTable table(&apertures);
    table.Reset(0);
    SetCurrentLayerTable(&table);
    {
        CAnalysisResults results;
        CNavigatorWnd navigator(results, nullptr);
        navigator.UpdateBom();
        EXPECT_FALSE(navigator.BomRows());  // no bill: the tab stays empty
        EXPECT_FALSE(navigator.SetBomPopulate("R1", false));
        table.SetBom(std::make_unique<pxdb::CBom>(TwoItemBom()));
        navigator.UpdateBom();
        ASSERT_TRUE(navigator.BomRows());
        EXPECT_EQ(navigator.BomRows()->value, "Board");
        EXPECT_TRUE(navigator.SetBomPopulate("R2", true));
        navigator.ClearTrees();
        EXPECT_FALSE(navigator.BomRows());
    }
    SetCurrentLayerTable(nullptr);
    ResetSession();
}

class BomMenuTest : public ::testing::Test {
protected:
    struct CHost : IAnalysisTreeHost {
        void RunCommand(int) override {}
        bool IsDesignOpen() override { return true; }
        void ShowPartProperties(int32_t id) override { shown.push_back(id); }
        std::vector<int32_t> shown;
    };
    struct CClipboard final : IWindowSide {
        CClipboard() { SetWindowSide(this); }
        ~CClipboard() override { SetWindowSide(nullptr); }
        void CloseSplash() override {}
        bool DrawingWindowExists() const override { return false; }
        void EraseCrossHair() override {}
        void EraseRubberBands() override {}
        void StopBusyLight() override {}
        void RestoreBusy() override {}
        int DesktopWidth() const override { return 0; }
        std::string ClipboardText() override { return text; }
        bool SetClipboardText(const std::string& t) override
        {
            text = t;
            return true;
        }
        void ShowLogAlert(LOGENTRYTYPE) override {}
        std::string text;
    };
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        m_table.Reset(0);
        SetCurrentLayerTable(&m_table);
    }
    void TearDown() override
    {
        SetCurrentLayerTable(nullptr);
        ResetSession();
    }
    CNavigatorWnd::tagBOMMENUREPLY Choose(CNavigatorWnd& navigator, const char* entry,
                                          std::optional<std::string> answer = std::nullopt)
    {
        HeadlessUiPort().PushMenuAnswer(std::string(entry));
        if (answer)
            HeadlessUiPort().PushStringAnswer(*answer);
        return navigator.OnBomRightClick();
    }

    pxtest::TempFolder m_folder{"bom-menu"};
    CApertureList m_apertures{false};
    CLayerTable m_table{&m_apertures};
    CAnalysisResults m_results;
    CHost m_host;
};

// Find RefDes selects the first row of exactly that designator, shows the design's part of that
// name, and starts from the text searched last; a miss selects nothing.
TEST_F(BomMenuTest, FindRefDesSelectsTheFirstRowAndRemembersTheText)
{
    auto* part = new CPartBlock(&m_table);
    part->Id = 7;
    part->RefDes = "R2";
    m_table.RegisterBlock(part);
    m_table.SetBom(std::make_unique<pxdb::CBom>(TwoItemBom()));
    CNavigatorWnd navigator(m_results, &m_host);
    navigator.UpdateBom();
    const struct {
        const char* text;
        CNavigatorWnd::tagBOMMENUREPLY::Action action;
        std::vector<size_t> path;
        std::vector<int32_t> shown;
    } cases[] = {
        {"R2", CNavigatorWnd::tagBOMMENUREPLY::kSelect, {5, 7}, {7}},
        {"R1", CNavigatorWnd::tagBOMMENUREPLY::kSelect, {5, 6}, {}},  // no part of that name
        {"r2", CNavigatorWnd::tagBOMMENUREPLY::kNone, {}, {}},  // with case
    };
    std::string last;
    for (const auto& c : cases) {
        m_host.shown.clear();
        HeadlessUiPort().Clear();
        const auto reply = Choose(navigator, "&Find RefDes...", c.text);
        EXPECT_EQ(reply.action, c.action) << c.text;
        EXPECT_EQ(reply.path, c.path) << c.text;
        EXPECT_EQ(m_host.shown, c.shown) << c.text;
        const auto asked = HeadlessUiPort().StringDialogs();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].prompt, "Reference Designator");
        EXPECT_EQ(asked[0].maxLength, 80u);
        EXPECT_EQ(asked[0].initial, last);
        last = c.text;
    }
    const auto menus = HeadlessUiPort().PopupMenus();
    ASSERT_FALSE(menus.empty());
    ASSERT_EQ(menus.back().entries.size(), 3u);
    EXPECT_EQ(menus.back().entries[1].text, "&Expand");
    EXPECT_EQ(menus.back().entries[2].text, "&Copy to Clipboard");
    // Cancel keeps the text searched last.
    HeadlessUiPort().Clear();
    EXPECT_EQ(Choose(navigator, "&Find RefDes...").action, CNavigatorWnd::tagBOMMENUREPLY::kNone);
    HeadlessUiPort().PushMenuAnswer(std::string("&Find RefDes..."));
    navigator.OnBomRightClick();
    ASSERT_EQ(HeadlessUiPort().StringDialogs().size(), 2u);
    EXPECT_EQ(HeadlessUiPort().StringDialogs()[1].initial, "r2");
}

// Without a bill the menu is still there and its entries do nothing; with one, Expand opens the
// tree and Copy puts every row on the clipboard.
TEST_F(BomMenuTest, ExpandAndCopyWithAndWithoutABill)
{
    CNavigatorWnd navigator(m_results, &m_host);
    navigator.UpdateBom();
    CClipboard clipboard;
    EXPECT_EQ(Choose(navigator, "&Find RefDes...", "R1").action, CNavigatorWnd::tagBOMMENUREPLY::kNone);
    EXPECT_TRUE(HeadlessUiPort().StringDialogs().empty());
    EXPECT_EQ(Choose(navigator, "&Expand").action, CNavigatorWnd::tagBOMMENUREPLY::kNone);
    Choose(navigator, "&Copy to Clipboard");
    EXPECT_EQ(clipboard.text, "");
    m_table.SetBom(std::make_unique<pxdb::CBom>(TwoItemBom()));
    navigator.UpdateBom();
    EXPECT_EQ(Choose(navigator, "&Expand").action, CNavigatorWnd::tagBOMMENUREPLY::kExpandAll);
    Choose(navigator, "&Copy to Clipboard");
    EXPECT_EQ(clipboard.text, BomRowsClipboardText(*navigator.BomRows()));
    EXPECT_EQ(clipboard.text.rfind("Bom = Board\r\nassembly = A1\r\n", 0), 0u) << clipboard.text;
}

// The Parts branch's populated row sets the bill's entries of the part's designator and the BOM
// tab's first row of it.
TEST_F(BomMenuTest, APartsPopulateRowSetsTheBillAndTheTab)
{
    auto* part = new CPartBlock(&m_table);
    part->Id = 1;
    part->RefDes = "R1";
    m_table.RegisterBlock(part);
    m_table.SetBom(std::make_unique<pxdb::CBom>(TwoItemBom()));
    CNavigatorWnd navigator(m_results, &m_host);
    navigator.UpdateBom();
    const uint64_t before = navigator.Revision();
    TreeItem root = navigator.DataTree().LoadParts(true);
    TreeItem populated = navigator.DataItems().ChildrenOf(navigator.DataItems().ChildrenOf(root).at(0)).at(11);
    ASSERT_EQ(navigator.DataItems().TextOf(populated), "true");
    TreeHit hit;
    hit.item = populated;
    HeadlessUiPort().PushMenuAnswer(std::string("false"));
    ASSERT_EQ(navigator.DataItems().HandlerOf(populated)->OnContextMenu(hit, navigator.DataItems()), 1);
    // Both items list R1: both entries of the bill follow, the tab's first row of it.
    std::vector<bool> flags;
    for (auto i = m_table.GetBom()->GetFirstBomItem(); i; ++i)
        for (auto r = (*i)->GetFirstRefDes(); r; ++r)
            if (std::string(StringPtr((*r)->GetRefDes())) == "R1")
                flags.push_back((*r)->IsPopulate());
    EXPECT_EQ(flags, (std::vector<bool>{false, false}));
    EXPECT_EQ(navigator.BomRows()->children[5].children[6].children[1].value, "false");
    EXPECT_EQ(navigator.BomRows()->children[6].children[6].children[1].value, "true");
    EXPECT_GT(navigator.Revision(), before);
}

}  // namespace
