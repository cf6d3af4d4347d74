#include "shell/FootPrintWindowCommand.h"

#include <string>

#include "appsvc/LogList.h"
#include "layers/LayerTable.h"
#include "layers/NavigatorUpdates.h"
#include "macro/MacroRecorder.h"
#include "model/Block.h"
#include "model/PartBlock.h"
#include "shell/ShellOperations.h"
#include "stencil/StencilShapeSet.h"
#include "stencil/dialogs/FootPrintLibraryWindow.h"
#include "view/ZoomPan.h"

namespace {

constexpr int kCmdSetupFootPrintLibrary = 3100;
constexpr int kCmdSetupAndAssignShapes = 3105;
constexpr int kKeywordSaveFootPrintLibrary = 0x107F;
constexpr int kKeywordLoadShapeSet = 0x1080;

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
    // A load as its LOADSHAPESET line: a new set or one replaced as the file's, or merged by the
    // rule chosen. A set renamed on its way in has no such line (the keyword keeps the file's
    // name), nor have the match rules a file turned into footprints: the log says what is left
    // out of the macro.
    void ShapeSetLoaded(const std::string& path, const tagSHAPESETIMPORT& how) override
    {
        if (!IsMacroRecordingActive())
            return;
        if (how.conflict && how.action == tagSHAPESETCONFLICT::Rename) {
            AddLogLine("Macro recording: the shape set file \"" + path +
                           "\" was loaded under a new name, which LOADSHAPESET cannot replay; it was not recorded.",
                       LOG_WARNING);
            return;
        }
        std::string line = MacroQuoted(path);
        if (how.conflict && how.action == tagSHAPESETCONFLICT::Merge)
            line += ", 1, " + std::to_string(how.mergeMode);
        RecordMacroTextLine(kKeywordLoadShapeSet, line);
        if (how.rulesConverted)
            AddLogLine("Macro recording: LOADSHAPESET replays the shapes of \"" + path +
                           "\", not the footprints its match rules made.",
                       LOG_WARNING);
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
