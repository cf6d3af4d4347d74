#include "stencil/dialogs/StencilShapesDialog.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "stencil/NewStencilShapeDialog.h"

namespace {

constexpr const char* kManualSection = "Manual Stencil Conversion";

std::atomic<IStencilShapesWindow*> installedShapesWindow{nullptr};

std::string NameOf(const CStencilShape& shape) { return shape.name ? std::string(StringPtr(shape.name)) : ""; }

}  // namespace

CStencilShapesDialog::CStencilShapesDialog(bool selectionRequired, bool showDestination, int kindFilter,
                                           CStencilFile* source, const char* initialName, const char* title)
    : m_selectionRequired(selectionRequired), m_showDestination(showDestination), m_kindFilter(kindFilter),
      m_source(source), m_initialName(initialName ? initialName : ""), m_title(title ? title : "")
{
}

void CStencilShapesDialog::Open(const CLayerTable* design)
{
    m_design = design;
    if (m_source)
        m_file = *m_source;
    else
        LoadStencilInfoFile(m_file, "");
    Fill(m_initialName);
    const CSettingsFile& settings = AppSettings();
    deleteSource = settings.GetInt(kManualSection, "Delete Source Pads", 0) != 0;
    generateAnalysis = settings.GetInt(kManualSection, "Generate Analysis Info", 1) != 0;
    SetDestination(settings.GetInt(kManualSection, "Destination Layer", -1));
}

std::string CStencilShapesDialog::Caption() const { return m_title.empty() ? "Stencil Shapes Setup" : m_title; }

bool CStencilShapesDialog::Passes(std::int32_t kind) const
{
    if (m_kindFilter == 1)
        return IsNonDirectionalKind(kind);
    if (m_kindFilter == 2)
        return !IsNonDirectionalKind(kind);
    return true;
}

void CStencilShapesDialog::Fill(std::string_view selectName)
{
    m_rows.clear();
    m_selected = -1;
    for (std::size_t i = 0; i < m_file.shapes.size(); ++i) {
        const CStencilShape& shape = m_file.shapes[i];
        if (!Passes(shape.kind))
            continue;
        tagROW row;
        row.index = static_cast<int>(i);
        row.name = NameOf(shape);
        row.kind = shape.kind;
        row.kindName = GetStencilShapeKindName(shape.kind);
        row.size = shape.GetDescription();
        m_rows.push_back(std::move(row));
    }
    if (m_rows.empty())
        return;
    m_selected = 0;
    for (std::size_t r = 0; r < m_rows.size(); ++r)
        if (m_rows[r].name == selectName) {
            m_selected = static_cast<int>(r);
            break;
        }
}

void CStencilShapesDialog::SetDestination(int layer)
{
    const CLayer* l = m_design && m_design->IsValidLayer(layer, false) ? m_design->GetLayer(layer) : nullptr;
    if (l) {
        char text[400];
        std::snprintf(text, sizeof text, "%d %s", layer + 1, l->GetName() ? l->GetName() : "");
        m_destinationText = text;
        m_deleteEnabled = true;
    } else {
        m_destinationText = "0 Same As Source";
        deleteSource = true;
        m_deleteEnabled = false;
    }
}

void CStencilShapesDialog::SetDestinationText(std::string_view text)
{
    const std::string copy(text);
    SetDestination(std::atoi(copy.c_str()) - 1);
}

int CStencilShapesDialog::GetDestinationLayer() const { return std::atoi(m_destinationText.c_str()) - 1; }

bool CStencilShapesDialog::New()
{
    CStencilShape& current = CurrentStencilShape();
    CNewStencilShapeDialog dialog(current, m_kindFilter, true, m_file, "New Stencil Shape");
    if (!RunNewStencilShape(dialog))
        return false;
    m_file.AddOrReplaceShape(current);
    Fill(NameOf(current));
    return true;
}

bool CStencilShapesDialog::Edit()
{
    if (m_selected < 0)
        return false;
    const int index = m_rows[static_cast<std::size_t>(m_selected)].index;
    if (index < 0 || index >= static_cast<int>(m_file.shapes.size()))
        return false;
    CStencilShape& current = CurrentStencilShape();
    current = m_file.shapes[static_cast<std::size_t>(index)];
    CNewStencilShapeDialog dialog(current, m_kindFilter, false, m_file, "Edit Stencil Shape");
    if (!RunNewStencilShape(dialog))
        return false;
    m_file.shapes[static_cast<std::size_t>(index)] = current;
    Fill(NameOf(current));
    return true;
}

void CStencilShapesDialog::DeleteSelected()
{
    if (m_selected < 0)
        return;
    const int row = m_selected;
    m_file.RemoveShape(m_rows[static_cast<std::size_t>(row)].index);
    Fill({});
    if (m_rows.empty())
        m_selected = -1;
    else
        m_selected = row < static_cast<int>(m_rows.size()) ? row : static_cast<int>(m_rows.size()) - 1;
}

bool CStencilShapesDialog::Ok()
{
    m_chosen = -1;
    if (m_selected >= 0) {
        const int index = m_rows[static_cast<std::size_t>(m_selected)].index;
        if (index >= 0 && index < static_cast<int>(m_file.shapes.size()))
            m_chosen = index;
    }
    if (m_selectionRequired && m_chosen < 0) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "Please select an item prior to selecting OK");
        return false;
    }
    if (m_source)
        *m_source = m_file;
    else if (!m_file.Save(""))
        AddLogLine("Can't open " + ResolveStencilInfoPath(""), LOG_WARNING);
    CSettingsFile& settings = AppSettings();
    settings.PutInt(kManualSection, "Destination Layer", GetDestinationLayer());
    settings.PutInt(kManualSection, "Delete Source Pads", deleteSource ? 1 : 0);
    settings.PutInt(kManualSection, "Generate Analysis Info", generateAnalysis ? 1 : 0);
    return true;
}

void SetStencilShapesWindow(IStencilShapesWindow* window)
{
    installedShapesWindow.store(window, std::memory_order_release);
}

bool RunStencilShapesDialog(CStencilShapesDialog& dialog, const CLayerTable* design)
{
    dialog.Open(design);
    IStencilShapesWindow* window = installedShapesWindow.load(std::memory_order_acquire);
    return window && window->ShowStencilShapes(dialog);
}
