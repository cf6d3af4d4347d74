// The layer connectivity index: the items of a layer (or of a list) as flat, position-sorted pad,
// draw and draw-end records with a coarse grid of start indices by x, so that connectivity tests
// scan arrays instead of walking the design. Also the small helpers that its users call around
// it: binary search, grid cells, pad predicates and the sort orders by net.
#pragma once

#include <cstdint>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"
#include "model/Browse.h"

class CDbArc;
class CDbItem;
class CLayer;
struct tagAPINFO;

// Option bits of the index.
enum : uint32_t {
    SLI_BROWSE_FILTERED = 0x1,
    SLI_SKIP_GROUP = 0x4,
    SLI_NO_PADS = 0x8,
    SLI_NO_DRAWS = 0x10,
    SLI_COUNT_ONLY = 0x20,
    SLI_LAYER_NUMBERS = 0x40,
    SLI_SELECTION = 0x80,
    SLI_NO_PAD_SORT = 0x100,
    SLI_EXTENTS = 0x200,
    SLI_USERDATA_VALUE = 0x400,
    SLI_SLOT_VALUE = 0x800,
    SLI_NO_DRAW_SORT = 0x1000,
    SLI_NONPLATED_ONLY = 0x2000,
    SLI_PLATED_ONLY = 0x4000,
    SLI_NO_PAD_GRID = 0x8000,
    SLI_NO_DRAW_GRID = 0x10000,
    SLI_NC_LOCATIONS = 0x20000,
    SLI_ITEM_LIST = 0x80000,
    SLI_SKIP_CLEAR = 0x100000,
    SLI_DROP_REDUNDANT_DRAWS = 0x200000,
    SLI_SLOT_HITS = 0x400000,
    SLI_ROUT_HITS = 0x800000,
    SLI_DROP_REDUNDANT_PADS = 0x1000000,
    SLI_NET_ONLY = 0x2000000,
    SLI_SKIP_FLAG_800 = 0x10000000,
    SLI_NO_DRILL_HITS = 0x20000000,
};

// Pad record kinds.
enum : int32_t {
    PADREC_POINT = 0x1,  // right reach measured from x
    PADREC_NC = 0x80,
    PADREC_FLASH = 1,
    PADREC_NC_HIT = 0x81,
    PADREC_SEGMENT = 6,
};

constexpr int kGridCellCount = 12800;
constexpr int kGridCellSize = 25400;
constexpr int kGridCentreCell = 6400;
constexpr int kDefaultIndexStep = 635000;  // 0.25 inch

// A point with a size (flash, drill, NC hit), or in its segment form a stroke from (x, y) to
// (layer, tool).
struct CPadRec {
    int32_t x = 0;
    int32_t y = 0;
    int32_t kind = 0;
    int32_t code = 0;
    uint64_t net = 0;
    int32_t layer = 0;
    int32_t tool = 0;
    int64_t user = 0;
    CDbItem* item = nullptr;

    // NC hit: the user value (the tool size a caller stored); else the larger aperture size.
    int GetSize() const;
    bool IsHole() const;
    bool IsNC() const;
    bool HasNoDcode() const { return code == 0; }
    bool IsOnDiagonal(const TPt<int>& p) const;
    // The sweep stop: this record's right end plus the reach lies left of the other's x - margin.
    bool EndsLeftOf(int reach, const CPadRec& other, int margin) const;
    // How a segment (segment form) meets this pad: 0 covered, 1 touching at one end, 2 entering
    // or passing. With halves (two records, the caller's) the parts before and from the entry.
    int ClassifySegment(const CPadRec& segment, CPadRec* halves, const tagAPINFO* apertures) const;
};
static_assert(sizeof(CPadRec) == 48, "the pad record is shared by arrays of several tools");

struct CDrawEndRec;

struct CDrawRec {
    int32_t x = 0;
    int32_t y = 0;
    int32_t endIndex = 0;
    int32_t code = 0;
    int32_t mark = 0;
    uint64_t net = 0;
    CDbItem* item = nullptr;

    // The segment form of a pad record from this draw and its end record.
    void ToSegment(const CDrawEndRec& end, int32_t endRecordIndex, CPadRec& out) const;
};

struct CDrawEndRec {
    int32_t x = 0;
    int32_t y = 0;
    int32_t drawIndex = 0;
};

// Pad pair classes of the redundant-pad pass.
enum PadPairClass { PAIR_UNRELATED = 0, PAIR_FIRST_INSIDE = 1, PAIR_SECOND_INSIDE = 2, PAIR_OVERLAP = 3 };

class CSortedLayerItems {
public:
    struct ItemLocations {};

    // The index of a layer; step 0 computes the step.
    CSortedLayerItems(CLayer* layer, uint32_t options, int step = 0, int extraPads = 0, int extraDraws = 0);
    // Of a list of selected items (adds SLI_SELECTION).
    CSortedLayerItems(const CDbSelectedList* selection, uint32_t options, int step = 0, int extraPads = 0,
                      int extraDraws = 0);
    // Of a list of items (adds SLI_ITEM_LIST).
    CSortedLayerItems(const std::vector<CDbItem*>* items, uint32_t options, int step = 0, int extraPads = 0,
                      int extraDraws = 0);
    // One pad record per list item at its location, in list order (no sort, no grid).
    CSortedLayerItems(ItemLocations, CLayer* layer, const std::vector<CDbItem*>& items);
    CSortedLayerItems(const CSortedLayerItems&) = delete;
    CSortedLayerItems& operator=(const CSortedLayerItems&) = delete;

    // The build steps. Counting sets what it is given to 0 first; a null count means none of
    // that kind. Filling writes at most the capacities and answers false when the items gave
    // more records than that (an internal failure: the surplus is reported, nothing
    // overwritten); the counts written are returned through the last two arguments.
    void CountRecords(uint32_t options, int* padCount, int* drawCount, int step, int* largestPad, int* largestDraw,
                      TRct<int>* extents);
    bool FillRecords(uint32_t options, int padCapacity, CPadRec* pads, int drawCapacity, CDrawRec* draws,
                     CDrawEndRec* ends, int step, int* padsWritten = nullptr, int* drawsWritten = nullptr);
    void ComputeStep(uint32_t options, int* step);

    // Drops every pad whose layer field is 0 (counted here) and leaves room for extra more;
    // the index where appending starts.
    int CompactPads(int extra);
    // Pad records of the flashes and drills from start on; false when a record did not fit or
    // an item of another type was met.
    bool AppendPads(std::vector<CDbItem*> items, int start);
    void SortPads();
    void SortPadsByNet();

    const CPadRec* FindPadAt(const TPt<int>& p) const;
    CDbItem* FindItemAt(const CPadRec& probe, bool includeVias) const;

    // Redundancy removal; each answers how many records it dropped.
    int DropRedundantPads();
    int RemoveRedundantPads();
    int RemoveRedundantDraws();

    // Grids over the current arrays.
    void BuildPadGrid();
    void BuildDrawGrid();

    uint32_t options = 0;
    int padCount = 0;
    int drawCount = 0;
    int step = 0;
    int largestPad = 0;
    int largestDraw = 0;
    std::vector<CPadRec> pads;  // capacity: pad count + extra + 1
    std::vector<CDrawRec> draws;  // capacity: draw count + extra + 1
    std::vector<CDrawEndRec> ends;  // as the draws
    std::vector<int32_t> padGrid;  // empty: none
    std::vector<int32_t> drawGrid;
    TRct<int> extents = TRct<int>::Empty();
    bool secondPass = false;

private:
    void Build(int extraPads, int extraDraws);
    template <class Visit>
    void Walk(uint32_t options, bool stepWalk, int step, Visit&& visit);
    int RemoveRedundantDrawsPass(std::vector<int64_t>& lengths);

    CLayer* m_layer = nullptr;
    const CDbSelectedList* m_selection = nullptr;
    const std::vector<CDbItem*>* m_items = nullptr;
};

// Binary search of key over count elements from first: a match's index; else the last probe
// when nearest, else -1.
int BinarySearch(const void* key, const void* base, int first, int count, int elementSize,
                 int (*compare)(const void* key, const void* element), bool nearest);

// Grid cell 0..12,799 of a coordinate; a coordinate beyond stops the operation (user abort with
// the out-of-bounds message).
int CoordToGridCell(int v);
// The grid over records sorted by x (x read through the accessor).
std::vector<int32_t> BuildXGrid(int count, int (*xOf)(const void* records, int i), const void* records);

// The points of an arc: its start, every 10 degrees in its direction, its end.
void ArcChain(const CDbArc& arc, std::vector<TPt<int>>& out);

// Raises *target to value; nothing when target is null.
void KeepMax(int* target, int value);

// Sort comparisons by net name (natural order), then as named.
int ComparePadsByNetPosLayer(const CPadRec& a, const CPadRec& b);
int ComparePadsByNetLayer(const CPadRec& a, const CPadRec& b);
int ComparePadsByNetPos(const CPadRec& a, const CPadRec& b);

// Redundant-pad classification.
int ClassifyPadPair(const CPadRec& first, const CPadRec& second);
int ClassifyByPolygons(const CDbItem* first, const CDbItem* second);
int ClassifyHolePair(const CDbItem* first, const CDbItem* second);
