// The aperture set-up's D-Code View: a row per user D-code with a real shape or in use, its
// texts, sorting by a column, finding a text, and the Angle, Mirror, Type and NegDrawMode cells
// edited in place.
#pragma once

#include <string>
#include <vector>

#include "platform/UiPort.h"

class CAperture;
class CApertureList;
class CApertureSetupModel;

class CApDcodeListModel {
public:
    enum Column : int { kProperties = 0, kDCode, kAngle, kMirror, kType, kDrawMode, kColumnCount };
    static const char* const kHeaders[kColumnCount];

    CApDcodeListModel(CApertureList& apertures, CApertureSetupModel& dialog);

    void Fill();
    const std::vector<int>& Rows() const { return m_rows; }
    int FindRow(int dcode) const;
    std::string CellText(int row, int column) const;
    // The shape icon's index (shape + 1, 0 undefined).
    int RowIcon(int row) const;
    // Grey for an unused D-code; "n/a" cells of a used one light grey.
    enum Shade : int { kNormal = 0, kUnused, kNotApplicable };
    Shade CellShade(int row, int column) const;

    // A header click; the same column again flips the direction.
    void SortBy(int column);
    int SortColumn() const { return m_sortColumn; }
    bool Descending() const { return m_descending; }

    // The row of a D-code made current (the dialog selects it too).
    void SelectRow(int row);
    int CurrentDCode() const { return m_current; }
    // The D-code whose row the view shows as current.
    void ShowDCode(int dcode) { m_current = dcode; }
    // The first row after (or before) the current one holding the text; false with "Text not found.".
    bool FindText(const std::string& text, bool matchCase, bool wholeWord, bool down);

    // Which cell an in-place editor opens on: none for columns 0 and 1 or an "n/a" cell.
    bool CanEdit(int row, int column) const;
    // The choices of a Mirror, Type or NegDrawMode cell and the one selected at start.
    std::vector<std::string> Choices(int column) const;
    int ChosenAtStart(int row, int column) const;
    // The edit ended (not cancelled): the angle text, or the chosen row of a choice column.
    void CommitAngle(int row, const std::string& text);
    void CommitChoice(int row, int column, int choice);

    // The context commands: 40000 Add, 40001 Delete, 40002 Find D-Code, 40003 Refresh.
    bool RunCommand(int command);
    // The right-click menu at a screen point; the chosen command run (false when none ran).
    static std::vector<PopupMenuEntry> ContextMenu();
    bool ShowContextMenu(CPoint at);

    // "ApSetupDcodeView Columns": the position and width of each column, "%d %d " six times.
    struct Layout {
        int order[kColumnCount] = {0, 1, 2, 3, 4, 5};
        int width[kColumnCount] = {};
    };
    static bool ParseLayout(const std::string& text, Layout& out);
    static std::string LayoutText(const Layout& layout);
    // The widths without a profile entry for a client width.
    static Layout DefaultLayout(int clientWidth);

private:
    const CAperture* RowAperture(int row) const;
    void Committed(int dcode);

    CApertureList& m_apertures;
    CApertureSetupModel& m_dialog;
    std::vector<int> m_rows;
    int m_current = -1;
    int m_sortColumn = -1;
    bool m_descending = false;
};

// Whether the aperture has an angle and a mirror to show: not a round, nor a donut with a round
// outer shape.
bool ApHasAngleAndMirror(const CAperture& aperture);
