/*
 * Raises macro errors as exceptions and builds the message text for an error code. Raising takes
 * effect only while the design environment reports a running macro; otherwise the call simply
 * returns. The message builder shares no state with the raising side: code, text, line and macro
 * path all come from its caller.
 */
#include <cstdio>
#include <string>

#include "appsvc/Env.h"
#include "core/Exceptions.h"
#include "macro/Macro.h"

void MacroError(int code, std::string_view text)
{
    // With no macro running this returns normally, so a caller must still leave by its own path
    // after the call, as AddControl does with its return of 0.
    if (!GetDesignEnv().MacroRunning)
        return;
    // A string_view need not end in a null character, so the text is copied before c_str() hands
    // it on.
    const std::string t(text);
    throw CMacroErrorException(code, t.c_str());
}

void MacroMessageError(std::string_view text) { MacroError(kMacroMessage, text); }

std::string MacroErrorMessage(int code, std::string_view text, int line, std::string_view macroPath)
{
    const std::string n = std::to_string(line);
    const std::string t(text);
    switch (code) {
    case kMacroStopped:
        return "Stopped at line: " + n;
    case kMacroUserStopped:
        return "User stopped at line: " + n;
    case kMacroSyntax:
        return t.empty() ? "Syntax error at line: " + n : "Syntax error at line: " + n + " - " + t;
    case kMacroTableFull:
        return "Error at line: " + n;
    case kMacroNoMemory:
        return "Memory allocation failure at line: " + n;
    case kMacroNotFound:
        return "Macro not found at line: " + n;
    case kMacroCannotOpen:
        return "Can't open " + std::string(macroPath) + " at line: " + n;
    case kMacroPrematureEnd:
        return "Premature End Of File encountered at line: " + n;
    case kMacroBadGlobal:
        return "Invalid Global variable at line: " + n;
    case kMacroUndefined:
        return t.empty() ? "Undefined variable at line: " + n : "Undefined variable \"" + t + "\"at line: " + n;
    case kMacroDuplicate:
        return "Duplicate variable at line: " + n;
    case kMacroDataError:
        return "Data error at line: " + n;
    case kMacroNesting:
        return "Nesting error at line: " + n;
    case kMacroFileNotOpen:
        return "File not open at line: " + n;
    case kMacroArrayIndex:
        return "Array index out of bounds at line: " + n + "; Hint: Arrays use one based indexing.";
    default:
        return t.empty() ? "Error at line: " + n : "Error at line: " + n + " - " + t;
    }
}
