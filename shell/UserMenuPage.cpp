/*
 * Edits a private copy of the User menu's rows; Ok() alone writes that copy to the options and
 * rebuilds the menu, so a model dropped before then leaves the table as it was. The constructor
 * copies the rows, collects the command choices and selects the first row. Select() keeps the row
 * index, the label field and the choice in step, and the removing and moving methods call it after
 * they change the rows.
 */
#include "shell/UserMenuPage.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "appsvc/ServicePorts.h"
#include "shell/CommandTable.h"
#include "shell/Dispatcher.h"

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (prefix.size() > text.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

bool SameNoCase(std::string_view a, std::string_view b) { return a.size() == b.size() && StartsWithNoCase(a, b); }

std::string Cut(std::string text, size_t max)
{
    if (text.size() > max)
        text.resize(max);
    return text;
}

}  // namespace

CUserMenuPageModel::CUserMenuPageModel() : m_rows(Options().userMenu)
{
    // Rows past the 64th are dropped from the copy here, so a later OK writes back the shortened
    // list.
    if (m_rows.size() > kMaxRows)
        m_rows.resize(kMaxRows);
    // Names that differ only in case count as one and the first one in stays, so a macro hides a
    // named command spelled alike.
    auto add = [this](const std::string& name) {
        if (name.empty() || std::any_of(m_choices.begin(), m_choices.end(),
                                        [&](const std::string& c) { return SameNoCase(c, name); }))
            return;
        m_choices.push_back(name);
    };
    for (const std::string& name : MacroLibrary().MacroNames(nullptr))
        add(name);
    for (const tagNAMEDCOMMAND& c : NamedCommandTable())
        if (CanDispatchCommand(c.number))
            add(c.name);
    // Comes last because Select() searches m_choices for the row's command.
    Select(0);
}

void CUserMenuPageModel::Select(int row)
{
    if (m_rows.empty()) {
        m_selected = -1;
        return;
    }
    // With 5 rows, 9 selects row 4 and -3 selects row 0.
    m_selected = std::clamp(row, 0, static_cast<int>(m_rows.size()) - 1);
    const UserMenuEntry& e = m_rows[static_cast<size_t>(m_selected)];
    label = e.name;
    choice = -1;
    // A command that begins no choice leaves -1, and Add() then refuses until a command is picked.
    for (size_t i = 0; i < m_choices.size(); ++i)
        if (StartsWithNoCase(m_choices[i], e.command)) {
            choice = static_cast<int>(i);
            break;
        }
}

std::optional<std::string> CUserMenuPageModel::Add()
{
    if (choice < 0 || static_cast<size_t>(choice) >= m_choices.size())
        return std::string("Please select a command.");
    if (m_rows.size() >= kMaxRows)
        return "The User menu holds at most " + std::to_string(kMaxRows) + " items.";
    // A command that is too long is refused, while a label that is too long is cut to fit.
    if (m_choices[static_cast<size_t>(choice)].size() > kCommandMax)
        return "A command of the User menu has at most " + std::to_string(kCommandMax) + " characters.";
    m_rows.push_back({Cut(label, kLabelMax), m_choices[static_cast<size_t>(choice)]});
    return std::nullopt;
}

bool CUserMenuPageModel::Remove()
{
    if (m_selected < 0 || static_cast<size_t>(m_selected) >= m_rows.size())
        return false;
    m_rows.erase(m_rows.begin() + m_selected);
    Select(0);
    return true;
}

bool CUserMenuPageModel::MoveUp()
{
    if (m_selected <= 0 || static_cast<size_t>(m_selected) >= m_rows.size())
        return false;
    std::swap(m_rows[static_cast<size_t>(m_selected)], m_rows[static_cast<size_t>(m_selected - 1)]);
    Select(m_selected - 1);
    return true;
}

bool CUserMenuPageModel::MoveDown()
{
    // The negative test must come first: -1 cast to size_t and raised by one wraps to 0, which
    // would pass as a valid row.
    if (m_selected < 0 || static_cast<size_t>(m_selected) + 1 >= m_rows.size())
        return false;
    std::swap(m_rows[static_cast<size_t>(m_selected)], m_rows[static_cast<size_t>(m_selected + 1)]);
    Select(m_selected + 1);
    return true;
}

void CUserMenuPageModel::Rename(int row, const std::string& text)
{
    if (text.empty() || row < 0 || static_cast<size_t>(row) >= m_rows.size())
        return;
    m_rows[static_cast<size_t>(row)].name = Cut(text, kLabelMax);
}

std::vector<tagUSERMENUITEM> CUserMenuPageModel::Ok() const
{
    Options().userMenu = m_rows;
    return RebuildUserMenu();
}
