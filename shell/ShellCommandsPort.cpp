/*
 * Answers the service interfaces by passing each question to the shell's free functions and its
 * named-command table; the classes hold no state of their own.
 */
#include "shell/ShellCommandsPort.h"

#include "shell/CommandState.h"
#include "shell/CommandTable.h"
#include "shell/Dispatcher.h"

std::string CProgramShellCommands::CommandName(int command) const { return CommandNameOf(command); }

std::vector<std::string> CProgramShellCommands::CommandNames() const
{
    std::vector<std::string> names;
    names.reserve(NamedCommandTable().size());
    for (const auto& row : NamedCommandTable())
        names.emplace_back(row.name);
    return names;
}

// The leading :: is needed: without it the call would find this method and recurse without end.
bool CProgramShellCommands::IsCommandActive() const { return ::IsCommandActive() != 0; }

void CProgramShellCommands::RefreshNestedCommands() {}

void CProgramShellCommands::ClearCurrentCommand() { SetCurrentCommand(-1); }

int CProgramRubberBandHost::CurrentCommand() const { return ::CurrentCommand(); }
