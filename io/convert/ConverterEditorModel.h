#pragma once
// What the converter editor window shows and does, for the aperture and the tool converter
// editors alike: a sample file's lines under the columns of the current line format (one tab per
// format), the settings that split them into fields, the matched entries, the menus and the save.

#include <cstdint>
#include <string>
#include <vector>

#include "apertures/ApConverterModel.h"

// A menu entry: its text and the command it runs.
struct tagEDITORMENUITEM {
    std::string text;
    int command = 0;
    bool checked = false;
};

class CConverterEditorModel {
public:
    static constexpr int kCharWidth = 8;

    virtual ~CConverterEditorModel() = default;

    virtual std::string Caption() const = 0;
    // "Aperture File:" or "Tool File:".
    virtual const char* FileLabel() const = 0;
    virtual const std::string& SamplePath() const = 0;
    // Opening with a sample list of that width.
    virtual void Open(int listWidth) = 0;

    virtual std::vector<std::string> Tabs() const = 0;
    virtual int Current() const = 0;
    virtual int LineCount() const = 0;
    virtual const std::string& LineText(int line) const = 0;
    virtual std::uint32_t LineColour(int line) const = 0;

    virtual std::vector<std::string> ColumnTitles() const = 0;
    // Pixel widths of the sample list's columns.
    virtual std::vector<int>& ColumnWidths() = 0;
    // Rewrites the current format's columns in the displayed order (visual[i] is the column shown
    // at i).
    virtual void SyncColumnOrder(const std::vector<int>& visual) = 0;
    virtual std::vector<tagEDITORMENUITEM> ColumnMenu() const = 0;
    virtual void RunColumnCommand(int command, int position) = 0;
    // The menu on a cell (empty when there is none) and its command.
    virtual std::vector<tagEDITORMENUITEM> CellMenu(int line, int column) const = 0;
    virtual void RunCellCommand(int line, int column, int command) = 0;

    virtual void AddFormat() = 0;
    virtual void DeleteFormat(int tab) = 0;
    virtual void ChangeTab(int tab, int listWidth) = 0;

    virtual tagAPCONVERTERSETTINGS& Settings() = 0;
    // Matches the sample lines again (after any change of the settings or columns).
    virtual void Refresh() = 0;
    virtual std::string MatchedLabel() const = 0;
    virtual std::vector<std::string> MatchedTitles() const = 0;
    virtual std::vector<std::vector<std::string>> MatchedRows() const = 0;

    // The save-file dialog's filter name, its folder and the name it proposes.
    virtual const char* FilterName() const = 0;
    virtual std::string SaveFolder() const = 0;
    virtual std::string ProposedName() const = 0;
    // Writes and registers the converter: "" after a save, else the message (nothing registered,
    // the editor stays open).
    virtual std::string Save(const std::string& path) = 0;
    virtual const std::string& SavedFileName() const = 0;
    virtual int SavedListIndex() const = 0;

    // The characters under each column as drawn (widths in characters, the last the rest).
    std::vector<std::string> RowSlices(int line);
};

// The pieces of a line under columns of those pixel widths.
std::vector<std::string> SliceLine(const std::string& text, const std::vector<int>& widths);
// Widths fitted to a first sample line: each column a word and the blanks after it, 8 pixels a
// character, the last column 400 more; columns past the line's end keep theirs.
void FitWidthsToLine(const std::string& line, std::vector<int>& widths);
// The text of a line under a column (by the widths of the columns before it), trimmed of blanks.
std::string TextUnderColumn(const std::string& line, const std::vector<int>& widths, int column);
