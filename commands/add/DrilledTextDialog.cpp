/*
 * Picks, loads and saves the text file behind the drilled-text dialog and converts line ends
 * between the window's form and the stored one. Edits and loaded text go into m_shown, a copy
 * taken from m_values at construction, and reach the caller's values when OnOK copies them back.
 * OnLoad and OnSave both go through PickTextFile and change m_shown only after the file operation
 * has succeeded.
 */
#include "commands/add/DrilledTextDialog.h"

#include <optional>

#include "appsvc/Messages.h"
#include "platform/Paths.h"

namespace {

std::optional<std::string> PickTextFile(const char* title, const std::string& path, bool save)
{
    std::string folder = FolderOf(path);
    if (folder.empty())
        folder = CurrentFolder();
    const std::string name = NameOf(path);
    // A wildcard name such as "*.nc" serves as the filter, so the picker then opens without a
    // proposed file name.
    const bool wildcard = name.find_first_of("*?") != std::string::npos;
    return RunFileDialog(title, folder, CNCDrilledTextDlg::TextFileFilter(path), wildcard ? "" : name, "txt",
                         save ? kFileDialogSave : kFileDialogOpen);
}

}  // namespace

CNCDrilledTextDlg::CNCDrilledTextDlg(tagDRILLEDTEXTDLG& values) : m_values(values), m_shown(values) {}

const char* CNCDrilledTextDlg::ControlText(int control)
{
    switch (control) {
    case kHorizontal:
        return "Horizontal";
    case kVertical:
        return "Vertical";
    case kFileEdit:
        return "Text File:";
    case kLoad:
        return "Load...";
    case kSave:
        return "Save...";
    default:
        return "";
    }
}

std::string CNCDrilledTextDlg::TextFileFilter(std::string_view path)
{
    const std::string name = NameOf(path);
    if (name.find_first_of("*?") != std::string::npos)
        return "Text Files(" + name + ")\n" + name + "\nAll Files(*.*)\n*.*\n\n";
    return "Text Files(*.txt)\n*.txt\nAll Files(*.*)\n*.*\n\n";
}

bool CNCDrilledTextDlg::OnLoad()
{
    const std::optional<std::string> path = PickTextFile(kLoadTitle, m_shown.file, false);
    if (!path || path->empty())
        return false;
    // Loading into a copy keeps the shown text and file intact when Load fails part way.
    tagDRILLEDTEXTDLG loaded = m_shown;
    std::string error;
    if (!loaded.Load(*path, error)) {
        ReportError(error, -3);
        return false;
    }
    loaded.file = *path;
    m_shown = loaded;
    return true;
}

bool CNCDrilledTextDlg::OnSave()
{
    const std::optional<std::string> path = PickTextFile(kSaveTitle, m_shown.file, true);
    if (!path || path->empty())
        return false;
    std::string error;
    if (!m_shown.Save(*path, error)) {
        ReportError(error, -3);
        return false;
    }
    m_shown.file = *path;
    return true;
}

std::string DrilledTextFromLines(std::string_view lines)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const char c = lines[i];
        // The CR of a CR LF pair is dropped and its LF then writes both, so the pair gives one
        // break; a lone CR or LF also becomes CR LF.
        if (c == '\r' && i + 1 < lines.size() && lines[i + 1] == '\n')
            continue;
        if (c == '\n' || c == '\r')
            text += "\r\n";
        else
            text += c;
    }
    return text;
}

std::string DrilledTextToLines(std::string_view text)
{
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a CR directly before an LF goes; a lone CR stays.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        lines += text[i];
    }
    return lines;
}
