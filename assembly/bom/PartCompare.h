// The design's parts checked against a BOM list and against a centroid (pick-and-place) list: the
// check choices of the two dialogs as headless models, the runs over the entries, and the whole
// commands after the entries are loaded. Each difference is an analysis error of the part
// comparison family; one device error gathers every part given the same wrong file value.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "assembly/bom/BomRecords.h"
#include "assembly/bom/CentroidPart.h"

class CAnalysisErrorList;
class CDeviceError;
class CLayerTable;
class CPartBlock;

// "BOM Comparison" (dialog 586): Part Number, Device Name, Description, Value, Tolerance, in
// the order the checks run.
class CBomCompareModel {
public:
    static constexpr int kChecks = 5;
    enum Check : int { kPartNumber, kDeviceName, kDescription, kValue, kTolerance };
    // Every check on; one whose field is empty in every entry disabled and off.
    explicit CBomCompareModel(const std::vector<CBOMPart>& entries);
    static const char* Label(int check);
    // The entry's text for the check.
    static const std::string& EntryText(const CBOMPart& entry, int check);
    // The error type of the check (154, 155, 160, 161, 162).
    static int ErrorType(int check);
    bool On(int check) const { return enabled[check] && checked[check]; }
    std::array<bool, kChecks> enabled{};
    std::array<bool, kChecks> checked{};
};

// "Centroid Comparison" (dialog 585): Part Number, Device Name, Location, Side, Pins.
class CCentroidCompareModel {
public:
    static constexpr int kChecks = 5;
    enum Check : int { kPartNumber, kDeviceName, kLocation, kSide, kPins };
    // Every check on; Part Number and Device Name off when every entry's text is empty, Side when
    // every side is unknown, Pins when no entry has pins; Location always offered.
    explicit CCentroidCompareModel(const std::vector<CCentroidPart>& entries);
    static const char* Label(int check);
    bool On(int check) const { return enabled[check] && checked[check]; }
    std::array<bool, kChecks> enabled{};
    std::array<bool, kChecks> checked{};
};

class IPartCompareDialogs {
public:
    virtual ~IPartCompareDialogs();
    // False: Cancel.
    virtual bool ShowBomCompare(CBomCompareModel& model) = 0;
    virtual bool ShowCentroidCompare(CCentroidCompareModel& model) = 0;
};
// Without a window each dialog runs with the checks it opened with.
IPartCompareDialogs& PartCompareDialogs();
void SetPartCompareDialogs(IPartCompareDialogs* dialogs);

// One run's look-ups: parts by reference designator (the first part of a name, as the design's
// own search finds it) and the device errors by type and file text, so that a run over n entries
// never scans the design or the list per entry.
class CPartCompareRun {
public:
    CPartCompareRun(CLayerTable& design, CAnalysisErrorList& list);
    CPartBlock* FindPart(const std::string& refDes) const;
    // As AddDeviceError does, through the run's index.
    void AddDeviceError(int type, const std::string& fileValue, const CPartBlock& part);
    CAnalysisErrorList& List() { return m_list; }

private:
    CAnalysisErrorList& m_list;
    std::unordered_map<std::string, CPartBlock*> m_byName;
    std::map<std::pair<int, std::string>, CDeviceError*> m_deviceErrors;
    std::set<std::pair<const CDeviceError*, int>> m_members;
};

// The checks of one entry.
void CompareBomEntry(const CBOMPart& entry, const CBomCompareModel& checks, CPartCompareRun& run);
// The part's pins past the entry's last pin count as name and location mismatches.
void CompareCentroidEntry(const CCentroidPart& entry, const CCentroidCompareModel& checks, CPartCompareRun& run);

// The runs with busy state, abort checking and a progress bar ("Processing %d BOM Parts",
// "Processing %d Centroids"); a failure ends the run with its box and log line, the errors found
// so far kept. False when the run did not reach its end.
bool RunBomComparison(CLayerTable& design, const CBomCompareModel& checks, const std::vector<CBOMPart>& entries,
                      CAnalysisErrorList& list);
bool RunCentroidComparison(CLayerTable& design, const CCentroidCompareModel& checks,
                           const std::vector<CCentroidPart>& entries, CAnalysisErrorList& list);

// The whole commands after the entries are loaded: the refusals ("Parts must be defined before
// ... can be done.", "No ... information to compare."), the dialog, the run, the list "BOM
// Comparison Errors" / "Centroid Comparison Errors" handed to the design's results when it holds
// errors, and the note with the count. The number of errors found; -1 when refused or cancelled.
int CompareBom(CLayerTable& design, const std::vector<CBOMPart>& entries);
int CompareCentroids(CLayerTable& design, const std::vector<CCentroidPart>& entries);
