/*
 * Lets the user mark nets as power or not on a copy of the table's net list. SetType changes a
 * displayed row and the copied net together, and Apply carries the differences over to the real
 * nets. Until then the table keeps its types, so a dialog that returns false changes nothing.
 */
#include "netlist/testpoints/NetTypes.h"

#include <algorithm>

#include "appsvc/Messages.h"
#include "core/StringTable.h"
#include "layers/LayerTable.h"
#include "netlist/extract/NetlistDialogs.h"
#include "netshared/NetList.h"

namespace {

std::string NetText(uint64_t net)
{
    const char* s = net ? StringPtr(static_cast<STRID>(net)) : nullptr;
    return s ? s : "";
}

}  // namespace

CNetTypesModel::CNetTypesModel(CLayerTable& table) : m_table(table), m_copy(GetNets(table).Copy())
{
    int i = 0;
    for (const auto& net : m_copy->Nets())
        m_rows.push_back({NetText(net->net), net->power != 0, i++});
}

CNetTypesModel::~CNetTypesModel() = default;

bool CNetTypesModel::SetType(int row, bool power)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return false;
    // The net is found by name because Sort reorders the rows, and a row's position then no longer
    // matches the net list.
    COneNet* net = m_copy->FindByName(std::string_view(m_rows[row].name));
    if (!net)
        return false;
    net->power = power ? 1 : 0;
    m_rows[row].power = power;
    return true;
}

void CNetTypesModel::Sort(int column)
{
    if (column != 0 && column != 1)
        return;
    // Choosing the same column again turns the order round; another column keeps the current
    // direction.
    if (column == m_sortColumn)
        m_descending = !m_descending;
    m_sortColumn = column;
    const bool descending = m_descending;
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const Row& a, const Row& b) {
        const int c =
            column == 0 ? CompareNatural(a.name, b.name) : CompareNatural(TypeText(a.power), TypeText(b.power));
        // Testing for greater, not negating less, leaves equal rows in their earlier order and
        // gives stable_sort the strict ordering it requires.
        return descending ? c > 0 : c < 0;
    });
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i].index = static_cast<int>(i);
}

bool CNetTypesModel::Apply()
{
    bool changed = false;
    const auto& nets = GetNets(m_table).Nets();
    const auto& copies = m_copy->Nets();
    // Nets are paired by position, which relies on the table's list keeping its order and members
    // since the copy.
    for (size_t i = 0; i < nets.size() && i < copies.size(); ++i)
        if (nets[i]->power != copies[i]->power) {
            nets[i]->power = copies[i]->power;
            changed = true;
        }
    return changed;
}

void ToolsNetlistSetInformation(CLayerTable& table)
{
    CNetTypesModel model(table);
    if (NetlistDialogs().ShowNetTypes(model) && model.Apply())
        NetlistDialogs().RefreshDataTree();
}
