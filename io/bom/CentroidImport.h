#pragma once
// Use Centroid File: a centroid (pick-and-place) list turned into centroid parts by a centroid
// converter of the centroid converter folder.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "assembly/bom/CentroidPart.h"
#include "io/bom/BomImport.h"

// The run's list (a session value): scanned once, when first needed while empty.
std::vector<BomConverterEntry>& CentroidConverterList();
// The options' "Centroid Converters" of section "Paths", default the application data folder's
// "CentroidConv".
std::string CentroidConverterFolder();
// Fills the list from the folder as the BOM list does; no folder: "Cannot find centroid list
// converter folder '%s'." (box "Use Centroid File"). The number of entries.
std::size_t ScanCentroidConverters();
// The file of the first entry of that display name; "" when none has it.
std::string FindCentroidConverterFile(const std::string& display);

// The converter editors can read that converter (a bare file name in its folder); false for "".
bool IsBomConverterEditable(const std::string& converterFile);
bool IsCentroidConverterEditable(const std::string& converterFile);
// After an editor saved a converter: the entry of that display text replaced in its place, else
// one appended while the list has fewer than 180; the index of the first entry of that file.
int RegisterSavedConverter(std::vector<BomConverterEntry>& list, const std::string& savedFile);

// Runs the converter (a bare file name in the converter folder) over the list file; the parts
// read, 0 on any failure with the reason in *why.
int ConvertCentroidList(const std::string& listFile, const std::string& converterFile,
                        std::vector<CCentroidPart>& parts, std::string* why = nullptr);

// "Use Centroid File" (dialog 26308): the list file and the centroid converter.
class CUseCentroidFileModel {
public:
    // From the environment's last list file and converter; the converter list as it stands.
    CUseCentroidFileModel();
    std::string listFile;
    std::vector<std::string> converters;  // display names in list order
    int selected = -1;  // index into converters, -1 none
    // Whether the converter editor can load a converter file (its path); none: nothing is
    // editable.
    bool (*editable)(const std::string& path) = DefaultEditable;
    static bool DefaultEditable(const std::string& path);

    // "&Edit Converter..." only for a selected converter with a file the editor can load.
    bool EditEnabled() const;
    // "Please specify a centroid converter." (the remembered converter emptied) or "" when the
    // editor may open; for New, "Please specify a centroid list." or "".
    std::string EditRefusal();
    std::string NewRefusal() const;
    // After the editor saved: the converters again, the saved file (its display name) selected.
    void Refill(const std::string& savedFile);
    // The file dialog's folder: that of the list file; else "Paths"/"Import Centroid List", the
    // current folder when that is empty or "Paths"/"Track Design" is on.
    std::string BrowseStartFolder() const;
    // Always accepted, also without a converter: the list file and the converter (or none)
    // become the environment's last ones.
    void Ok();
    std::string ConverterName() const;
    std::string ConverterFile() const;
};

class ICentroidImportDialogs {
public:
    virtual ~ICentroidImportDialogs();
    virtual bool ShowUseCentroidFile(CUseCentroidFileModel& model) = 0;
};
// Without a window the dialog takes what it opened with (as OK).
ICentroidImportDialogs& CentroidImportDialogs();
void SetCentroidImportDialogs(ICentroidImportDialogs* dialogs);

// The commands' common part: the list scanned when empty, the dialog, the conversion. False when
// the dialog was cancelled; else the parts (maybe none) for the comparison or the identification.
bool UseCentroidFile(std::vector<CCentroidPart>& parts);
// Its parts: the dialog (the converter list scanned when empty), false when cancelled; and the
// conversion of the list file chosen, whose failure is logged and gives no parts.
bool ChooseCentroidFile(std::string& listFile, std::string& converterFile);
void ReadCentroidFile(const std::string& listFile, const std::string& converterFile,
                      std::vector<CCentroidPart>& parts);

// The options of the reader "Centroid": the converter chosen; back, the parts read.
class CCentroidImportOptions final : public CListConverterOptions {
public:
    using CListConverterOptions::CListConverterOptions;
    mutable std::vector<CCentroidPart> parts;
};
// The reader "Centroid": the parts of a centroid list (ReadCentroidFile), for its caller; the
// design is not changed.
std::unique_ptr<IFormatReader> MakeCentroidFormatReader();
