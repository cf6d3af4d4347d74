// Undo and redo of item changes made through the layers' item operations: additions, deletions
// with aperture use and selected counts, modifications that exchange the whole item, selection,
// custom definitions deleted from the design's list, and records whose layer or slot is gone.
#include <memory>

#include "UndoFixture.h"
#include "apertures/Aperture.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"

namespace {

// Items are added, changed, selected and deleted through the layer, which records undo steps as it
// goes, and the tests then walk those steps back and forth. After each step they compare the slot
// with the counters kept outside it, the aperture use counts and the selected item count, since
// undo must keep these in step with the items. The tables of rows are sequences: each row starts
// from the state the previous one left, so their order matters. Custom definitions are recorded by
// hand through UndoRecorder before they are deleted.
class UndoItemsTest : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        ASSERT_TRUE(Apertures().SetShape(10, ApShapeRound, 1000, 1000, 0, -1));
        ASSERT_TRUE(Apertures().SetShape(11, ApShapeRound, 2000, 2000, 0, -1));
    }
    // Deletion is read from the slot, which stays in place while its item is deleted.
    CItemSlot* Slot(int n) { return Layer(0)->GetSlot(n); }
};

TEST_F(UndoItemsTest, DeletingASelectedFlashRestoresUseAndSelectedCounts)
{
    CLayer* l = Layer(0);
    ASSERT_TRUE(l->AddFlash(TPt<int>(100, 200), 10, 0, 0, 0, true));
    CDbItem* flash = l->GetItem(0);
    l->SetItemFlag(flash, true, SLOT_SELECTED, true);
    ASSERT_EQ(GetSelectedItemCount(), 1);
    ASSERT_EQ(Apertures().GetUseCount(10), 1);
    ASSERT_TRUE(l->DeleteItem(flash, true, false, false));
    // The addition, the selection and the deletion are three separate frames, so they are undone
    // one at a time.
    ASSERT_EQ(GetUndoCount(), 3);
    EXPECT_EQ(GetUndoCaption(2), "Delete Item");

    // Each row: the state after the command. The select bit itself stays through deletion and
    // its undo; only the count follows whether the item is there.
    struct Row {
        const char* step;
        void (*command)();
        bool deleted;
        int uses;
        int selected;
        bool selectBit;
    };
    // The first command is empty, so that row checks the state left by DeleteItem itself. The
    // selected count is 1 only while the bit is set and the item is present: after "redo" the bit
    // is still true but the count is 0.
    const Row rows[] = {
        {"deleted", [] {}, true, 0, 0, true},
        {"undo", [] { UndoLast(true); }, false, 1, 1, true},
        {"redo", [] { RedoNext(true); }, true, 0, 0, true},
        {"undo again", [] { UndoLast(true); }, false, 1, 1, true},
        {"undo the selection", [] { UndoLast(true); }, false, 1, 0, false},
        {"undo the addition", [] { UndoLast(true); }, true, 0, 0, false},
        {"redo the addition", [] { RedoNext(true); }, false, 1, 0, false},
        {"redo the selection", [] { RedoNext(true); }, false, 1, 1, true},
    };
    for (const Row& r : rows) {
        r.command();
        EXPECT_EQ(Slot(0)->IsDeleted(), r.deleted) << r.step;
        EXPECT_EQ(Apertures().GetUseCount(10), r.uses) << r.step;
        EXPECT_EQ(GetSelectedItemCount(), r.selected) << r.step;
        EXPECT_EQ((Slot(0)->state & SLOT_SELECTED) != 0, r.selectBit) << r.step;
    }
}

TEST_F(UndoItemsTest, ModificationExchangesTheWholeItem)
{
    CLayer* l = Layer(0);
    ASSERT_TRUE(l->AddDraw(TPt<int>(0, 0), TPt<int>(1000, 0), 10, 0, 0, 0, true));
    CDbItem* item = l->GetItem(0);
    // The change is made on a clone, so the live item keeps its old aperture and position until
    // UpdateItem. The clone remains owned by the test.
    std::unique_ptr<CDbItem> changed(item->Clone());
    static_cast<CDbGerber*>(changed.get())->SetDCode(11);
    changed->Offset(TPt<int>(0, 500));
    ASSERT_TRUE(l->UpdateItem(item, changed.get(), true, false, false));
    ASSERT_EQ(GetUndoCount(), 2);

    struct Row {
        const char* step;
        bool redo;
        int dcode;
        int y;
        int uses10;
        int uses11;
    };
    // Only the modification is undone here, never the addition below it. The one draw therefore
    // uses either aperture 10 or aperture 11, and the two use counts add up to 1 in each row.
    const Row rows[] = {
        {"undo", false, 10, 0, 1, 0},
        {"redo", true, 11, 500, 0, 1},
        {"undo again", false, 10, 0, 1, 0},
        {"redo again", true, 11, 500, 0, 1},
    };
    for (const Row& r : rows) {
        if (r.redo)
            RedoNext(false);
        else
            UndoLast(false);
        // The contents change while the item's address and store index stay, so pointers to the
        // item remain valid through undo and redo.
        CDbItem* live = l->GetItem(0);
        EXPECT_EQ(live, item) << r.step;  // the slot keeps its item
        EXPECT_EQ(live->GetDCodeValue(), r.dcode) << r.step;
        EXPECT_EQ(live->GetSegment().p1.y, r.y) << r.step;
        EXPECT_EQ(live->GetStoreIndex(), 0) << r.step;
        EXPECT_EQ(Apertures().GetUseCount(10), r.uses10) << r.step;
        EXPECT_EQ(Apertures().GetUseCount(11), r.uses11) << r.step;
    }
}

TEST_F(UndoItemsTest, RecordsWhoseLayerOrSlotIsGoneAreSkipped)
{
    struct Case {
        const char* name;
        void (*breakIt)(CLayerTable* table);
    };
    // Each case makes the recorded target impossible to find in another way: a layer with a
    // different ID, a store without slots, or a slot marked as unlinked.
    const Case cases[] = {
        {"layer replaced", [](CLayerTable* t) { t->GetLayer(0)->ID += 1000; }},
        {"slots cleared", [](CLayerTable* t) { t->GetLayer(0)->GetStore()->Reset(); }},
        {"slot destroyed", [](CLayerTable* t) { t->GetLayer(0)->GetSlot(0)->state |= SLOT_UNLINKED; }},
    };
    for (const Case& c : cases) {
        // The undo stack is emptied before the layers are rebuilt, so no record of the previous
        // case is left. The selected count is kept apart from the layers and must be cleared
        // separately.
        ASSERT_TRUE(ResetUndo());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetSelectedItemCount(0);
        CLayer* l = Layer(0);
        ASSERT_TRUE(l->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, true));
        CDbItem* item = l->GetItem(0);
        std::unique_ptr<CDbItem> changed(item->Clone());
        changed->Offset(TPt<int>(7, 7));
        ASSERT_TRUE(l->UpdateItem(item, changed.get(), true, false, false));
        l->SetItemFlag(item, true, SLOT_SELECTED, true);
        // The use count is taken just before the break, so whatever earlier cases left in it does
        // not matter.
        const int uses = Apertures().GetUseCount(10);
        c.breakIt(m_table.get());
        UndoAll();
        RedoNext(false);
        // Had the selection record been applied by UndoAll, the count would have dropped to 0;
        // skipped records must leave the counters alone too.
        EXPECT_EQ(GetSelectedItemCount(), 1) << c.name;
        EXPECT_EQ(Apertures().GetUseCount(10), uses) << c.name;
    }
}

TEST_F(UndoItemsTest, ItemChangesOfOneCommandSitInItsOneFrame)
{
    // With a frame already open, the item operations add their records to it instead of making
    // frames of their own: three additions and one deletion give one frame of 4 records.
    BeginUndoFrame();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Layer(1)->AddFlash(TPt<int>(i * 100, 0), 11, 0, 0, 0, true));
    ASSERT_TRUE(Layer(1)->DeleteItem(Layer(1)->GetItem(1), true, false, false));
    EndUndoFrame("Add Array");
    ASSERT_EQ(GetUndoCount(), 1);
    EXPECT_EQ(CurrentUndoStack().GetFrameRecordCount(0), 4);
    // Three flashes less the deleted one leave 2 uses.
    EXPECT_EQ(Apertures().GetUseCount(11), 2);
    UndoLast(true);
    EXPECT_EQ(Apertures().GetUseCount(11), 0);
    EXPECT_EQ(LogTexts().back(), "Undoing Add Array");
    RedoNext(true);
    EXPECT_EQ(Apertures().GetUseCount(11), 2);
    // Redo repeats the deletion as well, on the same slot, and the flash after it keeps its own
    // slot.
    EXPECT_TRUE(Layer(1)->GetSlot(1)->IsDeleted());
    EXPECT_FALSE(Layer(1)->GetSlot(2)->IsDeleted());
}

TEST_F(UndoItemsTest, ADeletedCustomDefinitionComesBackIntoItsSlot)
{
    auto* circle = new tagADCIRCLE;
    circle->diameter = 5000;
    // Each CGraphic gets a circle of its own, here a clone, so that deleting GONE cannot touch the
    // graphic of KEPT.
    const int kept = Apertures().AddCustomAp("KEPT", CGraphic(circle->Clone()), -1);
    const int gone = Apertures().AddCustomAp("GONE", CGraphic(circle), -1);
    ASSERT_EQ(gone, kept + 1);
    BeginUndoFrame();
    // The record has to be made before DeleteCustomAp, as it takes the definition from the slot,
    // which is free afterwards.
    UndoRecorder().AddCustomDeletedUndoRecord(gone, *Apertures().GetCustomApAt(gone));
    Apertures().DeleteCustomAp(gone);
    EndUndoFrame("Consolidate Customs");
    ASSERT_TRUE(Apertures().GetCustomApAt(gone)->IsFree());

    struct Row {
        const char* step;
        void (*command)();
        bool present;
    };
    const Row rows[] = {
        {"undo", [] { UndoLast(true); }, true},
        {"redo", [] { RedoNext(true); }, false},
        {"undo again", [] { UndoLast(true); }, true},
    };
    for (const Row& r : rows) {
        r.command();
        const CCustomAp* def = Apertures().GetCustomApAt(gone);
        ASSERT_NE(def, nullptr) << r.step;
        EXPECT_EQ(!def->IsFree(), r.present) << r.step;
        if (r.present) {
            EXPECT_EQ(def->name, "GONE") << r.step;
            EXPECT_EQ(def->graphic->GetCount(), 1) << r.step;
        }
        // The neighbouring definition is checked at each step, to show that undo and redo write
        // only to the recorded index.
        EXPECT_EQ(Apertures().GetCustomApAt(kept)->name, "KEPT") << r.step;
    }
}

// A slot taken by another definition meanwhile is left to it.
TEST_F(UndoItemsTest, ADeletedCustomDoesNotOverwriteTheSlotsNewDefinition)
{
    auto* circle = new tagADCIRCLE;
    circle->diameter = 5000;
    const int index = Apertures().AddCustomAp("OLD", CGraphic(circle), -1);
    BeginUndoFrame();
    UndoRecorder().AddCustomDeletedUndoRecord(index, *Apertures().GetCustomApAt(index));
    Apertures().DeleteCustomAp(index);
    EndUndoFrame("Consolidate Customs");
    auto* other = new tagADCIRCLE;
    other->diameter = 7000;
    *Apertures().GetCustomApAt(index) = CCustomAp();
    // The slot is filled directly, so that NEW sits at exactly the index the undo record refers
    // to.
    Apertures().GetCustomApAt(index)->name = "NEW";
    Apertures().GetCustomApAt(index)->SetGraphic(new CGraphic(other));
    UndoLast(true);
    EXPECT_EQ(Apertures().GetCustomApAt(index)->name, "NEW");
}

}  // namespace
