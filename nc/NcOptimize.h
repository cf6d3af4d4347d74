// NC layer optimisation: the items of an NC layer put into the order in which the machine should
// drill and mill them. The items are grouped by tool and NC group order number (or not grouped
// at all), merge-data items before the others, and ordered by location within each group; each
// item gets the next number of the layer's NC order, and the block instances that hold items for
// the layer get entries in the layer's NC order list.
#pragma once

#include <cstdint>
#include <vector>

struct tagNC_INFO;
class CDbItem;
class CLayer;
class CLayerTable;

// A location record of the orderings: the item's location, kind, tool (-1 for instances), tool
// size, visit number and the item (not owned).
struct tagSORTREC {
    long long x = 0, y = 0;
    int type = 0;
    int tool = -1;
    int size = 0;
    std::int64_t visit = -1;
    CDbItem* item = nullptr;
};

// The operations the layer optimisation is made of. The side mark is the merge-data bit of an
// item's flags: the items with it are ordered first.
class COptimizer {
public:
    static constexpr std::uint32_t kSideMark = 0x100;

    // The distinct order numbers from lowest to highest that the layer's NC items and the work
    // layer's instances carry, ascending.
    static std::vector<int> CollectNCOrderNumbers(const CLayer& layer, int lowest, int highest);
    // Appends the layer's drills, slots, drilled circles and texts, mill paths and mill circles
    // with the side mark, in store order, then the instances whose block holds items for the
    // layer; whether the list is not empty.
    static bool CollectNCItemsBySide(const CLayer& layer, std::vector<CDbItem*>& list, bool side);
    // The same for one tool and order number (mill paths and circles only with millOnly);
    // instances when asked, or when the tool is the first of the layer's tool table, their
    // blocks asked for the tool when asked and for any tool when not.
    static bool CollectNCItemsByToolAndOrder(const CLayer& layer, std::vector<CDbItem*>& list, int tool, int order,
                                             bool includeInstances, bool side, bool millOnly);
    // An NC item of the tool, or an instance whose block holds items of the tool (-1 any) for
    // the layer, with the order number and side mark.
    static bool MatchesToolAndOrder(const CLayer& layer, const CDbItem& item, int tool, int order, bool side);
    // The x difference when it exceeds the band, else the y difference (and the other way). Only
    // a comparison of two: a chain of points each within the band of the next has no order
    // under it, so sorting goes through SortInColumns.
    static long long CompareByXThenY(const tagSORTREC& a, const tagSORTREC& b, long long band);
    static long long CompareByYThenX(const tagSORTREC& a, const tagSORTREC& b, long long band);
    // Sorts the range into columns (axis 0; rows with 1): a column starts at the lowest x not
    // yet placed and takes every x up to the band beyond it, each column by y. Two records
    // alone come out as CompareByXThenY orders them.
    static void SortInColumns(std::vector<tagSORTREC>& records, std::size_t first, std::size_t last, int axis,
                              long long band);
    // Reverses every second column (axis 0) or row (axis 1) of each group of one kind and, unless
    // ignoreTool, one tool; any other axis changes nothing.
    static void ReverseAlternateRuns(std::vector<tagSORTREC>& records, int axis, bool ignoreTool);
    // Reverses first to last, both included; nothing when last is before first.
    static void ReverseRecordRange(std::vector<tagSORTREC>& records, long long first, long long last);
};

// Sort types of the settings: columns along X, rows along Y, nearest neighbour, advanced (nearest
// neighbour, which the annealing would improve), none (by tool size, or along X without the
// serpentine).
enum NcSortType : int { kNcSortX = 0, kNcSortY = 1, kNcSortWander = 2, kNcSortAdvanced = 3, kNcSortNone = 4 };

// Optimises one NC layer with the settings (sort type, tool sort, swath width, initial sort) in
// one undo frame. False, and the layer's tool-table-changed mark kept, when the layer has no tool
// table or the run ended in an error (reported) or an abort (thrown on).
bool OptimizeNCLayer(CLayer& layer, const tagNC_INFO& settings);

// The settings' layer, or with layer -1 every shown NC layer in layer order: the number of shown
// layers optimised.
int OptimizeNCLayers(CLayerTable& design, const tagNC_INFO& settings);

// The catch of the NC layer operations, called from inside a catch block: an abort is shown unless
// the user asked for it and its reason logged; out of memory and any other standard exception are
// shown and logged, the latter as "Unknown exception failure during <during>.". Other exceptions
// pass on.
void ReportNcOperationException(const char* during);
