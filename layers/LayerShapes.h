// A layer's items as the aperture library's custom-aperture conversion sees them
// (apertures/CustomFromLayer.h): flashes, draws, arcs, polygons and polylines, texts as their
// strokes, and the drilled and routed NC items with their tools, in layer order.
#pragma once

#include <set>

#include "apertures/CustomFromLayer.h"

class CLayer;

class CLayerShapes : public ILayerShapes {
public:
    explicit CLayerShapes(CLayer& layer) : m_layer(layer) {}
    TRct<int> Extents() override;
    void ForEachShape(const std::function<void(const tagLAYERSHAPE&)>& fn) override;

private:
    void Walk(CLayer& layer, bool textClear, std::set<int>& toolsWritten,
              const std::function<void(const tagLAYERSHAPE&)>& fn);

    CLayer& m_layer;
};
