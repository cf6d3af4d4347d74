/*
 * Builds the tick list over the caller's flags and writes the user's choice back into them. The
 * constructor fills one row per listed D-code or NC tool, ticked from its flag; Toggle,
 * PressButton and Sort then work on the rows alone, and Ok turns the ticks into flags. The flags
 * are held by reference, so the caller's vector must outlive the model. The free functions at the
 * end turn filter text into such flags and back through a CSelectFilter.
 */
#include "commands/edit/ApertureSelect.h"

#include <algorithm>
#include <cstdlib>
#include <strings.h>

#include "apertures/ApShapeIcons.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/NcTools.h"
#include "model/Browse.h"
#include "nc/tools/NCTool.h"

namespace {

// The tool table tool mode lists: the current layer's, else that of the first layer that holds
// items and was changed, else the design's first.
INcToolTable* PickerToolTable(CLayerTable* design)
{
    if (!design)
        return nullptr;
    const int current = GetDesignEnv().ActiveLayer;
    // A current layer that is valid but has no tool table does not end the search; it falls
    // through to the loop over the layers.
    if (design->IsValidLayer(current, false))
        if (CLayer* layer = design->GetLayer(current))
            if (INcToolTable* t = layer->GetToolTableEntry())
                return t;
    for (int n = 0; n < design->GetCount(); ++n) {
        CLayer* layer = design->GetLayer(n);
        if (layer && !layer->IsEmpty(true) && layer->modified)
            if (INcToolTable* t = layer->GetToolTableEntry())
                return t;
    }
    const auto& tables = design->ToolTables();
    // The pointer is borrowed from the design, which keeps ownership of the table.
    return tables.empty() ? nullptr : tables.front().get();
}

// A donut whose outer shape is neither square nor another donut's second form shows its inner
// size under "Y-Size".
int YSize(CAperture& ap)
{
    if (ap.GetShapeType() == ApShapeDonut)
        if (const auto* donut = dynamic_cast<const CApDonut*>(&ap))
            if (donut->GetOuterShape() != 2 && donut->GetOuterShape() != 3)
                return donut->GetInnerSize();
    return ap.GetHeight();
}

}  // namespace

CApSelectModel::CApSelectModel(std::vector<int>& flags, bool dcodes, CLayerTable* design,
                               const std::vector<int>* shapes)
    : m_flags(flags), m_dcodes(dcodes)
{
    // A code outside the flags reads as unticked, so a short or empty vector is accepted here.
    const auto flag = [&](int code) { return code >= 0 && code < static_cast<int>(m_flags.size()) && m_flags[code]; };
    if (dcodes) {
        m_caption = "Select Apertures";
        m_columns = {"D-Code", "Shape", "X-Size", "Y-Size", "Type"};
        m_shares = {0.22, 0.20, 0.18, 0.18, 0.16};
        CApertureList* list = design ? design->GetApertureList() : nullptr;
        for (int d = kFirstUserDCode; list && d <= std::min(list->GetLastDCode(), kLastUserDCode); ++d) {
            CAperture* ap = list->GetAt(d);
            // An aperture of undefined shape still gets a row while its use count is above zero;
            // without uses it is left out.
            if (!ap || (ap->GetShapeType() == ApShapeUndef && ap->GetUseCount() <= 0))
                continue;
            if (shapes && std::find(shapes->begin(), shapes->end(), ap->GetShapeType()) == shapes->end())
                continue;
            tagAPSELECTROW row;
            row.code = d;
            row.icon = ApertureShapeIconIndex(ap->GetShapeType());
            row.ticked = flag(d);
            row.texts = {std::to_string(d), ap->GetName(), FormatCoord(ap->GetWidth()), FormatCoord(YSize(*ap)),
                         ap->GetTypeName()};
            m_rows.push_back(std::move(row));
        }
        return;
    }
    m_caption = "Select NC Tools";
    m_columns = {"Tool", "Size", "Type", "Usage"};
    m_shares = {0.20, 0.28, 0.22, 0.22};
    INcToolTable* table = PickerToolTable(design);
    if (!table)
        return;
    const int highest = table->GetMaxToolNumber();
    // The caller's vector itself grows here, because Ok skips codes past its end. With 10 flags
    // and highest tool 12 it becomes 13 long, and tools 10 to 12 start unticked.
    if (highest >= 0 && static_cast<int>(m_flags.size()) < highest + 1)
        m_flags.resize(static_cast<size_t>(highest) + 1, 0);
    for (int t = 1; t <= highest; ++t) {
        if (!table->HasTool(t))
            continue;
        const CNCTool* tool = table->GetTool(t);
        tagAPSELECTROW row;
        row.code = t;
        row.icon = -1;
        row.ticked = flag(t);
        row.texts = {std::to_string(t), FormatCoord(table->ToolSize(t)), ToolTypeText(tool ? tool->type : 0),
                     ToolUsageText(table->ToolUsage(t))};
        m_rows.push_back(std::move(row));
    }
}

void CApSelectModel::Toggle(int row)
{
    if (row >= 0 && row < static_cast<int>(m_rows.size()))
        m_rows[static_cast<size_t>(row)].ticked = !m_rows[static_cast<size_t>(row)].ticked;
}

void CApSelectModel::PressButton()
{
    // The button's text is its state: it starts as "Un-Select All", so the first press clears the
    // ticks. Toggle leaves the text alone, whatever the rows then show.
    const bool tick = m_button == "Select All";
    for (tagAPSELECTROW& r : m_rows)
        r.ticked = tick;
    m_button = tick ? "Un-Select All" : "Select All";
}

void CApSelectModel::Sort(int column)
{
    if (column < 0 || column >= static_cast<int>(m_columns.size()))
        return;
    // A new column starts ascending; only a repeated click on the same one flips the order.
    m_descending = column == m_sortColumn ? !m_descending : false;
    m_sortColumn = column;
    // D-code rows: the first column as integers, the sizes as numbers, the rest by text without
    // case. Tool rows sort the same way by their number and size.
    const bool numeric = column == 0 || (m_dcodes ? (column == 2 || column == 3) : column == 1);
    // Descending order swaps the operands instead of negating the result, which keeps the
    // comparison strict: equal rows compare false both ways and keep their earlier order. Numeric
    // columns are read back from the shown text, so "9" comes before "10", where a text comparison
    // would put "10" first.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const tagAPSELECTROW& a, const tagAPSELECTROW& b) {
        const std::string& x = (m_descending ? b : a).texts[static_cast<size_t>(column)];
        const std::string& y = (m_descending ? a : b).texts[static_cast<size_t>(column)];
        if (numeric)
            return std::strtod(x.c_str(), nullptr) < std::strtod(y.c_str(), nullptr);
        return strcasecmp(x.c_str(), y.c_str()) < 0;
    });
}

void CApSelectModel::Ok()
{
    // Setting the flags first is what makes codes without a row count as chosen. With rows 10 and
    // 11 and only 11 unticked, flag 11 ends as 0 and the others as 1.
    std::fill(m_flags.begin(), m_flags.end(), 1);
    for (const tagAPSELECTROW& r : m_rows)
        if (!r.ticked && r.code >= 0 && r.code < static_cast<int>(m_flags.size()))
            m_flags[static_cast<size_t>(r.code)] = 0;
}

std::vector<int> FilterCodeFlags(bool tools, const std::string& text, CLayerTable* design)
{
    CSelectFilter filter;
    filter.owner = design;
    if (tools) {
        filter.SetToolsFromText(text);
        return filter.tools;
    }
    filter.SetDCodesFromText(text);
    return filter.dcodes;
}

std::string FilterCodeText(bool tools, const std::vector<int>& flags, CLayerTable* design)
{
    CSelectFilter filter;
    filter.owner = design;
    if (tools) {
        // The flags and the filter's array may differ in length, so the shorter one bounds the
        // copy; entries beyond it keep the filter's own values.
        std::copy_n(flags.begin(), std::min(flags.size(), filter.tools.size()), filter.tools.begin());
        return filter.GetToolText();
    }
    std::copy_n(flags.begin(), std::min(flags.size(), filter.dcodes.size()), filter.dcodes.begin());
    return filter.GetDCodeText();
}
