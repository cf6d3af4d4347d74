// The item store of a layer: slots that never move, one per stored item, in the order
// the items were added, and the arenas that hold the stored items themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CDbItem;
class CLayer;
class IUndoRecorder;

// Slot state bits (bits 0-11 share their positions with the item's low flag bits).
enum : uint32_t {
    SLOT_DELETED = 0x1,
    SLOT_INDEXED = 0x2,
    SLOT_SELECTED = 0x4,
    SLOT_MARK = 0x8,
    SLOT_CONVERTED = 0x20,
    SLOT_DIMENSION = 0x40,
    SLOT_CLEAR = 0x80,
    SLOT_UNLINKED = 0x200,
    SLOT_HIDDEN = 0x400,  // kept but not drawn (step areas while stepped areas are not viewed)
    SLOT_STATE_MASK = 0xFFF,
    SLOT_TYPE_SHIFT = 22,
    SLOT_TYPE_MASK = 0xFFu << 22,
};

struct CItemSlot {
    CDbItem* item = nullptr;
    uint32_t cells[2] = {0, 0};  // cells 0-31 and 32-63 of the layer's 8 x 8 grid
    uint32_t state = 0;

    // The type code kept in bits 22-29, as a signed 8-bit value.
    int GetType() const { return static_cast<int8_t>((state >> SLOT_TYPE_SHIFT) & 0xFF); }
    void SetType(int code)
    {
        state = (state & ~SLOT_TYPE_MASK) | ((static_cast<uint32_t>(code) & 0xFF) << SLOT_TYPE_SHIFT);
    }
    bool IsDeleted() const { return (state & SLOT_DELETED) != 0; }
    bool IsLive() const { return (state & (SLOT_DELETED | SLOT_UNLINKED)) == 0; }
    bool HasLiveItem() const { return item && IsLive(); }
};

class CItemStore {
public:
    static constexpr int kBlockSlots = 4096;
    static constexpr uint32_t kArenaBytes = 16384;

    CItemStore();  // empty: the first slot block comes with the first item
    ~CItemStore();
    CItemStore(const CItemStore&) = delete;
    CItemStore& operator=(const CItemStore&) = delete;

    // The first arena; "Memory allocation failure." and CMallocException when out of memory.
    void InitArenas();

    // Stores the item: a new object in the arenas takes the item's contents and owned
    // parts (the temporary is left empty), a slot is reserved for it, its store index and
    // layer number are set. False (nothing stored, the temporary untouched) when the store
    // is full or memory runs out.
    bool Add(CDbItem& item, CLayer* layer, int layerNumber, uint32_t stateFlags, bool recordUndo);
    // The same, answering the stored item (null on failure).
    CDbItem* AddItem(CDbItem& item, CLayer* layer, int layerNumber, uint32_t stateFlags, bool recordUndo);

    // An item made in place, without a temporary: BeginAdd takes the bytes and a slot (null,
    // reported as Add does, when the store is full or memory runs out), the caller makes the
    // item there and hands it to EndAdd, or calls CancelAdd when making it failed. EndAdd records
    // the addition with `undo` when given (a run of items fetches the recorder once).
    void* BeginAdd(size_t bytes)
    {
        // The usual case, inline: room in the last arena and a free slot in the last block.
        const size_t n = (bytes + kAddAlign - 1) & ~(kAddAlign - 1);
        if (Arena* a = m_fastArena; a && m_used < kBlockSlots && a->used + n <= a->capacity) {
            void* p = a->data.get() + a->used;
            a->used += static_cast<uint32_t>(n);
            ++m_used;
            m_addArena = a;
            return p;
        }
        return BeginAddSlow(bytes);
    }
    CDbItem* EndAdd(CDbItem* made, CLayer* layer, int layerNumber, uint32_t stateFlags, IUndoRecorder* undo);
    // The same for a caller that made the item and knows its type code, inline (a run of items).
    template <class Item>
    Item* EndAddTyped(Item* made, int type, CLayer* layer, int layerNumber, uint32_t stateFlags, IUndoRecorder* undo)
    {
        CItemSlot* slot = &m_blocks.back()[m_used - 1];
        slot->item = made;
        slot->state = (slot->state & ~(SLOT_STATE_MASK | SLOT_TYPE_MASK)) | (stateFlags & SLOT_STATE_MASK);
        slot->SetType(type);
        made->SetStoreIndex(static_cast<int32_t>(GetCount() - 1));
        made->SetLayerNumber(layerNumber);
        if (undo)
            RecordAdded(undo, layer, slot);
        return made;
    }
    void CancelAdd(size_t bytes);

    CItemSlot* ReserveSlot();
    int64_t GetCount() const
    {
        return m_blocks.empty() ? 0
                                : static_cast<int64_t>(m_used) +
                static_cast<int64_t>(kBlockSlots) * (static_cast<int64_t>(m_blocks.size()) - 1);
    }
    CItemSlot* SlotAt(int64_t index) const;
    // The slot at index and how many slots from it lie side by side (to the end of its block or of
    // the store), for walks that take a block at a time; null and 0 past the end.
    const CItemSlot* SlotRun(int64_t index, int64_t& count) const;
    CDbItem* ItemAt(int64_t index) const;
    // The last slot; with skip, the last whose item has neither flag 0x100000 nor 0x200000.
    CItemSlot* LastSlot(bool skip) const;

    int GetBlockCount() const { return static_cast<int>(m_blocks.size()); }
    int GetUsedInLastBlock() const { return m_used; }
    int GetArenaCount() const { return static_cast<int>(m_arenas.size()); }

    // Whether threads make arenas and slot blocks ahead of the items once the arenas are large
    // (on by default). One who knows the layer stays small turns it off: the arena and blocks made
    // ahead when it stops growing are memory held for nothing, a tenth of a layer of 10^5 items.
    void SetPagesAhead(bool on) { m_pagesAhead = on; }
    bool PagesAhead() const { return m_pagesAhead; }
    // True while such threads work for the store.
    bool MakesPagesAhead() const { return m_pageFiller != nullptr; }

    void FreeBlocks();
    // Ends every stored item and frees the arenas.
    void FreeArenas();
    // Both, then a fresh first arena (a cleared layer starts over; its first block comes with its
    // first item). CMallocException when out of memory.
    void Reset();

    // Limit of blocks (tests may lower it); 0xFFFFF by default.
    static void SetMaxBlockCount(int n);
    static int GetMaxBlockCount();

private:
    struct FreeBytes {
        void operator()(std::byte* p) const;
    };
    struct Arena {
        std::unique_ptr<std::byte, FreeBytes> data;
        uint32_t capacity = 0;
        uint32_t used = 0;  // bytes of the items made here, one after the other
    };
    struct PageFiller;
    // Items lie packed at this alignment (the item base's, checked where items are defined).
    static constexpr size_t kAddAlign = alignof(void*);
    void* BeginAddSlow(size_t bytes);
    static void RecordAdded(IUndoRecorder* undo, CLayer* layer, CItemSlot* slot);
    void* TakeBytes(size_t n, Arena*& where);
    bool NewArena(size_t minBytes);
    bool NewBlock();
    void StopPageFiller();
    // An arena of `cap` bytes with its pages made ahead, when one is ready (null otherwise); tells
    // the page threads what comes next, and starts them once the layer's arenas are large.
    std::unique_ptr<Arena> TakeMadeArena(size_t cap);

    Arena* m_addArena = nullptr;  // where BeginAdd took its bytes
    // The arena BeginAdd may take bytes from the short way; null when every add goes the long way
    // (no block or arena yet, or a new arena to look at).
    Arena* m_fastArena = nullptr;

    std::vector<std::unique_ptr<CItemSlot[]>> m_blocks;
    int m_used = 0;
    std::vector<std::unique_ptr<Arena>> m_arenas;
    // Makes arenas' pages and slot blocks ready ahead of the items.
    std::unique_ptr<PageFiller> m_pageFiller;
    bool m_pagesAhead = true;
};
