/*
 * Keeps the entries as a plain list and checks each row before use. Browse runs the file dialog
 * and passes its path on to TakeEntry at editRow, so a picked and a typed path are stored the same
 * way.
 */
#include "appsvc/ListBoxFileEditor.h"

#include "appsvc/Messages.h"

namespace {

// An empty text is blank too, as the search finds no other character in it.
bool Blank(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

}  // namespace

bool CListBoxFileEditor::Browse(std::string& editText)
{
    m_browseStarted = true;
    const std::string proposed = initialName.empty() ? editText : initialName;
    const std::optional<std::string> path =
        RunFileDialog(title, {}, filter, proposed, defaultExtension, kFileDialogOpen);
    if (!path) {
        m_lastBrowseCancelled = true;
        return false;
    }
    editText = *path;
    TakeEntry(editRow, editText);
    m_lastBrowseCancelled = false;
    return true;
}

bool CListBoxFileEditor::TakeEntry(int row, const std::string& text)
{
    if (Blank(text) || row < 0)
        return false;
    if (row >= static_cast<int>(m_entries.size())) {
        m_entries.push_back(text);
        // Points past the new entry, so the next browse appends again: with 2 entries, row 5
        // stores at index 2 and editRow becomes 3.
        editRow = static_cast<int>(m_entries.size());
    } else {
        m_entries[static_cast<std::size_t>(row)] = text;
    }
    return true;
}

bool CListBoxFileEditor::DeleteEntry(int row)
{
    if (row < 0 || row >= static_cast<int>(m_entries.size()))
        return false;
    m_entries.erase(m_entries.begin() + row);
    return true;
}

bool CListBoxFileEditor::MoveEntry(int row, int step)
{
    const int to = row + step;
    const int count = static_cast<int>(m_entries.size());
    if ((step != 1 && step != -1) || row < 0 || row >= count || to < 0 || to >= count)
        return false;
    std::swap(m_entries[static_cast<std::size_t>(row)], m_entries[static_cast<std::size_t>(to)]);
    return true;
}
