#pragma once
// The "Ap List Converters" page of the "Configuration" sheet: the converter folder and which of
// its converters the aperture-converter list holds, with their use counts.

#include <optional>
#include <string>
#include <vector>

#include "appsvc/Options.h"

class CCfgApConvPage {
public:
    static constexpr const char* kCaption = "Ap List Converters";
    static constexpr const char* kFilesMissing = "One or more Aperture list converters not found.";
    static constexpr const char* kFolderMissing = "Can't find Aperture list converter directory.";
    static constexpr const char* kBrowseTitle = "Select Aperture Folder";
    static constexpr std::size_t kMaxFolder = 260;

    struct Row {
        ApConverterEntry entry;
        bool selected = false;
    };

    // Copies the aperture-converter list and scans the converter folder into it.
    CCfgApConvPage();

    std::vector<Row> rows;
    std::string folder;
    std::string folderOnEntry;
    // 0, 1 some converter files not found, 2 the folder not found; reported when the page shows.
    int status = 0;
    // The state "Select All" or "Unselect All" applied last.
    bool allSelected = true;

    // Description, file name and count (a negative count shown as 0).
    std::vector<std::string> RowTexts(int row) const;
    void Toggle(int row);
    void SetDescription(int row, const std::string& text);
    // The error box's text when the page becomes active (the status is then cleared).
    std::optional<std::string> Activate();
    // "Unselect All" / "Select All": flips and applies; the button's new text.
    std::string SelectAll();
    std::string SelectAllText() const { return allSelected ? "Unselect All" : "Select All"; }
    void ClearUseCounts();
    // The folder edit: typing only changes the text; when the edit ends the folder setting takes it
    // and the folder is scanned. Rows of converters the new folder still holds keep their state.
    void FolderTyped(const std::string& text) { folder = text.substr(0, kMaxFolder); }
    void FolderEditEnded();
    // OK: the selected rows become the aperture-converter list.
    void Ok();
    // Cancel: the folder setting as it was.
    void Cancel();

private:
    void Scan();
    // The setting as it was (empty for the default folder), which Cancel puts back.
    std::string m_settingOnEntry;
};
