/*
 * Turns the selected template into stencil openings by one of two routes. A running macro looks up
 * the current shape by name in the loaded stencil file and shows no dialog; otherwise the dialog
 * supplies the shape, the destination layer and the options. Both routes end in
 * ConvertWithStencilShape, and failing or cancelling before that gives 0.
 */
#include "stencil/dialogs/HomePlateConvert.h"

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "core/StringTable.h"
#include "layers/LayerTable.h"
#include "platform/UiPort.h"
#include "stencil/StencilConvert.h"
#include "stencil/StencilFile.h"
#include "stencil/StencilSettings.h"
#include "stencil/dialogs/StencilShapesDialog.h"

int RunHomePlateConversion(CLayerTable& design, int templateCount)
{
    const bool macro = GetDesignEnv().MacroRunning != 0;
    if (templateCount < 1 || templateCount > 2) {
        if (!macro)
            ShowMessage(MsgOk | MsgIconWarning, "Warning", "One or two items must be selected.");
        return 0;
    }
    CStencilConversionSettings& current = GetStencilConversionSettings();
    const std::string currentName = current.shape.name ? StringPtr(current.shape.name) : "";
    if (macro) {
        CStencilFile file;
        LoadStencilInfoFile(file, "");
        int index = -1;
        CStencilShape shape;
        if (currentName.empty() || !file.FindShape(currentName, &shape, &index))
            return 0;
        return ConvertWithStencilShape(design, -1, index, shape, &GetStencilInfoList(), false, false, false,
                                       StencilConvertCaller::Manual);
    }
    CStencilShapesDialog dialog(true, true, templateCount, nullptr, currentName.c_str(), nullptr);
    if (!RunStencilShapesDialog(dialog, &design))
        return 0;
    const int index = dialog.ChosenIndex();
    if (index < 0 || index >= static_cast<int>(dialog.File().shapes.size()))
        return 0;
    // The pick is kept in the shared settings, which is where a later macro run takes its shape
    // name from.
    current.shape = dialog.File().shapes[static_cast<std::size_t>(index)];
    const int destination = dialog.GetDestinationLayer();
    // A destination that is not a valid layer becomes -1, the same target the macro route passes.
    const int target = design.IsValidLayer(destination, false) ? destination : -1;
    return ConvertWithStencilShape(design, target, index, current.shape,
                                   dialog.generateAnalysis ? &GetStencilInfoList() : nullptr, false,
                                   dialog.deleteSource, false, StencilConvertCaller::Manual);
}
