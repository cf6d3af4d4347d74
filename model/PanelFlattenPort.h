// Flattening a panel block: its image data copied into the design once per instance. Panelisation
// does it; the layer table asks for it through the block when it updates its panel images.
#pragma once

class CLayerTable;
class CPanelBlock;

class IPanelFlatten {
public:
    virtual ~IPanelFlatten();
    // The block's instances made items of the target; false when a copy failed.
    virtual bool Flatten(CPanelBlock& block, CLayerTable* target) = 0;
};
void SetPanelFlatten(IPanelFlatten* flatten);
// Without one installed a block is left as it is.
IPanelFlatten& PanelFlatten();
