#include "commands/edit/TickList.h"

#include <algorithm>

#include "appsvc/Messages.h"
#include "platform/UiPort.h"

namespace {

const char* AllText(const std::vector<bool>& ticks)
{
    return std::find(ticks.begin(), ticks.end(), true) != ticks.end() ? "Un-Select All" : "Select All";
}

}  // namespace

CTickListModel::CTickListModel(std::vector<std::string> names, const std::vector<bool>& ticks)
    : m_names(std::move(names)), m_ticks(m_names.size(), false)
{
    for (size_t i = 0; i < m_ticks.size() && i < ticks.size(); ++i)
        m_ticks[i] = ticks[i];
    m_button = AllText(m_ticks);
}

void CTickListModel::Click(int row, const std::vector<int>& selected)
{
    if (row < 0 || row >= static_cast<int>(m_ticks.size()))
        return;
    const bool tick = !m_ticks[static_cast<size_t>(row)];
    m_ticks[static_cast<size_t>(row)] = tick;
    if (selected.size() > 1 && std::find(selected.begin(), selected.end(), row) != selected.end())
        for (int r : selected)
            if (r >= 0 && r < static_cast<int>(m_ticks.size()))
                m_ticks[static_cast<size_t>(r)] = tick;
}

void CTickListModel::PressButton()
{
    const bool tick = m_button == "Select All";
    std::fill(m_ticks.begin(), m_ticks.end(), tick);
    m_button = tick ? "Un-Select All" : "Select All";
}

CSelectPrintColumnModel::CSelectPrintColumnModel(std::string title, std::vector<std::string> names,
                                                 std::vector<bool>& flags)
    : CTickListModel(std::move(names), flags), m_title(std::move(title)), m_flags(flags)
{}

bool CSelectPrintColumnModel::Ok()
{
    if (std::find(Ticks().begin(), Ticks().end(), true) == Ticks().end()) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "At least one column must be selected.");
        return false;
    }
    m_flags.assign(Ticks().begin(), Ticks().end());
    return true;
}
