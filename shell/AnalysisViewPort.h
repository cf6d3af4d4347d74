// The drawing view answering the analysis's questions: the view window and the drawing window's
// size, zooming to a rectangle, redrawing, and highlights, which go to the view's one highlight
// table (the model's IHighlights port) as item lists.
#pragma once

#include "analysis/AnalysisView.h"

class CProgramAnalysisView final : public IAnalysisView {
public:
    TRct<int> GetViewRect() override;
    TPt<int> GetClientSize() override;
    void SetViewWindow(const TRct<int>& r) override;
    void AutoRedraw() override;
    void InvalidateRect(const TRct<int>& r) override;
    int AddHighlightProc(const CDbSelectedList* items, int* colour) override;
    bool IsHighlightProcData(int slot, const void* data) override;
    void CallHighlightProc(int slot, int colour, int mode, int rop) override;
    bool RemoveHighlightProc(int slot) override;
    void Beep() override;
};

CProgramAnalysisView& ProgramAnalysisView();
