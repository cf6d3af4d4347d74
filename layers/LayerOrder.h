// Moving layers to other places of the table: one layer to a new index (the navigator's drag and
// the macros' MOVELAYER), a whole new order, and emptying a macro's temporary layer. Each item list
// passes from one layer record to exactly one other; nothing is freed, and the layer sets follow
// their layers by unique id.
#pragma once

#include <vector>

class CLayerTable;

// The layer at index takes the destination index; the layers between close up. False when either
// index names no layer of the table.
bool MoveLayerTo(CLayerTable& table, int index, int destination);

// Entry j names (1-based) the old layer that becomes layer j + 1; an entry of 0 or less, or its own
// number, leaves that layer in place. -1 (nothing changed) when the size differs from the layer
// count or the entries do not form such an order; else the number of layers moved.
int SetLayerOrder(CLayerTable& table, const std::vector<int>& order);
// The check of SetLayerOrder: 0 when the order is sound; else the 1-based layer number that is
// out of range (reason 1) or named twice (reason 2).
int CheckLayerOrder(const CLayerTable& table, const std::vector<int>& order, int& reason);

// Empties a layer that a macro made temporary (it stays temporary); false for an index naming no
// layer, or a layer that is not temporary.
bool FreeTempLayer(CLayerTable& table, int index);
