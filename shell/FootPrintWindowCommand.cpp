#include "shell/FootPrintWindowCommand.h"

#include <string>

#include "layers/LayerTable.h"
#include "layers/NavigatorUpdates.h"
#include "macro/MacroRecorder.h"
#include "model/Block.h"
#include "model/PartBlock.h"
#include "shell/ShellOperations.h"
#include "stencil/dialogs/FootPrintLibraryWindow.h"
#include "view/ZoomPan.h"

namespace {

constexpr int kCmdSetupFootPrintLibrary = 3100;
constexpr int kCmdSetupAndAssignShapes = 3105;
constexpr int kKeywordSaveFootPrintLibrary = 0x107F;

class CProgramFootPrintWindowDesign final : public IFootPrintWindowDesign {
public:
    void RebuildPartsAndNets() override
    {
        NavigatorUpdates().UpdateParts();
        NavigatorUpdates().UpdateNets();
    }
    void RedrawDesign() override { RedrawView(false); }
    // A save as its SAVEFOOTPRINTLIBRARY line.
    void LibrarySaved(const std::string& path) override
    {
        if (!IsMacroRecordingActive())
            return;
        RecordMacroCommandName(kKeywordSaveFootPrintLibrary, path.c_str());
        EndMacroRecordCommand();
    }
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
