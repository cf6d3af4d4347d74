/*
 * Lists the tool converters that have a text and turns the chosen row back into a converter index;
 * Fill must run before Ok, since it builds the row-to-index map.
 */
#include "io/nc/SelectToolConverter.h"

#include "io/nc/NcImportDialog.h"

void CSelectToolConverter::Fill()
{
    if (ToolListConverters().empty())
        CNCImportToolsDlg::ScanConverters();
    const std::vector<tagTOOLCONVERTER>& list = ToolListConverters();
    rows.clear();
    m_rowIndex.clear();
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        // Skipped entries make rows and list indexes differ: with entry 1 empty, row 1 stands for
        // entry 2.
        if (list[static_cast<std::size_t>(i)].text.empty())
            continue;
        rows.push_back(list[static_cast<std::size_t>(i)].text);
        m_rowIndex.push_back(i);
    }
    row = rows.empty() ? -1 : 0;
    if (selection >= 0 && selection < static_cast<int>(list.size()))
        SelectRowBeginning(list[static_cast<std::size_t>(selection)].text);
}

void CSelectToolConverter::Ok()
{
    if (row >= 0 && row < static_cast<int>(m_rowIndex.size()))
        selection = m_rowIndex[static_cast<std::size_t>(row)];
}
