/*
 * Holds the logic of two preview dialogs apart from their windows, which are reached through an
 * installable port. The colour dialog maps visible rows to legend entries and writes picked
 * colours straight into the caller's legend. The notes dialog edits a text copy that reaches the
 * footprint only through Ok.
 */
#include "stencil/dialogs/PreviewDialogs.h"

#include <optional>
#include <string>

#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/FootPrintNaming.h"
#include "core/Port.h"
#include "platform/UiPort.h"

namespace {

class CNoPreviewDialogsView final : public IPreviewDialogsView {
public:
    // Answers as a cancelled dialog would, so a caller applies nothing.
    bool RunColours(CPreviewColourDialog&) override { return false; }
    bool RunNotes(CFootPrintNotesDialog&) override { return false; }
};

constinit TPort<IPreviewDialogsView, CNoPreviewDialogsView> previewViewPort;

}  // namespace

void SetPreviewDialogsView(IPreviewDialogsView* view) { previewViewPort.Install(view); }
// Null tells a caller that no window is installed, where Get would hand over the default view.
IPreviewDialogsView* PreviewDialogsView() { return previewViewPort.IsInstalled() ? &previewViewPort.Get() : nullptr; }

CPreviewColourDialog::CPreviewColourDialog(FootPrintPreviewLegend& entries) : m_entries(entries)
{
    // Unnamed entries get no row, so row and entry numbers differ: names at entries 0 and 2 give
    // rows {0, 2}, and row 1 edits entry 2.
    for (int i = 0; i < static_cast<int>(entries.size()); ++i)
        if (!entries[static_cast<size_t>(i)].name.empty())
            m_rows.push_back(i);
}

void CPreviewColourDialog::PickColour(int row, int colour)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return;
    m_entries[static_cast<size_t>(m_rows[static_cast<size_t>(row)])].colour = colour;
}

bool CPreviewColourDialog::PickRow(int row)
{
    // Checked before the picker opens, so a click outside the rows asks nothing.
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return false;
    ColorPickRequest request;
    request.title = RowName(row);
    request.current = RowColour(row);
    const std::optional<int> picked = UiPort().PickColor(request);
    // No colour from the picker leaves the entry as it was.
    if (!picked)
        return false;
    PickColour(row, *picked);
    return true;
}

std::string CPreviewColourDialog::RowName(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return {};
    return m_entries[static_cast<size_t>(m_rows[static_cast<size_t>(row)])].name;
}

int CPreviewColourDialog::RowColour(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return 0;
    return m_entries[static_cast<size_t>(m_rows[static_cast<size_t>(row)])].colour;
}

CFootPrintNotesDialog::CFootPrintNotesDialog(CFootPrint& footprint) : text(GetNotesText(footprint)), m_footprint(footprint)
{
}

bool CFootPrintNotesDialog::Ok() { return SetNotesFromText(m_footprint, text); }
