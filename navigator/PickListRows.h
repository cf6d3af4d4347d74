// The rows of the pick lists that drop under a dialog's layer, D-code or tool button, what a
// chosen row stands for and what the dialog's field then shows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CLayerTable;
class CApertureList;
class CNCToolTable;

enum PickListKind : int {
    kPickLayers = 0,
    kPickDcodes = 1,
    kPickTools = 2,
    kPickLayerTypes = 3,
    kPickHoleSymbols = 4,
};

// Icons beside the type and shape icons: a row that is no layer or D-code, and an empty layer of
// a type without a name of its own.
constexpr int kPickIconSpecial = -1;
constexpr int kPickIconEmptyOther = -2;

// Layer pick flags beyond the layer filter mask.
constexpr uint64_t kPickAllVisibleNcLayers = 0x100000000ull;
constexpr uint64_t kPickAllPasteLayers = 0x200000000ull;
constexpr uint64_t kPickNcLayersOfTable = 0x180000ull;

struct PickRow {
    std::string text;
    // A layer-type icon index for layer rows, a shape code for D-code rows, the tool kind for
    // tool rows; or one of the icons above.
    int icon = kPickIconSpecial;
};

struct PickRows {
    std::vector<PickRow> rows;
    int selected = -1;
    // Shown in a "Note" box when there is no row; the pick then ends as cancelled.
    std::string emptyMessage;
};

// The layers of the table that pass the flags, after at most one special first row; with a tool
// table only NC layers that use it. The current layer (0-based index) selected, else row 0.
PickRows BuildLayerPickRows(const CLayerTable& table, int currentIndex, uint64_t flags,
                            const CNCToolTable* toolTable = nullptr);
// The defined D-codes whose shape passes the flags ("D%-4d <shape> <size>").
PickRows BuildDcodePickRows(const CApertureList& list, int currentDcode, uint64_t flags);
// The tools of a kind (0 every kind), marked ones only when asked.
PickRows BuildToolPickRows(const CNCToolTable* table, int toolKind, bool allTools, int currentTool, bool includeMarked);
// The 20 layer types.
PickRows BuildLayerTypePickRows(int currentType);

// What a chosen row stands for.
struct PickChoice {
    int layerIndex = -1;  // layers: 0-based, -1 for a row that is no layer
    int number = 0;  // layers: the layer number (index + 1); D-code; tool; layer type
    std::string text;
};
PickChoice ParsePickedRow(PickListKind kind, std::string_view rowText);

// The field's text after a pick: a row beginning with "0" gives the text after its first two
// characters cut to 4 ("0 None" -> "None"), any other the number.
std::string PickedFieldText(std::string_view rowText, unsigned number);

// -1 with allowNone, or an index the table accepts (one past the last with a work layer).
bool IsValidLayerChoice(const CLayerTable& table, int index, bool allowNone);
