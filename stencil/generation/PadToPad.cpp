/*
 * Runs a spacing check between pads as an analysis of its own and keeps its settings in the
 * profile. The dialog loads the settings into text fields, and OnOK turns the texts back into
 * settings and saves them. RunPadToPad works from the settings passed to it, so edits to the
 * dialog's fields count only after OnOK. It describes one pass with one check under an unused
 * name, loads that into the analysis setup and reads the error count from the run it produced.
 */
#include "stencil/generation/PadToPad.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "analysis/AnalysisSetup.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "core/StringTable.h"
#include "layers/LayerRanges.h"
#include "layers/LayerTable.h"

namespace {

constexpr int kPadPadCheck = 32;

// Error lists and runs are both searched, so a name still held by either counts as taken. Null
// entries and entries without a name are skipped.
bool NameTaken(const CAnalysisResults& results, const std::string& name)
{
    for (const CAnalysisErrorList* list : results.lists)
        if (list && list->name && name == StringPtr(list->name))
            return true;
    for (const CAnalysisErrorRun* run : results.runs)
        if (run && run->name && name == StringPtr(run->name))
            return true;
    return false;
}

}  // namespace

std::string NextPadToPadRunName(const CAnalysisResults& results)
{
    if (!NameTaken(results, "Pad2Pad"))
        return "Pad2Pad";
    // Gaps are filled: with "Pad2Pad" and "Pad2Pad(3)" taken, the result is "Pad2Pad(2)".
    for (int n = 2; n <= 98; ++n) {
        const std::string name = "Pad2Pad(" + std::to_string(n) + ")";
        if (!NameTaken(results, name))
            return name;
    }
    return "Pad2Pad(99)";
}

void CPadToPadSettings::Load()
{
    spacing = ProfileGetInt(kPadToPadSection, "P2P Spacing", kPadToPadDefaultSpacing);
    layers = ProfileGetString(kPadToPadSection, "P2P Layers", "None");
    maxErrors = ProfileGetString(kPadToPadSection, "P2P Max Errors", "100");
}

void CPadToPadSettings::Save() const
{
    ProfilePutInt(kPadToPadSection, "P2P Spacing", spacing);
    ProfilePutString(kPadToPadSection, "P2P Layers", layers);
    ProfilePutString(kPadToPadSection, "P2P Max Errors", maxErrors);
}

int RunPadToPad(CLayerTable& design, const CPadToPadSettings& settings)
{
    CAnalysisResults& results = AnalysisResults();
    DrcSetupDescription d;
    d.name = NextPadToPadRunName(results);
    // A text that does not start with a number gives 0.
    d.maxErrors = std::atoi(settings.maxErrors.c_str());
    DrcSetupDescription::Pass pass;
    pass.name = d.name;
    pass.layers = LayerListFromText(settings.layers, design, true, 0);
    // Returns before the shared analysis setup is overwritten, so a call without layers leaves it
    // as it was.
    if (pass.layers.empty())
        return -1;
    pass.checks.push_back({kPadPadCheck, true, settings.spacing, 0});
    d.passes.push_back(std::move(pass));
    CAnalysisSetup& setup = AnalysisSetup();
    setup.SetFromDescription(d);
    const std::size_t before = results.runs.size();
    RunAnalysis(setup, TRct<int>(0, 0, 0, 0));
    // The count taken before the run shows whether a new record was added; without this test the
    // errors of an earlier run could be returned as this one's.
    if (results.runs.size() == before || !results.runs.back())
        return 0;
    return results.runs.back()->errorCount;
}

CAnalysisP2PDialog::CAnalysisP2PDialog()
{
    m_settings.Load();
    spacing = FormatCoord(m_settings.spacing);
    layers = m_settings.layers;
    maxErrors = m_settings.maxErrors;
}

void CAnalysisP2PDialog::SetLayers(const std::vector<int>& list, int layerCount)
{
    layers = LayerIndexListToText(list, layerCount);
}

bool CAnalysisP2PDialog::OnOK()
{
    char* end = nullptr;
    const double value = std::strtod(spacing.c_str(), &end);
    int db = 0;
    // The stored spacing changes only if a number was read, it is not negative and it converts to
    // database units. Text after the number is ignored. Otherwise the old spacing stays, while the
    // layers and the error limit are still saved.
    if (end != spacing.c_str() && value >= 0 && ToDbUnitsChecked(value, GetDesignEnv().ViewMetric != 0, GetDesignEnv().Units, db))
        m_settings.spacing = db;
    m_settings.layers = layers;
    m_settings.maxErrors = maxErrors;
    m_settings.Save();
    return true;
}
