// Test points from the external nets' points and their test-access data.
#include <algorithm>

#include "apertures/Aperture.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/UndoRecorder.h"
#include "netlist/external/ExternalNets.h"

namespace {

// The probe takes the smaller of the aperture's two sides, so a pad of 60 by 20 gives 20. An item
// whose D-code has no aperture gets 25400.
int ExNetProbeSize(const CDbItem& item)
{
    const CAperture* ap = item.GetAperture(item.GetDCodeValue());
    return ap ? std::min(ap->GetWidth(), ap->GetHeight()) : 25400;
}

}  // namespace

// Returns how many test points AddTestPoint accepted. A through point is tried on both sides, and
// a side whose test layer or copper layer is null adds nothing. The run makes one undo frame.
int CExternalNets::WriteTestPointLayers(CLayer* top, CLayer* bottom, bool onlyAccess)
{
    CLayer* topCopper = m_table ? m_table->GetTopLayer() : nullptr;
    CLayer* bottomCopper = m_table ? m_table->GetBottomLayer() : nullptr;
    int added = 0;
    UndoRecorder().BeginUndoFrame();
    for (const auto& net : m_nets)
        for (const auto& pt : net->points) {
            int side = pt->side;
            TPt<int> at = pt->location;
            // Access data replaces both the side and the probe location. Without it the point's
            // own values serve, unless onlyAccess leaves the point out.
            if (pt->accessPresent) {
                side = pt->accessSide;
                at = pt->accessLocation;
            } else if (onlyAccess) {
                continue;
            }
            // The pad is the one under the point's own location; the probe goes where access says.
            const auto add = [&](CLayer* testLayer, CLayer* copper) {
                CDbItem* pad = testLayer && copper ? FindItemAtPoint(pt->location, copper) : nullptr;
                if (pad && testLayer->AddTestPoint(pad, at, ExNetProbeSize(*pad)))
                    ++added;
            };
            if (side == ExNetThrough || side == ExNetTop)
                add(top, topCopper);
            if (side == ExNetThrough || side == ExNetBottom)
                add(bottom, bottomCopper);
        }
    UndoRecorder().EndUndoFrame("Write Test Point Layers");
    return added;
}
