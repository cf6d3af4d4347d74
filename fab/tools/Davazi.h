// Snowman heads: where a trace leaves a pad of its own net, a round flash placed on the trace next
// to the pad, shrunk until it keeps the spacings to other nets' pads, heads and traces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "appsvc/StatusServices.h"
#include "core/TRct.h"

class CAnalysisErrorList;
class CApertureList;
class CDbItem;
class CLayer;
class CLayerTable;
struct tagDAVAZI;

// One head of a layer's run. segment: the index of its trace piece in the run's segment array,
// bit 31 set when the piece's pad end is its end point. size may fall below 0 while shrinking.
struct tagDAVAZIHEAD {
    int x = 0;
    int y = 0;
    int size = 0;
    int32_t segment = 0;
    int hostPad = 0;
    uint64_t net = 0;
};
constexpr int32_t kDavaziPadEndIsEnd = INT32_MIN;

// What committing a layer's heads did.
struct tagDAVAZICOMMIT {
    int added = 0;
    int failures = 0;
    int newApertures = 0;
    std::string report;  // the layer's report lines
    std::vector<CDbItem*> failedPads;
    std::vector<TRct<int>> failedBoxes;  // host pad aperture boxes, in the same order
};

// The heads of one layer: build the index (only the selected items when a selection mark is to
// be honoured), generate, check against each other, commit. Throws CCommandAbortException when
// the abort check fires.
class CDavaziLayer {
public:
    CDavaziLayer(CLayer& layer, const tagDAVAZI& settings, bool selectedOnly);
    ~CDavaziLayer();
    CDavaziLayer(const CDavaziLayer&) = delete;
    CDavaziLayer& operator=(const CDavaziLayer&) = delete;

    // The run's progress bar follows each pass (100 x item / count); none without a bar.
    void Generate(ProgressHandle progress = kNoProgressBar);
    void Check(ProgressHandle progress = kNoProgressBar);
    // Flashes on the destination (its apertures in the processed layer's list); the heads in
    // x order after Check. Throws CCommandAbortException("No more room in aperture list,
    // aborting...") when a needed aperture cannot be made.
    tagDAVAZICOMMIT Commit(CLayer& destination);

    const std::vector<tagDAVAZIHEAD>& Heads() const { return m_heads; }

private:
    struct Impl;
    Impl* m_impl;
    std::vector<tagDAVAZIHEAD>& m_heads;
};

// How a run is started and what it may ask.
struct tagDAVAZIRUN {
    const TRct<int>* window = nullptr;  // window mode: only the items inside or crossing it
    bool macroRunning = false;
    bool reportConfirmed = false;  // the report path was confirmed in the dialog
    std::string designFolder;  // where an unconfirmed report path's bare name goes
};

struct tagDAVAZIRESULT {
    int eligibleLayers = 0;
    int heads = 0;
    int added = 0;
    int failures = 0;
    bool ran = false;  // got past opening the report
    bool aborted = false;
    int macroStatus = 0;  // -1 after an abort, else the failure count
    std::string reportPath;
    std::vector<CDbItem*> failedPads;
    CAnalysisErrorList* errors = nullptr;  // "Davazi Errors"; the caller takes it
};

// The report path a run writes: a confirmed path as given, else the bare safe name of it in the
// design's folder; "" when nothing usable remains.
std::string DavaziReportPath(const std::string& stored, bool confirmed, const std::string& designFolder);

// "" when the settings can be run; else why not (a percent beyond 0 to 1000, max percent 0, a
// spacing below 0 or a length beyond 10 in).
std::string DavaziSettingsProblem(const tagDAVAZI& settings);

// The command on the current design with its settings: the netlist made (asked for outside a
// macro), the previous failures' highlight removed, the run, its errors handed to the analysis
// results and its failed host pads highlighted. The macro status: -1 after an abort, else the
// failure count; 0 when nothing ran.
int RunDavaziOnDesign(CLayerTable& table, const TRct<int>* window);

// The whole command on the table's eligible layers in one undo frame "Davazi".
tagDAVAZIRESULT RunDavazi(CLayerTable& table, const tagDAVAZI& settings, const tagDAVAZIRUN& how);
