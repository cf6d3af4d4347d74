// The analysis section of a design file: the setup with its passes, and with the results its runs,
// error lists and ignored errors. The same text without results is a rule file (with layer-type
// keywords instead of layer numbers when it is dynamic), and a list of error lists in it is what
// the clipboard carries. The header tokeniser of the design file turns the lines into key codes;
// the reader here applies them.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

class CAnalysisSetup;
class CAnalysisResults;
class CAnalysisPass;
class CAnalysisErrorRun;
class CAnalysisErrorList;
class CAnalysisError;
class CDbPoly;
class CLayerTable;

// Key codes of the section's keywords (the design header's keyword table holds their names).
enum AnalysisSectionKey : int {
    kAnaKeyAnalysis = 6000,
    kAnaKeySetup,
    kAnaKeyDrc,
    kAnaKeyWellBehaved,
    kAnaKeyWindowMode,
    kAnaKeyIgnoreSelGrp,
    kAnaKeyMaxErrors,
    kAnaKeyHiliLayer,
    kAnaKeyPass,  // the block of a setup or a run
    kAnaKeyDrcPass,  // the named pass of an older DRC block
    kAnaKeyName,
    kAnaKeyLayers,
    kAnaKeyDrillLayer,
    kAnaKeyEnabled,
    kAnaKeyIgnoredErrorCnt,
    kAnaKeyCheck,
    kAnaKeyError,
    kAnaKeyBegCrn,
    kAnaKeyCrn,
    kAnaKeyEndCrn,
    kAnaKeyNextErrorId,
    kAnaKeyRun,
    kAnaKeyErrorCount,
    kAnaKeyStartTime,
    kAnaKeyStopTime,
    kAnaKeyErrorList,
    kAnaKeyProperty,
    kAnaKeyRepFile,
    kAnaKeyPlaneDrill,
    kAnaKeyDrcLimit = 6100,  // plus the check type whose limit the key sets (in inches)
    kAnaKeyLast = 6199,
};

inline bool IsAnalysisSectionKey(int code) { return code >= kAnaKeyAnalysis && code <= kAnaKeyLast; }

// The state of one reading of analysis text: which setup pass, run, run pass and error list the
// next keys go to. Objects are handed to the setup and the results as soon as they are made.
class CAnalysisSectionReader {
public:
    // The table gives the layers that layer numbers and layer types name (null: none).
    CAnalysisSectionReader(CAnalysisSetup& setup, CAnalysisResults& results, const CLayerTable* table);
    ~CAnalysisSectionReader();
    CAnalysisSectionReader(const CAnalysisSectionReader&) = delete;
    CAnalysisSectionReader& operator=(const CAnalysisSectionReader&) = delete;

    // One key with its value text (as the tokeniser gives it).
    void Apply(int code, const std::string& value);
    // The end of the reading: a list never named joins the results, a setup left without passes
    // gets the pass "DEFAULT", and the results' total is counted again.
    void Finish();
    // A setup or DRC block was read.
    bool ReadSetup() const { return m_readSetup; }

private:
    struct Target {
        unsigned* flags = nullptr;
        int* highlightLayer = nullptr;
        int* maxErrors = nullptr;
    };
    void ClearContext();
    void StorePendingList();
    void NameList(const std::string& name);
    void ResetSetup();
    void AddSetupPass(const char* name);
    void ReadLayers(const std::string& value);
    void ReadCheck(const std::string& value);
    void ReadError(const std::string& value);
    void ReadCorner(int code, const std::string& value);
    void SetDrcLimit(int checkType, const std::string& value);
    int LayerFromNumber(const std::string& value) const;

    CAnalysisSetup& m_setup;
    CAnalysisResults& m_results;
    const CLayerTable* m_table;
    Target m_target;
    CAnalysisPass* m_pass = nullptr;
    bool m_passInRun = false;
    CAnalysisErrorRun* m_run = nullptr;
    CAnalysisErrorList* m_list = nullptr;
    // A list read but not named yet (the name decides where it goes).
    std::unique_ptr<CAnalysisErrorList> m_pendingList;
    std::vector<std::pair<std::string, std::string>> m_pendingProps;
    CAnalysisError* m_lastError = nullptr;
    std::unique_ptr<CDbPoly> m_polygon;
    // The error whose outline an "EndCrn" closed: a "Crn" after it goes on with that outline.
    CAnalysisError* m_endedError = nullptr;
    bool m_readSetup = false;
};

// The section as text, lines ended by "\n". withResults adds the error counter, the ignored list,
// the runs and the error lists (the design file); dynamicLayers writes layer types instead of
// layer numbers (a dynamic rule file); anyPlane writes one "$LTPLANE" for both plane types.
std::string WriteAnalysisSection(const CAnalysisSetup& setup, const CAnalysisResults* results, const CLayerTable* table,
                                 bool dynamicLayers, bool anyPlane);
// Whether there is anything to write: a pass, a run, an error list or an ignored error.
bool HasAnalysisToKeep(const CAnalysisSetup& setup, const CAnalysisResults& results);
// The blocks: a pass (runForm adds the ignored count and the errors), an error list.
void WritePass(std::string& out, const std::string& prefix, const CAnalysisPass& pass, const CLayerTable* table,
               bool runForm, bool dynamicLayers, bool anyPlane);
void WriteErrorList(std::string& out, const std::string& prefix, const CAnalysisErrorList& list);
void WriteAnalysisResults(std::string& out, const std::string& prefix, const CAnalysisResults& results);

// The clipboard form: "$Analysis", one error-list block per list and "$End".
std::string ErrorListsClipboardText(const std::vector<const CAnalysisErrorList*>& lists);
// Puts that text on the clipboard; false when the clipboard takes no text.
bool CopyErrorListsToClipboard(const std::vector<const CAnalysisErrorList*>& lists);
// Whether a clipboard text is analysis data: it begins with "$Analysis" (case counts).
bool IsAnalysisClipboardText(const std::string& text);
