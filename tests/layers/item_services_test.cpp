// Item services over the real layer table: type names, plain and transformed layer copies, the
// purge of deleted items, the first loaded layer, the extents of an item list and fiducial marks.
#include "LayerFixture.h"
#include "apertures/Aperture.h"
#include "core/Transform.h"
#include "layers/MacroCommands.h"
#include "model/ArcItem.h"
#include "model/Block.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"

namespace {

class CCountingUndo : public CFakeUndo {
public:
    void ResetUndo() override { ++resets; }
    int resets = 0;
};

// Walks the slots and not the items, because a deleted item can still take up a slot. The result
// is in slot order, so comparing two results checks the order of the items too.
std::vector<TPt<int>> LiveLocations(const CLayer& layer)
{
    std::vector<TPt<int>> out;
    for (int64_t i = 0; i < layer.GetSlotCount(); ++i) {
        const CItemSlot* s = layer.GetSlot(i);
        if (s && s->HasLiveItem())
            out.push_back(s->item->GetLocation());
    }
    return out;
}

TEST_F(LayerTest, ItemTypeNames)
{
    // Numbers without a name of their own, among them 0, 8 and -1, fall back to "Base" instead of
    // failing.
    const struct {
        int type;
        const char* name;
    } cases[] = {{1, "Flash"},
                 {2, "Draw"},
                 {3, "Arc"},
                 {4, "Poly"},
                 {5, "Text"},
                 {6, "Drill"},
                 {7, "Slot"},
                 {12, "Part|Panel Instance"},
                 {13, "Drilled Circle"},
                 {14, "Drilled Text"},
                 {15, "Mill Path"},
                 {16, "Mill Circle"},
                 {19, "Base"},
                 {0, "Base"},
                 {8, "Base"},
                 {-1, "Base"}};
    for (const auto& c : cases)
        EXPECT_STREQ(GetItemTypeName(c.type), c.name) << c.type;
    // The same names the items give themselves.
    const CDbFlash flash(TPt<int>(0, 0), 10);
    const CDbDraw draw(TPt<int>(0, 0), TPt<int>(1, 1), 10);
    const CDbArc arc(TPt<int>(1, 0), TPt<int>(0, 0), TPt<int>(0, 1), false, 10);
    const CDbInstance instance;
    // The element type is spelled out because the four addresses have different pointer types,
    // from which no common one would be deduced.
    for (const CDbItem* item : std::initializer_list<const CDbItem*>{&flash, &draw, &arc, &instance})
        EXPECT_STREQ(GetItemTypeName(item->GetType()), item->GetTypeName());
}

TEST_F(LayerTest, TransformedCopyLeavesOutGeneratedHoles)
{
    CLayerTable* table = NewTable();
    CLayer* source = table->GetLayer(0);
    CLayer* target = table->GetLayer(1);
    // Five items, of which two should arrive: the first flash and the draw. The pilot hole and the
    // perforation hole are left out by their flags, and the last flash because it is deleted.
    ASSERT_TRUE(source->AddFlash(TPt<int>(100, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(source->AddFlash(TPt<int>(200, 0), 10, IF_PILOT_HOLE, 0, 0, false));
    ASSERT_TRUE(source->AddFlash(TPt<int>(300, 0), 10, IF_PERFORATION_HOLE, 0, 0, false));
    ASSERT_TRUE(source->AddDraw(TPt<int>(0, 0), TPt<int>(0, 50), 11, 0, 0, 0, false));
    ASSERT_TRUE(source->AddFlash(TPt<int>(400, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(source->DeleteItem(source->GetLastItem(), false, true, true));
    // Maps 10 to 20 and leaves 11 alone, so the copied flash must show 20 while the draw keeps 11.
    Apertures().MapDCode(10) = 20;

    ASSERT_TRUE(target->CopyTransformedFrom(*source, TPt<int>(10, 0), CTransform(0, 0, 90000)));
    ASSERT_EQ(target->CountItems(false, ITEM_LIST_END), 2);
    // Moved by the offset, then turned; D-codes through the target's mapping.
    EXPECT_EQ(target->GetItem(0)->GetLocation(), TPt<int>(0, 110));
    EXPECT_EQ(target->GetItem(0)->GetDCodeValue(), 20);
    EXPECT_EQ(target->GetItem(1)->GetSegment().p2, TPt<int>(-50, 10));
    EXPECT_EQ(target->GetItem(1)->GetDCodeValue(), 11);

    // The plain copy leaves them out too.
    CLayer* plain = table->GetLayer(2);
    ASSERT_TRUE(plain->CopyItemsFrom(*source, true));
    EXPECT_EQ(LiveLocations(*plain), (std::vector<TPt<int>>{TPt<int>(100, 0), TPt<int>(0, 0)}));
}

class CRecordedCommands : public IMacroCommands {
public:
    void RecordMacroCommand(int command) override { commands.push_back(command); }
    std::vector<int> commands;
};

class PurgeTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        SetMacroCommands(&recorded);
        // Set after the base SetUp, so that the counting recorder is the one in place when the
        // purge runs.
        SetUndoRecorder(&counting);
        GetDesignEnv().Undo = 1;
        table = NewTable();
        // Each of the two layers gets six flashes and loses those at 1 and 4. The slots stay at 6
        // with 4 live items, at x = 0, 2, 3 and 5, and that gap is what the purge closes.
        for (int n = 0; n < 2; ++n) {
            CLayer* layer = table->GetLayer(n);
            for (int i = 0; i < 6; ++i)
                ASSERT_TRUE(layer->AddFlash(TPt<int>(i, n), 10, 0, 0, 0, false));
            layer->DeleteItem(layer->GetItem(1), false, true, true);
            layer->DeleteItem(layer->GetItem(4), false, true, true);
        }
        table->GetLayer(0)->AddComment("kept");
    }
    void TearDown() override
    {
        // `recorded` is a member of this fixture, so the global pointer to it is cleared before
        // the fixture goes.
        SetMacroCommands(nullptr);
        LayerTest::TearDown();
    }
    CRecordedCommands recorded;
    CCountingUndo counting;
    CLayerTable* table = nullptr;
};

TEST_F(PurgeTest, NoChangesNothing)
{
    HeadlessUiPort().PushAnswer(IdNo);
    EXPECT_FALSE(PurgeDeletedItems(table));
    EXPECT_TRUE(recorded.commands.empty());
    EXPECT_EQ(counting.resets, 0);
    // Still 6: without the user's consent the slots of the deleted items stay as well.
    EXPECT_EQ(table->GetLayer(0)->GetSlotCount(), 6);
    EXPECT_EQ(table->GetLayer(1)->GetSlotCount(), 6);
}

TEST_F(PurgeTest, YesKeepsExactlyTheLiveItems)
{
    CLayer* layer = table->GetLayer(0);
    layer->SetType(LT_EXTERNAL_NET, false);
    layer->SetLyrName("nets");
    const uint32_t id = layer->ID;
    CLayer* redline = layer->GetRedlineLayer();
    const std::vector<TPt<int>> live = LiveLocations(*layer);
    ASSERT_EQ(live.size(), 4u);
    // Taken after the deletions and before the purge. Rebuilding the layer must neither count the
    // live flashes twice nor drop them, so the number has to be the same at the end.
    const int uses = Apertures().GetAt(10)->GetUseCount();

    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_TRUE(PurgeDeletedItems(table));
    // One command and one undo reset for the whole purge, although two layers are cleaned up.
    EXPECT_EQ(recorded.commands, std::vector<int>{MACRO_COMMAND_PURGE});
    EXPECT_EQ(counting.resets, 1);
    for (int n = 0; n < 2; ++n) {
        CLayer* l = table->GetLayer(n);
        EXPECT_EQ(l->GetSlotCount(), 4);
        EXPECT_EQ(l->CountItems(false, ITEM_LIST_END), 4);
    }
    EXPECT_EQ(LiveLocations(*layer), live);
    // What a plain clear would lose stays with the layer.
    EXPECT_EQ(layer->ID, id);
    EXPECT_EQ(layer->GetRedlineLayer(), redline);
    EXPECT_EQ(layer->GetComments(), (std::vector<std::string>{"kept"}));
    EXPECT_EQ(layer->Type, LT_EXTERNAL_NET);
    EXPECT_EQ(std::string(layer->GetName()), "nets");
    EXPECT_EQ(Apertures().GetAt(10)->GetUseCount(), uses);
    EXPECT_TRUE(GetEnvironment().NcUpdate);
}

TEST_F(PurgeTest, AFailedCopyLeavesTheLayerAsItWas)
{
    CLayer* big = table->GetLayer(2);
    // Two more than fit in one block, less the one deleted below, leaves kBlockSlots + 1 live
    // items, one too many for a store of a single block.
    for (int i = 0; i < CItemStore::kBlockSlots + 2; ++i)
        ASSERT_TRUE(big->AddFlash(TPt<int>(i, 7), 10, 0, 0, 0, false));
    big->DeleteItem(big->GetItem(0), false, true, true);
    // A temporary store of one block cannot take the layer's items.
    const int saved = CItemStore::GetMaxBlockCount();
    // Lowered only after the layer is filled, since filling it takes two blocks itself. The limit
    // is static and shared by all stores, so it is put back right after the purge, with no ASSERT
    // in between that could leave early.
    CItemStore::SetMaxBlockCount(1);
    const int64_t slots = big->GetSlotCount();
    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_FALSE(PurgeDeletedItems(table));
    CItemStore::SetMaxBlockCount(saved);
    EXPECT_EQ(big->GetSlotCount(), slots);
    EXPECT_EQ(big->CountItems(false, ITEM_LIST_END), CItemStore::kBlockSlots + 1);
    // The layers before it were purged; the failure is in the log.
    EXPECT_EQ(table->GetLayer(0)->GetSlotCount(), 4);
    bool logged = false;
    // Only a fragment of the entry is looked for, so the rest of its wording may change.
    for (const tagBXLOG& entry : LogEntries())
        logged = logged || entry.text.find("could not be copied") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(LayerTest, FirstLoadedLayerWithItems)
{
    CLayerTable* table = NewTable();
    EXPECT_EQ(FirstFlaggedLayer(*table), -1);
    // Both conditions are needed: layer 1 is loaded without items, and layer 2 has an item but is
    // not yet loaded, so the result stays -1 until layer 2 gets its flag.
    table->GetLayer(1)->loaded = 1;  // loaded but empty
    ASSERT_TRUE(table->GetLayer(2)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    EXPECT_EQ(FirstFlaggedLayer(*table), -1);
    table->GetLayer(2)->loaded = 1;
    EXPECT_EQ(FirstFlaggedLayer(*table), 2);
}

TEST_F(LayerTest, ExtentsOfAnItemList)
{
    // An empty list gives a zero rectangle, not an inverted one left over from a search for
    // minimum and maximum.
    EXPECT_EQ(ExtentsOfItems({}), TRct<int>(0, 0, 0, 0));
    CDbDraw a(TPt<int>(-5, 0), TPt<int>(10, 3), 0);
    CDbDraw b(TPt<int>(0, -7), TPt<int>(2, 20), 0);
    EXPECT_EQ(ExtentsOfItems({&a}), a.GetExtents());
    const TRct<int> ea = a.GetExtents(), eb = b.GetExtents();
    // The expected box is worked out from the items' own extents, side by side, so the test holds
    // however an item measures itself.
    EXPECT_EQ(
        ExtentsOfItems({&a, &b}),
        TRct<int>(std::min(ea.x1, eb.x1), std::min(ea.y1, eb.y1), std::max(ea.x2, eb.x2), std::max(ea.y2, eb.y2)));
}

TEST_F(LayerTest, FiducialMarks)
{
    CDbFlash flash(TPt<int>(0, 0), 10);
    EXPECT_EQ(flash.GetFiducialName(), nullptr);
    flash.SetPartFiducial("F1");
    // The part id tells the kind of mark: -2 for a part fiducial, -3 for a board fiducial and -1
    // for none. SetFiducialName changes the text and leaves the kind alone.
    EXPECT_EQ(flash.GetPartId(), -2);
    EXPECT_STREQ(flash.GetFiducialName(), "F1");
    EXPECT_TRUE(GetEnvironment().FiducialsChanged);
    flash.SetBoardFiducial("B1");
    EXPECT_EQ(flash.GetPartId(), -3);
    flash.SetFiducialName("B2");
    EXPECT_EQ(flash.GetPartId(), -3);
    EXPECT_STREQ(flash.GetFiducialName(), "B2");
    flash.ClearFiducial();
    EXPECT_EQ(flash.GetPartId(), -1);
    EXPECT_EQ(flash.GetFiducialName(), nullptr);

    // A part pad is no fiducial: clearing changes nothing.
    CDbFlash pad(TPt<int>(0, 0), 10);
    pad.SetPartId(5);
    // The property alone does not make a fiducial: with part id 5 the pad keeps it when
    // ClearFiducial is called.
    pad.EnsurePropertyList()->SetString(StringId("Fiducial"), StringId("X"));
    // The marks set above have left this flag true, so it is reset to show that the next call does
    // not raise it.
    GetEnvironment().FiducialsChanged = false;
    pad.ClearFiducial();
    EXPECT_EQ(pad.GetPartId(), 5);
    EXPECT_NE(pad.GetPropertyList()->Find(StringId("Fiducial")), nullptr);
    EXPECT_FALSE(GetEnvironment().FiducialsChanged);
}

}  // namespace
