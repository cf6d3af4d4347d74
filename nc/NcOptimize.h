// NC layer optimisation: the items of an NC layer put into the order in which the machine should
// drill and mill them. The items are grouped by tool and NC group order number (or not grouped
// at all), merge-data items before the others, and ordered by location within each group; each
// item gets the next number of the layer's NC order, and the block instances that hold items for
// the layer get entries in the layer's NC order list.
#pragma once

struct tagNC_INFO;
class CLayer;

// Sort types of the settings: columns along X, rows along Y, nearest neighbour, advanced (nearest
// neighbour, which the annealing would improve), none (by tool size, or along X without the
// serpentine).
enum NcSortType : int { kNcSortX = 0, kNcSortY = 1, kNcSortWander = 2, kNcSortAdvanced = 3, kNcSortNone = 4 };

// Optimises one NC layer with the settings (sort type, tool sort, swath width, initial sort) in
// one undo frame. False, and the layer's tool-table-changed mark kept, when the layer has no tool
// table or the run ended in an error (reported) or an abort (thrown on).
bool OptimizeNCLayer(CLayer& layer, const tagNC_INFO& settings);

// The catch of the NC layer operations, called from inside a catch block: an abort is shown unless
// the user asked for it and its reason logged; out of memory and any other standard exception are
// shown and logged, the latter as "Unknown exception failure during <during>.". Other exceptions
// pass on.
void ReportNcOperationException(const char* during);
