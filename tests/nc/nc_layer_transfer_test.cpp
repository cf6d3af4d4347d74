// NC to Gerber, the drill tenting mask and drill separate on a real layer table.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "NcTableFixture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "model/DrillItems.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/UndoRecorder.h"
#include "nc/NcItemKinds.h"
#include "nc/NcLayerTransfer.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// m_table and the recorded undo frames in m_undo come from the base fixture; this class adds the
// layer types and tools that the transfers need.
class NcTransferTest : public NcTableTest<COuterUndoFrames> {
protected:
    NcTransferTest() : NcTableTest("nctransfer") {}
    void SetUp() override
    {
        NcTableTest::SetUp();
        // The tests address layers 0 to 3 directly, so a smaller table must stop the test here.
        ASSERT_GE(m_table->GetCount(), 4);
        // Giving every layer the same non-NC type means that the only drill layer is the one
        // MakeNcLayer creates. The first test depends on there being none at the start.
        for (int i = 0; i < m_table->GetCount(); ++i)
            m_table->GetLayer(i)->Type = LT_INNER;
    }
    // Layer 1 (zero-based) an NC layer with tools 1 (0.5 mm) and 2 (1 mm).
    CLayer* MakeNcLayer()
    {
        CLayer* nc = m_table->GetLayer(1);
        nc->LyrName = "DRILL";
        // Sizes are in units of 100000 per millimetre, so 50000 is 0.5 mm.
        m_tools = NcLayerWithTools(nc, "Transfer", {{1, 50000}, {2, 100000}});
        return nc;
    }
    template <class T>
    T* Add(CLayer* layer, T item, int plating)
    {
        // Plating is set before the item goes into the layer. In these tests 1 counts as plated
        // and 2 as non-plated.
        item.SetPlating(plating);
        EXPECT_TRUE(layer->AddItem(&item, SLOT_INDEXED, false, false));
        return static_cast<T*>(layer->GetLastItem());
    }
    // Type -1 counts live items of every type.
    static int Count(CLayer* layer, int type) { return static_cast<int>(LiveItemsOfType(layer, type).size()); }
    static std::string LastMessage()
    {
        const auto boxes = HeadlessUiPort().Messages();
        return boxes.empty() ? std::string() : boxes.back().request.text;
    }

    CNCToolTable* m_tools = nullptr;
};

}  // namespace

TEST_F(NcTransferTest, NcToGerberWithoutDrillLayersWarnsThenRefusesTheSource)
{
    CDrillToGerberDialog dlg(*m_table);
    // Opening without a drill layer only warns. The source becomes "Invalid", and it is OnOK that
    // refuses to go on.
    dlg.Open(0);
    EXPECT_EQ(LastMessage(), "No \"Drill\" layers available.");
    EXPECT_EQ(dlg.source, "Invalid");
    EXPECT_FALSE(dlg.OnOK());
    EXPECT_EQ(LastMessage(), "Source layer not \"Drill\" type.");

    CLayer* nc = MakeNcLayer();
    Add(nc, CDbDrill(TPt<int>(1000, 0), 1), 1);
    Add(nc, CDbSlot(TPt<int>(0, 0), TPt<int>(500000, 0), 2), 1);
    // The dialog texts count layers from one, so "2" is the NC layer at index 1. The rows try the
    // source as its own target, a target that is not valid and a source that is not NC.
    const struct {
        const char* source;
        const char* target;
        const char* message;
    } cases[] = {
        {"2", "2", "Target layer not valid."},
        {"2", "99", "Target layer not valid."},
        {"1", "3", "Source layer not \"Drill\" type."},
    };
    for (const auto& c : cases) {
        dlg.source = c.source;
        dlg.target = c.target;
        EXPECT_FALSE(dlg.OnOK()) << c.source << " " << c.target;
        EXPECT_EQ(LastMessage(), c.message);
    }
    dlg.source = "2";
    dlg.target = "3";
    ASSERT_TRUE(dlg.OnOK());
    // No layers are passed here, so the conversion depends on the choice accepted by the OnOK just
    // before it.
    ASSERT_TRUE(ConvertNCToGerber(*m_table));
    // The check is a lower bound because one NC item may become more than one Gerber item. The
    // source must keep both of its items.
    EXPECT_GE(Count(m_table->GetLayer(2), -1), 2);
    EXPECT_EQ(Count(nc, -1), 2);
    EXPECT_EQ(m_undo.frames.back(), "NC to Gerber");
}

TEST_F(NcTransferTest, DrillMaskFlashesNonPlatedDrillsOrNamesTheSourceLayer)
{
    CLayer* nc = MakeNcLayer();
    m_tools->FindTool(2)->maskSize = 150000;
    Add(nc, CDbDrill(TPt<int>(0, 0), 1), 1);
    CLayer* mask = m_table->GetLayer(3);
    // The undefined layer is the one Open offers as destination "4"; the others are inner layers
    // or the source.
    mask->Type = LT_UNDEFINED;

    CDrillMaskDialog dlg(*m_table);
    dlg.Open();
    EXPECT_EQ(dlg.source, "2");
    EXPECT_EQ(dlg.destination, "4");
    dlg.PickSource(0);
    EXPECT_EQ(dlg.source, "Invalid");
    EXPECT_FALSE(dlg.OnOK());
    dlg.PickSource(1);
    ASSERT_TRUE(dlg.OnOK());

    // The only drill so far is plated, so the result is 0, the mask stays empty and the message
    // names the source layer, counted from one.
    EXPECT_EQ(CreateDrillMask(*m_table, 1, 3), 0);
    EXPECT_EQ(LastMessage(), "No non-plated drills found on L2:DRILL.");
    EXPECT_EQ(Count(mask, -1), 0);

    Add(nc, CDbDrill(TPt<int>(5000, 0), 2), 2);
    Add(nc, CDbDrill(TPt<int>(9000, 0), 1), 2);
    // Both non-plated drills count, whichever tool they use, while the plated one is left out: 2
    // of 3.
    EXPECT_EQ(CreateDrillMask(*m_table, 1, 3), 2);
    EXPECT_EQ(LastMessage(), "Mask created for 2 non-plated drills.");
    EXPECT_EQ(Count(mask, ITEM_FLASH), 2);
    EXPECT_EQ(m_undo.frames.back(), "Drill Mask");
}

TEST_F(NcTransferTest, DrillSeparateMovesOnlyChosenDrillKindsIntoANewNcLayer)
{
    CLayer* nc = MakeNcLayer();
    Add(nc, CDbDrill(TPt<int>(0, 0), 1), 1);
    Add(nc, CDbDrill(TPt<int>(1000, 0), 2), 2);
    Add(nc, CDbDrill(TPt<int>(2000, 0), 2), 1);
    Add(nc, CDbSlot(TPt<int>(0, 5000), TPt<int>(90000, 5000), 2), 1);
    // The slot and the mill path share tool 2 and plating 1 with the drill at 2000, so they would
    // move too if the transfer did not look at the item type.
    Add(nc, CDbMillPath(TPt<int>(0, 9000), TPt<int>(90000, 9000), 2), 1);

    CDrillSeparateDialog dlg(*m_table);
    // Metric view makes the typed answers below count as millimetres.
    GetDesignEnv().ViewMetric = 1;
    dlg.Open();
    ASSERT_EQ(dlg.rows.size(), 2u);
    EXPECT_EQ(CDrillSeparateDialog::ColumnTitles()[3], "Non-plated");
    // 1 mm: the 1 mm tool is not greater, the 0.5 mm one is less.
    HeadlessUiPort().PushStringAnswer(std::optional<std::string>("1"));
    // The comparison is strict: tool 2 is exactly 1 mm, so "greater than 1" selects no row.
    ASSERT_TRUE(dlg.QuickSet(CDrillSeparateDialog::kAllGreater));
    EXPECT_FALSE(dlg.rows[0].plated || dlg.rows[1].plated || dlg.rows[1].nonPlated);
    HeadlessUiPort().PushStringAnswer(std::optional<std::string>("1"));
    ASSERT_TRUE(dlg.QuickSet(CDrillSeparateDialog::kAllLess));
    EXPECT_TRUE(dlg.rows[0].plated && dlg.rows[0].nonPlated);
    EXPECT_FALSE(dlg.rows[1].plated);
    dlg.QuickSet(CDrillSeparateDialog::kNone);
    // The header click checks plated in both rows and the cell click clears row 0 again, which
    // leaves only the 1 mm tool chosen.
    dlg.ClickHeader(CDrillSeparateDialog::kPlated);
    dlg.ClickCell(0, CDrillSeparateDialog::kPlated);
    EXPECT_FALSE(dlg.rows[0].plated);
    EXPECT_TRUE(dlg.rows[1].plated);

    dlg.SetSource("5");
    EXPECT_EQ(dlg.source, "Invalid");
    EXPECT_FALSE(dlg.OnOK());
    EXPECT_EQ(LastMessage(), "Invalid Source layer. Must be NC and have a valid tool table.");
    dlg.SetSource("2");
    dlg.ClickHeader(CDrillSeparateDialog::kPlated);
    dlg.ClickCell(0, CDrillSeparateDialog::kPlated);
    // "2" is the source itself, which already holds items and so fails the test for an empty
    // destination.
    dlg.destination = "2";
    EXPECT_FALSE(dlg.OnOK());
    EXPECT_EQ(LastMessage(), "Invalid Destination layer. Must be empty.");
    m_table->GetLayer(2)->LyrName = "NPTH";
    dlg.PickDestination(2);
    ASSERT_TRUE(dlg.OnOK());

    // Of the three drills only the one at 2000 is both tool 2 and plated. The one at 0 uses tool 1
    // and the one at 1000 is non-plated, so both stay.
    EXPECT_EQ(SeparateDrills(*m_table, 1, 2), 1);
    CLayer* dst = m_table->GetLayer(2);
    EXPECT_EQ(dst->Type, LT_NC);
    // Both layers now point to the same tool table, so a later change to a tool shows in both.
    EXPECT_EQ(dst->GetNCToolTable(), m_tools);
    EXPECT_EQ(Count(dst, ITEM_DRILL), 1);
    EXPECT_EQ(dst->GetLastItem()->GetLocation(), TPt<int>(2000, 0));
    EXPECT_EQ(Count(nc, ITEM_SLOT), 1);
    EXPECT_EQ(Count(nc, ITEM_MILL_PATH), 1);
    EXPECT_EQ(Count(nc, ITEM_DRILL), 2);
    EXPECT_EQ(LastMessage(), "1 matching drills moved to L3:NPTH.");
    EXPECT_EQ(m_undo.frames.back(), "Drill Separate");
    // The tool must carry no leftover selection after the move.
    EXPECT_EQ(m_tools->FindTool(2)->separateBits, 0);
}
