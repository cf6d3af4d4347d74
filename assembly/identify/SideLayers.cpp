/*
 * Brings one board side into view for a layer type by setting the backside flag, then each layer's
 * visibility, and calls ColorBarChanged once at the end only if something differed.
 */
#include "assembly/identify/SideLayers.h"

#include "appsvc/Env.h"
#include "appsvc/ServicePorts.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"

bool ShowSideLayers(CLayerTable& design, int layerType)
{
    // Any type not listed here counts as top.
    const bool bottom =
        layerType == LT_BOTTOM || layerType == LT_SILK_BOT || layerType == LT_MASK_BOT || layerType == LT_PASTE_BOT;
    bool changed = false;
    CEnvironment& env = GetEnvironment();
    const bool backside = bottom && !env.SqueegeeView;
    if (env.BacksideView != backside) {
        env.BacksideView = backside;
        changed = true;
    }
    for (int i = 0; i < design.GetCount(); ++i) {
        CLayer* layer = design.GetLayer(i);
        if (!layer)
            continue;
        bool visible;
        // Copper and silk follow the side, other layers need an exact type match: LT_MASK_BOT
        // shows bottom copper, silk and mask but hides bottom paste.
        if (layer->Type == LT_TOP || layer->Type == LT_SILK_TOP)
            visible = !bottom;
        else if (layer->Type == LT_BOTTOM || layer->Type == LT_SILK_BOT)
            visible = bottom;
        else
            visible = layer->Type == layerType;
        const int value = visible ? 1 : 0;
        // Compared as booleans, so a visible layer keeps a nonzero Visibility other than 1.
        if ((layer->Visibility != 0) != visible) {
            layer->SetVisible(value, false);
            changed = true;
        }
    }
    if (changed)
        ColorBarChanged(false);
    return changed;
}
