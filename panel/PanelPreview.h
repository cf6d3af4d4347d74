// The set-up's preview of the panel as it would be generated, built on private layers of the
// design: the panel outline, the images' placed outlines, the pattern of the current layer set,
// the robber bars, the origin marks and the copies' numbers. It keeps the world rectangle it
// shows, zooms, pans and scrolls within the home rectangle, and finds the copy under a point.
#pragma once

class CPanelSetupDlg;

class CPanelPreview {
public:
    explicit CPanelPreview(CPanelSetupDlg& owner);
    ~CPanelPreview();
    CPanelPreview(const CPanelPreview&) = delete;
    CPanelPreview& operator=(const CPanelPreview&) = delete;

    // The panel preview built again (build false: the layers only emptied, the first build waits).
    void Rebuild(bool build);
    // The pattern preview: the current layer set's pattern sample alone.
    void RebuildPattern();

private:
    CPanelSetupDlg& m_owner;
};
