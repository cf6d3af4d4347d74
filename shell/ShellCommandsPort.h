// The shell answering the application services' questions about commands: names of command
// numbers, the named-command list, and whether an interactive command is in progress.
#pragma once

#include "appsvc/ServicePorts.h"
#include "commands/edit/RubberBands.h"

class CProgramShellCommands final : public IShellCommands {
public:
    std::string CommandName(int command) const override;
    std::vector<std::string> CommandNames() const override;
    bool IsCommandActive() const override;
    // The nested-command table is kept by the configuration pages, which are not built yet:
    // there is nothing to refresh.
    void RefreshNestedCommands() override;
    void ClearCurrentCommand() override;
};

// The rubber bands' question: the command that runs now (its line drawers snap their angle).
class CProgramRubberBandHost final : public IRubberBandHost {
public:
    int CurrentCommand() const override;
};
