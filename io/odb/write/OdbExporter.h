#pragma once
// The ODB++ job writer: one design (and its panel blocks) as a job folder of plain-text files
// (matrix, misc/Info, steps with their layer features, user symbols, components and EDA data).
// The job is written into a fresh 0700 folder beside the target and moved in only when complete:
// a failed or aborted export leaves the old job whole. The design is never changed: side-layer
// order and names are worked out on the side.
#include <cstdint>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/StringTable.h"

class CApertureList;
class CAperture;
class CDbItem;
class CFootPrint;
class CLayer;
class CLayerTable;
class CPanelBlock;
class CPartBlock;
class CPolygon;

struct CODBExportOptions {
    // The cleaned job name (not lower-cased); the job folder takes it lower-cased.
    std::string jobName;
    bool eda = false;
    bool exportMisc = true;
    // "Export Version" as stored; read bounded, the minor defaults to 3.
    std::string version = "7.0";
    // The design's creation date as the design file keeps it ("?" when none).
    std::string creationDate = "?";
    std::string saveUser;
    std::string saveApp = "Pradelix";
    // The clock of SAVE_DATE; 0 takes the time of the export.
    std::time_t saveTime = 0;
    // The font that becomes fonts/standard; empty or missing: the job has no font file.
    std::string fontFile;
};

// One design item of a net with the place of its first feature record.
struct CODBNetEntry {
    CDbItem* item = nullptr;
    int layer = 0;
    int feature = 0;
    int kind = 3;  // 0 pad, 1 trace, 2 polyline, 3 other
    int pinLink = -1;
    // Records a trace takes from its first: a stroke with a user symbol is its swept area, which
    // can be several surfaces (or none when it covers nothing).
    int records = 1;
};

struct CODBNet {
    STRID name = 0;
    std::vector<CODBNetEntry> entries;
};

// "Export Version" as ODB_VERSION_MAJOR and ODB_VERSION_MINOR: "%d.%d" read bounded; a missing
// or unreadable minor is 3 and an unreadable major 7.
void ParseOdbVersion(const std::string& text, int& major, int& minor);
// The stored creation date ("Mon Jan 02 15:04:05 2006") as "%Y%m%d.%H%M%S" local time;
// "<not saved>" for "?" or a text that does not read as a date.
std::string OdbCreationDate(const std::string& text);
// A layer name as a job folder name: lower case, blanks as '_', no path separator, no control
// character, never "", "." or ".."; unnamed layers are "l<n+1>".
std::string OdbBaseLayerName(const std::string& name, int number);
// The "UnixReservedChars" setting as a set of characters: "\t" as two characters stands for
// the tab; an empty setting gives the default 30 characters.
std::string OdbReservedChars(const std::string& setting);
std::string CleanOdbJobName(const std::string& name, const std::string& reserved);
bool HasOdbReservedChars(const std::string& name, const std::string& reserved);
// The job folder inside the chosen folder: only the job-name component is lower-cased.
std::string OdbJobFolder(const std::string& chosenFolder, const std::string& jobName);

// Orders a net's entries for writing: kind, then location grouped within 2540 units (the first
// entry of a group decides its place), then part-pin link and layer. A strict weak order.
void SortOdbNetEntries(std::vector<CODBNetEntry>& entries);
// A placement's counter-clockwise rotation (thousandths of a degree) as the step-repeat ANGLE:
// 0 stays 0, a quarter turn is 270; always in [0, 360).
int OdbStepRepeatAngle(int rotation);

// A component record's rotation (degrees in [0, 360)) and mirror flag that place the package's
// pins where the design places the part's footprint pins.
struct OdbPlacement {
    double rotation = 0.0;
    bool mirror = false;
};
OdbPlacement OdbComponentPlacement(const CPartBlock& part);

class CODBExporter {
public:
    explicit CODBExporter(CODBExportOptions options);

    // Writes the job of the design into the chosen folder (job folder = chosen folder / the job
    // name lower-cased). Throws CCommandAbortException on a failure or user abort, after the
    // unfinished job folder was removed; the old job stays.
    void ExportJob(const CLayerTable& design, const std::string& chosenFolder);
    // ExportJob that reports: a failure's text in a box (not for a user abort) and in the log;
    // false after a failure.
    bool Run(const CLayerTable& design, const std::string& chosenFolder);

    const std::string& JobFolder() const { return m_jobFolder; }

    // --- parts, public for the tests
    std::string GetLayerName(const CLayerTable& design, int n);
    static std::string Contour(const CPolygon& polygon, bool hole, bool reverse);
    // A surface of one island written clockwise, holes counter-clockwise.
    static std::string Surface(const CPolygon& outline, const std::vector<const CPolygon*>& holes, const char* polarity);

private:
    struct Step {
        std::string name;
        std::string folder;  // relative to the job folder
    };
    void WriteStep(const CLayerTable& table, const std::string& stepName);
    void WritePanelSteps(const CLayerTable& table);
    // A layer of the step being written as a layer of the design (-1 when the panels map it to none).
    int MapToDesignLayer(int layer) const;
    // The layers of the step's table that are written, in layer order.
    std::vector<int> StepLayers(const CLayerTable& table) const;
    void WriteStepHeader(const CLayerTable& table, const std::string& folder);
    void WriteProfile(const CLayerTable& table, const std::string& stepName, const std::string& folder);
    void WriteLayerFeatures(const CLayerTable& table, const std::string& folder);
    void WriteFeatures(std::string& out, const CLayer& layer);
    void CollectSymbols(const CLayerTable& table);
    void WriteUserSymbols(CApertureList* list);
    std::string UserSymbolFeatures(CAperture& aperture);
    void WriteInfo();
    void WriteMatrix(const CLayerTable& design);
    void CollectParts(const CLayerTable& table);
    // The entry made for the item, valid until the next call; null when the item has no net entry.
    CODBNetEntry* AddNetEntry(CDbItem& item, int layer, int feature);
    void WriteEdaData(const CLayerTable& table, const std::string& folder);
    void WriteComponents(const CLayerTable& table, const std::string& folder, bool top);
    void PrepareSideLayers(const CLayerTable& design);
    bool IsExported(int designLayer) const { return m_exported.count(designLayer) != 0; }
    std::vector<int> ExportOrder(const CLayerTable& design) const;

    // Files go to the staging folder; the names are relative to the job folder.
    void Save(const std::string& relative, const std::string& text);
    void MakeFolder(const std::string& relative);

    CODBExportOptions m_options;
    const CLayerTable* m_design = nullptr;
    // The panel blocks whose steps are being written, outermost first.
    std::vector<CPanelBlock*> m_chain;
    std::string m_jobFolder;
    std::string m_staging;
    std::vector<std::string> m_steps;
    int m_userSymbolOffset = 0;
    int m_userSymbolCount = 0;
    std::map<std::string, int> m_userSymbolNames;
    // The design's layers the job holds (numbers in the design): chosen once per export.
    std::set<int> m_exported;
    std::map<int, std::string> m_layerNames;
    std::map<std::string, int> m_namesInUse;
    // Side layers: a bottom mask, paste or silk layer before its top one is written after it;
    // a lone bottom one without a side word gets "Bot" before its extension.
    std::map<int, std::string> m_nameOverride;
    std::map<int, int> m_orderSwap;
    std::vector<int> m_dcodes;
    std::map<int, int> m_dcodeIndex;
    std::vector<double> m_toolSizes;
    std::map<double, int> m_toolIndex;
    std::vector<int> m_edaLayers;
    std::vector<CODBNet> m_nets;
    std::map<STRID, std::size_t> m_netIndex;
    std::vector<CPartBlock*> m_topParts;
    std::vector<CPartBlock*> m_bottomParts;
    std::vector<CFootPrint*> m_packages;
    std::map<const CDbItem*, std::pair<int, int>> m_pinSubnets;
    int64_t m_skippedItems = 0;
    // Strokes of user-symbol apertures whose area the polygon library could not make.
    int64_t m_unsweptItems = 0;
};
