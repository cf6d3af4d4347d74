// The "Map Inter-Design Layers" dialog without its window: the internal layers (the current
// design's, each with at most one mapped external layer below it) and the unmapped external
// layers (the other design's, in number order), dragging between them, Clear, Auto Map, and OK,
// which makes the mapped pairs the compare entries.
#pragma once

#include <string>
#include <vector>

#include "layers/LayerCompareEntries.h"

class CDesignCompareContext;
class CLayerTable;

// A layer as both lists show it: "%d %s" (number + 1, name), its type's image, its number.
struct tagMAPLAYERITEM {
    std::string text;
    int image = 0;
    int layer = -1;
    bool operator==(const tagMAPLAYERITEM&) const = default;
};

struct tagMAPLAYERROOT {
    tagMAPLAYERITEM item;
    std::vector<tagMAPLAYERITEM> children;  // the mapped external layer, if any
    bool expanded = true;
};

class CDesignCompareLayerMapDialog {
public:
    static constexpr int kResource = 26311;
    static constexpr const char* kTitle = "Map Inter-Design Layers";
    static constexpr const char* kHelpText =
        "To map an external layer, drag a layer from the External Layers and drop it on the Internal "
        "Layer to which it is to be mapped. To unmap a layer, drag it from the Internal Layers back to "
        "the External Layers.";
    static constexpr const char* kListColumn = "External Layer";

    // Opens over the other design and the calling dialog's entries (changed only by OK).
    CDesignCompareLayerMapDialog(const CDesignCompareContext& other, CLayerComparisonEntries& entries);

    // "External Layers (<file name without folder and extension>)".
    std::string ExternalLabel() const;
    const std::vector<tagMAPLAYERROOT>& Roots() const { return m_roots; }
    const std::vector<tagMAPLAYERITEM>& List() const { return m_list; }
    // The root whose child was mapped last (-1: none), the one selected.
    int SelectedRoot() const { return m_selected; }

    // A list item dropped on a root (a child's drop target is its root): the root's old child
    // goes back to the list. False when either index is no item.
    bool DropOnRoot(int listIndex, int rootIndex);
    // A root's child dragged back to the list.
    bool DropBack(int rootIndex);
    void Clear();
    void AutoMap();
    // The entries become the mapped pairs in tree order, each with the compare settings'
    // tolerance and maximum errors.
    void OnOK();

private:
    void InsertSorted(const tagMAPLAYERITEM& item);
    void MapTo(int listIndex, int rootIndex);

    const CDesignCompareContext& m_other;
    CLayerComparisonEntries& m_entries;
    std::vector<tagMAPLAYERROOT> m_roots;
    std::vector<tagMAPLAYERITEM> m_list;
    int m_selected = -1;
};
