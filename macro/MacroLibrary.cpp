/*
 * Hands the application's macro-library port on to the global macro functions and holds no state
 * of its own.
 */
#include "macro/MacroLibrary.h"

#include "macro/Macro.h"

void CMacroLibrary::LoadMacroFile(const std::string& path) { ::LoadMacroFile(path); }

std::vector<std::string> CMacroLibrary::MacroNames(const char* macroFile) const
{
    std::vector<std::string> names;
    for (int i = 0; i < MacroCount(); ++i) {
        const tagMACRO* m = MacroAt(i);
        if (m && !m->name.empty() && (!macroFile || m->path == macroFile))
            names.push_back(m->name);
    }
    return names;
}

bool CMacroLibrary::RunMacro(const std::string& name)
{
    // A call depth of 0 or more refuses the request, so this route can't start a macro inside
    // another.
    if (MacroCallDepth() >= 0)
        return false;
    return RunMacroByName(name) != 0;
}

void CMacroLibrary::SetStatus(double value) { SetMacroStatus(value); }
