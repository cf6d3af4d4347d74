// Tools > Convert > Drawn Text... (2307, ToolsConvertDrawnText): the modeless "Drawn Text
// Conversion" sheet, which owns its character set until Close or a new design.
#pragma once

class CDrawToTextDlg;

// Opens the sheet (made on first use); an open one is only raised.
void OpenDrawnTextDialog();
// Deletes the sheet without a question (a new design, the main window closing).
void CloseDrawnTextDialog();
// The sheet's Close button: settings written, save question, sheet deleted.
void CloseDrawnTextDialogByButton();
// The open sheet, null when there is none.
CDrawToTextDlg* DrawnTextDialog();
void RegisterDrawnTextCommand();
