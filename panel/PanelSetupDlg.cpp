#include "panel/PanelSetupDlg.h"

#include <algorithm>
#include <cstddef>

#include "appsvc/Options.h"
#include "appsvc/WindowPlacement.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "panel/PanelData.h"
#include "panel/PanelGenerate.h"

CPanelSetupDlg::CPanelSetupDlg(CPanelData& working, CLayerTable& design) : m_working(working), m_design(design)
{
    m_snapshot.reserve(static_cast<std::size_t>(design.GetCount()));
    for (int i = 0; i < design.GetCount(); ++i) {
        const CLayer* layer = design.GetLayer(i);
        m_snapshot.push_back(layer ? layer->Type : -1);
    }
}

bool CPanelSetupDlg::OnOK() { return RegeneratePanel(m_working, m_design); }

void CPanelSetupDlg::OnCancel()
{
    const int count = std::min(static_cast<int>(m_snapshot.size()), m_design.GetCount());
    for (int i = 1; i < count; ++i)
        if (CLayer* layer = m_design.GetLayer(i); layer && m_snapshot[static_cast<std::size_t>(i)] >= 0)
            layer->SetType(m_snapshot[static_cast<std::size_t>(i)], false);
    if (count > 0)
        if (CLayer* layer = m_design.GetLayer(0); layer && m_snapshot[0] >= 0)
            layer->SetType(m_snapshot[0], true);
}

std::optional<std::array<int, 4>> CPanelSetupDlg::StoredRect()
{
    return ParseDialogRect(ProfileGetString("Settings", "AdvPanelDialogPos"));
}

void CPanelSetupDlg::StoreRect(const std::array<int, 4>& rect)
{
    ProfilePutString("Settings", "AdvPanelDialogPos", FormatDialogRect(rect).c_str());
}
