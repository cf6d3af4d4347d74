// Netlist generation: the copper of every layer numbered into nets, the layers joined through the
// drill data (or, without drills, through pads stacked at one point), the nets named and the
// layers stamped so that the netlist check sees the netlist in sync.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CDbItem;
class CDrillData;
class CLayer;
class CLayerItemGrid;
class CLayerTable;
class CNetList;
class CZandroPolyList;

// Option bits of the netlist settings' option word that generation reads or sets.
inline constexpr uint32_t kNetOptIgnoreSelectGroup = 0x4;
inline constexpr uint32_t kNetOptSaveSequential = 0x1000;
inline constexpr uint32_t kNetOptSaveUserData = 0x2000;
inline constexpr uint32_t kNetOptSinglePointNets = 0x4000;
inline constexpr uint32_t kNetOptPreserveNames = 0x8000;
inline constexpr uint32_t kNetOptPreserveTypes = 0x10000;
inline constexpr uint32_t kNetOpt32BitLabels = 0x20000;

// Labels one run may issue with each label width.
inline constexpr int kMaxLabels16 = 65534;
inline constexpr int kMaxLabels32 = 16777214;
// More copper and NC items than this start a run with 32-bit labels.
inline constexpr int kItemsFor32BitLabels = 55000;

// The generation of the design's netlist into the list's table: the number of labels issued
// (> 0), -1 on failure (the netlist is cleared then), -2 when 16-bit labels ran out.
int GenerateNetlist(CNetList& list, int commandNumber);
// Runs generation on the table's net list and, when 16-bit labels ran out, once more with 32-bit
// labels (the choice sticks in the option word); true when nets resulted.
bool RunNetlistGeneration(CLayerTable& table, int commandNumber);
bool RunNetlistGeneration(int commandNumber);

// Labels the connected copper of one layer alone into its items' net references: the number of
// labels (> 0), 0 for an empty layer, -1 on failure.
int GenerateLayerNetlist(CLayer& layer, int resolution, bool manageView, bool showPrompts);

// A negative plane's copper as polygons: the data's extents grown by 0.1 inch, dark, with every item
// of the plane on top in the other polarity. With a counter the polygons are numbered from
// *counter + 1 and the counter moves to the last number (at least *counter + 1).
// Items for which skip answers true are left out.
std::unique_ptr<CZandroPolyList> PlanePolygons(CLayer& plane, int* counter, bool (*skip)(const CDbItem&) = nullptr);

// The item or drill whose net a pad standing for an external-net point takes: a drill through
// its layer that the pad holds, else an item of its layer at the pad's location, else one that
// touches it edge to edge; items that stand for points themselves do not count.
// A grid of the pad's layer (made with true-size extents) speeds up many look-ups.
const CDbItem* FindTouchingItem(const CDbItem& pad, CDrillData* drills, const CLayerItemGrid* grid = nullptr);

// True when the design's external nets hold at least one legal net short: generation then keeps
// the existing net names.
bool HasLegalNetShorts();

// "MCM/LTCC", "Blind/Buried vias" or "Conventional" by the layer sets the design uses.
std::string GetTechnologyName(const CLayerTable& table);
// The label of a layer in logs: "L%d:%s" with the 1-based number and the name.
std::string NetLayerLabel(const CLayer& layer);
