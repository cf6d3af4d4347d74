#include "shell/FootPrintWindowCommand.h"

#include "layers/LayerTable.h"
#include "layers/NavigatorUpdates.h"
#include "model/Block.h"
#include "model/PartBlock.h"
#include "shell/ShellOperations.h"
#include "stencil/dialogs/FootPrintLibraryWindow.h"
#include "view/ZoomPan.h"

namespace {

constexpr int kCmdSetupFootPrintLibrary = 3100;
constexpr int kCmdSetupAndAssignShapes = 3105;

class CProgramFootPrintWindowDesign final : public IFootPrintWindowDesign {
public:
    void RebuildPartsAndNets() override
    {
        NavigatorUpdates().UpdateParts();
        NavigatorUpdates().UpdateNets();
    }
    void RedrawDesign() override { RedrawView(false); }
};

}  // namespace

bool OpenFootPrintWindow(int page, const CDbInstance* part)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return false;
    int footprint = -1, device = -1;
    if (part && part->IsPartInstance()) {
        const auto* block = static_cast<const CPartBlock*>(part->GetBlock());
        footprint = static_cast<int>(block->FootPrintId);
        device = static_cast<int>(block->DeviceId);
    }
    return OpenFootPrintLibraryWindow(*design, page, footprint, device);
}

void RegisterFootPrintWindowCommand()
{
    static CProgramFootPrintWindowDesign port;
    SetFootPrintWindowDesign(&port);
    RegisterCommandOperation(kCmdSetupFootPrintLibrary, [](int) { OpenFootPrintWindow(kFootPrintPage, nullptr); });
    RegisterCommandOperation(kCmdSetupAndAssignShapes, [](int) { OpenFootPrintWindow(kPastePage, nullptr); });
}
