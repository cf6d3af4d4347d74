// The pickers of the copper tools' dialogs (Teardrops, Davazi): the "Select Apertures" window
// over a tool filter's D-code range text, and the layer choice over a layer range text.
#pragma once

#include <optional>
#include <string>

class CLayerTable;
class QWidget;

// The text the window's choice gives ("All", or numbers and first:last runs), or nothing when
// the window was cancelled or the text does not read.
std::optional<std::string> PickToolFilterDcodes(const std::string& text, const CLayerTable& design, QWidget* parent);
// One layer of those the filter mask lets through (LFM_* bits), the current one (0-based, -1 none)
// chosen at first; the chosen layer, or nothing when cancelled or none was chosen.
std::optional<int> PickOneLayer(int current, const CLayerTable& design, unsigned filterMask, QWidget* parent);
// The non-empty copper layers offered, those of the text ticked ("All" or empty: none ticked);
// the chosen layers as range text, or nothing when cancelled or the text does not read.
std::optional<std::string> PickCopperLayers(const std::string& text, const CLayerTable& design, QWidget* parent);
