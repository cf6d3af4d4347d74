// The drawing view answering the analysis's questions: the view window and the drawing window's
// size, zooming to a rectangle, redrawing, and the highlight table. Registered highlights draw
// over every complete redraw of the view while highlight display is on, and at once when called.
// The table is a session value: a reset frees every slot.
#pragma once

#include "analysis/AnalysisView.h"
#include "view/LayerDraw.h"

class CProgramAnalysisView final : public IAnalysisView, public IRedrawOverlay {
public:
    TRct<int> GetViewRect() override;
    TPt<int> GetClientSize() override;
    void SetViewWindow(const TRct<int>& r) override;
    void AutoRedraw() override;
    void InvalidateRect(const TRct<int>& r) override;
    int AddHighlightProc(const CDbSelectedList* items, int colour) override;
    bool IsHighlightProcData(int slot, const void* data) override;
    void CallHighlightProc(int slot, int colour, int mode, int rop) override;
    bool RemoveHighlightProc(int slot) override;
    void Beep() override;
    void DrawOverRedraw(CDrawPort& dc) override;

    // Slots in use (for tests and the highlight toggle).
    int CountHighlights() const;
};

CProgramAnalysisView& ProgramAnalysisView();
