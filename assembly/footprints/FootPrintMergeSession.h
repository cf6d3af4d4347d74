// The footprint library merge on working copies: the rows that pair the base library's footprints
// and devices with those of an imported library, the shape-set reconciling an import needs, the
// row actions and the commit. Nothing reaches the design's library before Commit.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/FootPrintMergeRows.h"
#include "core/StringTable.h"

class CDevice;
class CFootPrint;

// One row of the merge list. The base side points into the base working library, the imported
// side into the comparison copy; neither is owned.
struct CMergeRecord {
    bool header = false;
    bool expanded = false;
    bool deviceRow = false;
    bool stripe = false;
    CFootPrint* baseFootPrint = nullptr;
    CDevice* baseDevice = nullptr;
    CFootPrint* importFootPrint = nullptr;
    CDevice* importDevice = nullptr;
    int code = MERGE_NO_DIFFERENCE;
    std::string text;

    void ComputeDifference(STRID shapeSet);
};
using MergeRecords = std::vector<CMergeRecord>;

// Rows of the base library alone: every one says the imported footprint is missing.
void BuildBaseMergeRecords(MergeRecords& records, const CFootPrintLibrary& base, STRID shapeSet);
// Rows of both libraries; the imported sides point into the comparison copy, which the caller
// has just made from the imported library.
void BuildMergeRecords(MergeRecords& records, const CFootPrintLibrary& base, CFootPrintLibrary& comparison,
                       STRID shapeSet);
void RecomputeMergeDifferences(MergeRecords& records, STRID shapeSet);
// What the colouring and the filter need of the rows, in the same order.
std::vector<MergeRowState> MergeRowStates(const MergeRecords& records);

// What an import's shape-set reconciling did: the shapes renamed (counted in the message), and
// those left out because every "Import" name was taken ("set: shape" each).
struct MergeShapeReport {
    int renamed = 0;
    std::vector<std::string> leftOut;
    // The message to show; empty when nothing was renamed and nothing left out.
    std::string Message() const;
};

// The first free name among "<name> Import A" ... "Import z", then "Import 0" ... "Import 51";
// empty when all 104 are taken.
std::string MergeImportName(const CStencilShapeSet& set, const std::string& name);

// Shapes of the imported library's sets that clash with a base shape of the same name are renamed
// (to an equal base shape's name, else a free "Import" name) and added to the base set; the
// imported pins follow the new names. A shape without a free name keeps its name and is reported.
MergeShapeReport ReconcileMergeShapeSets(CFootPrintLibrary& base, CFootPrintLibrary& imported);

class CFootPrintMergeSession {
public:
    // The base working library: a deep copy of the design's, its marks cleared.
    explicit CFootPrintMergeSession(const CFootPrintLibrary& design);

    // The loaded library becomes the imported one (or the base, while that is empty); the shape
    // sets are reconciled and the rows rebuilt. The report says what the reconciling renamed.
    MergeShapeReport Import(const CFootPrintLibrary& loaded);

    // The "Shape Set:" box: base set names, the imported-only sets appended to the base as they go.
    const std::vector<std::string>& ShapeSetNames() const { return m_setNames; }
    STRID CurrentShapeSet() const { return m_shapeSet; }
    // A change of set recomputes every row's difference; the rows stay.
    void SetCurrentShapeSet(STRID shapeSet);

    const MergeRecords& Records() const { return m_records; }
    MergeRecords& Records() { return m_records; }

    // The row actions; false (nothing changed) when the row lacks what the action needs.
    // Overwriting keeps the base footprint's number, and each device keeps the number of the base
    // device of its name (a fresh one when there is none): parts bind by number.
    bool OverwriteFootPrint(std::size_t row);
    // The base device takes the imported content and keeps its own number.
    bool OverwriteDevice(std::size_t row);
    // A copy with fresh footprint and device numbers.
    bool AddFootPrint(std::size_t row);
    // A copy with a fresh device number, on the row's base footprint.
    bool AddDevice(std::size_t row);
    int AddAllMissingFootPrints();
    int AddAllMissingDevices();

    // Export: the base working library saved as a library file, whole or not at all.
    bool Export(const std::string& path, std::string& error);

    // OK: the design's library becomes a copy of the base working library.
    void Commit(CFootPrintLibrary& design) const;

    const CFootPrintLibrary& Base() const { return m_base; }
    // The libraries the two previews draw from: the base working copy and the comparison copy the
    // rows' imported sides point into.
    CFootPrintLibrary& BaseLibrary() { return m_base; }
    CFootPrintLibrary& ComparisonLibrary() { return m_comparison; }
    const CFootPrintLibrary& Imported() const { return m_imported; }
    bool HasImport() const { return m_hasImport; }

private:
    void FillShapeSets();
    void Rebuild();
    // Pins whose shape the base set lacks take the base shape equal to the imported one of that
    // name (appended to the base set when none is).
    void RemapPinShapes(CPasteShapeTable& table);
    bool AddFootPrintOf(const CMergeRecord& record);
    bool AddDeviceOf(const CMergeRecord& record);

    CFootPrintLibrary m_base;
    CFootPrintLibrary m_imported;
    CFootPrintLibrary m_comparison;
    bool m_hasImport = false;
    MergeRecords m_records;
    std::vector<std::string> m_setNames;
    STRID m_shapeSet = 0;
};

// After OK: the line a failed part update adds to the log and the warning it shows.
inline constexpr const char* kMergePartErrorsLog = "Footprint Library merge created errors.";
inline constexpr const char* kMergePartErrorsWarning =
    "Footprint Library merge resulted in errors when the part instances were reconfigured, check analysis errors.";
