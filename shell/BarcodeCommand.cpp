/*
 * Makes a barcode aperture from the dialog's choice and goes straight on to placing it. The dialog
 * works on the design's aperture list, the chosen code generates its symbol into that list, and
 * the resulting D-code becomes current.
 */
#include "shell/BarcodeCommand.h"

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "core/Log.h"
#include "apertures/barcode/BarcodeDialog.h"
#include "layers/LayerTable.h"
#include "shell/AddPointCommands.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

bool AddBarcodeCommand()
{
    CLayerTable* design = GetLayerTable();
    CApertureList* list = design ? design->GetApertureList() : nullptr;
    if (!list)
        return false;
    barcode::CBarCodeDialog dialog(*list);
    dialog.Open();
    IWindowDialogs* dialogs = WindowDialogs();
    if (!dialogs || !dialogs->ShowBarcode(dialog)) {
        dialog.Cancel();
        return false;
    }
    barcode::CBarCode* code = dialog.Chosen();
    if (!code || dialog.ChosenData().empty())
        return false;
    // A negative result means no aperture was made; the reason is then read from the code's
    // errorCode.
    const int d = code->Generate(*list, dialog.ChosenData());
    if (d < 0) {
        LogMessage(LOG_WARNING, "Add Barcode: " + barcode::GetBarcodeErrorText(code->errorCode));
        return false;
    }
    // The D-code is set first because StartAddFlash is given none.
    GetEnvironment().SetCurrentDcode(d, true);
    return StartAddFlash();
}

void RegisterBarcodeCommand()
{
    RegisterCommandOperation(kCmdAddBarcode, [](int) { AddBarcodeCommand(); });
}
