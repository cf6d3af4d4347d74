/*
 * Keeps the state of the tool mapping tree between the two tables, which are held by reference and
 * have to outlive it. A method button writes mapped numbers into the source table, and Finish then
 * rebuilds the tree from both tables and names the method in the status line. Drop instead changes
 * the one tool and the tree together, without a rebuild. The constructor fills nothing, so Open
 * has to run before the tree is of use.
 */
#include "io/nc/NcToolMapDialog.h"

#include <algorithm>
#include <cstdio>

#include "io/nc/NcToolMaps.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"

CNCToolMapDlg::CNCToolMapDlg(CNCToolTable& destination, CNCToolTable& source, const CNCTool* excluded)
    : m_destination(destination), m_source(source), m_excluded(excluded)
{}

void CNCToolMapDlg::Open()
{
    m_title = "NC Tool Mapping: Table \"" + m_source.GetName() + "\" to \"" + m_destination.GetName() + "\"";
    MapByMatch(m_source, m_destination, m_excluded, ToolsEqualForMapping);
    Fill();
    m_status = "Tools mapped using \"Map\" algorithm.";
    m_statusEnabled = true;
    m_overwrite = false;
}

void CNCToolMapDlg::Fill()
{
    m_tree.clear();
    // Mapped numbers count too, so a tool sent above both tables still gets a row: largest numbers
    // 5 and 3 with a mapped 6 give rows 1 to 6.
    const int n =
        std::max({m_destination.GetMaxToolNumber(), m_source.GetMaxToolNumber(), m_source.GetMaxMappedNumber()});
    for (int i = 1; i <= n; ++i) {
        tagNCMapTreeItem top;
        if (const CNCTool* tool = m_destination.FindTool(i)) {
            top.text = tool->GetListText();
            top.type = tool->type;
        } else {
            char buf[32];
            std::snprintf(buf, sizeof buf, "T%02d Unused", i);
            top.text = buf;
            top.type = NC_TOOL_BOTH;
        }
        for (int k = 0; k < m_source.GetToolCount(); ++k) {
            CNCTool* tool = m_source.GetToolAt(k);
            if (tool->mappedNumber != i)
                continue;
            tagNCMapTreeItem child;
            child.text = tool->GetListText();
            child.type = tool->type;
            // Points into the source table, and Drop writes through it; after tools are removed
            // there the tree has to be filled again.
            child.tool = tool;
            top.children.push_back(std::move(child));
        }
        m_tree.push_back(std::move(top));
    }
}

void CNCToolMapDlg::Finish(const char* method)
{
    // Read back from the table because the methods differ: OverWrite turns the flag on, Map and
    // Ignore turn it off.
    m_overwrite = m_source.GetCopySettings();
    Fill();
    m_status = std::string("Tools mapped using \"") + method + "\" algorithm.";
    m_statusEnabled = true;
}

void CNCToolMapDlg::Map()
{
    m_source.ResetMappedNumbers();
    MapByMatch(m_source, m_destination, m_excluded, ToolsEqualForMapping);
    Finish("Map");
}

void CNCToolMapDlg::Overwrite()
{
    MapByOverwrite(m_source);
    Finish("OverWrite");
}

void CNCToolMapDlg::Ignore()
{
    MapByIgnore(m_source);
    Finish("Ignore");
}

void CNCToolMapDlg::Add()
{
    MapByAdd(m_source, m_destination);
    Finish("Add");
}

void CNCToolMapDlg::SetOverwriteChecked(bool on)
{
    m_overwrite = on;
    m_source.SetCopySettings(on);
    m_statusEnabled = false;
}

bool CNCToolMapDlg::Drop(int top, int child, int targetTop, int* movedTo)
{
    const int rows = static_cast<int>(m_tree.size());
    if (!CanDrag(top, child) || top >= rows || targetTop < 0 || targetTop >= rows)
        return false;
    std::vector<tagNCMapTreeItem>& from = m_tree[static_cast<size_t>(top)].children;
    if (child >= static_cast<int>(from.size()))
        return false;
    // The number comes from the row's text, so each top-level text has to carry one that can be
    // parsed; otherwise the drop is refused before anything has changed.
    const int number = ParseToolNumber(m_tree[static_cast<size_t>(targetTop)].text.c_str());
    if (number <= 0)
        return false;
    // Copied before the erase destroys it. The target may be the same row: dropping A of A, B, C
    // on its own row gives B, C, A and a moved index of 2.
    tagNCMapTreeItem moved = from[static_cast<size_t>(child)];
    from.erase(from.begin() + child);
    if (moved.tool)
        moved.tool->mappedNumber = number;
    std::vector<tagNCMapTreeItem>& to = m_tree[static_cast<size_t>(targetTop)].children;
    to.push_back(std::move(moved));
    if (movedTo)
        *movedTo = static_cast<int>(to.size()) - 1;
    m_statusEnabled = false;
    return true;
}
