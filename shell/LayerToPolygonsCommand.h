// Tools > Convert > Layer to Polygons (2315): the "Layer to Polygons" dialog, then the layer or
// composite converted onto the destination.
#pragma once

constexpr int kCmdLayerToPolygons = 2315;

// False when no design is open or the dialog was cancelled.
bool LayerToPolygonsCommand();
// One conversion with its failures reported as the program reports them.
bool RunLayerToPolygons(int source, int destination);
void RegisterLayerToPolygonsCommand();
