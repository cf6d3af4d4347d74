/*
 * Edits a copy of the aperture-converter list as rows with a selected mark, and writes the list
 * back only in Ok. Scan passes the rows through the folder scan and merges the result with the old
 * rows by file name. The folder setting is different: FolderEditEnded stores it at once, so Cancel
 * has to put it back.
 */
#include "io/convert/ApConvPage.h"

#include <algorithm>

#include "io/convert/AcrConverterList.h"
#include "io/convert/ApListImport.h"

CCfgApConvPage::CCfgApConvPage()
{
    for (const ApConverterEntry& e : ApConverterList()) {
        if (rows.size() >= kMaxApConverters)
            break;
        rows.push_back({e, e.number >= 0});
    }
    m_settingOnEntry = Options().paths.Text("Aperture Converters");
    Scan();
    folderOnEntry = folder;
}

void CCfgApConvPage::Scan()
{
    std::vector<ApConverterEntry> list;
    for (const Row& r : rows) {
        // Only this copy gets the adjusted count; the row's real count is put back after the scan.
        ApConverterEntry e = r.entry;
        // The state shown sorts as its count would.
        if (!r.selected)
            e.number = kConverterFound;
        else if (e.number < 0)
            e.number = 0;
        list.push_back(std::move(e));
    }
    std::vector<Row> before = std::move(rows);
    folder = ScanConverterFolder(list, status);
    rows.clear();
    for (ApConverterEntry& e : list) {
        if (rows.size() >= kMaxApConverters)
            break;
        const auto held = std::find_if(before.begin(), before.end(), [&](const Row& r) { return r.entry.file == e.file; });
        Row row;
        // A file that was already a row keeps its mark, even one changed by hand; a new file
        // starts selected only if its count is not negative.
        row.selected = held != before.end() ? held->selected : e.number >= 0;
        if (held != before.end())
            e.number = held->entry.number;
        row.entry = std::move(e);
        rows.push_back(std::move(row));
    }
}

std::vector<std::string> CCfgApConvPage::RowTexts(int row) const
{
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return {};
    const ApConverterEntry& e = rows[static_cast<std::size_t>(row)].entry;
    return {e.name, e.file, std::to_string(std::max(0, e.number))};
}

void CCfgApConvPage::Toggle(int row)
{
    if (row >= 0 && row < static_cast<int>(rows.size()))
        rows[static_cast<std::size_t>(row)].selected = !rows[static_cast<std::size_t>(row)].selected;
}

void CCfgApConvPage::SetDescription(int row, const std::string& text)
{
    if (row >= 0 && row < static_cast<int>(rows.size()))
        rows[static_cast<std::size_t>(row)].entry.name = text.substr(0, kMaxApConverterText);
}

std::optional<std::string> CCfgApConvPage::Activate()
{
    const int shown = status;
    // Cleared before the text is returned, so one scan is reported once.
    status = 0;
    if (shown == kConverterFilesMissing)
        return std::string(kFilesMissing);
    if (shown == kConverterFolderUnusable)
        return std::string(kFolderMissing);
    return std::nullopt;
}

std::string CCfgApConvPage::SelectAll()
{
    // The flag starts true, so the first call unselects all rows and returns "Select All".
    allSelected = !allSelected;
    for (Row& r : rows)
        r.selected = allSelected;
    return SelectAllText();
}

void CCfgApConvPage::ClearUseCounts()
{
    std::vector<ApConverterEntry> list;
    for (Row& r : rows)
        if (r.entry.number > 0)
            r.entry.number = 0;
    for (const Row& r : rows)
        list.push_back(r.entry);
    SortConverters(list);
    rows.clear();
    for (ApConverterEntry& e : list)
        rows.push_back({e, e.number >= 0});
}

void CCfgApConvPage::FolderEditEnded()
{
    Options().paths.SetText("Aperture Converters", folder);
    Scan();
}

void CCfgApConvPage::Ok()
{
    std::vector<ApConverterEntry>& list = ApConverterList();
    list.clear();
    // A row switched on by hand may still hold a negative count. It is stored as 0, because the
    // constructor takes a negative count as not selected.
    for (const Row& r : rows)
        if (r.selected)
            list.push_back({r.entry.name, r.entry.file, std::max(0, r.entry.number)});
}

void CCfgApConvPage::Cancel() { Options().paths.SetText("Aperture Converters", m_settingOnEntry); }
