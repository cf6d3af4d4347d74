#pragma once
// Quick conversion: one picked flash becomes a stencil opening. The flash, its matching flashes
// through the stencil conversion, or (item conversion) that flash alone gets the opening that the
// "Stencil Quick Convert" window describes.
#include "stencil/StencilShape.h"

class CDbItem;
class CLayerTable;
class CQuickConvertDlg;

// The window over the dialog model, installed by the program's window; true for OK.
class IQuickConvertWindow {
public:
    virtual ~IQuickConvertWindow() = default;
    virtual bool ShowQuickConvert(CQuickConvertDlg& dialog) = 0;
};
// Null uninstalls: the dialog then closes with OK on its stored settings (a macro, a run without a
// window).
void SetQuickConvertWindow(IQuickConvertWindow* window);
// Opens the model, runs it through the window and closes it with OK or Cancel.
bool RunQuickConvertDialog(CQuickConvertDlg& dialog);

// The flash's aperture is missing or of a shape quick conversion refuses: the warning is shown and
// true returned.
bool RefuseQuickConvertAperture(CLayerTable& design, const CDbItem& flash);

// The dialog for the flash, then the stencil conversion of its matches (the flash must be the
// template of the environment's drawn-pad record). True when the command's total of converted
// flashes is above 0; the destination layer (-1: none) and the delete choice are passed back.
bool QuickConvertFlash(CLayerTable& design, const CDbItem& flash, int& destination, bool& deleteOriginal);
// From the paste-layer report: the flash made the template on the given layer, the total reset,
// then QuickConvertFlash. False without a flash.
bool QuickConvertReportFlash(CLayerTable& design, int sourceLayer, const CDbItem* flash, int& destination,
                             bool& deleteOriginal);
// The item conversion: only that flash, on its own layer, gets the opening, in one undo step
// "Quick Convert Flash". True when it was converted.
bool QuickConvertItem(CLayerTable& design, CDbItem* item);

// The flashes converted since the command started (a session value).
int& QuickConvertTotal();
// The last confirmed description.
CStencilShape& LastQuickConvertShape();
