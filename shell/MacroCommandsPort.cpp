/*
 * Turns a command number into its keyword and records that as a macro line; a number without a
 * keyword is only logged.
 */
#include "shell/MacroCommandsPort.h"

#include "shell/ShellOperations.h"
#include "core/Log.h"

const char* MacroCommandKeyword(int command)
{
    switch (command) {
    case MACRO_COMMAND_PURGE:
        return "PURGE";
    default:
        return nullptr;
    }
}

void CProgramMacroCommands::RecordMacroCommand(int command)
{
    const char* keyword = MacroCommandKeyword(command);
    if (!keyword) {
        LogAssume("MacroCommands", command);
        return;
    }
    RecordMacroLine(keyword);
}
