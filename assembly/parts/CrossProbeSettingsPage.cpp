/*
 * Copies the link's four switches from the design environment into page fields and, on Apply, back
 * again, so that edits stay local until then.
 */
#include "assembly/parts/CrossProbeSettingsPage.h"

#include "appsvc/Env.h"
#include "assembly/parts/CrossProbeLink.h"

CCfgCrossProbePage::CCfgCrossProbePage()
{
    const tagCROSSPROBE& link = GetDesignEnv().CrossProbe;
    enableOnStartup = link.EnableOnStartup;
    sendOnZoom = link.SendOnZoom;
    zoomOnProbe = link.ZoomOnProbe;
    strictLayerControl = link.CadLayerControl;
}

std::string CCfgCrossProbePage::ExchangeFolder() const { return CrossProbeExchange().Folder(); }

bool CCfgCrossProbePage::MapLayers(CLayerTable& design) { return CrossProbeWindow().RunLayerMapDialog(design); }

void CCfgCrossProbePage::Apply()
{
    tagCROSSPROBE& link = GetDesignEnv().CrossProbe;
    link.EnableOnStartup = enableOnStartup;
    link.SendOnZoom = sendOnZoom;
    link.ZoomOnProbe = zoomOnProbe;
    link.CadLayerControl = strictLayerControl;
    // A false result is ignored, so the switches stay changed in the environment even when the
    // record cannot be written.
    CrossProbeSendOptions();
}
