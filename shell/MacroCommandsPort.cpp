#include "shell/MacroCommandsPort.h"

#include "shell/ShellOperations.h"
#include "core/Log.h"

const char* MacroCommandKeyword(int command)
{
    switch (command) {
    case MACRO_COMMAND_PURGE:
        return "PURGE";
    case MACRO_COMMAND_TESTPOINTSETUP:
        return "TESTPOINTSETUP";
    case MACRO_COMMAND_TESTPOINTPROBESETUP:
        return "TESTPOINTPROBESETUP";
    case MACRO_COMMAND_TESTPOINTPROBETABLE:
        return "TESTPOINTPROBETABLE";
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
