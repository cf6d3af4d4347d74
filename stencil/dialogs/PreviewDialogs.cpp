#include "stencil/dialogs/PreviewDialogs.h"

#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/FootPrintNaming.h"

CPreviewColourDialog::CPreviewColourDialog(FootPrintPreviewLegend& entries) : m_entries(entries)
{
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

CFootPrintNotesDialog::CFootPrintNotesDialog(CFootPrint& footprint) : text(GetNotesText(footprint)), m_footprint(footprint)
{
}

bool CFootPrintNotesDialog::Ok() { return SetNotesFromText(m_footprint, text); }
