#include "layers/NavigatorUpdates.h"

#include "core/Port.h"
#include "layers/LayerTableListener.h"
#include "layers/Stackup.h"

INavigatorUpdates::~INavigatorUpdates() = default;

namespace {
class CNoNavigatorUpdates : public INavigatorUpdates {};
constinit TPort<INavigatorUpdates, CNoNavigatorUpdates> g_navigatorUpdates;
}  // namespace

void SetNavigatorUpdates(INavigatorUpdates* navigator) { g_navigatorUpdates.Install(navigator); }

namespace {
int g_navigatorUpdatesOff = 0;
CNoNavigatorUpdates g_navigatorUpdatesHeld;
}  // namespace

bool NavigatorUpdatesOn() { return g_navigatorUpdatesOff == 0; }
CNavigatorUpdatesOff::CNavigatorUpdatesOff() { ++g_navigatorUpdatesOff; }
CNavigatorUpdatesOff::~CNavigatorUpdatesOff() { --g_navigatorUpdatesOff; }

INavigatorUpdates& NavigatorUpdates()
{
    return NavigatorUpdatesOn() ? g_navigatorUpdates.Get() : g_navigatorUpdatesHeld;
}

void ReloadNavigator() { NavigatorUpdates().Reload(); }
void UpdateNavigatorApertures() { NavigatorUpdates().UpdateApertures(); }
void UpdateNavigatorCustomApertures() { NavigatorUpdates().UpdateCustomApertures(); }
void UpdateNavigatorToolTables(const char* toolTable) { NavigatorUpdates().UpdateToolTables(toolTable); }
void UpdateNavigatorPartsAndNets()
{
    NavigatorUpdates().UpdateParts();
    NavigatorUpdates().UpdateNets();
}
void UpdateNavigatorNets() { NavigatorUpdates().UpdateNets(); }
void UpdateNavigatorFiducials() { NavigatorUpdates().UpdateFiducials(); }
void UpdateNavigatorExternalNets() { NavigatorUpdates().UpdateExternalNets(); }
void UpdateNavigatorComposites() { NavigatorUpdates().UpdateComposites(); }
void UpdateNavigatorLayerSets() { NavigatorUpdates().UpdateLayerSets(); }
void UpdateNavigatorEmbeddedPassives() { NavigatorUpdates().UpdateEmbeddedPassives(); }
void UpdateNavigatorAnalysis() { NavigatorUpdates().UpdateAnalysis(); }

void UpdateNavigatorLayers()
{
    NavigatorUpdates().UpdateLayers();
    NotifyLayerViewsChanged();
}

void UpdateNavigatorStackup()
{
    NavigatorUpdates().UpdateStackup();
    NotifyStackupViewsChanged();
}
