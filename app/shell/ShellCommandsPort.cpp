/*
 * Answers questions about commands from the shell's named command table and its active-command
 * state.
 */
#include "app/shell/ShellCommandsPort.h"

#include "app/shell/CommandState.h"
#include "app/shell/CommandTable.h"

std::string CProgramShellCommands::CommandName(int command) const { return CommandNameOf(command); }

std::vector<std::string> CProgramShellCommands::CommandNames() const
{
    std::vector<std::string> names;
    names.reserve(NamedCommandTable().size());
    for (const auto& row : NamedCommandTable())
        names.emplace_back(row.name);
    return names;
}

// The leading :: picks the global function; without it this method would call itself.
bool CProgramShellCommands::IsCommandActive() const { return ::IsCommandActive() != 0; }

void CProgramShellCommands::RefreshNestedCommands() {}
