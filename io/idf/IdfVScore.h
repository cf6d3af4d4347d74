// V-score lines from IDF regions: the board import and the panel built from an IDF panel file
// both lay them.
#pragma once

class CDbPoly;
class CLayer;
class CLayerTable;

// The first V-score layer, else the first unused layer named "VScore" and made one; null when no
// layer is left.
CLayer* GetVScoreLayer(CLayerTable& design);
// The V-score line through a rectangular region (five corners) along its longer side; false when
// none was added.
bool AddVScoreFromRegion(CLayerTable& design, const CDbPoly& region);
