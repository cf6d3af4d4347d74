// A layer's items as the aperture library's custom-aperture conversion sees them
// (apertures/CustomFromLayer.h): flashes, draws, arcs and polygon items in layer order.
#pragma once

#include "apertures/CustomFromLayer.h"

class CLayer;

class CLayerShapes : public ILayerShapes {
public:
    explicit CLayerShapes(CLayer& layer) : m_layer(layer) {}
    TRct<int> Extents() override;
    void ForEachShape(const std::function<void(const tagLAYERSHAPE&)>& fn) override;

private:
    CLayer& m_layer;
};
