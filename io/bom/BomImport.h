#pragma once
// Import BOM: a customer's bill-of-materials list, turned into BOM entries by a BOM converter,
// matched to the design's parts by reference designator. The parts matched take their entry's
// device; what did not match is told in the results dialog and, on request, in an error report,
// and the populated flags may follow the list.
#include <cstddef>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assembly/bom/BomRecords.h"
#include "io/FormatOptions.h"
#include "io/FormatReader.h"

class CLayerTable;
class CPartBlock;

// ---- The BOM converters ------------------------------------------------------------------------

inline constexpr std::size_t kMaxBomConverters = 180;

struct BomConverterEntry {
    std::string display;  // "<NAME> <VERSION>" of the file
    std::string file;  // its bare file name in the BOM converter folder
    int flag = -1;  // -1 found by the scan, 1 added by the converter editor
};

// The run's list (a session value): scanned once, when first needed while empty.
std::vector<BomConverterEntry>& BomConverterList();
// The options' "BOM Converters" of section "Paths", default the application data folder's
// "BOMConv".
std::string BomConverterFolder();
// Fills the list from the folder: every file, named by its first "NAME" and "VERSION" lines
// ("-unnamed-" without a name). No folder: "Cannot find BOM list converter folder '%s'." (box);
// files past the 180th are left out with a log line that counts them. The number of entries.
std::size_t ScanBomConverters();
// The scan of a converter folder as both list imports make it; kind ("BOM", "centroid") names the
// folder in the box (its caption) and the log line.
std::size_t ScanConverterFolder(const std::string& folder, std::vector<BomConverterEntry>& list,
                                std::string_view kind, std::string_view caption);
// The file of the first entry of that display name; "" when none has it.
std::string FindBomConverterFile(const std::string& display);

// Runs the converter (a bare file name in the converter folder) over the list file; the
// entries read. Both temporary files are in the session folder and gone afterwards. A failure
// gives no entries and the reason in *why.
// One conversion of a list import: the converter (a bare file name in the folder) of that list kind
// loaded, run over the list file into a record file, and load given the record file; its count.
// The log and record files are fresh names in the session folder, gone afterwards.
int RunListConverter(const std::string& listFile, const std::string& folder, const std::string& converterFile,
                     int kind, const std::function<int(const std::string& records)>& load, std::string* why);
int ConvertBomFile(const std::string& listFile, const std::string& converterFile, std::vector<CBOMPart>& entries,
                   std::string* why = nullptr);

// ---- Matching ------------------------------------------------------------------------------------

struct BomMatch {
    std::vector<const CBOMPart*> notFound;  // entries without a part, in entry order
    std::vector<CPartBlock*> matched;  // parts that took an entry, in entry order
    std::vector<CPartBlock*> notInBom;  // the parts left, in block order
};

// Each entry takes the first part left whose reference designator equals it (with case) and
// gives it its device. Parts matched and not matched as they stand.
BomMatch MatchBomParts(CLayerTable& design, const std::vector<CBOMPart>& entries);
// The part's device becomes the device of the entry's name in the part's footprint (made there
// when there is none) unless it is that already. False when the part has no footprint to hold
// it (logged) or the entry names no device.
bool UpdatePartFromBomEntry(CPartBlock& part, const CBOMPart& entry);

// ---- Dialogs -------------------------------------------------------------------------------------

// "Import BOM File": the list file and the converter.
class CImportBomFileModel {
public:
    // From the environment's last list file and converter; the converter list filled.
    CImportBomFileModel();
    std::string listFile;
    std::vector<std::string> converters;  // display names in list order
    int selected = -1;  // index into converters, -1 none

    // "Please specify a BOM list." / "Please specify a BOM converter." or "" when OK may close.
    std::string Validate() const;
    // The list file and converter become the environment's last ones; false (with the box) when
    // Validate refuses.
    bool Ok();
    std::string ConverterName() const;
    std::string ConverterFile() const;
};

// "Import BOM Results".
class CImportBomResultsModel {
public:
    CImportBomResultsModel(std::size_t notFound, std::size_t populatedNotInBom, std::size_t unpopulatedInBom);
    // The lines joined by CR LF.
    const std::string& Text() const { return m_text; }
    bool reportEnabled = false;
    bool report = false;
    bool markEnabled = false;
    bool mark = false;
    std::string markCaption = "Mark non-BOM parts as unpopulated";
    // Stores both choices ("BOM", "Generate Report" and "Set Unpopulated").
    void Ok();
    // The choices as they apply after the dialog closed by any button.
    bool Report() const { return reportEnabled && report; }
    bool Mark() const { return markEnabled && mark; }

private:
    std::string m_text;
};

class IBomImportDialogs {
public:
    virtual ~IBomImportDialogs();
    virtual bool ShowImportFile(CImportBomFileModel& model) = 0;
    // Closed by any button; the model holds the choices.
    virtual void ShowResults(CImportBomResultsModel& model) = 0;
};
// Without a window the file dialog takes what it opened with (as OK) and the results dialog its
// stored choices.
IBomImportDialogs& BomImportDialogs();
void SetBomImportDialogs(IBomImportDialogs* dialogs);

// ---- Report and command --------------------------------------------------------------------------

// The error report's text; created is the local time the header names.
std::string BomErrorReportText(const std::vector<const CBOMPart*>& notFound, const std::vector<CPartBlock*>& notInBom,
                               bool setUnpopulated, const std::tm& created);
// "ImportBOMErrors.rep" in the folder, written whole or not at all; its path, "" when it could
// not be written ("Could not create '%s' file!" logged as a warning).
std::string WriteBomErrorReport(const std::string& folder, const std::vector<const CBOMPart*>& notFound,
                                const std::vector<CPartBlock*>& notInBom, bool setUnpopulated);

// The command on the design: dialog, conversion, matching, results, report, note; the navigator's
// parts and nets are told of changed populated flags (the caller redraws). False when the dialog
// was cancelled or nothing could be converted (nothing is changed then).
bool ImportBomList(CLayerTable& design);
// Its parts: the dialog (the converter list scanned when empty), false when cancelled; and what
// follows it for the list file and converter chosen, false when nothing could be converted.
bool ChooseBomFile(std::string& listFile, std::string& converterFile);
bool ImportBomFile(CLayerTable& design, const std::string& listFile, const std::string& converterFile);

// The options of the list readers "BOM" and "Centroid": the converter the window chose (a bare
// file name in its folder); none: the environment's last one.
class CListConverterOptions : public CFormatOptions {
public:
    explicit CListConverterOptions(std::string converter) : converterFile(std::move(converter)) {}
    std::string converterFile;
};

// The reader "BOM": the list file converted and matched to the design's parts (ImportBomFile).
std::unique_ptr<IFormatReader> MakeBomFormatReader();
