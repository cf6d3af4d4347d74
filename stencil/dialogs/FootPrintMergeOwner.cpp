/*
 * Answers what two footprint previews ask about the selected merge row, and keeps the measure mode
 * and information text they share. The selection is a place in the list's rows; that row holds an
 * index into the session's records, so the lookup goes through two ranges and gives null when
 * either is missed. A changed mode, a new result and a cancel that does not close the window
 * rebuild the text.
 */
#include "stencil/dialogs/FootPrintMergeOwner.h"

#include <cstddef>
#include <string>

#include "assembly/footprints/FootPrintMergeList.h"
#include "assembly/footprints/FootPrintMergeSession.h"

namespace {

// The pane adds a text on a line of its own; empty texts add nothing.
void Append(std::string& pane, const std::string& text)
{
    if (text.empty())
        return;
    if (!pane.empty())
        pane += "\r\n";
    pane += text;
}

}  // namespace

const CMergeRecord* CFootPrintMergeOwner::SelectedRecord() const
{
    if (m_selected < 0 || static_cast<std::size_t>(m_selected) >= m_list.Rows().size())
        return nullptr;
    const std::size_t index = m_list.Rows()[static_cast<std::size_t>(m_selected)];
    return index < m_session.Records().size() ? &m_session.Records()[index] : nullptr;
}

CFootPrint* CFootPrintMergeOwner::GetCurrentFootPrint(int preview)
{
    const CMergeRecord* r = SelectedRecord();
    if (!r)
        return nullptr;
    // A device on one side only: the other preview shows nothing rather than a bare footprint.
    if (IsImport(preview))
        return r->baseDevice && !r->importDevice ? nullptr : r->importFootPrint;
    return r->importDevice && !r->baseDevice ? nullptr : r->baseFootPrint;
}

CDevice* CFootPrintMergeOwner::GetCurrentDevice(int preview)
{
    const CMergeRecord* r = SelectedRecord();
    if (!r)
        return nullptr;
    return IsImport(preview) ? r->importDevice : r->baseDevice;
}

int CFootPrintMergeOwner::GetToolMode(int preview)
{
    if (IsImport(preview) && m_cancelling)
        return 0;
    return m_measure.Mode();
}

int CFootPrintMergeOwner::ToggleTool(int mode)
{
    if (mode < 0 || mode > 4)
        return m_measure.Mode();
    m_measure.ToggleMode(mode);
    // Both results were measured in the mode just left; kept, they would show in the pane under
    // the new one.
    m_results[0].clear();
    m_results[1].clear();
    UpdateInfoText(m_baseNumber);
    return m_measure.Mode();
}

bool CFootPrintMergeOwner::Cancel(bool escapeDown)
{
    m_cancelling = true;
    const bool closes = m_measure.Cancel(escapeDown);
    m_cancelling = false;
    if (!closes)
        UpdateInfoText(m_baseNumber);
    return closes;
}

void CFootPrintMergeOwner::SetMeasureResult(int preview, const std::string& text)
{
    // Slot 1 is the import preview's. A number that is neither preview's falls to slot 0, as
    // IsImport is false for it.
    m_results[IsImport(preview) ? 1 : 0] = text;
    UpdateInfoText(preview);
}

void CFootPrintMergeOwner::UpdateInfoText(int preview)
{
    m_info.clear();
    if (const CMergeRecord* r = SelectedRecord())
        Append(m_info, r->text);
    // The result is appended after the record's text, and without a mode the stored results stay
    // unseen.
    if (m_measure.Mode() != 0)
        Append(m_info, m_results[IsImport(preview) && !m_cancelling ? 1 : 0]);
}
