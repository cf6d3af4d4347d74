// The BOM tab's rows: the bill's fields in their order, characteristics by kind, the populate rows
// kept in step, the exact search and the clipboard text.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "analysis/AnalysisResults.h"
#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/LayerTable.h"
#include "navigator/NavigatorWindow.h"
#include "navigator/BomRows.h"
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

}  // namespace
