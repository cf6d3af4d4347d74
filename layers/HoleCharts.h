// The hole charts of the BOM, centroid and hole-chart subsystem, which go with the layer they
// were made for when that layer is cleared. Without it there are none.
#pragma once

class CLayer;

class IHoleCharts {
public:
    virtual ~IHoleCharts();
    virtual void RemoveHoleCharts(CLayer* layer) = 0;
};

class CNullHoleCharts : public IHoleCharts {
public:
    void RemoveHoleCharts(CLayer*) override {}
};

// The installed hole charts (never null).
IHoleCharts& HoleCharts();
// Installs them; null uninstalls. The caller keeps ownership.
void SetHoleCharts(IHoleCharts* charts);
