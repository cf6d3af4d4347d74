// Raster to Vector: the filled polygon items of a layer, or of every shown layer, replaced by
// their vector form (an outline stroked with the border D-code and a solid, hatched or dotted
// fill), optionally compared with what they replaced.
#pragma once

struct tagAP_POUR;
class CDbItem;
class CPolygonFill;

constexpr int kCmdRasterToVector = 2310;

// The program-wide settings (session value; the macro language reads and writes them).
tagAP_POUR& GetRasterToVectorSettings();
// A record whose border source reads -1 gets the conversion's starting values.
void ResetRasterToVectorSettings(tagAP_POUR& settings);

// A polygon item whose outline is closed and positive.
bool IsRasterPolygonItem(const CDbItem& item);

// The layer's raster polygons in one undo frame "Raster to Vector"; on a layer with clear items
// every item keeps its drawing order. The number converted.
int ConvertLayerToVector(CPolygonFill& filler, int layerNumber);
// The current layer with the record's present values (the macro language's entry).
int ConvertCurrentLayerToVector();

struct RasterToVectorCounts {
    int converted = 0;
    int differences = 0;
};
// The command's run after its dialog: layer (1-based) 0 or below converts every shown layer that
// is not empty, else that one; the "Note" box when something was converted (not while a macro
// runs). The filler's differences go to the analysis results.
RasterToVectorCounts RunRasterToVector(int layerField);
