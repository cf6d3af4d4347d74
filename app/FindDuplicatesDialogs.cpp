// Find Duplicates' layer dialog over the current design's layers.
#include "app/ExportNcWindow.h"
#include "commands/edit/FindDuplicatesDialog.h"
#include "commands/edit/ui/FindDuplicatesWindow.h"
#include "layers/LayerTable.h"

bool CQtWindowDialogs::ShowFindDuplicates(CFDupDlg& dialog)
{
    const CLayerTable* table = GetLayerTable();
    if (!table)
        return false;
    CFindDuplicatesWindow window(dialog, *table, m_parent);
    return window.exec() == QDialog::Accepted;
}
