/*
 * Fills the list of aperture converters and turns the chosen row back into a converter index. Fill
 * builds the row texts and m_rowIndex side by side, and Ok looks the row up there. The index is
 * needed because entries without a name get no row, so rows and list positions can drift apart.
 */
#include "io/convert/SelectConverter.h"

#include <algorithm>
#include <cctype>

#include "io/convert/AcrConverterList.h"
#include "io/convert/ApListImport.h"

namespace {

bool BeginsNoCase(const std::string& text, const std::string& start)
{
    if (start.size() > text.size())
        return false;
    for (std::size_t i = 0; i < start.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(start[i])))
            return false;
    return true;
}

}  // namespace

void CSelectConverterBase::TakeNewConverter(int savedIndex)
{
    if (savedIndex < 0)
        return;
    selection = savedIndex;
    Fill();
}

void CSelectConverterBase::SelectRowBeginning(const std::string& text)
{
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (BeginsNoCase(rows[r], text)) {
            row = static_cast<int>(r);
            return;
        }
    }
}

void CSelectApConverter::Fill()
{
    const std::vector<ApConverterEntry>& list = ApConverterList();
    rows = {kOwnFormat};
    m_rowIndex = {kOwnFormatValue};
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        const ApConverterEntry& e = list[static_cast<std::size_t>(i)];
        // With a nameless entry at list index 1, index 2 gets row 2, as the own format holds row
        // 0.
        if (e.name.empty())
            continue;
        rows.push_back(e.name == kExecutableConverter ? e.file : e.name);
        m_rowIndex.push_back(i);
    }
    row = 0;
    // Selection -2 gives row 0 and -1 gives row 1, held to the last row when no converter is
    // listed.
    if (selection == -2 || selection == -1) {
        row = std::min<int>(selection + 2, static_cast<int>(rows.size()) - 1);
        return;
    }
    if (selection >= 0 && selection < static_cast<int>(list.size())) {
        const ApConverterEntry& e = list[static_cast<std::size_t>(selection)];
        SelectRowBeginning(e.name == kExecutableConverter ? e.file : e.name);
    }
}

void CSelectApConverter::Ok()
{
    if (row >= 0 && row < static_cast<int>(m_rowIndex.size()))
        selection = m_rowIndex[static_cast<std::size_t>(row)];
}
