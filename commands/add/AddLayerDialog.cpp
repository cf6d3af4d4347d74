/*
 * Keeps the choices for a new layer and then makes the layer from them. The setters hold name,
 * type and table within their limits, and OnOK checks only that a name was given. The design is
 * changed only in AddLayerFromDialog, which does not repeat that check, so OnOK has to succeed
 * first.
 */
#include "commands/add/AddLayerDialog.h"

#include "appsvc/Messages.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NcTools.h"
#include "platform/UiPort.h"

CAddLayerDialog::CAddLayerDialog(const CLayerTable& design)
{
    // Skipping null tables in both lists at once keeps a combo index valid for either. The
    // pointers are borrowed, so the design must outlive the dialog.
    for (const auto& table : design.ToolTables())
        if (table) {
            m_tables.push_back(table.get());
            m_tableNames.push_back(table->GetName());
        }
    m_table = m_tables.empty() ? nullptr : m_tables.front();
}

const char* CAddLayerDialog::TypeText(int index) { return LayerTypeName(index); }

void CAddLayerDialog::SetName(std::string name)
{
    if (name.size() > kNameMax)
        name.resize(kNameMax);
    m_name = std::move(name);
}

void CAddLayerDialog::SelectType(int index)
{
    // An index out of range leaves the earlier type chosen.
    if (index >= 0 && index < kTypeCount)
        m_type = index;
}

bool CAddLayerDialog::ToolTableEnabled() const { return m_type == kNcType && !m_tables.empty(); }

void CAddLayerDialog::SelectToolTable(int index)
{
    m_table = index >= 0 && static_cast<std::size_t>(index) < m_tables.size()
        ? m_tables[static_cast<std::size_t>(index)]
        : nullptr;
}

bool CAddLayerDialog::OnOK()
{
    if (m_name.empty()) {
        ShowMessage(MsgOk | MsgIconError, "Error", "Please specify a layer name");
        return false;
    }
    return true;
}

CLayer* AddLayerFromDialog(CLayerTable& design, const CAddLayerDialog& dialog)
{
    CLayer* layer = design.GetFreeLayer(true);
    if (!layer)
        return nullptr;
    layer->SetLyrName(dialog.Name().c_str());
    layer->SetType(dialog.Type(), false);
    if (dialog.Type() == CAddLayerDialog::kNcType && dialog.ToolTable())
        layer->SetNCToolTable(dialog.ToolTable());
    return layer;
}
