/*
 * Holds the page's list as rows that each point back into the key table by index. Moves and row
 * marks change only m_rows until Ok writes them into the table, the environment and the saved
 * settings. ChooseScheme changes the table at once, which is why Cancel has a copy to put back.
 * Each step that replaces or reorders the table ends in Fill, since the old row indexes no longer
 * match it.
 */
#include "appsvc/HotKeysPage.h"

#include <algorithm>
#include <utility>

#include "appsvc/Env.h"

CHotKeysPageModel::CHotKeysPageModel(CHotKeys& keys, const tagDESIGNENV& env)
    : popupMenu(env.ContextMenuDisabled == 0), m_keys(keys), m_saved(keys)
{
    Fill();
}

void CHotKeysPageModel::Fill()
{
    m_rows.clear();
    const std::vector<CHotKeyMap>& entries = m_keys.Entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const CHotKeyMap& entry = entries[i];
        if (!entry.menuText || entry.menuText->empty())
            continue;
        Row row;
        // Without a tab, find gives npos and the whole text is taken; "Zoom\tCtrl+Z" gives "Zoom".
        row.command = entry.menuText->substr(0, entry.menuText->find('\t'));
        row.key = GetHotKeyText(entry);
        row.checked = entry.enabled;
        row.entry = i;
        row.offered = entry.commandId != -1;
        m_rows.push_back(std::move(row));
    }
}

void CHotKeysPageModel::ToggleAll()
{
    if (!popupMenu)
        return;
    const bool check = m_toggleText.rfind("Enable", 0) == 0;
    for (Row& row : m_rows)
        row.checked = check;
    m_toggleText = check ? kDisableAll : kEnableAll;
}

bool CHotKeysPageModel::ToggleRow(std::size_t row)
{
    if (!popupMenu || row >= m_rows.size())
        return false;
    m_rows[row].checked = !m_rows[row].checked;
    return true;
}

bool CHotKeysPageModel::MoveUp(std::size_t row)
{
    if (!popupMenu || row == 0 || row >= m_rows.size())
        return false;
    std::swap(m_rows[row - 1], m_rows[row]);
    return true;
}

bool CHotKeysPageModel::MoveDown(std::size_t row)
{
    if (!popupMenu || row + 1 >= m_rows.size())
        return false;
    std::swap(m_rows[row], m_rows[row + 1]);
    return true;
}

std::vector<std::string> CHotKeysPageModel::SchemeNames()
{
    return {GetHotKeySchemeName(CHotKeys(kSchemeOwn)), GetHotKeySchemeName(CHotKeys(kSchemeCam350)),
            GetHotKeySchemeName(CHotKeys(kSchemeViewMaster))};
}

void CHotKeysPageModel::ChooseScheme(int scheme)
{
    if (scheme < kSchemeOwn || scheme > kSchemeViewMaster)
        return;
    // The marks are collected by action before the rebuild, because row.entry indexes the entries
    // of the old scheme. Row order is not carried over.
    std::vector<std::pair<int, bool>> shown;
    for (const Row& row : m_rows)
        shown.emplace_back(m_keys.Entries()[row.entry].action, row.checked);
    BuildHotKeyScheme(m_keys, scheme);
    for (const auto& [action, checked] : shown)
        for (CHotKeyMap& entry : m_keys.Current())
            if (entry.action == action) {
                entry.enabled = checked;
                break;
            }
    Fill();
}

void CHotKeysPageModel::Ok(tagDESIGNENV& env)
{
    std::vector<CHotKeyMap>& entries = m_keys.Current();
    std::vector<CHotKeyMap> ordered;
    std::vector<bool> taken(entries.size(), false);
    for (const Row& row : m_rows) {
        // Rows without a menu command are not placed here; they follow below with the entries that
        // have no row, unchanged and in table order.
        if (row.entry >= entries.size() || entries[row.entry].commandId == -1)
            continue;
        // A copy, since entries is still read for the rest. With entries A, B, C and rows C, A the
        // result is C, A, B.
        CHotKeyMap entry = entries[row.entry];
        entry.enabled = row.checked;
        ordered.push_back(std::move(entry));
        taken[row.entry] = true;
    }
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!taken[i])
            ordered.push_back(entries[i]);
    entries = std::move(ordered);
    env.ContextMenuDisabled = popupMenu ? 0 : 1;
    SaveContextMenuSettings(m_keys);
    Fill();
}

void CHotKeysPageModel::Cancel()
{
    m_keys = m_saved;
    Fill();
}
