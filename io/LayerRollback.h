// Takes a design's free layers back to free when a read fails.
//
// What it promises: every fixed layer that was unused (no name, no type, no items) when the
// guard was made, and every layer the table grew by since, is unused and empty again after
// Rollback: a fixed layer with the number, id, colours, visibility, flags and item storage it
// had, a grown layer as the growth made it (item storage when the table's layers had it) in
// the default colours. What it does not: layers that held data, the work layer, the aperture
// list, tool tables, layer sets and the design environment; a reader leaves those alone until
// its read has succeeded. A free layer that now holds a layer that held data (a reader that
// compacted or reset the table) is left alone and reported as an internal inconsistency
// rather than cleared.
#pragma once

#include <cstdint>
#include <vector>

class CItemStore;
class CLayerTable;

class CLayerRollback {
public:
    explicit CLayerRollback(CLayerTable& design);
    CLayerRollback(const CLayerRollback&) = delete;
    CLayerRollback& operator=(const CLayerRollback&) = delete;

    // Clears what the read put on the free layers; returns how many layers it cleared.
    int Rollback();

private:
    struct FreeLayer {
        int number = 0;
        bool storage = false;
        const CItemStore* store = nullptr;
        uint32_t id = 0;
        uint32_t flags = 0;
        uint32_t flashColor = 0;
        uint32_t drawColor = 0;
        int visibility = 0;
    };

    CLayerTable& m_design;
    int m_count = 0;
    bool m_withStorage = false;  // the table's layers had item storage (a design was open)
    std::vector<FreeLayer> m_free;
    std::vector<uint32_t> m_usedIds;  // sorted
};
