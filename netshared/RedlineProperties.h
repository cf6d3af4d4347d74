// The "Redline Properties" dialog's model: the active layer's redline D-code and colour, and the
// default redline line size and colour ("Display": "Redline Size", "Redline Color").
#pragma once

#include <string>

class CLayerTable;

class CRedlinePropertiesDialog {
public:
    // The fields of the layer (number from 0) and the defaults.
    CRedlinePropertiesDialog(CLayerTable& table, int layerNumber);
    // OK: the layer's D-code and both colour fields, the defaults and their settings; false with
    // the reason (nothing stored) for a D-code or a size that does not read.
    bool Ok(std::string& error);

    std::string DCode;
    int LayerColor = 0;
    int DefaultColor = 0;
    std::string LineSize;

private:
    CLayerTable& m_table;
    int m_layer;
};
