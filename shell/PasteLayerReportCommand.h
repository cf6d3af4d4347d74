// Assembly > Stencils > Paste Layer Report (3158): opens the report over the design's paste
// layers and, while it is open, a pick mode in the view: a click on a pad selects the pad's row;
// Escape (or the right button when it cancels) ends the command, which closes the report and
// frees its rows.
#pragma once

#include "shell/CommandState.h"

class CPasteLayerReportDlg;
struct PasteReportDesignData;

constexpr int kCmdPasteLayerReport = 3158;

// False when no design is open.
bool PasteLayerReportCommand();
int ReportPickViewProc(const tagVIEWEVENT& event);
// Selects the row of the pad at a point (design coordinates); false when no pad with a row is
// there.
bool PickReportPad(int x, int y);
// The open report, null when none.
CPasteLayerReportDlg* OpenPasteLayerReport();
PasteReportDesignData* OpenPasteLayerReportData();
void RegisterPasteLayerReportCommand();
