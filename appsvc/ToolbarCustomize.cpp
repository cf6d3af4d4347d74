#include "appsvc/ToolbarCustomize.h"

#include <algorithm>

const std::vector<std::string>& CustomizeGroupNames()
{
    static const std::vector<std::string> names = {
        "Add",  "Analysis", "Conversion", "Drawing",  "Drilling", "Edit",  "Main", "Menu",
        "Query", "Redline", "Select Group", "Settings", "Stencil", "Tools", "View", "Parts",
    };
    return names;
}

CToolbarCustomize::CToolbarCustomize(std::vector<tagCUSTOMBAR> bars, std::vector<tagBUTTONGROUP> groups)
    : m_bars(std::move(bars)), m_groups(std::move(groups))
{
}

bool CToolbarCustomize::SetVisible(int bar, bool visible)
{
    if (!ValidBar(bar))
        return false;
    m_bars[static_cast<std::size_t>(bar)].visible = visible;
    return true;
}

bool CToolbarCustomize::ResetBar(int bar)
{
    if (!ValidBar(bar))
        return false;
    tagCUSTOMBAR& b = m_bars[static_cast<std::size_t>(bar)];
    b.buttons = b.defaults;
    return true;
}

bool CToolbarCustomize::AddButton(int bar, int id, int position)
{
    if (!ValidBar(bar) || id <= 0)
        return false;
    std::vector<int>& buttons = m_bars[static_cast<std::size_t>(bar)].buttons;
    if (position < 0 || position > static_cast<int>(buttons.size()) ||
        std::find(buttons.begin(), buttons.end(), id) != buttons.end())
        return false;
    buttons.insert(buttons.begin() + position, id);
    return true;
}

bool CToolbarCustomize::AddSeparator(int bar, int position)
{
    if (!ValidBar(bar))
        return false;
    std::vector<int>& buttons = m_bars[static_cast<std::size_t>(bar)].buttons;
    if (position < 0 || position > static_cast<int>(buttons.size()))
        return false;
    buttons.insert(buttons.begin() + position, 0);
    return true;
}

bool CToolbarCustomize::RemoveButton(int bar, int position)
{
    if (!ValidBar(bar))
        return false;
    std::vector<int>& buttons = m_bars[static_cast<std::size_t>(bar)].buttons;
    if (position < 0 || position >= static_cast<int>(buttons.size()))
        return false;
    buttons.erase(buttons.begin() + position);
    return true;
}

bool CToolbarCustomize::MoveButton(int bar, int from, int to)
{
    if (!ValidBar(bar))
        return false;
    std::vector<int>& buttons = m_bars[static_cast<std::size_t>(bar)].buttons;
    const int n = static_cast<int>(buttons.size());
    if (from < 0 || from >= n || to < 0 || to >= n)
        return false;
    const int id = buttons[static_cast<std::size_t>(from)];
    buttons.erase(buttons.begin() + from);
    buttons.insert(buttons.begin() + to, id);
    return true;
}

bool CToolbarCustomize::IsCustomised(int bar) const
{
    return ValidBar(bar) && m_bars[static_cast<std::size_t>(bar)].buttons != m_bars[static_cast<std::size_t>(bar)].defaults;
}
