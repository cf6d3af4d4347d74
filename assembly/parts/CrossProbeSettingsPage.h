// The configuration sheet's "Cross Probe" page without a window: the link's four switches, the
// exchange folder the CAD side is to use, "Map Layers..." and OK.
#pragma once

#include <string>

class CLayerTable;

class CCfgCrossProbePage {
public:
    static constexpr const char* kCaption = "Cross Probe";
    static constexpr const char* kHint = " Hint: Hotkey 'X' toggles Cross Probe On/Off ";

    // The switches as the environment holds them.
    CCfgCrossProbePage();
    bool enableOnStartup = false;  // "Enable on Open"
    bool sendOnZoom = true;  // "Synchronize on Zoom changes"
    bool zoomOnProbe = true;  // "Synchronize Zoom on Probe Item"
    bool strictLayerControl = false;  // "Strict CAD Layer Control"

    // The per-user folder of the two exchange files; "" when there is none.
    std::string ExchangeFolder() const;
    // "Map Layers...": the layer-map dialog over the design's map; true for its OK.
    bool MapLayers(CLayerTable& design);
    // OK: the switches into the environment and the options record to the CAD side, whether or
    // not the link is on.
    void Apply();
};
