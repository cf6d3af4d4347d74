// Rendered text on a real layer: strokes and outlines of a text go onto the layer (emptied first),
// and in negative-polarity mode the holes of outline text go, as clear polygons, onto the layer's
// clear companion (asking the user to add one when it is missing).
#pragma once

#include <memory>

#include "layers/ScratchLayer.h"
#include "model/Text.h"

class CLayer;
class CLayerTable;

class CLayerTextSink : public ITextSink {
public:
    // With empty, the layer's items are removed first and its storage made (the text's own layer).
    // With ncSlots, strokes on an NC layer become slots of the environment's current tool.
    CLayerTextSink(CLayer& layer, bool empty, bool ncSlots = false);
    bool AddDraw(const TPt<int>& start, const TPt<int>& end, int dcode) override;
    bool AddPolygon(std::unique_ptr<CDbPoly> polygon) override;
    bool HolesAsClear() override;
    bool AddClearHole(std::unique_ptr<CDbPoly> hole) override;
    TRct<int> GetExtents() override;

private:
    CLayer* Layer();
    CLayer* Companion();

    CLayer* m_layer;
    CLayerTable* m_table;
    int m_number;
    bool m_ncSlots;
};

// The text rendered with the design's apertures (the main design's when null) onto a scratch
// layer that never joins the design; empty when the layer cannot be made.
CScratchLayer StrokeTextToLayer(const CText& text, const TPt<int>& location, int dcode,
                                const CLayerTable* design = nullptr);
