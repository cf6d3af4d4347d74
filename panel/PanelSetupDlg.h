// The "Advanced Panelization" set-up on a working copy of the design's panel record: the layer
// types as they were when it opened, OK regenerating the panel into the design, Cancel giving the
// layers their old types back. The working copy belongs to the command.
#pragma once

#include <array>
#include <optional>
#include <vector>

class CLayerTable;
class CPanelData;

class CPanelSetupDlg {
public:
    // Takes the layer-type snapshot of the design.
    CPanelSetupDlg(CPanelData& working, CLayerTable& design);

    CPanelData& Working() { return m_working; }
    CLayerTable& Design() { return m_design; }
    const std::vector<int>& LayerTypeSnapshot() const { return m_snapshot; }

    // The regeneration on the working copy; true when the design was regenerated.
    bool OnOK();
    // Every layer that existed at the opening gets its snapshot type back, layer 0 last.
    void OnCancel();

    // "AdvPanelDialogPos" of section "Settings" (left, top, width, height); OK stores it.
    static std::optional<std::array<int, 4>> StoredRect();
    static void StoreRect(const std::array<int, 4>& rect);

private:
    CPanelData& m_working;
    CLayerTable& m_design;
    std::vector<int> m_snapshot;
};
