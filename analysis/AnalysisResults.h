// The design's analysis results: the run records of setup runs, the error lists of the other
// analyses, and the errors the user chose to ignore, with the numbering of errors, matching new
// errors against ignored ones, and the counts and labels the navigator shows.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisError.h"
#include "analysis/AnalysisSetup.h"
#include "core/TRct.h"

class ILayerTableListener;
class INewDesignListener;

// One run of a setup: its passes with their errors.
class CAnalysisErrorRun : public CNamed {
public:
    // A record of the file reader: no name, no switches, no layers, no times.
    CAnalysisErrorRun() = default;
    // The snapshot of a run: the setup's name, switches, limits and times, and a copy of each
    // enabled pass (its selected, active checks and clones of its errors, without ids yet).
    explicit CAnalysisErrorRun(const CAnalysisSetup& setup);
    CAnalysisErrorRun(const CAnalysisErrorRun&) = delete;
    CAnalysisErrorRun& operator=(const CAnalysisErrorRun&) = delete;
    ~CAnalysisErrorRun();

    // Takes the pass.
    void AddPass(CAnalysisPass* pass);
    const std::vector<CAnalysisPass*>& Passes() const { return m_passes; }
    // Takes the error out of the first pass that holds it (not deleted); countIgnored counts it as
    // ignored in that pass and in the run.
    bool RemoveError(CAnalysisError* e, bool countIgnored);
    int SumOfPassErrors() const;
    // As CAnalysisErrorList::Serial.
    int64_t Serial() const { return m_serial; }

    uint32_t flags = 0;
    int highlightLayer = -1;
    int borderLayer = -1;
    int maxErrors = 0;
    std::time_t startTime = 0;
    std::time_t stopTime = 0;
    int errorCount = 0;
    int ignoredErrorCount = 0;

private:
    std::vector<CAnalysisPass*> m_passes;  // owned
    int64_t m_serial = NewAnalysisSerial();
};

class CAnalysisResults {
public:
    CAnalysisResults();
    CAnalysisResults(const CAnalysisResults&) = delete;
    CAnalysisResults& operator=(const CAnalysisResults&) = delete;
    ~CAnalysisResults();

    int total = 0;
    std::vector<CAnalysisErrorList*> lists;  // owned
    std::vector<CAnalysisErrorRun*> runs;  // owned
    CAnalysisErrorList ignored;  // "Ignored Errors", kept grouped by ascending error type
    std::string reportFileName;  // the last text report's file
};

// The current design's results (a session value: a reset empties them and numbers from 1 again).
CAnalysisResults& AnalysisResults();

// Numbers each error of the list, appends the list (the store owns it then) and counts it.
void AddAnalysisErrorList(CAnalysisResults& r, CAnalysisErrorList* list);
// Adds a copy whose errors are cloned and numbered.
void AddCopyOfErrorList(CAnalysisResults& r, const CAnalysisErrorList& list);
// Adds the snapshot of the setup's last run as a run record; its errors are numbered and counted.
CAnalysisErrorRun* AddRun(CAnalysisResults& r, const CAnalysisSetup& setup);
// Appends a run record; one that is complete (a stop time) is numbered and counted now, one the
// file reader builds is counted by RecountTotal.
void AddRunRecord(CAnalysisResults& r, CAnalysisErrorRun* run);
void RecountTotal(CAnalysisResults& r);
// The ignored list is only emptied; any other list is taken out and deleted.
void RemoveErrorList(CAnalysisResults& r, CAnalysisErrorList* list);
void RemoveRun(CAnalysisResults& r, CAnalysisErrorRun* run);
// Deletes every list and run and empties the ignored list; the total stays as it was.
void ClearResults(CAnalysisResults& r);
// ClearResults, total 0 and ids from 1 again: a new or replaced design.
void ResetResults(CAnalysisResults& r);
CAnalysisErrorList* FindErrorList(CAnalysisResults& r, const char* name);
// Deletes the list's errors that go with the layer.
void RemoveErrorsOnLayer(CAnalysisErrorList& list, const CLayer* layer);
// A deleted layer takes its errors out of the lists of the netlist analyses ("NetID").
void OnLayerDeleted(CAnalysisResults& r, const CLayer* layer);
// The analysis's listener of the layer table: a layer the layer edit removes from the current
// design goes through OnLayerDeleted of the current results; the current design's items going
// (a reset or the end of its table) release every error's highlight.
ILayerTableListener& AnalysisLayerListener();
// A new or replaced design: its results are emptied and numbered from 1 again, and the setup is
// reset to its "DEFAULT" pass with the user's saved settings.
INewDesignListener& AnalysisNewDesignListener();
bool HasErrorsOfGroup(CAnalysisResults& r, int group);
void ClearHighlights(CAnalysisResults& r);

// Puts the error (taken out of its list by the caller) into the ignored list before the first
// error of a greater type; false (not taken) when an ignored error of its type matches it.
bool IgnoreError(CAnalysisResults& r, CAnalysisError* e);
// Deletes the errors of the pass or list that match an ignored error (raising that one's match
// count); returns how many went, which is also added to the ignored count.
int RemoveIgnoredMatches(CAnalysisResults& r, CAnalysisPass& pass);
int RemoveIgnoredMatches(CAnalysisResults& r, CAnalysisErrorList& list);
void ResetIgnoredMatchCounts(CAnalysisResults& r);
// Clones of the ignored errors of the type that matched nothing, or more than one error.
void CopyUnmatchedIgnoredErrors(CAnalysisResults& r, int errorType, CAnalysisErrorList& target);
void CopyRematchedIgnoredErrors(CAnalysisResults& r, int errorType, CAnalysisErrorList& target);

// Fixed, open (valid, not fixed) and stale errors.
struct tagERRORCOUNTS {
    int fixed = 0, open = 0, stale = 0;
    int Sum() const { return fixed + open + stale; }
};
tagERRORCOUNTS CountPassErrors(CAnalysisPass& pass, int group);  // group -1: every error
tagERRORCOUNTS CountRunErrors(CAnalysisErrorRun& run);
// "%s (%d/%d/%d/%d)": label, sum, fixed, open, stale.
std::string CountLabel(const std::string& label, const tagERRORCOUNTS& counts);
std::string GroupLabel(CAnalysisPass& pass, int group);
std::string PassLabel(CAnalysisPass& pass);
// The run's name, or its start time in the C library's 24-character local-time form.
std::string RunLabel(CAnalysisErrorRun& run);
// The report's sort group of an error type (0-7).
int ReportGroupOfType(int type);
