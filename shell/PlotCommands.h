// The plot and machine-format commands of the shell: File > Export > HPGL (1720), PostScript
// (1750), Bitmap (1759) over their dialogs, and IPC-D-350 (1730), its file chosen in the Save
// dialog; and the runs the macro language starts with the stored settings.
#pragma once

#include <string>

void RegisterPlotCommands();
// The layer spread's preview on the drawing view: the film box shown and the cells outlined.
class ISpreadPreview;
ISpreadPreview& ViewSpreadPreview();
// The file name offered: the design's name with the first IPC-D-350 extension.
std::string ProposedIpcD350Name(const std::string& designPath, const std::string& extension);
// The IPC-D-350 file of the open design; false with no design or when it was not written.
bool ExportIpcD350ToFile(const std::string& path);
// The bitmap export with the settings of section "Export Bitmap" over the view's window or the
// data extents; false with no design or when an image failed (logged).
bool ExportBitmapWithStoredSettings();
// The HP-GL plot of the open design with its HPGL settings, without the dialog; false when nothing
// was written.
bool PlotHpglWithStoredSettings();
// The PostScript plot of the open design with its PostScript settings, without the dialog; false
// when nothing was written.
bool PlotPostScriptWithStoredSettings();
