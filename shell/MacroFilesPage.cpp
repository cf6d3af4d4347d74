/*
 * Keeps the folder text, the ticked rows and a one-time status for the page; folder edits reach
 * the program's options at once, while ticks wait here for Ok.
 */
#include "shell/MacroFilesPage.h"

#include <utility>

#include "platform/Paths.h"

CMacroFilesPageModel::CMacroFilesPageModel()
{
    m_savedFolder = Options().paths.Text("Macros");
    m_folder = m_savedFolder;
    Rebuild();
}

void CMacroFilesPageModel::Rebuild() { BuildMacroFileChoices(m_rows, m_status); }

void CMacroFilesPageModel::SetFolder(std::string folder)
{
    if (folder.size() > kFolderMax)
        folder.resize(kFolderMax);
    m_folder = std::move(folder);
    // Stored before Rebuild, because BuildMacroFileChoices is passed no folder and the rows have
    // to follow the new text.
    Options().paths.SetText("Macros", m_folder);
    Rebuild();
}

std::string CMacroFilesPageModel::RowText(size_t row) const
{
    if (row >= m_rows.size())
        return {};
    const std::string& path = m_rows[row].path;
    // The dummy name "x" lets FolderOf produce both sides of the comparison in the same form.
    return FolderOf(path) == FolderOf(JoinPath(ToDiskPath(m_folder), "x")) ? NameOf(path) : path;
}

void CMacroFilesPageModel::SetChecked(size_t row, bool on)
{
    if (row < m_rows.size())
        m_rows[row].ticked = on;
}

std::optional<std::string> CMacroFilesPageModel::TakeActivationMessage()
{
    const int status = std::exchange(m_status, 0);
    if (status == 1)
        return std::string("One or more Macro files not found.");
    if (status == 2)
        return std::string("Can't find Macro files directory.");
    return std::nullopt;
}

void CMacroFilesPageModel::Ok() const { SetMacroFileList(m_rows); }

void CMacroFilesPageModel::Cancel() { SetFolder(m_savedFolder); }
