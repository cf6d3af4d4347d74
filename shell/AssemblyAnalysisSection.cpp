/*
 * Ties the one design-wide spacing set-up to the design file and to the reset for new design data;
 * the class itself stores nothing.
 */
#include "shell/AssemblyAnalysisSection.h"

#include "analysis/assembly/AssemblySetup.h"
#include "appsvc/LogList.h"

void CAssemblyAnalysisSection::DesignDataReset() { DesignAssemblySetup().Reset(); }

void CAssemblyAnalysisSection::Read(CLayerTable& table, std::string_view body)
{
    CAASetup& setup = DesignAssemblySetup();
    // Emptying first keeps checks of an earlier design from mixing with those read; after damage,
    // the checks read so far stay.
    setup.Reset();
    if (!setup.Read(table, body))
        AddLogLine("The $AssemblyAnalysis section is damaged: " + std::to_string(setup.CheckCount()) +
                       " checks read, the rest was dropped.",
                   LOG_WARNING);
}

std::string CAssemblyAnalysisSection::Write(const CLayerTable& table)
{
    // A set-up without checks is still written when its error limit differs from the default.
    const CAASetup& setup = DesignAssemblySetup();
    // A design that never had a set-up writes none, as before.
    if (setup.CheckCount() == 0 && setup.maxErrors == kAADefaultMaxErrors)
        return {};
    return setup.Write(table, false);
}
