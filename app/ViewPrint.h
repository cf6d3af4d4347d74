// Printing and print preview of the drawing view through the toolkit's printer. The printer is the
// one the macro's print settings name, else the default one; a print started by a macro skips the
// print dialog. Without a display the printer is a PDF file in the current folder named after the
// design, written whole or not at all. The preview opens the toolkit's preview window, whose Print
// button prints the same pages.
#pragma once

#include <string>

#include "core/TRct.h"

class QPrinter;
class QWidget;

// The printer of the next job: chosen, with the macro's settings applied; false (and a warning in
// the log) when there is none. A PDF printer gets its file's path in pdfPath.
bool PrepareViewPrinter(QPrinter& printer, bool& showDialog, std::string& pdfPath);
// Prints the pages of the view into the printer (the preview draws through the same); false when
// nothing was printed.
bool PrintViewPages(QPrinter& printer, bool preview);

// File Print and File Print Preview of the view (commands 1911 and 1912).
bool RunViewPrint(QWidget* parent);
bool RunPrintPreview(QWidget* parent);
// The same for one rectangle of the design.
bool PrintWindowRect(QWidget* parent, const TRct<int>& rect);
bool PreviewWindowRect(QWidget* parent, const TRct<int>& rect);

// Registers commands 1911 and 1912 with the window as the dialogs' parent, File Print (1910) and
// File Print Preview (1920), which run them, and Page Setup (1890) (null: removes them, the window
// is going).
void RegisterViewPrintCommands(QWidget* parent);

// The file the PDF printer of a run without a display writes: the design's name with ".pdf" in
// the current folder.
std::string HeadlessPrintPath();
