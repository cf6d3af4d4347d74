// The "Macro Files" page of the configuration sheet: the macro folder and which of its files load
// at every start. The folder takes effect as it is typed; the start-up list changes only on OK.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "appsvc/Options.h"

class CMacroFilesPageModel {
public:
    static constexpr size_t kFolderMax = 260;
    static constexpr const char* kCaption = "Macro Files";

    // Reads the start-up list and the folder's macro files.
    CMacroFilesPageModel();

    const std::string& Folder() const { return m_folder; }
    // Every change of the folder text: the program's macro folder becomes the text (cut to 260
    // characters) and the list is rebuilt from it.
    void SetFolder(std::string folder);
    const std::vector<MacroFileChoice>& Rows() const { return m_rows; }
    // The row's text: the file name, or the whole path of a file outside the folder.
    std::string RowText(size_t row) const;
    void SetChecked(size_t row, bool on);
    // Turning to the page: the message of the last rebuild's fault, shown once.
    std::optional<std::string> TakeActivationMessage();
    // OK: the checked rows in list order become the start-up list.
    void Ok() const;
    // Cancel: the folder the page started with, and its list.
    void Cancel();

private:
    void Rebuild();
    std::string m_folder;
    std::string m_savedFolder;
    std::vector<MacroFileChoice> m_rows;
    int m_status = 0;
};
