#include "app/shell/Ports.h"

#include <mutex>

#include "app/AbortCheck.h"
#include "app/ServicePorts.h"
#include "layers/AppDesignTables.h"
#include "layers/LayerTable.h"
#include "model/DesignLayers.h"

namespace {

void InstallAll()
{
    // Application services: the layer table answers for the design's tables; Ctrl-C is Escape.
    static CAppDesignTables appDesignTables;
    SetDesignTables(&appDesignTables);
    AddNewDesignListener(&appDesignTables);
    InstallCtrlCAsEscape();

    // Items, stores and the browser reach their layers through the layer table.
    SetDesignLayers(&LayerTableDesignLayers());
}

}  // namespace

void InstallProgramPorts()
{
    static std::once_flag once;
    std::call_once(once, InstallAll);
}
