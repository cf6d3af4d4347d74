// The main view as "Part Information" moves it: centred on the candidate's pads, zoomed by 2 about
// its centre, panned by a quarter of its size, the candidate part drawn over it.
#pragma once

#include "assembly/identify/PartInfoDialog.h"
#include "view/LayerDraw.h"

class CDrawPort;

class CPartInfoPreviewPort final : public IPartInfoPreview, public IRedrawOverlay {
public:
    ~CPartInfoPreviewPort() override;
    void CentreOn(const TRct<int>& box) override;
    void Move(PartInfoView step) override;
    void Redraw() override;
    void ShowCandidate(const CPartBlock* candidate) override;
    void DrawOverRedraw(CDrawPort& dc) override;
    const CPartBlock* Candidate() const { return m_candidate; }

private:
    const CPartBlock* m_candidate = nullptr;
    bool m_listening = false;
};
CPartInfoPreviewPort& ProgramPartInfoPreview();
