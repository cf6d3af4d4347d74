// The polygon commands' starters: Unsegment Arcs (2320).
#pragma once

class CLayerTable;

// The unsegment run on the session's settings: a macro converts at once; otherwise the preview
// counts the runs and a Yes converts them. False when the user broke off.
bool ExecuteUnsegmentArcs(CLayerTable& design);
void RegisterPolygonCommands();
