#pragma once
// The macro store as the rest of the program sees it (start-up, the Run Macro dialog, the user
// menu and the hot keys): the provider of the application's macro-library port.

#include "appsvc/ServicePorts.h"

class CMacroLibrary : public IMacroLibrary {
public:
    void LoadMacroFile(const std::string& path) override;
    std::vector<std::string> MacroNames(const char* macroFile) const override;
    bool RunMacro(const std::string& name) override;
    void SetStatus(double value) override;
};
