#pragma once
// The aperture-list import: the converter folder's scan into the options' converter list, the
// texts the format list shows, the run of one converter description, and the "Import Aperture
// List" dialog's behaviour.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "appsvc/ConverterEntries.h"
#include "appsvc/Options.h"
#include "io/FormatOptions.h"

// Results of ScanConverterFolder.
enum ConverterFolderStatus : int { kConverterFolderRead = 0, kConverterFilesMissing = 1, kConverterFolderUnusable = 2 };

// The number of a converter found in the folder and of one whose file is missing.
constexpr int kConverterFound = -1;
constexpr int kConverterMissing = -2;
constexpr const char* kExecutableConverter = "-executable-";

// A converter description's name: ".acr" at the end, any case. An executable converter's:
// ".exe" at the end, any case; it is listed, never run.
bool IsConverterDescriptionName(std::string_view name);
bool IsExecutableConverterName(std::string_view name);

// "NAME VERSION" of a description, from its lines until two began with "NAME" or "VERSION":
// the rest of the NAME line (default "-unnamed-"), the VERSION line's first word (default
// empty). Lines are taken whole; the texts are bounded to 80 characters.
std::string ApConverterDescription(std::string_view text);
// The NAME and VERSION texts of that scan, for the converter lists that join them otherwise.
std::pair<std::string, std::string> ConverterNameAndVersion(std::string_view text);

// Refreshes the list from the converter folder: new descriptions and executables are appended
// (number -1), entries whose file is gone are dropped, the list is sorted. status: 0, 1 when
// files were missing, 2 when the folder is unusable (the list unchanged). Returns the folder.
std::string ScanConverterFolder(std::vector<ApConverterEntry>& list, int& status);
// By number, larger first, then by description without regard to case.
void SortConverters(std::vector<ApConverterEntry>& list);
// The description, or the file name of an executable converter; nothing outside the list.
std::optional<std::string> GetConverterDisplayText(const std::vector<ApConverterEntry>& list, int index);
// The file of the first entry with that description, or "".
std::string FindConverterFile(const std::vector<ApConverterEntry>& list, const std::string& description);

// Loads the description (".acr" added to a name without extension) from the folder and converts
// the input file into the output file: the load's result when it is not above 0, else the
// conversion's.
int RunApertureConverter(const std::string& name, const std::string& input, const std::string& output,
                         const std::string& folder);

// The "Import Aperture List" dialog. The format list holds "Pradelix", "Auto Detect" and the
// converters' display texts.
class CImportApListDlg {
public:
    static constexpr const char* kCaption = "Import Aperture List";
    static constexpr const char* kOwnFormat = "Pradelix";
    static constexpr const char* kAutoDetect = "Auto Detect";
    static constexpr const char* kNoListFile = "Must specify an aperture list";
    static constexpr const char* kNoConverter = "Must select converter to edit";

    std::string fileName;
    std::vector<std::string> formats;
    int selected = 0;

    // The stored file name and format choice.
    void Open();
    // Rebuilds the format list (after the converter editor saved one) and selects the text
    // given, else the stored choice.
    void FillFormats(const std::string& select = {});
    // "Edit Converter..." is offered for a converter whose description reads as a basic one.
    bool EditConverterEnabled() const;
    // The folder the browse button starts in; the file chosen there.
    std::string BrowseFolder() const;
    void TakeBrowsed(const std::string& path);
    // "&New Converter..." and "Edit Converter...": false after their error box; else the list
    // file and the converter file (empty for a new one) the editor opens on.
    bool NewConverter(std::string& listPath) const;
    bool EditConverter(std::string& listPath, std::string& converterFile) const;
    // The format choice of the selected text: -2, -1 or the converter's index; the previous
    // choice when no converter shows that text.
    int ChoiceOfSelection() const;
    // OK: stores the values, reads the list ("%d apertures imported."), sorts and saves the
    // converter list. The number of apertures read, -1 when the list was not read.
    int Accept();
};

class IFormatReader;
class IFormatWriter;

// The reader "Aperture List" (the design's aperture list from a list file) is told the converter
// (kApListOwnFormat, kApListFindConverter or an entry of the converter list) and gives back the
// apertures the list defined. Without options it takes the import settings' converter.
class CApListReadOptions final : public CFormatOptions {
public:
    explicit CApListReadOptions(int converterChoice) : converter(converterChoice) {}
    int converter;
    mutable int count = 0;
};

// Registered in the program's format registry by the composition root: the reader (kind Tables)
// and the writer "Aperture List" of the design's list in the program's own format.
std::unique_ptr<IFormatReader> MakeApertureListFormatReader();
std::unique_ptr<IFormatWriter> MakeApertureListFormatWriter();
