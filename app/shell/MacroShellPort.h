#pragma once
// The shell's side of the macro language: the open design, saving and closing the program.

#include "macro/MacroShell.h"

class CProgramMacroShell : public IMacroShell {
public:
    std::string DesignPath() override;
    bool SaveDesign() override;
    // Marks the program as closing (IsAppClosing); the program's main loop ends on it.
    void CloseApplication() override;
    void RefreshAfterRun() override;
};
