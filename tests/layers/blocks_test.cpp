// Blocks and their instances on a real layer table: placing, counting, deleting, the "$Blocks"
// section with its "$Instance" subsections, and the ordering and checks of part lists.
#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "LayerFixture.h"
#include "core/Log.h"
#include "layers/LayerTableListener.h"
#include "layers/PartCatalog.h"
#include "BlockLines.h"
#include "model/Block.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PanelBlock.h"
#include "model/PartBlock.h"
#include "pxdb/Bom.h"

namespace {

// A block with a square outline and extents, as panel images have.
class CSquareBlock : public CBlock {
public:
    using CBlock::CBlock;
    void Write(std::string&) const override {}
    bool Read(const BlockLineReader&) override { return true; }
    // A fixed square of 100 units at the origin, so that the extents of an instance show its
    // transform alone.
    bool GetExtents(TRct<int>& out) const override
    {
        out = TRct<int>(0, 0, 100, 100);
        return true;
    }
    // Layer 3 is the one layer the block occupies; the checks of IsLayerUsedByBlocks rest on this.
    bool IsLayerFree(int layer) const override { return layer != 3; }
};

// Returns a bare pointer without an owner. The part passes to the table once it is registered or
// placed there, and the table deletes it.
CPartBlock* NewPart(int id, const char* refDes, bool top = true)
{
    auto* part = new CPartBlock();
    part->Id = id;
    part->RefDes = refDes;
    part->Top = top;
    return part;
}

// Location and Transform are hexadecimal in 32-bit two's complement: ffffffff is -1, 10 is 16,
// fffffff0 is -16 and fffea070 is -90000. The last two Transform fields are the X and Y mirrors.
// UniqueId, OrderNumber and Flags are decimal, with Flags signed: 0x80000080 goes out as
// -2147483520.
const char* const kInstanceText = "\t\t$Instance\n"
                                  "\t\t\tLocation\tffffffff, 2\n"
                                  "\t\t\tTransform\t10, fffffff0, fffea070, 1, 0\n"
                                  "\t\t\tUniqueId\t77\n"
                                  "\t\t\tOrderNumber\t5\n"
                                  "\t\t\tFlags\t-2147483520\n"
                                  "\t\t$End\n";

// A panel image record as the writer gives it: one image layer mapped onto panel layer 1.
const char* const kImageText = "\t\t$Image\n"
                               "\t\t\tFileName\t\"C:\\jobs\\board.prdx\"\n"
                               "\t\t\tCreated\t\"?\"\n"
                               "\t\t\tAnchor\tCenter\n"
                               "\t\t\tExtents\tffd93e20, ffd93e20, 26c1e0, 26c1e0\n"
                               "\t\t\t\tOptimize\tNo\n"
                               "\t\t\t\tRatio\t1\n"
                               "\t\t\tFlags\t1, 0, 0, 0\n"
                               "\t\t\t$Layout\n"
                               "\t\t\t\tLayoutType\tManual\n"
                               "\t\t\t\tMinSpace\t136170, 136170\n"
                               "\t\t\t\tOffset\t9b078, 9b078, 0, 0\n"
                               "\t\t\t\tNumCopies\t1, 1\n"
                               "\t\t\t\tManual\t2\n"
                               "\t\t\t\tRotation\t90\n"
                               "\t\t\t\tMarginEdge\tYes\n"
                               "\t\t\t\tMarginMinSpace\t1d1128\n"
                               "\t\t\t\tMarginEdgeSpace\tf80e0, f80e0, f80e0, f80e0\n"
                               "\t\t\t\t$ImageLocs\n"
                               "\t\t\t\t\t2\n"
                               "\t\t\t\t\t0, 0, 90000, 0, 0\n"
                               "\t\t\t\t\tffffff9c, 64, 90000, 1, 1\n"
                               "\t\t\t\t$End\n"
                               "\t\t\t\t$ManualImageLocs\n"
                               "\t\t\t\t\t0\n"
                               "\t\t\t\t$End\n"
                               "\t\t\t$End\n"
                               "\t\t\t$LayerMap\n"
                               "\t\t\t\t$ImageLayer\n"
                               "\t\t\t\t\tNumber\t1\n"
                               "\t\t\t\t\tType\t\"Top\"\n"
                               "\t\t\t\t\tName\t\"top copper\"\n"
                               "\t\t\t\t\tExtents\t0, 0, 3e8, 1f4\n"
                               "\t\t\t\t$End\n"
                               "\t\t\t\t$ImageLayer\n"
                               "\t\t\t\t\tNumber\t2\n"
                               "\t\t\t\t\tType\t\"Drawing\"\n"
                               "\t\t\t\t\tName\t\"notes\"\n"
                               "\t\t\t\t\tExtents\t7fffffff, 7fffffff, 80000001, 80000001\n"
                               "\t\t\t\t$End\n"
                               "\t\t\t\t$LayerMapTable\n"
                               "\t\t\t\t\t1, 1, \"Top\"\n"
                               "\t\t\t\t$End\n"
                               "\t\t\t\t$Flipped\tNo\n"
                               "\t\t\t$End\n"
                               "\t\t$End\n";

// Updating the panel images: the items a panel block adds go before the design's older items
// (those are copied again after them), and the navigator reloads; a failing block stops the
// update with false and without the reload.
TEST_F(LayerTest, PanelImageUpdateKeepsOlderItemsLastAndReloadsTheNavigator)
{
    struct CImageBlock final : CSquareBlock {
        using CSquareBlock::CSquareBlock;
        // The kind makes UpdatePanelImages call UpdateImages on this block.
        int GetKind() const override { return BLOCK_PANEL; }
        bool UpdateImages(CLayerTable* design) override
        {
            if (fail)
                return false;
            // The point (99, 99) marks the item as the block's own, apart from the older ones at
            // (1, 1) and (2, 2).
            return design->GetLayer(0)->AddFlash(TPt<int>(99, 99), 10, 0, 0, 0, false);
        }
        bool fail = false;
    };
    struct CReloads final : ILayerTableListener {
        void OnDesignViewsReload() override { ++reloads; }
        int reloads = 0;
    } listener;
    CLayerTable* t = NewTable();
    CLayer* l = t->GetLayer(0);
    ASSERT_TRUE(l->AddFlash(TPt<int>(1, 1), 10, 0, 0, 0, false));
    ASSERT_TRUE(l->AddFlash(TPt<int>(2, 2), 10, 0, 0, 0, false));
    // An item deleted before the update must not come back when the older items are copied; (2, 2)
    // is therefore missing from the expected list.
    ASSERT_TRUE(l->DeleteItem(l->GetItem(1), false, true, true));
    auto* image = new CImageBlock(t);
    t->RegisterBlock(image);
    // The listener is a local object registered by pointer, so it has to be removed again before
    // the test returns.
    AddLayerTableListener(&listener);

    // Without a design there is nothing to update: the call succeeds and the navigator is left
    // alone.
    EXPECT_TRUE(t->UpdatePanelImages(nullptr));
    EXPECT_EQ(listener.reloads, 0);
    EXPECT_TRUE(t->UpdatePanelImages(t));
    EXPECT_EQ(listener.reloads, 1);
    std::vector<TPt<int>> live;
    // Slots of deleted items stay in the layer, so the walk over all slots has to pick the live
    // ones.
    for (int64_t i = 0; i < l->GetSlotCount(); ++i)
        if (l->GetSlot(i)->HasLiveItem())
            live.push_back(l->GetItem(i)->GetLocation());
    EXPECT_EQ(live, (std::vector<TPt<int>>{TPt<int>(99, 99), TPt<int>(1, 1)}));

    // The same block now refuses its update; the reload count stays at the 1 of the successful
    // run.
    image->fail = true;
    EXPECT_FALSE(t->UpdatePanelImages(t));
    RemoveLayerTableListener(&listener);
    EXPECT_EQ(listener.reloads, 1);
}

TEST_F(LayerTest, InstanceSubsectionIsWrittenExactly)
{
    CDbInstance instance(nullptr, CTransform(16, -16, -90000, true, false), TPt<int>(-1, 2));
    // The unique id is kept as a property of the item. It is set by hand here, so that the written
    // text holds a known number.
    instance.EnsurePropertyList()->SetInteger(UidPropName(), 77);
    instance.SetOrderNumber(5);
    // Bit 31 is set on purpose: the flags go out as a negative number and have to come back as the
    // same unsigned value.
    instance.SetFlags(0x80000080u);
    std::string out;
    instance.Write(out);
    EXPECT_EQ(out, kInstanceText);

    // And read back to the same values; the angle keeps its sign.
    LineFeed feed(out);
    feed.lines.pop_front();  // the "$Instance" line is the caller's
    CDbInstance read;
    read.Read(feed.Reader());
    // Read takes the closing "$End" line as well, so nothing is left in the feed.
    EXPECT_TRUE(feed.lines.empty());
    EXPECT_EQ(read.GetPoint(), TPt<int>(-1, 2));
    EXPECT_EQ(read.GetTransform().GetAngle(), -90000);
    EXPECT_EQ(read.GetTransform().GetOrigin(), TPt<int>(16, -16));
    EXPECT_TRUE(read.GetTransform().GetMirrorX());
    EXPECT_FALSE(read.GetTransform().GetMirrorY());
    EXPECT_EQ(read.GetOrderNumber(), 5);
    EXPECT_EQ(read.GetFlags(), 0x80000080u);
    EXPECT_EQ(read.GetUniqueId(), 77u);
    // A second writing catches values that the single checks above do not look at.
    std::string again;
    read.Write(again);
    EXPECT_EQ(again, out);
}

TEST_F(LayerTest, InstanceSubsectionWithMissingAndBadLines)
{
    // The count of lines left tells a subsection that was broken off from one read to its end.
    // After the short Location line, OrderNumber and "$End" stay unread, which makes 2, and the
    // order keeps its default 999. In the first case only "Next" remains. 1ffffffff does not fit
    // into 32 bits and breaks off the reading just like a missing number.
    struct Case {
        const char* text;
        TPt<int> location;
        int order;
        size_t left;  // lines the subsection left to its caller
    } cases[] = {
        // No OrderNumber: 999; an unknown line is passed over.
        {"Location\t5, 6\nColour\tred\n$End\nNext\n", TPt<int>(5, 6), 999, 1},
        // A short Location line ends the subsection at once.
        {"Location\t5\nOrderNumber\t3\n$End\n", TPt<int>(0, 0), 999, 2},
        {"Location\t1ffffffff, 2\nOrderNumber\t3\n$End\n", TPt<int>(0, 0), 999, 2},
        {"Transform\t1, 2, 3\nOrderNumber\t3\n$End\n", TPt<int>(0, 0), 999, 2},
        // Blanks as separators, "0x" and a sign as "%x" takes them.
        {"  Location 0x10 ,-1\nOrderNumber\t12\n$End\n", TPt<int>(16, -1), 12, 0},
        // A bad OrderNumber is passed over; the end of the text ends the subsection.
        {"OrderNumber\tlots\nLocation\t3, 4", TPt<int>(3, 4), 999, 0},
    };
    for (const Case& c : cases) {
        LineFeed feed(c.text);
        CDbInstance instance;
        instance.Read(feed.Reader());
        EXPECT_EQ(instance.GetPoint(), c.location) << c.text;
        EXPECT_EQ(instance.GetOrderNumber(), c.order) << c.text;
        EXPECT_EQ(feed.lines.size(), c.left) << c.text;
    }
    // Without a UniqueId line the instance has none until it is asked for.
    LineFeed feed("Location\t1, 1\n$End\n");
    CDbInstance instance;
    instance.Read(feed.Reader());
    // The property list is looked at directly, because asking for the id would give the instance
    // one.
    EXPECT_EQ(instance.GetPropertyList(), nullptr);
}

TEST_F(LayerTest, PlacedInstancesAreListedAndCounted)
{
    CLayerTable* table = NewTable();
    auto* block = new CSquareBlock(table);
    // The block was not registered before: AddInstance lists it with the first instance, and the
    // second does not list it again.
    CDbInstance* a = table->AddInstance(block, CTransform(1000, 0), TPt<int>(5, 5));
    CDbInstance* b = table->AddInstance(block, CTransform(0, 1000, 90000), TPt<int>(6, 6));
    ASSERT_TRUE(a && b);
    ASSERT_EQ(table->GetBlocks().size(), 1u);
    EXPECT_EQ(block->GetUseCount(), 2);
    EXPECT_EQ(block->GetInstances(), (std::vector<CDbInstance*>{a, b}));
    EXPECT_EQ(a->GetInstanceBlock(), block);
    EXPECT_EQ(a->GetLayerNumber(), table->GetWorkLayer()->GetNumber());
    // The square is turned first and then moved to the transform's origin; the instance's point
    // has no part in it. For b, 90000 is a quarter turn in thousandths of a degree: x 0..100
    // becomes -100..0, y stays 0..100, and the move by (0, 1000) gives y 1000..1100.
    EXPECT_EQ(a->GetExtents(), TRct<int>(1000, 0, 1100, 100));
    EXPECT_EQ(b->GetExtents(), TRct<int>(-100, 1000, 0, 1100));
    // An instance answers the NC group query with its order number, which is 999 unless set.
    EXPECT_EQ(a->GetNCGroup(), 999);
    EXPECT_TRUE(table->IsLayerUsedByBlocks(3));
    EXPECT_FALSE(table->IsLayerUsedByBlocks(2));

    // Copies and temporaries do not count; an update keeps the listing.
    {
        // The clone and the temporary both refer to the block, yet neither lies on a layer, so
        // they must not change the use count while they live or when they go.
        std::unique_ptr<CDbItem> copy(a->Clone());
        CDbInstance temporary(block);
    }
    EXPECT_EQ(block->GetUseCount(), 2);
    // An update is made from a changed clone. UpdateItem carries its values over into the item
    // already placed, so the pointer a stays good, keeps its position in the block's list and
    // shows the point moved from 5 to 15.
    std::unique_ptr<CDbItem> moved(a->Clone());
    moved->Offset(TPt<int>(10, 0));
    ASSERT_TRUE(table->GetWorkLayer()->UpdateItem(a, moved.get(), false, false, true));
    EXPECT_EQ(block->GetInstances(), (std::vector<CDbInstance*>{a, b}));
    EXPECT_EQ(a->GetInstanceBlock(), block);
    EXPECT_EQ(a->GetPoint(), TPt<int>(15, 5));

    // A deleted instance stays listed but is no longer live; unhooking takes it off.
    table->GetWorkLayer()->DeleteItem(a, false, true, true);
    table->GetWorkLayer()->DeleteItem(b, false, true, true);
    // Layer 3 counts as used only through live instances, so it is free again although both
    // deleted instances are still listed.
    EXPECT_FALSE(block->HasLiveInstance());
    EXPECT_FALSE(table->IsLayerUsedByBlocks(3));
    table->GetWorkLayer()->UnhookItem(a);
    table->GetWorkLayer()->UnhookItem(b);
    EXPECT_EQ(block->GetUseCount(), 0);
    // The instance is already off the list; unlinking it a second time must leave the count at
    // zero and not take it below.
    a->Unlink();
    EXPECT_EQ(block->GetUseCount(), 0);
}

TEST_F(LayerTest, RemovingABlockTakesItsInstancesOffTheWorkLayer)
{
    CLayerTable* table = NewTable();
    auto* keep = new CSquareBlock(table);
    auto* gone = new CSquareBlock(table);
    table->AddInstance(keep, CTransform(), TPt<int>(0, 0));
    table->AddInstance(gone, CTransform(), TPt<int>(1, 0));
    table->AddInstance(gone, CTransform(), TPt<int>(2, 0));
    CLayer* work = table->GetWorkLayer();
    // One instance of the block that stays and two of the block that goes: removing the latter
    // leaves one item on the work layer.
    EXPECT_EQ(work->CountItems(false, ITEM_LIST_END), 3);
    table->RemoveBlock(gone);
    EXPECT_EQ(table->GetBlocks(), (std::vector<CBlock*>{keep}));
    EXPECT_EQ(work->CountItems(false, ITEM_LIST_END), 1);
    EXPECT_EQ(keep->GetUseCount(), 1);
    // A new design drops its blocks with its work layer.
    table->Reset(0);
    EXPECT_TRUE(table->GetBlocks().empty());
}

// Parts are found by Id through an index that follows adds, removals and renumbering: the first
// of the list for an Id that repeats (a merge before its renumbering).
TEST_F(LayerTest, PartsAreFoundByIdAsTheListChanges)
{
    CLayerTable* table = NewTable();
    CPartBlock* first = NewPart(3, "R1");
    CPartBlock* twin = NewPart(3, "R2");
    CPartBlock* other = NewPart(7, "C1");
    // The order of registration matters here: R1 and R2 share Id 3, and the lookup has to give R1
    // as the earlier one.
    for (CPartBlock* part : {first, twin, other})
        table->RegisterBlock(part);
    EXPECT_EQ(table->FindPartBlock(3), first);
    EXPECT_EQ(table->FindPartBlock(7), other);
    EXPECT_EQ(table->FindPartBlock(4), nullptr);
    // Added after the index was built.
    CPartBlock* late = NewPart(4, "U1");
    table->RegisterBlock(late);
    EXPECT_EQ(table->FindPartBlock(4), late);
    table->RemoveBlock(first);
    // Removing the first part with Id 3 must not lose the Id, since the second one still carries
    // it.
    EXPECT_EQ(table->FindPartBlock(3), twin);
    // Renumbered and said so.
    twin->Id = 12;
    // Id is a plain field, so the table cannot notice the assignment; this call tells it that its
    // index is out of date.
    table->PartIdChanged();
    EXPECT_EQ(table->FindPartBlock(12), twin);
    EXPECT_EQ(table->FindPartBlock(3), nullptr);
    // Renumbered unsaid: the old Id's entry no longer fits, and the index is built again.
    other->Id = 8;
    // The old Id is asked for first. Its entry leads to a part that now says 8, which sets off the
    // rebuild, and the lookup of 8 then finds the part.
    EXPECT_EQ(table->FindPartBlock(7), nullptr);
    EXPECT_EQ(table->FindPartBlock(8), other);
    table->DeleteAllPartBlocks();
    // The index must not hand out parts that were just deleted, whichever Id they were last known
    // by.
    for (int id : {3, 4, 8, 12})
        EXPECT_EQ(table->FindPartBlock(id), nullptr) << id;
}

// Removing a large block walks its list once from the back; what it leaves must be as before.
TEST_F(LayerTest, RemovingALargeBlockUnhooksEveryInstanceAndLeavesTheOthers)
{
    CLayerTable* table = NewTable();
    auto* keep = new CSquareBlock(table);
    auto* gone = new CSquareBlock(table);
    constexpr int kCount = 3000;
    std::vector<CDbInstance*> goneItems;
    // Placing the two blocks in turn mixes their instances on the work layer, so the removal has
    // to pick every second item and cannot cut off one connected run.
    for (int i = 0; i < kCount; ++i) {
        ASSERT_NE(table->AddInstance(keep, CTransform(), TPt<int>(i, 0)), nullptr);
        CDbInstance* g = table->AddInstance(gone, CTransform(), TPt<int>(i, 1000));
        ASSERT_NE(g, nullptr);
        goneItems.push_back(g);
    }
    CLayer* work = table->GetWorkLayer();
    // One instance already unhooked by hand, one deleted but still listed.
    work->UnhookItem(goneItems[10]);
    work->DeleteItem(goneItems[20], false, true, true);
    // The unhooked instance has left the block's list while the deleted one is still on it, hence
    // one less than placed and not two.
    ASSERT_EQ(gone->GetInstances().size(), static_cast<size_t>(kCount - 1));
    // The slots are noted before the removal because the way to them leads through the instances,
    // which are no longer to be used afterwards.
    std::vector<CItemSlot*> slots;
    for (CDbInstance* g : gone->GetInstances())
        slots.push_back(g->GetStoreSlot());
    table->RemoveBlock(gone);
    EXPECT_EQ(table->GetBlocks(), (std::vector<CBlock*>{keep}));
    EXPECT_EQ(work->CountItems(false, ITEM_LIST_END), kCount);
    EXPECT_EQ(keep->GetUseCount(), kCount);
    EXPECT_EQ(keep->GetInstances().size(), static_cast<size_t>(kCount));
    // The slots themselves stay in the layer. Each one must be marked both as deleted and as
    // unlinked, including that of the instance deleted beforehand.
    for (CItemSlot* slot : slots) {
        ASSERT_NE(slot, nullptr);
        EXPECT_TRUE(slot->IsDeleted());
        EXPECT_TRUE(slot->state & SLOT_UNLINKED);
    }
    // The remaining instances must still lead back to their own block, not just be right in
    // number.
    for (CDbInstance* k : keep->GetInstances())
        EXPECT_EQ(k->GetInstanceBlock(), keep);
}

// Blocks that note their deletion, for the order in which a bulk delete lets them go.
class CNotedPart : public CPartBlock {
public:
    // The vector is held by reference and written to in the destructor, so it must outlive the
    // block.
    CNotedPart(int id, uint32_t footprint, std::vector<int>& gone) : m_gone(gone)
    {
        Id = id;
        FootPrintId = footprint;
    }
    ~CNotedPart() override { m_gone.push_back(Id); }

private:
    std::vector<int>& m_gone;
};

// A block that is not a part; the ids 100 and 101 mark these in the expected lists, where deletes
// of parts must leave them.
class CNotedSquare : public CSquareBlock {
public:
    CNotedSquare(CLayerTable* owner, int id, std::vector<int>& gone) : CSquareBlock(owner), m_id(id), m_gone(gone) {}
    ~CNotedSquare() override { m_gone.push_back(m_id); }

private:
    int m_id;
    std::vector<int>& m_gone;
};

// Bulk deletes take the picked blocks off in one pass: the others stay in their order, the picked
// ones go in list order with every instance unhooked.
TEST_F(LayerTest, BulkBlockDeletesLeaveTheOthersInOrderAndReleaseInListOrder)
{
    struct tagCASE {
        const char* what;
        std::function<void(CLayerTable&)> run;
        std::vector<int> left;  // ids of the blocks still listed
        std::vector<int> gone;  // ids in the order they were deleted
    };
    // The blocks are listed as 1, 100, 2, 3, 101, 4, with parts 1 and 3 on footprint 5 and parts 2
    // and 4 on footprint 7. Deleting footprint 7 therefore leaves 1, 100, 3, 101 and releases 2
    // before 4. For a footprint that no part has, the call returns false and nothing moves.
    const std::vector<tagCASE> cases = {
        {"all parts", [](CLayerTable& t) { t.DeleteAllPartBlocks(); }, {100, 101}, {1, 2, 3, 4}},
        {"parts of footprint 7",
         [](CLayerTable& t) { EXPECT_TRUE(t.DeletePartBlocksOfFootprint(7)); },
         {1, 100, 3, 101},
         {2, 4}},
        {"no part of footprint 9",
         [](CLayerTable& t) { EXPECT_FALSE(t.DeletePartBlocksOfFootprint(9)); },
         {1, 100, 2, 3, 101, 4},
         {}},
        {"all blocks", [](CLayerTable& t) { t.DeleteAllBlocks(2); }, {}, {1, 100, 2, 3, 101, 4}},
    };
    for (const tagCASE& c : cases) {
        SCOPED_TRACE(c.what);
        CLayerTable* table = NewTable();
        std::vector<int> gone;
        // Each id stands beside its pointer because a deleted block can no longer be asked for it.
        std::vector<std::pair<int, CBlock*>> blocks = {
            {1, new CNotedPart(1, 5, gone)},      {100, new CNotedSquare(table, 100, gone)},
            {2, new CNotedPart(2, 7, gone)},      {3, new CNotedPart(3, 5, gone)},
            {101, new CNotedSquare(table, 101, gone)}, {4, new CNotedPart(4, 7, gone)},
        };
        std::vector<std::pair<int, CItemSlot*>> slots;
        // Placing an instance also lists its block, so the table's list takes the order of this
        // vector. Three instances each make 18 items on the work layer.
        for (size_t i = 0; i < blocks.size(); ++i)
            for (int k = 0; k < 3; ++k) {
                CDbInstance* instance =
                    table->AddInstance(blocks[i].second, CTransform(), TPt<int>(static_cast<int>(i), k));
                ASSERT_NE(instance, nullptr);
                // The slot is kept in place of the instance, since it can still be looked at once
                // the block is gone.
                slots.emplace_back(blocks[i].first, instance->GetStoreSlot());
            }
        c.run(*table);
        // The outer loop follows the table's list, so the ids come out in the order of that list;
        // the pointers are compared and not followed.
        std::vector<int> left;
        for (CBlock* block : table->GetBlocks())
            for (const auto& [id, b] : blocks)
                if (b == block)
                    left.push_back(id);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(gone, c.gone);
        // Three items remain for each block left: 12 of the 18 after the delete of footprint 7,
        // none after the delete of all blocks.
        EXPECT_EQ(table->GetWorkLayer()->CountItems(false, ITEM_LIST_END), static_cast<int>(3 * c.left.size()));
        for (const auto& [id, slot] : slots) {
            // Slots of blocks that stay must carry neither mark, so the test also notices a delete
            // that takes too much.
            const bool deleted = std::find(c.gone.begin(), c.gone.end(), id) != c.gone.end();
            ASSERT_NE(slot, nullptr);
            EXPECT_EQ(slot->IsDeleted(), deleted) << id;
            EXPECT_EQ((slot->state & SLOT_UNLINKED) != 0, deleted) << id;
        }
        for (CBlock* block : table->GetBlocks())
            EXPECT_EQ(block->GetInstances().size(), 3u);
        // The bulk delete must leave the table's busy count at zero on each of these ways, also
        // where nothing was found to delete.
        EXPECT_EQ(table->GetBlockBusy(), 0);
        // Blocks registered again after a bulk delete are listed once.
        if (!table->GetBlocks().empty()) {
            // If the table took the block for a new one after the delete, the list would grow by
            // one here.
            CBlock* first = table->GetBlocks().front();
            table->RegisterBlock(first);
            EXPECT_EQ(table->GetBlocks().size(), c.left.size());
        }
        // The table lives until TearDown, longer than the vector of this turn, and the destructors
        // of blocks still listed would write into a vector that is gone.
        table->DeleteAllBlocks(0);  // the noted ids go with this case
    }
}

TEST_F(LayerTest, BlocksSectionRoundTrip)
{
    // The text covers one part and one panel block with two instances. The part's Location is
    // hexadecimal without a comma: 64 is 100 and fffffff0 is -16. Its DeviceId 4294967295 is
    // 0xFFFFFFFF, the value replaced further down. The designator contains an escaped quote, so it
    // reads as R"1.
    const std::string section = std::string("$PartBlock\n"
                                            "\tId\t4\n"
                                            "\tDeviceId\t4294967295\n"
                                            "\tFootPrintId\t12\n"
                                            "\tTop\tN\n"
                                            "\tMirrorX\tY\n"
                                            "\tMirrorY\tN\n"
                                            "\tRefDes\t\"R\\\"1\"\n"
                                            "\tAngle\t0\n"
                                            "\tLocation\t64 fffffff0\n"
                                            "\tUnassociated\tY\n"
                                            "\tDrlLyr\t0\n"
                                            "\tWeight\t0\n"
                                            "\tHeight\t0\n"
                                            "\tStandoff\t0\n"
                                            "\tMountType\tUNDEF\n"
                                            "\tPopulate\tno\n"
                                            "\tIPC2581Part\t\n"
                                            "\tP S \"Value\" \"10k\"\n"
                                            "$End\n"
                                            "\t$PanelBlock\n") +
        kImageText + "\t\tBorder\t0, 0\n" +
        kInstanceText +
        "\t\t$Instance\n\t\t\tLocation\t0, 0\n\t\t\tTransform\t0, 0, 0, 0, 0\n\t\t\tUniqueId\t78\n"
        "\t\t\tOrderNumber\t999\n\t\t\tFlags\t0\n\t\t$End\n"
        "\t\t$NCToolMap\n\t\t\tImageLayerNumber\t1\n\t\t\tMap\t1\t2\n\t\t$End\n"
        "\t$End\n";
    CLayerTable* table = NewTable();
    // The layer map line in the image record names the type "Top", so the panel gets a layer of
    // this type.
    table->GetLayer(0)->Type = LT_TOP;
    // The rectangle equals the Extents line of the image record, where 26c1e0 is 2540000 and
    // ffd93e20 is -2540000.
    UseImageDesign(TRct<int>(-2540000, -2540000, 2540000, 2540000));
    // The added "$End" closes the whole section. Reading has to stop right there and leave "After"
    // to the caller.
    LineFeed feed(section + "$End\nAfter\n");
    table->ReadBlocks(feed.Reader());
    EXPECT_EQ(feed.lines, (std::deque<std::string>{"After"}));
    ASSERT_EQ(table->GetBlocks().size(), 2u);
    CPartBlock* part = table->FindPartBlock(4);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->RefDes, "R\"1");
    EXPECT_FALSE(part->Top);
    EXPECT_TRUE(part->Unassociated);
    EXPECT_FALSE(part->Populate);
    EXPECT_EQ(part->FootPrintId, 12u);
    EXPECT_EQ(part->Location, TPt<int>(100, -16));
    // The part's section has no "$Instance" of its own, yet the part ends up with one placed
    // instance after reading.
    EXPECT_EQ(part->GetUseCount(), 1);
    CBlock* panel = table->GetBlocks()[1];
    EXPECT_EQ(panel->GetKind(), BLOCK_PANEL);
    ASSERT_EQ(panel->GetUseCount(), 2);
    EXPECT_EQ(panel->GetInstances()[0]->GetUniqueId(), 77u);
    EXPECT_EQ(panel->GetInstances()[0]->GetTransform().GetAngle(), -90000);

    std::string out;
    table->WriteBlocks(out);
    // The image's path goes out through the quoting rule: its backslashes escaped.
    std::string expected = section;
    const std::string path = "\"C:\\jobs\\board.prdx\"";
    expected.replace(expected.find(path), path.size(), "\"C:\\\\jobs\\\\board.prdx\"");
    EXPECT_EQ(out, expected);

    // The device id is the block list's to change; an instance deleted is not written.
    EXPECT_TRUE(table->ReplaceDeviceId(0xFFFFFFFFu, 9));
    // The second instance is the one with the unique id 78. It is still listed by the block, so
    // the writer has to pass it over by its deleted state.
    table->GetWorkLayer()->DeleteItem(panel->GetInstances()[1], false, true, true);
    out.clear();
    table->WriteBlocks(out);
    EXPECT_NE(out.find("\tDeviceId\t9\n"), std::string::npos);
    EXPECT_EQ(out.find("UniqueId\t78"), std::string::npos);
    EXPECT_NE(out.find("UniqueId\t77"), std::string::npos);
}

TEST_F(LayerTest, BadBlockSectionsAreDroppedAndReadingGoesOn)
{
    // In the first text the Id "x" spoils its section up to that section's own "$End", and the
    // part with Id 2 after it is still read, which makes one block. A section whose text stops
    // before its "$End" adds none.
    struct Case {
        const char* text;
        size_t blocks;
    } cases[] = {
        // A bad part section is passed over to its end; the next one is read.
        {"$PartBlock\n\tId\tx\n\tRefDes\tR1\n$End\n$PartBlock\n\tId\t2\n$End\n$End\n", 1},
        {"$PartBlock\n\tId\t1\n", 0},
        {"\t$PanelBlock\n\t\t$Image\n\t\t$End\n", 0},
        {"Something\n$PartBlock\n$End\n", 0},
        {"", 0},
        // A panel section without its image record is dropped as well.
        {"$PartBlock\n\tLocation\t5\n$End\n\t$PanelBlock\n\t$End\n$End\n", 0},
    };
    for (const Case& c : cases) {
        // A table for each case, so the count starts from zero.
        CLayerTable* table = NewTable();
        LineFeed feed(c.text);
        table->ReadBlocks(feed.Reader());
        EXPECT_EQ(table->GetBlocks().size(), c.blocks) << c.text;
    }
}

class CFakeCatalog : public CNullPartCatalog {
public:
    bool GetDevice(const CPartBlock& part, std::string& name, std::string& number) override
    {
        // This value stands for a part without a device; the footprint query below treats the same
        // value as no footprint.
        if (part.DeviceId == 0xFFFFFFFFu)
            return false;
        // The names run against the ids: device 7 is DEV93 and device 8 is DEV92. Sorting by name
        // and sorting by number thus give different orders.
        name = "DEV" + std::to_string(100 - part.DeviceId);
        number = std::to_string(part.DeviceId);
        return true;
    }
    bool GetFootprint(const CPartBlock& part, std::string& name) override
    {
        if (part.FootPrintId == 0xFFFFFFFFu)
            return false;
        name = "FP" + std::to_string(part.FootPrintId);
        return true;
    }
    // Footprint 1 gets the lower value, so its part, R2, moves to the front once coverage is
    // sorted on.
    int GetStencilCoverage(const CPartBlock& part) override { return part.FootPrintId == 1 ? -1 : 0; }
};

// Joins the designators with blanks, so that one comparison covers the whole order and a failure
// prints it in full.
std::string RefDesOrder(const std::vector<CPartBlock*>& list)
{
    std::string out;
    for (const CPartBlock* p : list)
        out += (out.empty() ? "" : " ") + p->RefDes;
    return out;
}

TEST_F(LayerTest, PartListsAreSortedNaturally)
{
    CFakeCatalog catalog;
    SetPartCatalog(&catalog);
    CLayerTable* table = NewTable();
    // The order of registration matches none of the expected results, so a sort that does nothing
    // fails in each case.
    const struct {
        const char* refDes;
        uint32_t device, footprint;
        bool top;
    } parts[] = {{"R10", 7, 2, true}, {"R2", 8, 1, false}, {"C1", 0xFFFFFFFFu, 0xFFFFFFFFu, true}, {"U3", 7, 3, false}};
    int id = 1;
    for (const auto& p : parts) {
        CPartBlock* part = NewPart(id++, p.refDes, p.top);
        part->DeviceId = p.device;
        part->FootPrintId = p.footprint;
        table->RegisterBlock(part);
    }
    // Order 4 goes by designator with its digits taken as a number: R2 comes before R10. Top first
    // puts C1 and R10 ahead of R2 and U3. Order 2 follows the footprints FP1, FP2, FP3, and order
    // 3 the device numbers 7, 7, 8 with the tie settled by designator; the part without a value
    // comes last in both.
    struct Case {
        int order;
        bool topFirst, coverage;
        const char* expected;
    } cases[] = {
        {4, false, false, "C1 R2 R10 U3"},
        {4, true, false, "C1 R10 R2 U3"},
        {4, false, true, "R2 C1 R10 U3"},
        // Parts with a device first, by its name (DEV92 < DEV93), then number; without one by designator.
        {1, false, false, "R2 R10 U3 C1"},
        {3, false, false, "R10 U3 R2 C1"},
        {2, false, false, "R2 R10 U3 C1"},
    };
    for (const Case& c : cases) {
        // The options are set outside the table and would carry over from the case before, so each
        // case sets them all.
        SetPartSortOptions(c.topFirst, false, false, c.coverage);
        std::vector<CPartBlock*> list;
        table->SortParts(list, c.order);
        EXPECT_EQ(RefDesOrder(list), c.expected) << c.order << c.topFirst << c.coverage;
    }
    // The catalog is a local object, and the fixture brings back the earlier one only in TearDown,
    // after this object is gone.
    SetPartCatalog(nullptr);
}

// The parts subsystem as the block list sees it: builds parts and notes each operation on a part
// ("op refdes"), so that tests see what reached which part in which order.
class CWorkingParts : public CNullPartCatalog {
public:
    // The value passed in becomes the part's Id, and an empty pad list gives no part, which is how
    // the tests make a creation fail.
    std::unique_ptr<CPartBlock> BuildPartBlock(CLayerTable*, CFootPrint*, CDevice*, const std::vector<CDbItem*>& pads,
                                               int value, const std::string& refDes, CAnalysisErrorList*) override
    {
        if (pads.empty())
            return nullptr;
        auto part = std::make_unique<CPartBlock>();
        part->Id = value;
        part->RefDes = refDes;
        return part;
    }
    // J1 is the one through-hole part, so passes over one side of the board have to reach it from
    // both.
    bool IsNotThruHole(const CPartBlock& part) override { return part.RefDes != "J1"; }
    // The number noted is that of the part's instances at the time of the call: 1 proves that the
    // part was placed before its setup was finished.
    void FinishSetup(CPartBlock& part) override
    {
        // Linking the pins needs the placed part: its instance is there.
        Note("setup", part, part.GetInstances().size());
    }
    void Unhighlight(CPartBlock& part, bool redraw) override { Note("unhighlight", part, redraw); }
    void ClearPadLinks(CPartBlock& part, int kind, CLayer*) override { Note("clear", part, kind); }
    // One part and one kind answer yes, so a test can tell a search over all parts from a constant
    // result.
    bool AnyPadLinked(const CPartBlock& part, int kind) override { return part.RefDes == "U2" && kind == 1; }
    void LinkPads(CPartBlock& part, CLayer*) override { Note("link", part, 0); }
    void LinkAllPads(CPartBlock& part) override { Note("linkall", part, 0); }
    void MoveToPads(CPartBlock& part) override { Note("move", part, 0); }
    void Associate(CPartBlock& part, bool flag) override { Note("associate", part, flag); }

    // An entry is the operation, the designator and a number, with flags as 0 or 1; entries are
    // joined by commas, as in "clear U2 3, clear J1 3".
    void Note(const char* op, const CPartBlock& part, size_t value)
    {
        log += (log.empty() ? "" : ", ") + std::string(op) + " " + part.RefDes + " " + std::to_string(value);
    }
    std::string log;
};

TEST_F(LayerTest, CreatedPartsArePlacedAndLinked)
{
    // This local name hides the fixture's member parts, which is a fake of another kind.
    CWorkingParts parts;
    SetPartCatalog(&parts);
    CLayerTable* table = NewTable();
    // The pad lies on no layer; it is there to make the pad list not empty.
    CDbFlash pad(TPt<int>(10, 10), 10);
    // The mark is cleared first, so that the checks below show which call changes the design.
    GetDesignEnv().Modified = 0;

    // Nothing to build from: no part, no change.
    EXPECT_EQ(table->CreatePartBlock(nullptr, nullptr, {}, 5, "U1", nullptr), nullptr);
    EXPECT_TRUE(table->GetBlocks().empty());
    EXPECT_EQ(GetDesignEnv().Modified, 0);

    CPartBlock* part = table->CreatePartBlock(nullptr, nullptr, {&pad}, 5, "U1", nullptr);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetOwner(), table);
    EXPECT_EQ(table->FindPartBlockByName("U1"), part);
    ASSERT_EQ(part->GetInstances().size(), 1u);
    const CDbInstance* placed = part->GetInstances().front();
    EXPECT_EQ(placed->GetLayer(), table->GetWorkLayer());
    // The new part is placed on the work layer with the default order number and without a turn.
    EXPECT_EQ(placed->GetOrderNumber(), 999);
    EXPECT_EQ(placed->GetTransform().GetAngle(), 0);
    EXPECT_EQ(GetDesignEnv().Modified, 1);
    EXPECT_EQ(parts.log, "setup U1 1");

    // Without the parts subsystem no part can be built.
    SetPartCatalog(nullptr);
    EXPECT_EQ(table->CreatePartBlock(nullptr, nullptr, {&pad}, 6, "U2", nullptr), nullptr);
    // The failed creation adds nothing; the part made before stays listed.
    EXPECT_EQ(table->CountPartBlocks(), 1);
}

TEST_F(LayerTest, PerPartPassesReachEveryPartInListOrder)
{
    CWorkingParts parts;
    SetPartCatalog(&parts);
    CLayerTable* table = NewTable();
    // The parts are registered as U2, J1, U1, which is not their order by name, with a square
    // block in between. The logs must follow the list and leave out the square block, which is no
    // part.
    table->RegisterBlock(NewPart(1, "U2", true));
    table->RegisterBlock(new CSquareBlock(table));
    table->RegisterBlock(NewPart(2, "J1", false));
    table->RegisterBlock(NewPart(3, "U1", false));
    struct Case {
        const char* name;
        // The passes work on the one table of this test, so they must not change which parts are
        // listed.
        std::function<void()> pass;
        const char* log;
    } cases[] = {
        {"unhighlight", [&] { table->UnhighlightParts(true); }, "unhighlight U2 1, unhighlight J1 1, unhighlight U1 1"},
        {"clear links", [&] { table->ClearPartPadLinks(3, table->GetLayer(0)); }, "clear U2 3, clear J1 3, clear U1 3"},
        {"link", [&] { table->LinkPartPads(table->GetLayer(0)); }, "link U2 0, link J1 0, link U1 0"},
        {"link all", [&] { table->LinkAllPartPads(); }, "linkall U2 0, linkall J1 0, linkall U1 0"},
        {"move", [&] { table->MovePartsToPads(); }, "move U2 0, move J1 0, move U1 0"},
        // The top side and the through-hole J1.
        {"associate top", [&] { table->AssociatePartsOnSide(true, true); }, "associate U2 1, associate J1 1"},
        {"associate bottom", [&] { table->AssociatePartsOnSide(false, false); }, "associate J1 0, associate U1 0"},
    };
    for (const Case& c : cases) {
        // The log grows with each call, so it is emptied before the next pass.
        parts.log.clear();
        c.pass();
        EXPECT_EQ(parts.log, c.log) << c.name;
    }
    // The catalog says yes for U2 and kind 1 alone; one part is enough for the whole table.
    EXPECT_TRUE(table->AnyPadLinked(1));
    EXPECT_FALSE(table->AnyPadLinked(2));
    SetPartCatalog(nullptr);
    // With no catalog installed, the answer falls back to no link.
    EXPECT_FALSE(table->AnyPadLinked(1));
}

// Makes every part a surface part, so that its side decides on which layers it stands.
class CSurfaceParts : public CNullPartCatalog {
public:
    bool IsNotThruHole(const CPartBlock&) override { return true; }
};

TEST_F(LayerTest, PartInstancesFollowTheirSide)
{
    CLayerTable* table = NewTable();
    // Index and type go together here: 0 is top, 1 bottom, 2 paste top and 3 paste bottom. The
    // flags below are set by these indices.
    const int types[] = {LT_TOP, LT_BOTTOM, LT_PASTE_TOP, LT_PASTE_BOT};
    for (int n = 0; n < 4; ++n)
        ASSERT_TRUE(table->GetLayer(n)->SetType(types[n], false));
    CDbInstance* top = table->AddInstance(NewPart(1, "U1", true), CTransform(), TPt<int>(0, 0));
    CDbInstance* bottom = table->AddInstance(NewPart(2, "U2", false), CTransform(), TPt<int>(0, 0));
    CDbInstance* other = table->AddInstance(new CSquareBlock(table), CTransform(), TPt<int>(0, 0));
    ASSERT_TRUE(top && bottom && other);
    EXPECT_TRUE(top->IsPartInstance());
    // GetBlock answers for part instances alone; for the square block it gives null, although that
    // instance has a block too.
    EXPECT_EQ(top->GetBlock(), top->GetInstanceBlock());
    EXPECT_EQ(other->GetBlock(), nullptr);

    // The two switches concern parts. The instance of the square block stays visible whichever
    // side is hidden.
    GetDesignEnv().ViewTopParts = 1;
    GetDesignEnv().ViewBottomParts = 0;
    EXPECT_TRUE(top->IsShown());
    EXPECT_FALSE(bottom->IsShown());
    EXPECT_TRUE(other->IsShown());

    // One flag for each layer of the table, by layer index.
    std::vector<uint8_t> flags(static_cast<size_t>(table->GetCount()), 0);
    flags[1] = 1;  // Bottom
    // Through-hole parts (nothing says otherwise) stand on both sides.
    EXPECT_TRUE(InstanceIsOnLayers(*top, flags));
    CSurfaceParts surface;
    SetPartCatalog(&surface);
    // Once parts count as surface parts, the top part is no longer on the bottom layer while the
    // bottom part still is.
    EXPECT_FALSE(InstanceIsOnLayers(*top, flags));
    EXPECT_TRUE(InstanceIsOnLayers(*bottom, flags));
    // The paste layer belongs to the side of its copper: with paste top alone flagged, the top
    // part is found there.
    flags[1] = 0;
    flags[2] = 1;  // Paste Top
    EXPECT_TRUE(InstanceIsOnLayers(*top, flags));
    // An instance of a block that is no part has no side, so it counts as standing on the flagged
    // layer.
    EXPECT_TRUE(InstanceIsOnLayers(*other, flags));
    SetPartCatalog(nullptr);
    // A layer past the flags is reported, not read.
    const long before = GetLogAssumeCount();
    EXPECT_FALSE(InstanceIsOnLayers(*top, std::vector<uint8_t>(1, 0)));
    EXPECT_GT(GetLogAssumeCount(), before);
}

TEST_F(LayerTest, BlockIteratorsWalkTheListAndSkipPanelsForParts)
{
    CLayerTable* table = NewTable();
    // On an empty list both iterators start at their end, where the current block is null.
    EXPECT_EQ(table->GetFirstBlock().Current(), nullptr);
    EXPECT_EQ(table->GetFirstPartBlock().Current(), nullptr);
    auto* panel = new CPanelBlock();
    CPartBlock* r1 = NewPart(1, "R1");
    auto* panel2 = new CPanelBlock();
    CPartBlock* r2 = NewPart(2, "R2");
    // Panels and parts alternate, so the walk over parts has to skip a panel both at the start and
    // between two parts.
    for (CBlock* b : std::initializer_list<CBlock*>{panel, r1, panel2, r2})
        table->RegisterBlock(b);

    auto all = table->GetFirstBlock();
    EXPECT_EQ(all.Current(), panel);
    // Next moves on first and returns the kind of the block it has reached, so these two calls
    // stand on R1 and then on the second panel.
    EXPECT_EQ(all.Next(), BLOCK_PART);
    EXPECT_EQ(all.Next(), BLOCK_PANEL);
    auto parts = table->GetFirstPartBlock();
    EXPECT_EQ(parts.Current(), r1);
    EXPECT_EQ(table->GetNextPartBlock(parts), BLOCK_PART);
    EXPECT_EQ(parts.Current(), r2);
    // At the end the kind is 0 and the current block null; a further call stays there and does not
    // start over.
    EXPECT_EQ(table->GetNextPartBlock(parts), 0);
    EXPECT_EQ(parts.Current(), nullptr);
    EXPECT_EQ(table->GetNextPartBlock(parts), 0);

    EXPECT_EQ(table->GetBlockIterator(panel2).Current(), panel2);
    // With true the iterator starts at the next part after the given block: from R1 it passes the
    // panel and stands on R2, and from R2 there is nothing left.
    EXPECT_EQ(table->GetBlockIterator(r1, true).Current(), r2);
    EXPECT_EQ(table->GetBlockIterator(r2, true).Current(), nullptr);
    // A block that was not registered gives an iterator at its end, not one at the start of the
    // list.
    CPartBlock stranger;
    EXPECT_EQ(table->GetBlockIterator(&stranger).Current(), nullptr);
}

TEST_F(LayerTest, PartQueriesAndUniqueDesignators)
{
    CLayerTable* table = NewTable();
    // The Ids follow the size of the list: R1 is 1, r1 is 2, R12 is 3, R13 is 4 and C5 is 5. The
    // error records below refer to these.
    for (const char* refDes : {"R1", "r1", "R12", "R13", "C5"})
        table->RegisterBlock(NewPart(static_cast<int>(table->GetBlocks().size()) + 1, refDes));
    // Names are compared with regard to case: R1 and r1 are two parts, and c5 does not find C5.
    EXPECT_EQ(table->FindPartBlockByName("R1")->Id, 1);
    EXPECT_EQ(table->FindPartBlockByName("r1")->Id, 2);
    EXPECT_EQ(table->FindPartBlockByName("c5"), nullptr);
    EXPECT_FALSE(table->IsPartNameFree("R12"));
    EXPECT_TRUE(table->IsPartNameFree("R14"));
    EXPECT_EQ(table->CountPartBlocks(), 5);
    EXPECT_TRUE(table->ContainsPartBlocks());
    EXPECT_FALSE(table->ContainsPanelBlocks());

    std::vector<CUniqueRefDesError> errors;
    // No two designators agree in three characters, so the first call succeeds and adds no error;
    // both errors counted below come from the second call.
    EXPECT_TRUE(table->CheckUniqueRefDes(errors, 3));
    EXPECT_FALSE(table->CheckUniqueRefDes(errors, 2));
    // In designator order (C5 R1 R12 R13 r1) R1-R12 and R12-R13 agree in two characters.
    ASSERT_EQ(errors.size(), 2u);
    // The records hold part Ids: R1 with R12 is 1 and 3, R12 with R13 is 3 and 4. R1 and R13 also
    // share two characters but are not reported, as neighbours in the sorted order are compared.
    EXPECT_EQ(errors[0].firstPart, 1);
    EXPECT_EQ(errors[0].secondPart, 3);
    EXPECT_EQ(errors[1].firstPart, 3);
    EXPECT_EQ(errors[1].secondPart, 4);
    EXPECT_EQ(errors[1].n, 2);

    EXPECT_TRUE(table->DeletePartBlockById(3));
    // The part went with the first call, so the same Id is no longer found and the result is
    // false.
    EXPECT_FALSE(table->DeletePartBlockById(3));
    table->DeleteAllPartBlocks();
    EXPECT_TRUE(table->GetBlocks().empty());
}

}  // namespace

// The design holds one bill of materials of its own: a new one frees the old, an emptied design
// frees it (the sanitizer runs see that nothing leaks or is freed twice).
TEST_F(LayerTest, TheDesignOwnsOneBillOfMaterials)
{
    CLayerTable* table = NewTable();
    EXPECT_EQ(table->GetBom(), nullptr);
    auto first = std::make_unique<pxdb::CBom>(StringId("first"));
    // The item is handed over to the bill, which frees it; with an item inside, replacing the bill
    // also tests that its contents go.
    first->AddItem(new pxdb::CBomItem(StringId("OEM"), StringId("1"), 0, 0, 0, 0, 0));
    table->SetBom(std::move(first));
    ASSERT_NE(table->GetBom(), nullptr);
    table->SetBom(std::make_unique<pxdb::CBom>(StringId("second")));
    EXPECT_EQ(table->GetBom()->GetName(), StringId("second"));
    // Emptying the design has to set the pointer back to null as well, or the next SetBom would
    // free the bill again.
    table->Reset(0);
    EXPECT_EQ(table->GetBom(), nullptr);
    table->SetBom(std::make_unique<pxdb::CBom>(StringId("kept")));  // freed with the table
}

// Parts of the design itself or of a design a panel block leads to.
TEST_F(LayerTest, ContainsPartsLooksThroughPanelBlocks)
{
    CLayerTable* panel = NewTable();
    CLayerTable* image = NewTable();
    EXPECT_FALSE(panel->ContainsParts());
    // The block gets the panel as its owner but no image file, so it leads to no design whose
    // parts could be counted.
    auto* block = new CPanelBlock(panel);
    panel->RegisterBlock(block);
    EXPECT_FALSE(panel->ContainsParts());  // a block without a design
    image->RegisterBlock(NewPart(1, "U1"));
    EXPECT_TRUE(image->ContainsParts());
    // The part belongs to the second table, which no block of the panel leads to; the panel's
    // answer must not change.
    EXPECT_FALSE(panel->ContainsParts());
}
