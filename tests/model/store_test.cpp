/*
 * Exercises CItemStore, which moves items into memory arenas and records each one in a slot, with
 * slots kept in blocks of 4096. An item enters through Add or AddItem, or is built in place
 * between BeginAdd and EndAdd, and is then found by index until Reset or the store's destructor
 * ends it. A store made locally needs InitArenas before its first item. Tags show that the right
 * item sits at each index, and g_liveItems, which tests share and set to zero before use, shows
 * that none is lost or ended twice.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "FakeDesign.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"

namespace {

// An item with a payload, so arena use is visible.
class CPayloadItem : public CDbItem {
public:
    // The tag identifies the item after a cast back from CDbItem. A payload longer than the
    // string's internal buffer lives on the heap, so such an item has something to release when
    // the store ends it.
    explicit CPayloadItem(int tag = 0, size_t bytes = 0) : m_tag(tag), m_payload(bytes, 'x') {}
    CPayloadItem(const CPayloadItem&) = default;
    CPayloadItem(CPayloadItem&&) noexcept = default;
    PX_ITEM_STORAGE(CPayloadItem)
    CDbItem* Clone() const override { return new CPayloadItem(*this); }
    double GetArea() const override { return 0; }
    int GetType() const override { return ITEM_FLASH; }
    int m_tag;
    std::string m_payload;
};

// Items of several sizes that count how many of them are alive.
int g_liveItems = 0;

// Bytes sets the size of the item, and so how it packs in an arena. Copy and move constructors
// count as well as the plain one, because the destructor runs for moved-from objects too: while a
// temporary is being stored, both it and its stored copy are alive.
template <size_t Bytes>
class CCountedItem : public CDbItem {
public:
    explicit CCountedItem(int tag) : m_tag(tag) { ++g_liveItems; }
    CCountedItem(const CCountedItem& o) : CDbItem(o), m_tag(o.m_tag) { ++g_liveItems; }
    CCountedItem(CCountedItem&& o) noexcept : CDbItem(std::move(o)), m_tag(o.m_tag) { ++g_liveItems; }
    ~CCountedItem() override { --g_liveItems; }
    PX_ITEM_STORAGE(CCountedItem)
    CDbItem* Clone() const override { return new CCountedItem(*this); }
    double GetArea() const override { return 0; }
    int GetType() const override { return ITEM_FLASH; }
    int m_tag;
    // Padding alone: neither the copy nor the move constructor carries it over, so the tag is the
    // part that tests can compare.
    std::array<char, Bytes> m_bytes{};
};

// An item whose move fails, as one that allocates while moving could.
class CFailingMoveItem : public CDbItem {
public:
    CFailingMoveItem() = default;
    CFailingMoveItem(const CFailingMoveItem& o) : CDbItem(o) {}
    // Builds a default base instead of moving from the source, so the source loses nothing before
    // the throw. It is not noexcept, since an exception leaving a noexcept constructor would end
    // the program.
    CFailingMoveItem(CFailingMoveItem&&) : CDbItem() { throw std::runtime_error("move failed"); }
    PX_ITEM_STORAGE(CFailingMoveItem)
    CDbItem* Clone() const override { return new CFailingMoveItem(*this); }
    double GetArea() const override { return 0; }
    int GetType() const override { return ITEM_DRAW; }
};

class StoreTest : public CFakeDesignTest {};

// Adds n payload items tagged 0 .. n-1.
void AddPayloads(CItemStore& store, int n)
{
    // A failed ASSERT leaves just this helper, not the test that called it, which is why callers
    // wrap the call in ASSERT_NO_FATAL_FAILURE.
    for (int i = 0; i < n; ++i) {
        CPayloadItem it(i);
        ASSERT_TRUE(store.Add(it, nullptr, 0, 0, false));
    }
}

TEST_F(StoreTest, NewStoreIsEmpty)
{
    CItemStore store;
    EXPECT_EQ(store.GetCount(), 0);
    // Indexes outside the store give null, and may be asked for even before InitArenas.
    EXPECT_EQ(store.SlotAt(0), nullptr);
    EXPECT_EQ(store.SlotAt(-1), nullptr);
    // An empty layer holds no slot block: the first item brings it.
    EXPECT_EQ(store.GetBlockCount(), 0);
    EXPECT_EQ(store.LastSlot(false), nullptr);
    store.InitArenas();
    ASSERT_NO_FATAL_FAILURE(AddPayloads(store, 1));
    EXPECT_EQ(store.GetBlockCount(), 1);
    EXPECT_EQ(store.GetCount(), 1);
    EXPECT_NE(store.SlotAt(0), nullptr);
    // Reset gives back the slot blocks as well as the items, so the block count returns to zero
    // and not to one.
    store.Reset();
    EXPECT_EQ(store.GetBlockCount(), 0);
    EXPECT_EQ(store.GetCount(), 0);
}

TEST_F(StoreTest, AddStoresCopyAndSetsIndexLayerAndType)
{
    CItemStore& store = design.Store(0);
    CPayloadItem temp(7);
    temp.SetUserData(StringId("hello"));
    // The state argument mixes wanted bits with 0x1000, which is bit 12 and lies just above the
    // part that is taken. What must remain is 0x80 with SLOT_INDEXED, together 0x82.
    CDbItem* stored = store.AddItem(temp, design.Layer(0), 0, 0x80 | SLOT_INDEXED | 0x1000, false);
    ASSERT_NE(stored, nullptr);
    EXPECT_NE(stored, &temp);
    EXPECT_EQ(store.GetCount(), 1);
    CItemSlot* slot = store.SlotAt(0);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->item, stored);
    EXPECT_EQ(stored->GetStoreIndex(), 0);
    EXPECT_EQ(slot->GetType(), ITEM_FLASH);
    EXPECT_EQ(slot->state & 0xFFF, 0x82u);  // only the low twelve bits are taken
    EXPECT_EQ(static_cast<CPayloadItem*>(stored)->m_tag, 7);
    // The stored copy owns the property list the temporary handed over.
    EXPECT_EQ(StringPtr(stored->GetUserData()), std::string("hello"));
    // The list moved with the item, so the temporary's destructor has nothing left to free that
    // the stored copy still uses.
    EXPECT_EQ(temp.GetPropertyList(), nullptr);
    EXPECT_FALSE(temp.IsStored());
}

TEST_F(StoreTest, Index4096OpensSecondBlock)
{
    CItemStore store;
    store.InitArenas();
    // One more than a block holds: indexes 0 to 4095 fill the first block, and index 4096 becomes
    // slot 0 of the second.
    ASSERT_NO_FATAL_FAILURE(AddPayloads(store, 4097));
    EXPECT_EQ(store.GetCount(), 4097);
    EXPECT_EQ(store.GetBlockCount(), 2);
    EXPECT_EQ(store.GetUsedInLastBlock(), 1);
    CItemSlot* a = store.SlotAt(4095);
    CItemSlot* b = store.SlotAt(4096);
    ASSERT_TRUE(a && b);
    // Different blocks: the slot run of 4095 ends with it. (Where the two blocks lie says nothing:
    // an allocator may put the second right after the first.)
    int64_t n = 0;
    // SlotRun returns the slot at the index and sets n to how many slots can be walked from there
    // by pointer. Stepping past n would leave the block.
    EXPECT_EQ(store.SlotRun(4095, n), a);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(static_cast<CPayloadItem*>(b->item)->m_tag, 4096);
    EXPECT_EQ(b->item->GetStoreIndex(), 4096);
    EXPECT_EQ(store.SlotAt(4097), nullptr);
}

TEST_F(StoreTest, ASlotRunEndsWithItsBlockOrTheStore)
{
    CItemStore store;
    store.InitArenas();
    ASSERT_NO_FATAL_FAILURE(AddPayloads(store, 4101));
    // With 4101 items the second block holds 5. A run from 4090 has 4096 - 4090 = 6 slots, and one
    // from 4096 has the 5 that are used. An index at the count or below zero gives null and a
    // count of 0.
    const struct {
        int64_t index, count;
    } cases[] = {{0, 4096}, {4090, 6}, {4095, 1}, {4096, 5}, {4100, 1}, {4101, 0}, {-1, 0}};
    for (const auto& c : cases) {
        // Starts at a value no case expects, so a call that leaves the count unset is noticed.
        int64_t n = -7;
        const CItemSlot* run = store.SlotRun(c.index, n);
        EXPECT_EQ(n, c.count) << c.index;
        EXPECT_EQ(run, c.count ? store.SlotAt(c.index) : nullptr) << c.index;
        if (c.count) {
            // Pointer arithmetic to the end of the run must land on the slot that the index gives,
            // which shows the run is contiguous.
            EXPECT_EQ(run + (c.count - 1), store.SlotAt(c.index + c.count - 1)) << c.index;
        }
    }
}

TEST_F(StoreTest, SlotsNeverMove)
{
    CItemStore store;
    store.InitArenas();
    CPayloadItem first(1);
    store.Add(first, nullptr, 0, 0, false);
    // Both addresses are taken before 9000 more items arrive. The 9001 slots need three blocks, so
    // growth must add blocks and arenas and never reallocate those in use.
    CItemSlot* slot0 = store.SlotAt(0);
    CDbItem* item0 = slot0->item;
    for (int i = 0; i < 9000; ++i) {
        CPayloadItem it(i);
        store.Add(it, nullptr, 0, 0, false);
    }
    EXPECT_EQ(store.SlotAt(0), slot0);
    EXPECT_EQ(store.SlotAt(0)->item, item0);
}

TEST_F(StoreTest, ItemThatDoesNotFitGoesToNewArena)
{
    CItemStore store;
    store.InitArenas();
    EXPECT_EQ(store.GetArenaCount(), 1);
    int added = 0;
    // Fills until a second arena appears, so the test needs no knowledge of an arena's size. The
    // last item added is the one that did not fit the first.
    while (store.GetArenaCount() == 1) {
        CPayloadItem it(added);
        ASSERT_TRUE(store.Add(it, nullptr, 0, 0, false));
        ++added;
    }
    EXPECT_EQ(store.GetArenaCount(), 2);
    EXPECT_GT(added, 10);
    // Every item is still reachable and intact.
    for (int i = 0; i < added; ++i)
        EXPECT_EQ(static_cast<CPayloadItem*>(store.ItemAt(i))->m_tag, i);
}

TEST_F(StoreTest, ItemsOfMixedSizesAreKeptIntactAndEachEndsOnce)
{
    g_liveItems = 0;
    {
        // The inner scope ends the store before the final count, so its destructor is checked as
        // well as Reset.
        CItemStore store;
        store.InitArenas();
        // Enough to fill several arenas, sizes mixed so that they are packed unevenly.
        for (int i = 0; i < 3000; ++i) {
            bool ok = false;
            // Each case has its own braces, so the temporary is gone before the next item. That is
            // why the live count comes to exactly 3000, the stored items alone.
            switch (i % 3) {
            case 0: {
                CCountedItem<4> it(i);
                ok = store.Add(it, nullptr, 0, 0, false);
                break;
            }
            case 1: {
                CCountedItem<20> it(i);
                ok = store.Add(it, nullptr, 0, 0, false);
                break;
            }
            default: {
                CCountedItem<52> it(i);
                ok = store.Add(it, nullptr, 0, 0, false);
                break;
            }
            }
            ASSERT_TRUE(ok) << i;
        }
        EXPECT_GT(store.GetArenaCount(), 2);
        EXPECT_EQ(g_liveItems, 3000);
        for (int i = 0; i < 3000; ++i) {
            const CDbItem* item = store.ItemAt(i);
            ASSERT_NE(item, nullptr);
            // The sizes differ, yet each item must start on a multiple of kItemAlign, so the store
            // has to pad between them.
            EXPECT_EQ(reinterpret_cast<uintptr_t>(item) % kItemAlign, 0u);
            // The cast must name the type that was stored at this index, which i % 3 decides as in
            // the loop above.
            const int tag = i % 3 == 0 ? static_cast<const CCountedItem<4>*>(item)->m_tag
                : i % 3 == 1           ? static_cast<const CCountedItem<20>*>(item)->m_tag
                                       : static_cast<const CCountedItem<52>*>(item)->m_tag;
            EXPECT_EQ(tag, i);
        }
        store.Reset();
        EXPECT_EQ(g_liveItems, 0) << "every stored item ended once";
        CCountedItem<20> again(1);
        // The store takes items again straight after Reset, without another InitArenas. Two are
        // then alive: the local and its stored copy.
        ASSERT_TRUE(store.Add(again, nullptr, 0, 0, false));
        EXPECT_EQ(g_liveItems, 2);
    }
    EXPECT_EQ(g_liveItems, 0);
}

TEST_F(StoreTest, AnItemWhoseMoveFailsTakesNoSlotAndNoBytes)
{
    g_liveItems = 0;
    // Both locals are declared outside the store's scope, so they are the two still alive at the
    // end.
    CCountedItem<20> first(1);
    CCountedItem<4> next(2);
    {
        CItemStore store;
        store.InitArenas();
        ASSERT_TRUE(store.Add(first, nullptr, 0, 0, false));
        CFailingMoveItem failing;
        // The exception passes through Add to the caller. Had the failed item kept a slot, the
        // count would be 2 and the next item would get index 2 instead of 1.
        EXPECT_THROW(store.Add(failing, nullptr, 0, 0, false), std::runtime_error);
        EXPECT_EQ(store.GetCount(), 1);
        ASSERT_TRUE(store.Add(next, nullptr, 0, 0, false));
        EXPECT_EQ(store.GetCount(), 2);
        EXPECT_EQ(static_cast<CCountedItem<4>*>(store.ItemAt(1))->m_tag, 2);
        EXPECT_EQ(store.ItemAt(1)->GetStoreIndex(), 1);
        // Two locals and two stored copies. The failing item is of another type and does not
        // count.
        EXPECT_EQ(g_liveItems, 4);
    }
    EXPECT_EQ(g_liveItems, 2) << "the two stored items ended with the store, once each";
}

TEST_F(StoreTest, AnItemMadeInPlaceIsStoredAsAnAddedOneAndACancelGivesBackItsRoom)
{
    g_liveItems = 0;
    {
        CItemStore store;
        store.InitArenas();
        CCountedItem<20> first(1);
        ASSERT_TRUE(store.Add(first, nullptr, 7, SLOT_SELECTED, false));
        // Room taken and given back: the next item lands where the cancelled one would have.
        ASSERT_NE(store.BeginAdd(sizeof(CCountedItem<4>)), nullptr);
        // The size must match the one given to BeginAdd. If the room were not handed back in full,
        // the distance between the two items, checked below, would exceed the first item's size
        // rounded up to kItemAlign.
        store.CancelAdd(sizeof(CCountedItem<4>));
        EXPECT_EQ(store.GetCount(), 1);
        // BeginAdd hands out raw memory. The caller builds the item there with placement new, and
        // EndAdd then gives it its slot, index, layer number and state.
        void* mem = store.BeginAdd(sizeof(CCountedItem<4>));
        ASSERT_NE(mem, nullptr);
        auto* made = new (mem) CCountedItem<4>(2);
        // The extra bit 0x10000 lies above the state bits, so the masked state must still read
        // SLOT_SELECTED alone.
        EXPECT_EQ(store.EndAdd(made, nullptr, 7, SLOT_SELECTED | 0x10000, nullptr), made);
        EXPECT_EQ(store.GetCount(), 2);
        EXPECT_EQ(store.ItemAt(1), made);
        EXPECT_EQ(made->GetStoreIndex(), 1);
        EXPECT_EQ(made->GetLayerNumber(), 7);
        EXPECT_EQ(store.SlotAt(1)->state & SLOT_STATE_MASK, SLOT_SELECTED);
        EXPECT_EQ(store.SlotAt(1)->GetType(), ITEM_FLASH);
        // Packed as Add packs: the second item follows the first in its arena.
        EXPECT_EQ(reinterpret_cast<char*>(made) - reinterpret_cast<char*>(store.ItemAt(0)),
                  static_cast<ptrdiff_t>((sizeof(CCountedItem<20>) + kItemAlign - 1) & ~(kItemAlign - 1)));
        // The local first and two stored items. The second was built in the arena itself, so it
        // never had a temporary.
        EXPECT_EQ(g_liveItems, 3);
    }
    EXPECT_EQ(g_liveItems, 0) << "the stored items ended with the store, once each";
}

TEST_F(StoreTest, AFullStoreGivesNoRoomToMakeAnItemIn)
{
    // The limit is static, so it holds for all stores, and ResetSession puts it back. One block
    // means room for 4096 items.
    CItemStore::SetMaxBlockCount(1);
    CItemStore store;
    store.InitArenas();
    ASSERT_NO_FATAL_FAILURE(AddPayloads(store, 4096));
    // A full store answers with null, so the result must be checked before an item is built in it.
    EXPECT_EQ(store.BeginAdd(sizeof(CPayloadItem)), nullptr);
    EXPECT_EQ(store.GetCount(), 4096);
}

TEST_F(StoreTest, StoreFullIsRefused)
{
    CItemStore::SetMaxBlockCount(1);
    CItemStore store;
    store.InitArenas();
    ASSERT_NO_FATAL_FAILURE(AddPayloads(store, 4096));
    // Given a payload and user data so that a loss would show: the store has to refuse before it
    // moves anything out of the item.
    CPayloadItem extra(1, 10);
    extra.SetUserData(StringId("kept"));
    EXPECT_FALSE(store.Add(extra, nullptr, 0, 0, false));
    EXPECT_EQ(store.GetCount(), 4096);
    // A refused item keeps its parts.
    EXPECT_EQ(StringPtr(extra.GetUserData()), std::string("kept"));
}

TEST_F(StoreTest, LastSlotSkipsGeneratedHoles)
{
    CItemStore store;
    store.InitArenas();
    CPayloadItem plain(1), pilot(2), perf(3);
    pilot.SetFlags(IF_PILOT_HOLE);
    perf.SetFlags(IF_PERFORATION_HOLE);
    store.Add(plain, nullptr, 0, 0, false);
    store.Add(pilot, nullptr, 0, 0, false);
    store.Add(perf, nullptr, 0, 0, false);
    // Without skipping, the last slot is the perforation hole at index 2. With it, the search goes
    // back over both generated holes to the plain item at index 0.
    EXPECT_EQ(store.LastSlot(false), store.SlotAt(2));
    EXPECT_EQ(store.LastSlot(true), store.SlotAt(0));

    CItemStore only;
    only.InitArenas();
    CPayloadItem p(1);
    p.SetFlags(IF_PILOT_HOLE);
    only.Add(p, nullptr, 0, 0, false);
    // When the store holds nothing but generated holes, the search runs out and returns null.
    EXPECT_EQ(only.LastSlot(true), nullptr);
}

TEST_F(StoreTest, DeletedSlotsStillCountedAndReturned)
{
    CItemStore& store = design.Store(0);
    CPayloadItem a(1), b(2);
    design.Add(0, a);
    design.Add(0, b);
    // Deletion is a flag on the slot. The item keeps its place, so the indexes of later items do
    // not shift, and whoever walks the slots must test IsDeleted.
    store.SlotAt(0)->state |= SLOT_DELETED;
    EXPECT_EQ(store.GetCount(), 2);
    ASSERT_NE(store.SlotAt(0), nullptr);
    EXPECT_TRUE(store.SlotAt(0)->IsDeleted());
}

TEST_F(StoreTest, TypeCodeIsSignedEightBits)
{
    CItemSlot s;
    // Low bits set beforehand show that SetType leaves the state alone: the type goes into bits 22
    // to 29.
    s.state = 0x7;
    s.SetType(16);
    EXPECT_EQ(s.GetType(), 16);
    EXPECT_EQ(s.state & 0xFFF, 0x7u);
    EXPECT_EQ((s.state >> 22) & 0xFF, 16u);
    s.SetType(-1);
    // -1 is kept as 0xFF in the eight bits and must be sign-extended on reading; taken as unsigned
    // it would come back as 255.
    EXPECT_EQ(s.GetType(), -1);
}

TEST_F(StoreTest, PagesAreMadeAheadOnlyWhenAsked)
{
    // Grown to arenas a page thread works for: told the layer stays small, the store makes its
    // own pages and keeps every item all the same.
    for (const bool ahead : {true, false}) {
        SCOPED_TRACE(ahead);
        g_liveItems = 0;
        CItemStore store;
        // Set before InitArenas, so the choice is in place before the first arena is made.
        store.SetPagesAhead(ahead);
        store.InitArenas();
        int n = 0;
        // Runs until the 60th arena is opened. The item that opens it is counted too, because n
        // goes up before the condition is tested again.
        for (; store.GetArenaCount() < 60; ++n) {
            CCountedItem<200> it(n);
            ASSERT_TRUE(store.Add(it, nullptr, 0, SLOT_MARK, false)) << n;
        }
        // By now the store is large enough for the page thread, so the answer depends on the
        // request alone: true when asked, false when told not to.
        EXPECT_EQ(store.MakesPagesAhead(), ahead);
        EXPECT_EQ(g_liveItems, n);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(static_cast<const CCountedItem<200>*>(store.ItemAt(i))->m_tag, i);
        store.Reset();
        EXPECT_EQ(g_liveItems, 0);
    }
}

TEST_F(StoreTest, LargeArenasKeepEveryItemWhileTheirPagesAreMade)
{
    // Far enough for arenas of a megabyte, whose pages are made on another thread as items land,
    // with the next arena and slot blocks made ahead on it.
    g_liveItems = 0;
    {
        CItemStore store;
        store.InitArenas();
        int n = 0;
        for (; store.GetArenaCount() < 100; ++n) {
            CCountedItem<200> it(n);
            ASSERT_TRUE(store.Add(it, nullptr, 0, SLOT_MARK, false)) << n;
        }
        EXPECT_EQ(g_liveItems, n);
        // The item count divided by the block size, rounded up: 4097 items would give (4097 +
        // 4095) / 4096 = 2. Blocks made ahead but not yet in use must not be counted.
        EXPECT_EQ(store.GetBlockCount(), (n + CItemStore::kBlockSlots - 1) / CItemStore::kBlockSlots);
        for (int i = 0; i < n; ++i) {
            const auto* item = static_cast<const CCountedItem<200>*>(store.ItemAt(i));
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->m_tag, i);
            // Every slot, made ahead or not, starts clean.
            const CItemSlot* slot = store.SlotAt(i);
            EXPECT_EQ(slot->state & SLOT_STATE_MASK, static_cast<uint32_t>(SLOT_MARK)) << i;
            EXPECT_EQ(slot->cells[0] | slot->cells[1], 0u) << i;
        }
        EXPECT_EQ(store.SlotAt(n), nullptr);
        // Freed while the newest arena may still be having its pages made.
        store.Reset();
        EXPECT_EQ(g_liveItems, 0);
    }
    EXPECT_EQ(g_liveItems, 0);
}

TEST_F(StoreTest, AnItemLargerThanTheArenasMadeAheadGetsOneOfItsOwn)
{
    // Past the arenas of 64 KB, which the page thread makes ahead: a 100 KB item takes an arena of
    // its size, and the items after it go on into the arenas made ahead.
    g_liveItems = 0;
    {
        CItemStore store;
        store.InitArenas();
        int n = 0;
        for (; store.GetArenaCount() < 40; ++n) {
            CCountedItem<200> it(n);
            ASSERT_TRUE(store.Add(it, nullptr, 0, 0, false)) << n;
        }
        const int arenas = store.GetArenaCount();
        // Built on the heap, which keeps 100,000 bytes off the stack, and released right after the
        // add so that the live count covers stored items alone.
        auto large = std::make_unique<CCountedItem<100000>>(n);
        ASSERT_TRUE(store.Add(*large, nullptr, 0, 0, false));
        large.reset();
        // Remembers the large item's index, which equals its tag, for choosing the right cast when
        // the items are read back.
        const int largeAt = n++;
        // Exactly one more arena, the large item's own.
        EXPECT_EQ(store.GetArenaCount(), arenas + 1);
        for (; store.GetArenaCount() < arenas + 20; ++n) {
            CCountedItem<200> it(n);
            ASSERT_TRUE(store.Add(it, nullptr, 0, 0, false)) << n;
        }
        EXPECT_EQ(g_liveItems, n);
        for (int i = 0; i < n; ++i) {
            const CDbItem* item = store.ItemAt(i);
            ASSERT_NE(item, nullptr) << i;
            EXPECT_EQ(i == largeAt ? static_cast<const CCountedItem<100000>*>(item)->m_tag
                                   : static_cast<const CCountedItem<200>*>(item)->m_tag,
                      i);
        }
        store.Reset();
        EXPECT_EQ(g_liveItems, 0);
    }
    EXPECT_EQ(g_liveItems, 0);
}

TEST_F(StoreTest, ItemsInTheLargestArenasStayIntactWhileSeveralAreMadeAtOnce)
{
    // Items through the arenas up to the largest (1 MB from index 96 on), several of which the
    // page threads make at once, and an item larger than those among them: each stays intact, in
    // order, and a reset ends every one, with arenas still being made.
    g_liveItems = 0;
    {
        CItemStore store;
        store.InitArenas();
        // largeArenas counts arenas opened beyond the 112th, largeAt is the index of the oversized
        // item or -1 until it is stored, and arenas is the last count seen.
        int n = 0, largeArenas = 0, largeAt = -1;
        int arenas = store.GetArenaCount();
        while (largeArenas < 24) {
            // largeArenas stays at 12 for many items in a row, so the test on largeAt makes sure
            // that the oversized one is added once.
            if (largeArenas == 12 && largeAt < 0) {
                // 2 << 20 is 2,097,152 bytes, twice the largest regular arena.
                auto large = std::make_unique<CCountedItem<(2 << 20)>>(n);
                ASSERT_NE(store.AddItem(*large, nullptr, 0, 0, false), nullptr);
                large.reset();
                largeAt = n++;
                EXPECT_EQ(store.GetArenaCount(), arenas + 1);
                // Taken afresh so that the oversized item's own arena is not counted below as one
                // of the 24.
                arenas = store.GetArenaCount();
                continue;
            }
            CCountedItem<200> it(n);
            CDbItem* stored = store.AddItem(it, nullptr, 0, 0, false);
            ASSERT_NE(stored, nullptr) << n;
            ++n;
            // Most items land in the current arena; just those that open a new one go on to the
            // count.
            if (store.GetArenaCount() == arenas)
                continue;
            arenas = store.GetArenaCount();
            if (arenas > 112)
                ++largeArenas;
        }
        EXPECT_EQ(g_liveItems, n);
        EXPECT_EQ(store.GetCount(), n);
        for (int i = 0; i < n; ++i) {
            const CDbItem* item = store.ItemAt(i);
            ASSERT_NE(item, nullptr) << i;
            // ASSERT stops at the first wrong tag, so a misplaced run of items does not flood the
            // output.
            ASSERT_EQ(i == largeAt ? static_cast<const CCountedItem<(2 << 20)>*>(item)->m_tag
                                   : static_cast<const CCountedItem<200>*>(item)->m_tag,
                      i);
        }
        store.Reset();
        EXPECT_EQ(g_liveItems, 0);
    }
    EXPECT_EQ(g_liveItems, 0);
}

TEST_F(StoreTest, ResetStartsOver)
{
    CItemStore store;
    store.InitArenas();
    CPayloadItem it(1, 100);
    store.Add(it, nullptr, 0, 0, false);
    // The stored item has a 100-character payload to release here. The count then starts again
    // from zero, so the next item brings it to 1.
    store.Reset();
    EXPECT_EQ(store.GetCount(), 0);
    CPayloadItem again(2);
    EXPECT_TRUE(store.Add(again, nullptr, 0, 0, false));
    EXPECT_EQ(store.GetCount(), 1);
}

}  // namespace
