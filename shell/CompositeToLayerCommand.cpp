#include "shell/CompositeToLayerCommand.h"

#include <string>

#include "fab/DePolarize.h"
#include "fab/DePolarizeDialog.h"
#include "layers/LayerTable.h"
#include "macro/Keywords.h"
#include "macro/Macro.h"
#include "macro/MacroRecorder.h"
#include "shell/CommandState.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

namespace {

constexpr int kCompositeBlockKeyword = 0xB044;

void RecordCompositeToLayer(const tagCOMPO2LYRPARAMS& p)
{
    if (!IsMacroRecordingOn())
        return;
    RecordMacroGoBlock(kCompositeBlockKeyword, {{"CompositeLayer", std::to_string(p.sourceLayer + 1), false},
                                                {"ToLayer", std::to_string(p.destinationLayer + 1), false},
                                                {"Method", std::to_string(p.method), false}});
}

}  // namespace

int CompositeToLayerCommand(tagCOMPO2LYRPARAMS* params)
{
    CLayerTable* design = GetLayerTable();
    if (!design || !IsDesignOpen())
        return 0;
    if (params) {
        const bool ok = CompositeToLayerFromRecord(*design, *params);
        SetMacroStatus(ok ? 1 : 0);
        RunViewOperation(ViewOp::Redraw);
        return ok ? 1 : 0;
    }
    IWindowDialogs* dialogs = WindowDialogs();
    if (!dialogs)
        return 0;
    CDePolarizeDlg dialog(*design);
    if (!dialogs->ShowCompositeToLayer(dialog))
        return 0;
    tagCOMPO2LYRPARAMS& last = GetCompositeToLayerParams();
    last.sourceLayer = dialog.sourceLayer;
    last.destinationLayer = dialog.destinationLayer;
    last.method = dialog.method;
    RecordCompositeToLayer(last);
    CDePolarize converter(*design);
    const bool ok = dialog.composite != -1
                        ? converter.ConvertComposite(dialog.composite, dialog.destinationLayer, dialog.method)
                        : converter.ConvertLayer(dialog.sourceLayer, dialog.destinationLayer, dialog.method);
    RunViewOperation(ViewOp::Redraw);
    return ok ? 1 : 0;
}

void RegisterCompositeToLayerCommand()
{
    RegisterCommandOperation(kCmdCompositeToLayer, [](int) { CompositeToLayerCommand(nullptr); });
}
