// Net numbering of one layer's copper: the layer as polygons, each polygon a net number, each item
// and drill hit the number of the polygon it lies in; and the hatch test that chooses how the
// layer is converted.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class CDbItem;
class CDrillData;
class CLayer;
class CZandroPolyList;

// Pairs of net numbers found joined by a drill hit: (the hit's earlier net, the new one).
using NetJoins = std::vector<std::pair<int, int>>;
// Items a run leaves unlabelled (they take their nets afterwards); none when null.
using NetItemSkip = bool (*)(const CDbItem& item);

// Whether the layer is dominated by one family of parallel draws of one D-code (with its
// perpendicular family); the family's direction in whole degrees (0-179) goes to angle.
bool IsLayerHatched(const CLayer& layer, bool orthogonalOnly, int* angle);

// Numbers the layer's copper from firstNet + 1 on; what the polygon numbering returns (the last
// number given), -1 after an unexpected failure. Out of memory, an abort and a polygon-library
// failure reach the caller.
int NumberLayerNets(int firstNet, CLayer& layer, CDrillData* drills, NetJoins* joins, NetItemSkip skip = nullptr);

// Every item of the layer the net of the polygon it lies in.
void AssignItemNets(CLayer& layer, const CZandroPolyList& polys, const int* clearIndexes, NetItemSkip skip = nullptr);
// Every drill hit through the layer the net of its polygon; hits that change net record the join.
void AssignDrillNets(CLayer& layer, CDrillData& drills, const CZandroPolyList& polys, NetJoins* joins);
// The net of a polygon of the list that the item's own polygons touch; 0 for none.
int FindItemNet(const CDbItem& item, const CZandroPolyList& polys);
// A draw or arc by the end of its segment, a polygon by its corners; 0 for other kinds.
int ProbeItemNet(const CDbItem& item, const CZandroPolyList& polys);
