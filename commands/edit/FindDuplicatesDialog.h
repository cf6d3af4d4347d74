// The layer dialog of Find Duplicates: one edit of layer range text ("1,3:5") and a button that
// opens the layer choice with the layers the text names and writes the chosen ones back.
#pragma once

#include <functional>
#include <string>
#include <vector>

class CLayerTable;

class CFDupDlg {
public:
    static constexpr const char* kCaption = "Find Duplicates";
    static constexpr const char* kLayerLabel = "Layer: ";

    explicit CFDupDlg(std::string layers = "") : LayerText(std::move(layers)) {}
    // The edit (1309).
    std::string LayerText;
    // The layers the text names (0-based).
    std::vector<int> Layers(const CLayerTable& table) const;
    // The button (1315): the choice starts from the text's layers; OK (true) makes the text the
    // chosen layers.
    bool ChooseLayers(const CLayerTable& table, const std::function<bool(std::vector<int>&)>& choose);
};
