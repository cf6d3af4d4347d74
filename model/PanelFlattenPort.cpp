/*
 * Lets the panel block's image update run through a replaceable flattener, with a do-nothing
 * fallback in the port.
 */
#include "model/PanelFlattenPort.h"

#include "core/Port.h"
#include "model/PanelBlock.h"

namespace {

class CNoPanelFlatten final : public IPanelFlatten {
public:
    // Reports success because no copy was tried, so none failed.
    bool Flatten(CPanelBlock&, CLayerTable*) override { return true; }
};

constinit TPort<IPanelFlatten, CNoPanelFlatten> panelFlattenPort;

}  // namespace

IPanelFlatten::~IPanelFlatten() = default;

void SetPanelFlatten(IPanelFlatten* flatten) { panelFlattenPort.Install(flatten); }

IPanelFlatten& PanelFlatten() { return panelFlattenPort.Get(); }

bool CPanelBlock::UpdateImages(CLayerTable* design) { return PanelFlatten().Flatten(*this, design); }
