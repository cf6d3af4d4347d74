#pragma once
// The design's standard drill tool table ("DrillTools") as the aperture library asks for tool
// sizes (NC primitives of custom apertures).
#include "apertures/ApPorts.h"

class CLayerTable;

class CDesignDrillTools : public IDrillTools {
public:
    // null: whatever design is current when a size is asked for.
    explicit CDesignDrillTools(CLayerTable* table = nullptr) : m_table(table) {}

    // The size of the tool in the table, which is made (empty) when the design has none yet.
    std::optional<int> DrillToolSize(int tool) override;

private:
    CLayerTable* m_table;
};
