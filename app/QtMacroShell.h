#pragma once
// The window's side of the macro language: the printers are the system's, DISPLAYIMAGE shows a
// borderless popup over the main window for its time, and the screen copy puts the drawing
// window's picture on the clipboard. Picks wait in the command wait loop over the window's input.

#include "shell/MacroShellPort.h"

class QWidget;

class CQtMacroShell final : public CProgramMacroShell {
public:
    // The popup opens over the main window; the screen copy takes the drawing window.
    CQtMacroShell(QWidget* mainWindow, QWidget* drawing) : m_main(mainWindow), m_drawing(drawing) {}

    std::optional<std::vector<std::string>> PrinterNames() override;
    bool DisplayImage(const std::string& path, double seconds) override;
    bool CopyViewToClipboard() override;

private:
    QWidget* m_main;
    QWidget* m_drawing;
};
