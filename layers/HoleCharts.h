// The hole charts of the BOM, centroid and hole-chart subsystem, which go with the layer they
// were made for when that layer is cleared. Without it there are none.
#pragma once

#include <cstdint>

class CDbItem;
class CLayer;

class IHoleCharts {
public:
    virtual ~IHoleCharts();
    // The charts whose picture or drill layer is this layer, which is being emptied.
    virtual void RemoveHoleCharts(CLayer* layer) = 0;
    // A hole chart refers to the layer of that unique id.
    virtual bool UsesLayer(uint32_t layerId) const = 0;
    // A flash of the layer was updated in place; a chart whose picture it is follows it.
    virtual void ItemUpdated(CLayer& layer, CDbItem& item) = 0;
};

class CNullHoleCharts : public IHoleCharts {
public:
    void RemoveHoleCharts(CLayer*) override {}
    bool UsesLayer(uint32_t) const override { return false; }
    void ItemUpdated(CLayer&, CDbItem&) override {}
};

// The installed hole charts (never null).
IHoleCharts& HoleCharts();
// Installs them; null uninstalls. The caller keeps ownership.
void SetHoleCharts(IHoleCharts* charts);
