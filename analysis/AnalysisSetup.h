// The analysis setup of the current design: named passes, each with its layers, its drill layer
// and one check object per creatable check type, the limits and switches of a run, the run that
// executes the passes group by group, and what the data-information checks share while they run.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisError.h"
#include "core/TRct.h"

class CLayer;
class CLayerTable;
class CAnalysisSetup;
class CDataWorkspace;

// The drill data of a design built for a pass (the NC subsystem builds it); the pass only keeps it
// for its data-information checks.
class CPassDrillData {
public:
    virtual ~CPassDrillData();
    // A layer of the list is drilled (a through hit, or a drill set holding the layer).
    virtual bool DrillsAnyLayer(const std::vector<int>& layers);
};

// Builds a design's drill data for a drill layer; installed by the composition root. Without it a
// pass has no drill data.
class IPassDrillDataSource {
public:
    virtual ~IPassDrillDataSource();
    virtual std::unique_ptr<CPassDrillData> BuildDrillData(CLayerTable& table, int drillLayer) = 0;
};
void SetPassDrillDataSource(IPassDrillDataSource* source);
// Fresh drill data of the design for the drill layer through the installed builder; null without
// one. Throws what the builder throws.
std::unique_ptr<CPassDrillData> BuildPassDrillData(CLayerTable& table, int drillLayer);

// An analysis pass: its checks (one per creatable registry row, in registry order) and the errors
// its run found.
class CAnalysisPass : public CNamed {
public:
    CAnalysisPass();
    // Without checks: a run's pass gets the checks it was written with.
    explicit CAnalysisPass(bool withChecks);
    // Checks and errors cloned (the errors keep no ids until their run is numbered).
    CAnalysisPass(const CAnalysisPass& other);
    // The pass of a run record: as the copy, but only the checks that are selected and active.
    static CAnalysisPass* CopyForRun(const CAnalysisPass& other);
    // The pass kept while the passes are edited: name, switches, layers and cloned checks, no errors.
    static CAnalysisPass* CopyWithoutErrors(const CAnalysisPass& other);
    CAnalysisPass& operator=(const CAnalysisPass&) = delete;
    ~CAnalysisPass();

    const std::vector<CAnalysisCheck*>& Checks() const { return m_checks; }
    // Takes the check (a pass of a run record gets the checks it was written with).
    void AppendCheck(CAnalysisCheck* check);
    // The first check of that type, or null.
    CAnalysisCheck* FindCheck(int checkType) const;
    // The first check whose name is the text exactly (case counts), or null.
    CAnalysisCheck* FindCheckByName(const char* checkName) const;
    CAnalysisErrorList& Errors() { return m_errors; }
    const CAnalysisErrorList& Errors() const { return m_errors; }
    int GetErrorCount() const { return m_errors.GetCount(); }
    int CountErrorsOfType(int errorType) const;
    // The pass's errors of the type (the pass keeps them).
    void GetErrorsOfType(std::vector<CAnalysisError*>& out, int errorType) const;

    // Checks of the group (check types of its range) that are selected and active.
    int CountActiveChecks(int group) const;
    // A check of the type exists, is selected and active.
    bool IsCheckActive(int checkType) const;
    // The applicable flag of the first check of the type; of every check.
    void SetCheckApplicable(int checkType, bool value);
    void MakeAllApplicable();

    // The drill layer is a layer of the current design and an NC layer.
    bool HasDrillLayer() const;
    // The design's drill data for the pass's drill layer, built on the first call and kept; null
    // when no builder is installed or there is no current design.
    CPassDrillData* GetDrillData();

    int ignoredErrorCount = 0;
    uint8_t enabled = 1;
    std::vector<int> layers;  // the layer numbers the pass checks
    int drillLayer = -1;  // the NC layer of the drill checks
    // The text that tells which layers the check works on, given the pass's layers, its drill layer
    // and the layers of the current design.
    std::string CheckLayerText(const CAnalysisCheck& check) const;

    // The per-layer records the data checks fill while the pass's data checks run; null otherwise.
    CDataWorkspace* dataWorkspace = nullptr;

private:
    enum class CopyKind { All, Run, Setup };
    CAnalysisPass(const CAnalysisPass& other, CopyKind kind);
    std::vector<CAnalysisCheck*> m_checks;  // owned
    CAnalysisErrorList m_errors;
    std::unique_ptr<CPassDrillData> m_drillData;
};

// The group of a check type (0-5), -1 for types no setup run runs.
int CheckTypeGroup(int checkType);
// The group names: "Information", "DRC", "DFF", "DFT", "NLC", "Embedded Passive"; empty for the
// others.
const char* AnalysisGroupName(int group);

// A setup described by the DRC macro command and the stencil's pad-to-pad check.
struct DrcSetupDescription {
    struct Check {
        int type = 0;
        bool selected = false;
        int value = 0;
        int value2 = 0;  // the non-plated spacing of "Drill/Copper"
    };
    struct Pass {
        std::string name;
        int drillLayer = -1;
        std::vector<int> layers;
        std::vector<Check> checks;
    };
    std::string name;
    uint32_t flags = 0;
    int maxErrors = 100;
    int currentPass = 0;
    std::vector<Pass> passes;
};

// The design's configuration of checks: named passes, the run limits and switches. A run works
// on it pass by pass; a run record is a snapshot of it.
class CAnalysisSetup : public CNamed {
public:
    CAnalysisSetup();
    CAnalysisSetup(const CAnalysisSetup&) = delete;
    CAnalysisSetup& operator=(const CAnalysisSetup&) = delete;
    ~CAnalysisSetup();

    // A pass with the standard checks (none selected), appended and made current; its index.
    int AddPass(const char* name);
    // Takes the pass, appends it and makes it current.
    void AppendPass(CAnalysisPass* pass);
    // Deletes the pass; the current index falls back to the last pass when it lies past the end.
    void RemovePass(int index);
    // Deletes every pass; the current index is left as it was.
    void RemoveAllPasses();
    // Null (reported) for -1 or an index past the end.
    CAnalysisPass* GetPass(int index) const;
    CAnalysisPass* GetCurrentPass() const;
    int GetPassCount() const { return static_cast<int>(m_passes.size()); }
    const std::vector<CAnalysisPass*>& Passes() const { return m_passes; }
    // The errors of all passes, kept in errorTotal.
    int CountErrors();
    // Deletes the errors of every pass; the total becomes 0.
    void ClearErrors();

    // One "DEFAULT" pass, the default switches and limits, the Border layer of the current design,
    // then the user's saved settings.
    void Reset();
    // Back to the state at start-up: no passes, no highlight or border layer, the default limits.
    void Clear();
    // The switches, limits and the current pass's checks in the settings section "Analysis".
    void LoadSettings();
    void SaveSettings() const;
    void SetFromDescription(const DrcSetupDescription& d);
    // Empties the highlight layer for a run when it is a layer of type undefined and keeps it as
    // the run's highlight layer record; else there is none.
    void PrepareHighlightLayer();
    CLayer* HighlightLayerRecord() const { return m_highlightRecord; }
    // The dialog's copy of the passes (without errors), put back on Cancel or dropped.
    void SavePasses();
    void RestorePasses();
    void DiscardSavedPasses();
    bool HasSavedPasses() const { return m_savedPasses != nullptr; }

    const std::vector<int>& Groups() const { return m_groups; }

    enum : uint32_t { kWindowMode = 1, kWellBehaved = 2, kIgnoreSelGroup = 4 };
    uint32_t flags = 0;
    int highlightLayer = -1;
    int borderLayer = -1;
    int maxErrors = 100;
    int currentPass = -1;
    std::time_t startTime = 0;
    std::time_t stopTime = 0;
    int errorTotal = 0;
    TRct<int> window{0, 0, 0, 0};

private:
    std::vector<int> m_groups;  // 0-5
    std::vector<CAnalysisPass*> m_passes;  // owned
    CLayer* m_highlightRecord = nullptr;
    std::unique_ptr<std::vector<CAnalysisPass*>> m_savedPasses;  // owned passes
};

// The setup of the current design (a session value: a reset leaves it empty).
CAnalysisSetup& AnalysisSetup();

// The text of the check type's name, empty when not registered; its error types.
std::string CheckTypeName(int type);
std::vector<int> ErrorTypesOfCheck(int type);

// Told when an analysis run ends, however it ends (what a run cached goes then).
class IAnalysisRunEndListener {
public:
    virtual ~IAnalysisRunEndListener();
    virtual void AnalysisRunEnded() = 0;
};
// Wiring: added once by the composition root (a listener added twice is told once).
void AddAnalysisRunEndListener(IAnalysisRunEndListener* listener);
void RemoveAnalysisRunEndListener(IAnalysisRunEndListener* listener);

// Runs the enabled passes of the setup, group by group, within the window; a run that ends
// normally becomes a run record of the current results. The passes hold no errors afterwards.
void RunAnalysis(CAnalysisSetup& setup, const TRct<int>& window);

// The design-rule run of the setup's current pass, answered by the DRC library (installed by the
// composition root); false stops the analysis run. Without one the group reports itself unbuilt.
class IDrcRun {
public:
    virtual ~IDrcRun();
    virtual bool RunDrc(CAnalysisSetup& setup) = 0;
};
// Null uninstalls.
void SetDrcRun(IDrcRun* run);

// The test-point run of the setup's current pass, answered by the DRC library (installed by the
// composition root); false stops the analysis run. Without one the group reports itself unbuilt.
class IDftRun {
public:
    virtual ~IDftRun();
    virtual bool RunDft(CAnalysisSetup& setup) = 0;
};
// Null uninstalls.
void SetDftRun(IDftRun* run);

// What the netlist checks need before they run: the design's netlist up to date and the external
// points matched to it, answered by the netlist library (installed by the composition root);
// false stops the group. Without one the group reports itself unbuilt.
class INetlistCompareSource {
public:
    virtual ~INetlistCompareSource();
    virtual bool PrepareNetlistCompare(CAnalysisSetup& setup) = 0;
};
// Null uninstalls.
void SetNetlistCompareSource(INetlistCompareSource* source);

// The group runners: each works on the setup's current pass and answers false when the run must
// stop as failed. A selected check whose analysis is not available is reported and fails its group.
bool RunDataChecks(CAnalysisSetup& setup);
// What a data-information run does around its checks, answered by the NC library (installed by
// the composition root): the plated drills marked on the pads they sit on before the checks, and
// the marks taken off again afterwards, however the run ends.
class IDataRunSteps {
public:
    virtual ~IDataRunSteps();
    virtual void BeginDataRun(CAnalysisPass& pass) = 0;
    virtual void EndDataRun() = 0;
};
// Null uninstalls.
void SetDataRunSteps(IDataRunSteps* steps);
bool RunDffChecks(CAnalysisSetup& setup);
// The setup whose DFF checks are running (their runs get only the pass); the design's setup
// outside a run.
CAnalysisSetup& RunningDffSetup();
bool RunEmbeddedPassiveChecks(CAnalysisSetup& setup);
// The netlist-compare checks: the design's net-compare flag goes off; a design without an external
// netlist has nothing to compare (true).
bool RunNetlistChecks(CAnalysisSetup& setup);
