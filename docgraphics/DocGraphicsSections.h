// The design file's documentation-graphics sections and the layers' questions about hole
// charts, answered by the design's chart list and balloon list.
#pragma once

#include "appsvc/ServicePorts.h"
#include "io/native/DocGraphicsPort.h"
#include "layers/HoleCharts.h"

class CDocGraphicsSections : public IDocGraphicsSections, public IHoleCharts, public INewDesignListener {
public:
    bool ReadsHoleCharts() const override { return true; }
    void ReadHoleCharts(CLayerTable& table, std::string_view body, std::string_view file, int firstLine) override;
    void ValidateHoleCharts(CLayerTable& table) override;
    std::string WriteHoleCharts(const CLayerTable& table) override;

    bool ReadsNoteBalloons() const override { return true; }
    void ReadNoteBalloons(CLayerTable& table, std::string_view body, std::string_view file, int firstLine) override;
    std::string WriteNoteBalloons(const CLayerTable& table) override;

    void RemoveHoleCharts(CLayer* layer) override;
    bool UsesLayer(uint32_t layerId) const override;
    void ItemUpdated(CLayer& layer, CDbItem& item) override;

    void DesignDataReset() override;
};
