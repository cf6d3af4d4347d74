// An editable list of file paths (the folders and files of a settings page): entries are typed in
// an edit line or picked with the Open file dialog, and moved or deleted. The owner sets the
// dialog's title, filter, initial file name and default extension. The window is
// app/ListBoxFileEditorWindow.h.
#pragma once

#include <string>
#include <vector>

class CListBoxFileEditor {
public:
    std::string title;
    std::string filter;
    std::string initialName;
    std::string defaultExtension;

    // The browse button of the edit line: the dialog proposes the initial file name, or the edit
    // line's text when there is none. OK puts the path in the edit line and takes it as an entry
    // (as Enter would); Cancel leaves both. True when a path was chosen.
    bool Browse(std::string& editText);
    bool BrowseStarted() const { return m_browseStarted; }
    bool LastBrowseCancelled() const { return m_lastBrowseCancelled; }

    // Enter in the edit line: a text that is not blank becomes the entry at that row (a row past
    // the end appends it); false, and nothing changed, for a blank one.
    bool TakeEntry(int row, const std::string& text);
    bool DeleteEntry(int row);
    // Moves an entry one place up (-1) or down (+1); false at either end.
    bool MoveEntry(int row, int step);
    const std::vector<std::string>& Entries() const { return m_entries; }
    void SetEntries(std::vector<std::string> entries) { m_entries = std::move(entries); }

    // The row an edit or a browse works on (the end: a new entry).
    int editRow = 0;

private:
    std::vector<std::string> m_entries;
    bool m_browseStarted = false;
    bool m_lastBrowseCancelled = false;
};
