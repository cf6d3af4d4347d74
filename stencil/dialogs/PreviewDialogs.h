// The two small dialogs of the footprint preview's pop-up menu: "Color Settings" (the colours of
// the display layers, edited in place) and "FootPrint Notes" (the notes of one footprint).
#pragma once

#include <string>
#include <vector>

#include "stencil/dialogs/FootPrintPreview.h"

class CFootPrint;

class CPreviewColourDialog {
public:
    // The entries are the caller's; it hands them back to the preview only after OK.
    explicit CPreviewColourDialog(FootPrintPreviewLegend& entries);
    // One row per entry with a name, in entry order: the index of its entry.
    const std::vector<int>& Rows() const { return m_rows; }
    // The dialog is as tall as this many rows (at most 20; the list scrolls beyond).
    static int VisibleRows(int rows) { return rows < 20 ? rows : 20; }
    // A colour picked for a row's colour cell.
    void PickColour(int row, int colour);
    // The row's colour cell clicked: the colour picker on the row's colour; true when one was picked.
    bool PickRow(int row);
    std::string RowName(int row) const;
    int RowColour(int row) const;

private:
    FootPrintPreviewLegend& m_entries;
    std::vector<int> m_rows;
};

class CFootPrintNotesDialog {
public:
    // The footprint's notes, one a line, joined with CR LF.
    explicit CFootPrintNotesDialog(CFootPrint& footprint);
    std::string text;
    // The text becomes the footprint's notes; false (the dialog stays open) when refused.
    bool Ok();

private:
    CFootPrint& m_footprint;
};

// The windows of the two dialogs, installed by the composition root. Without one the pop-up's
// entries do nothing.
class IPreviewDialogsView {
public:
    virtual ~IPreviewDialogsView() = default;
    // Modal; true for OK.
    virtual bool RunColours(CPreviewColourDialog& dialog) = 0;
    // Modal; OK closes only when the dialog's Ok accepts the text. True for OK.
    virtual bool RunNotes(CFootPrintNotesDialog& dialog) = 0;
};
void SetPreviewDialogsView(IPreviewDialogsView* view);
IPreviewDialogsView* PreviewDialogsView();
