// The runs of the DFF check types, registered with the analysis, and the end of a run.
#include "analysis/dff/DffRun.h"

#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisSetup.h"

// Dispatches a check by its type number to the run of its family; an unknown type answers false.
// Registered runs leave the layer polygon cache to the run-end listener, while a single check
// clears it itself, before and after.
bool RunDffCheck(CAnalysisSetup& setup, CAnalysisCheck& check, int layerNumber)
{
    switch (check.checkType) {
    case 78:
    case 79:
    case 80:
    case 81:
    case 82:
    case 87:
        return RunPolygonCheck(setup, check, layerNumber);
    case 83:
    case 84:
        return RunSolderBridgeCheck(setup, check, layerNumber);
    case 85:
        return RunStarvedThermalCheck(setup, check, layerNumber);
    case 86:
        return RunIsolatedThermalCheck(setup, check, layerNumber);
    case 88:
    case 89:
        return RunSmdCheck(setup, check, layerNumber);
    case 90:
        return RunRegistrationCheck(setup, check, layerNumber);
    default:
        return false;
    }
}

bool RunSingleDffCheck(CAnalysisSetup& setup, CAnalysisCheck& check, int layerNumber)
{
    ClearLayerPolyCache();
    try {
        const bool ok = RunDffCheck(setup, check, layerNumber);
        ClearLayerPolyCache();
        return ok;
    } catch (...) {
        // The macro error that GuardedDffStep rethrows would otherwise skip the clearing.
        ClearLayerPolyCache();
        throw;
    }
}

namespace {

// Keep in step with the cases of RunDffCheck: a type listed only here would register a run that
// answers 0.
constexpr int kDffRunTypes[] = {78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90};

class CDffRunEnd : public IAnalysisRunEndListener {
public:
    void AnalysisRunEnded() override { ClearLayerPolyCache(); }
};

}  // namespace

void RegisterDffCheckRuns()
{
    for (int type : kDffRunTypes)
        RegisterCheckRun(type, [](CAnalysisCheck& check, CAnalysisPass&, int layer) {
            // The setup is fetched when the check runs, not at registration.
            return RunDffCheck(RunningDffSetup(), check, layer) ? 1 : 0;
        });
}

IAnalysisRunEndListener& DffRunEndListener()
{
    static CDffRunEnd listener;
    return listener;
}
