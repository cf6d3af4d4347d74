// The layer table answering the application services' questions about the current design's
// tables: its layers and their NC tool tables, the D-codes of its aperture list, its mill tabs;
// and its part of a new design's reset. It keeps nothing of its own; each answer reads the
// current design's table.
#pragma once

#include "appsvc/ServicePorts.h"

class CAppDesignTables final : public IDesignTables, public INewDesignListener {
public:
    bool IsValidLayer(int layer) const override;
    bool IsNcLayer(int layer) const override;
    void ShowActiveLayer(int layer) override;
    std::vector<int> LayerTools(int layer) const override;
    bool IsDefinedDcode(int dcode) const override;
    bool MillTabExists(std::int64_t id) const override;
    // A record of the current design's step thickness list has the identifier.
    bool StencilStepExists(int id) const override;
    int LayerCount() const override;
    bool HasNcLayer() const override;
    bool HasMillTabs() const override;
    bool HasUnsavedChanges() const override;

    // A new design: the stack-up and its requirement sets go, the table's netlist id and
    // netlist-invalid mark go to 0 and every layer set goes.
    void DesignDataReset() override;
};
