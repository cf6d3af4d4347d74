#pragma once
// Custom apertures exploded into the items their primitives stand for.
#include <vector>

#include "core/TPt.h"

class CCustomAp;
class CLayer;
class CNCToolTable;
struct tagADPRIM;

// The items the primitives stand for added to the layer, placed at the point, turned (thousandths
// of a degree) and mirrored; invert gives clear items for dark primitives. Tool sizes come from
// the tool table (an NC layer's own by default), else from the tool primitives met. False only
// for an NC layer without a tool table.
bool AddGraphic(CLayer& layer, const TPt<int>& at, const tagADPRIM* prims, int rotation, bool mirror, bool invert,
                CNCToolTable* tools = nullptr);
bool AddCustomGraphic(CLayer& layer, const CCustomAp& definition, const TPt<int>& at, int rotation, bool mirror,
                      bool invert);
// The custom flashes (drill hits of pattern tools on an NC layer) of the D-codes (tools), or of
// all, replaced by their primitives' items: the sources deleted when asked, the layer emptied
// first when asked. The number of items exploded.
int ExplodeCustoms(CLayer& layer, const std::vector<int>& dcodes, bool all, bool deleteSources, bool replaceLayer);
// The other layer's live items added to the layer, each an undo step; false at the first refused.
bool AddItemsFrom(CLayer& layer, const CLayer& other);
// A temporary layer of the layer's type and design, with its own item storage.
void PrepareExplodeLayer(CLayer& temp, const CLayer& like);
