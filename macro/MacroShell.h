#pragma once
// What the macro language needs from the program shell above it: the open design, saving it,
// closing the program, and the views to bring up to date after a run. The shell installs the
// provider; without one a run changes nothing outside the interpreter.

#include <string>

class IMacroShell {
public:
    virtual ~IMacroShell();
    // The full path of the open design ("" without one).
    virtual std::string DesignPath() = 0;
    // Saves the open design under its path; false when it could not be saved.
    virtual bool SaveDesign() = 0;
    // EXITAPP reached the outermost macro: the program closes.
    virtual void CloseApplication() = 0;
    // A run ended: layer table, views, colour bar and navigator catch up.
    virtual void RefreshAfterRun() = 0;
};

void SetMacroShell(IMacroShell* shell);
IMacroShell& MacroShell();
