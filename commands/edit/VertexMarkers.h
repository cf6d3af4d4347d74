// The vertex editor's markers: hollow squares and circles on every vertex being edited, filled
// ones on the selected vertices and red crosses on the selected vertices the pending operation
// will not change. Each set is a temporary layer drawn as a highlight; its squares and circles
// keep at least the pick-box size on screen when the view zooms out.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "appsvc/ViewCoords.h"
#include "core/TPt.h"

class CLayer;
struct CSelectedVertex;

struct CVertexMarkerLayer {
    std::unique_ptr<CLayer> layer;
    // Nominal size (database units) of each square and circle, by slot on the layer.
    std::vector<std::pair<int32_t, int>> sizes;
    int slot = -1;
    // The view's width and height when the markers were last sized; -1 before.
    int viewWidth = -1, viewHeight = -1;
    int* colour = nullptr;
    int Count() const;
};

enum VertexMarkerSet { kAllVertexMarkers = 0, kSelectedVertexMarkers = 1, kUnqualifiedMarkers = 2 };
CVertexMarkerLayer& VertexMarkers(VertexMarkerSet set);
// A visible temporary layer of the design that takes none of the design's identifiers.
std::unique_ptr<CLayer> MakeVertexEditorLayer();

// The view the markers are sized for; the program installs the drawing window's. Without one a
// marker takes its nominal size.
using VertexMarkerViewSource = tagVIEWCOORDS (*)();
void SetVertexMarkerView(VertexMarkerViewSource source);
// The larger of the size and the pick box in database units.
int MarkerExtent(int size);

int ShowAllVertexMarkers();
int ShowSelectedVertexMarkers();
// Crosses for the pending operation of the editor (copy: not adjacent; fillet, chamfer: not
// eligible); the closing vertex of a closed contour never gets one.
int ShowUnqualifiedMarkers();
void ClearAllVertexMarkers();
void ClearSelectedVertexMarkers();
void ClearUnqualifiedMarkers();
void ClearVertexMarkers();

// The highlight procedure of all three sets: markers re-sized when the view's size changed, then
// drawn in the colour.
void DrawVertexMarkerLayer(void* data, int colour, int pass, int rop);
// Re-sizes a set's squares and circles for the current view; true when the view had changed.
bool ResizeVertexMarkers(CVertexMarkerLayer& markers);

void AddSquareMarker(CVertexMarkerLayer& markers, const TPt<int>& p, int size, bool filled);
void AddCircleMarker(CVertexMarkerLayer& markers, const TPt<int>& p, int size, bool filled);
void AddCrossMarker(CVertexMarkerLayer& markers, const CSelectedVertex& v);
