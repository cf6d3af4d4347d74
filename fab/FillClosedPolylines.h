// Fill Closed Polylines: outlines drawn as polylines become filled polygons, optionally grown to
// the outer edge of their line, closed when open, after an optional consolidation of loose draws
// and arcs, with nested shapes optionally turned into voids.
#pragma once

#include <string>
#include <vector>

class CLayer;
class CLayerTable;

struct tagFILLCLOSEDPOLYLINES {
    std::string layers;  // range text of 1-based layer numbers
    bool outset = false;
    bool close = false;
    bool consolidate = false;
    bool nestedPolys = false;
    bool nestedItems = false;  // never on while nestedPolys is off
};

// The options of this program run (a session value).
tagFILLCLOSEDPOLYLINES& FillClosedPolylinesOptions();

// The layers of the list in table order (NC layers skipped) in one undo frame "Fill Closed
// Polylines", reading the options (and, for the consolidation, its tolerance and D-code option).
// The number of polygons filled.
int FillClosedPolylines(CLayerTable& table, const std::vector<int>& layers);
// The command's run: the layer text read, the begin line, the six option lines, the fill and the
// end line in the log.
int RunFillClosedPolylines(CLayerTable& table);

// Polygons lying inside other polygons become voids of the polygon round them (an island in a
// void stays a polygon); with items also flashes and draws inside polygons. The number of items
// turned into voids.
int NestedShapesToVoids(CLayer& layer, bool items);

// The "Fill Closed Polylines" dialog over the options.
class CFillClosedPolylinesDialog {
public:
    explicit CFillClosedPolylinesDialog(CLayerTable& table);
    void Open();
    // The two boxes that govern "Convert nested flashes/draws to voids".
    void NestedPolysClicked(bool on);
    void ConsolidateClicked(bool on);
    bool NestedItemsEnabled() const { return nestedPolys; }
    // "Next" while consolidation is ticked, else "OK".
    const char* OkText() const { return consolidate ? "Next" : "OK"; }
    std::vector<int> PickSelection() const;
    void LayersPicked(const std::vector<int>& layers);
    void Accept();

    std::string layers;
    bool outset = false, close = false, consolidate = false, nestedPolys = false, nestedItems = false;

    CLayerTable& Table() const { return m_table; }

private:
    CLayerTable& m_table;
};
