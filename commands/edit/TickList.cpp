/*
 * Keeps the names and ticks of a list in step while rows are clicked, all ticked or cleared, or
 * sorted. The models work on copies, and the caller's data changes only when Ok succeeds. The
 * footprint model also remembers which footprint each row shows, so ticks find their way back
 * after sorting. Footprint choices are first copied out of the library and later applied to it by
 * number.
 */
#include "commands/edit/TickList.h"

#include <algorithm>
#include <numeric>
#include <strings.h>

#include "appsvc/Messages.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "platform/UiPort.h"

namespace {

const char* AllText(const std::vector<bool>& ticks)
{
    return std::find(ticks.begin(), ticks.end(), true) != ticks.end() ? "Un-Select All" : "Select All";
}

std::vector<std::string> FootprintNames(const std::vector<tagFOOTPRINTCHOICE>& footprints)
{
    std::vector<std::string> names;
    for (const tagFOOTPRINTCHOICE& f : footprints)
        names.push_back(f.name);
    return names;
}

std::vector<bool> FootprintTicks(const std::vector<tagFOOTPRINTCHOICE>& footprints)
{
    std::vector<bool> ticks;
    for (const tagFOOTPRINTCHOICE& f : footprints)
        ticks.push_back(f.selected);
    return ticks;
}

}  // namespace

// Ticks missing for the last names count as unticked and surplus ones are ignored. The tick list
// is sized from m_names, which works because m_names is declared, and so initialized, first.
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
    // The new tick is worked out once and then copied to the selected rows, rather than flipping
    // each. With row 1 ticked and row 2 not, clicking row 2 while both are selected ticks both.
    const bool tick = !m_ticks[static_cast<size_t>(row)];
    m_ticks[static_cast<size_t>(row)] = tick;
    if (selected.size() > 1 && std::find(selected.begin(), selected.end(), row) != selected.end())
        for (int r : selected)
            if (r >= 0 && r < static_cast<int>(m_ticks.size()))
                m_ticks[static_cast<size_t>(r)] = tick;
}

void CTickListModel::PressButton()
{
    // The label decides what the press does, so this text must match the one AllText returns.
    const bool tick = m_button == "Select All";
    std::fill(m_ticks.begin(), m_ticks.end(), tick);
    m_button = tick ? "Un-Select All" : "Select All";
}

// The order must hold each row position exactly once: the names are moved out, so a repeated
// position would find its name gone, and positions are not range checked. An order of {2, 0, 1}
// puts old row 2 first. The button text stays, as the same ticks remain.
void CTickListModel::Reorder(const std::vector<int>& order)
{
    if (order.size() != m_names.size())
        return;
    std::vector<std::string> names;
    std::vector<bool> ticks;
    for (int from : order) {
        names.push_back(std::move(m_names[static_cast<size_t>(from)]));
        ticks.push_back(m_ticks[static_cast<size_t>(from)]);
    }
    m_names = std::move(names);
    m_ticks = std::move(ticks);
}

// The model keeps a reference to the caller's flags for Ok to write to, so they must outlive it.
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
    // The flags end up with one entry per name, even if fewer or more were passed in.
    m_flags.assign(Ticks().begin(), Ticks().end());
    return true;
}

// The rows start in the list's own order. The list is held by reference and addressed by index, so
// it must outlive the model and must not be reordered or shortened meanwhile.
CSelectFootPrintsModel::CSelectFootPrintsModel(std::vector<tagFOOTPRINTCHOICE>& footprints)
    : CTickListModel(FootprintNames(footprints), FootprintTicks(footprints)), m_footprints(footprints),
      m_order(footprints.size())
{
    std::iota(m_order.begin(), m_order.end(), 0);
}

std::string CSelectFootPrintsModel::PinsText(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_order.size()))
        return {};
    return std::to_string(m_footprints[static_cast<size_t>(m_order[static_cast<size_t>(row)])].pins);
}

void CSelectFootPrintsModel::Sort(int column)
{
    if (column != 0 && column != 1)
        return;
    // Compared before m_sortColumn is overwritten. Clicking Name, Name, Pins sorts ascending,
    // descending, then ascending again.
    m_descending = column == m_sortColumn && !m_descending;
    m_sortColumn = column;
    // The rows as positions, sorted by their footprints' keys; ties keep their order.
    std::vector<int> rows(m_order.size());
    std::iota(rows.begin(), rows.end(), 0);
    const auto less = [this, column](int a, int b) {
        const tagFOOTPRINTCHOICE& fa = m_footprints[static_cast<size_t>(m_order[static_cast<size_t>(a)])];
        const tagFOOTPRINTCHOICE& fb = m_footprints[static_cast<size_t>(m_order[static_cast<size_t>(b)])];
        return column == 0 ? strcasecmp(fa.name.c_str(), fb.name.c_str()) < 0 : fa.pins < fb.pins;
    };
    // Descending swaps the arguments instead of negating the result, because a negated "less"
    // would call equal keys less than each other, which the sort does not allow.
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return m_descending ? less(b, a) : less(a, b); });
    std::vector<int> order;
    for (int r : rows)
        order.push_back(m_order[static_cast<size_t>(r)]);
    // Reorder and m_order must receive the same permutation, or ticks would land on the wrong
    // footprints. With m_order {2, 0, 1} and rows {1, 2, 0}, the new m_order is {0, 1, 2}.
    Reorder(rows);
    m_order = std::move(order);
}

void CSelectFootPrintsModel::Ok()
{
    // Goes through m_order, since after a sort the row number is no longer the footprint's index.
    for (size_t row = 0; row < m_order.size(); ++row)
        m_footprints[static_cast<size_t>(m_order[row])].selected = Ticks()[row];
}

// The rows are copies, so ticking them does not touch the library until ApplyFootPrintChoices
// runs. The number is kept as the link back.
std::vector<tagFOOTPRINTCHOICE> FootPrintChoices(const CFootPrintLibrary& library)
{
    std::vector<tagFOOTPRINTCHOICE> rows;
    for (const auto& fp : library.footprints)
        if (fp && !fp->deleted)
            rows.push_back({fp->name, fp->GetPinCount(), fp->selected != 0, fp->number});
    return rows;
}

bool ApplyFootPrintChoices(CFootPrintLibrary& library, const std::vector<tagFOOTPRINTCHOICE>& choices)
{
    bool all = true;
    for (const tagFOOTPRINTCHOICE& row : choices) {
        CFootPrint* fp = library.FindFootPrintById(row.number);
        if (!fp) {
            all = false;
            continue;
        }
        fp->selected = row.selected ? 1 : 0;
    }
    return all;
}
