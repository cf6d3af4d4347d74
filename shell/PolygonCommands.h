// The polygon commands' starters: Unsegment Arcs (2320), Add Polygon (1320), Raster to Vector
// (2310).
#pragma once

class CDbItem;
class CLayerTable;

// The unsegment run on the session's settings: a macro converts at once; otherwise the preview
// counts the runs and a Yes converts them. False when the user broke off.
bool ExecuteUnsegmentArcs(CLayerTable& design);
// The pop-up's Over/Undersize of one item: the settings from the file, the dialog, on OK the
// settings saved and the item sized ("Poly Over/Undersize Item"); false on Cancel.
bool PolyOverUnderItem(CDbItem& item);
void RegisterPolygonCommands();
