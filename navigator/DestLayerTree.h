// The DXF import's destination layer tree without the toolkit: every design layer a root ("%d %s",
// number from 1 and name), the DXF layer names mapped onto it its children. A name is moved to
// another layer by a drop on that layer or on one of its names, and loses its layer when dropped on
// a list; the map is filled from and written back to the import's layer map.
#pragma once

#include <string>
#include <vector>

class CLayerTable;
struct tagDXFLAYERMAP;

class CDestLayerTree {
public:
    struct tagROOT {
        int layer = 0;  // from 1
        std::string text;
        int image = 0;  // the layer type's icon
        std::vector<std::string> names;
    };
    // An item: a root (child -1) or one of its names.
    struct tagPLACE {
        int root = -1;
        int child = -1;
        bool IsRoot() const { return root >= 0 && child < 0; }
    };

    // Remembers the map and shows the layers only.
    void Initialise(const CLayerTable& design, tagDXFLAYERMAP* map);
    // The design's layers in order, each with the names the map assigns to it.
    void Fill(const CLayerTable& design, const tagDXFLAYERMAP* map);
    // The tree's assignment into the map (a map without names is left alone).
    void StoreMapping(tagDXFLAYERMAP* map) const;

    const std::vector<tagROOT>& Roots() const { return m_roots; }
    // Only names are dragged.
    bool CanDrag(const tagPLACE& item) const;
    // The dragged name goes under the target layer (before a target name, last under a target
    // layer); false when nothing changed: the same layer, a layer already holding that name, or no
    // target.
    bool MoveName(const tagPLACE& dragged, const tagPLACE& target);
    // Dropped on a list: the name is no longer mapped onto that layer.
    bool RemoveName(const tagPLACE& dragged);
    // The icon of a name row (the type icon of layers without one of their own).
    static int NameImage();

private:
    bool Valid(const tagPLACE& p) const;
    std::vector<tagROOT> m_roots;
    tagDXFLAYERMAP* m_map = nullptr;
};
